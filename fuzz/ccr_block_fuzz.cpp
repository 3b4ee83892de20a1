// Feeds arbitrary bytes as a stage colour-correction block: the first byte picks the region (0-17, so two
// numbers lie outside the table), the rest is the block in an allocation of exactly its size. An accepted
// block is registered a second time, then the kind's late update and both draws run over it.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/effect/screen_effect_manager.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/ccr_block_writer.cpp"
#include "fuzz/fuzz_seeds.h"


namespace {

std::vector<std::vector<uint8_t>> Seeds() {
    zelk_test::CcrBlock b;
    b.params.coverageThreshold = 40.0f;
    b.params.tone[0].gamma[1] = 0.8f;
    std::vector<std::vector<uint8_t>> out;
    for (uint32_t version : {0u, 1u, 2u, 3u}) {
        std::vector<uint8_t> s = zelk_test::WriteCcrBlock(b, version);
        s.insert(s.begin(), uint8_t(version == 3 ? 12 : version));
        out.push_back(s);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    const int32_t region = int32_t(data[0] % 18);
    const size_t n = size - 1;
    std::unique_ptr<uint8_t[]> block(new uint8_t[n > 0 ? n : 1]);
    if (n > 0) std::memcpy(block.get(), data + 1, n);
    CScreenEffectManager manager;
    if (manager.SetColorCorrectData(region, n > 0 ? block.get() : nullptr, uint32_t(n)) == 0) {
        manager.SetColorCorrectData(region, block.get(), uint32_t(n));
        if (CScreenEffectColorCorrect* cc = manager.ColorCorrect()) {
            ColorCorrectParams r;
            cc->RegionRecord(region, r, 0xFFFFFFFFu);
            ColorCorrectParams preset;
            preset.Reset();
            int32_t number = region - 12;
            std::memcpy(&preset.probeBlend, &number, 4);
            cc->ApplyPreset(preset);
            cc->CombineInto(r);
            float k[16][4];
            ComputeColorGradingConstants(r, k);
            cc->Transition(&r, 0.0f, r.regionFade);
            cc->Transition(&r, 0.0f, r.coverageFade);
            for (int i = 0; i < 4; ++i) cc->Update();
        }
        manager.LateUpdate();
    }
    return 0;
}
