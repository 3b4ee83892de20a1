// Feeds arbitrary bytes as a disco ball's parameter file: the file arrives for a live ball, which reads it and
// turns with and without a scaling factor. The bytes sit in an
// allocation of exactly their size: a read outside it, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "src/action/action_manager.h"
#include "src/effect/effect_discoball.h"
#include "src/file/file_base.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/discoball_file_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {

class FuzzFile : public CFileBase {
public:
    FuzzFile(uint8_t* bytes, uint32_t n) : CFileBase("fuzz", 9, kFileLoadCallerBuffer, 0, 0, false, nullptr, 0, true) {
        loaded = true;
        result = 1;
        externalBuffer = true;
        buffer = bytes;
        size = n;
    }
};

// The default parameters, with field 0 set and unset, and a file with bytes after the record.
std::vector<std::vector<uint8_t>> Seeds() {
    DiscoballParams scaled = kDiscoballDefaultParams;
    scaled.ScaleValid = 1;
    scaled.IntensityScale = 0.5f;
    return {zelk_test::WriteDiscoballFile(kDiscoballDefaultParams), zelk_test::WriteDiscoballFile(scaled, 12)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    CActionManager actions;
    g_pActionManager = &actions;
    DiscoballDesc desc;
    ResetDiscoballDesc(&desc);
    if (EffectDiscoball* ball = EffectDiscoball::Create(desc)) {
        ball->loader = new FuzzFile(bytes.get(), uint32_t(size));
        EffectDiscoballMngr* m = EffectDiscoballMngr::GetInstance();
        m->IsActive();
        DiscoballFactor* f = AddDiscoballFactor(uint64_t(0x3F000000u) << 32);
        m->IsActive();
        RemoveDiscoballFactor(f);
        delete f;
        delete ball;
    }
    actions.DestroyAll();
    g_pActionManager = nullptr;
    return 0;
}
