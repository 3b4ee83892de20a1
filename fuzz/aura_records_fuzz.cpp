// Feeds arbitrary bytes to the aura's timeline records: the bytes are read as a flame record and as a cap
// record (too short must be refused), and what is read is put on an element of a 72-bone skeleton and run for
// a few updates, the bones taken from the data too. The bytes sit in an allocation of exactly their size: a
// read outside it, a crash or a leak is a finding.
#include <cstdint>
#include <vector>
#include <string>
#include <cstring>
#include <memory>

#include "src/effect/effect_aura2.h"
#include "src/effect/effect_aura2_players.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/aura_data_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
volatile float g_sink = 0.0f;
}

namespace {
std::vector<std::vector<uint8_t>> Seeds() {
    zelk_test::aura_flame_words flame;
    zelk_test::aura_flame_words cross = flame;
    cross.version = 2;
    cross.crossHalfWidth = 0.3f;
    return {zelk_test::aura_flame_record(3, flame), zelk_test::aura_flame_record(35, cross),
            zelk_test::aura_cap_record(7, zelk_test::aura_cap_words{})};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    static float bones[kAuraMaxBones][16];
    for (int i = 0; i < kAuraMaxBones; ++i) {
        std::memset(bones[i], 0, sizeof bones[i]);
        bones[i][0] = bones[i][5] = bones[i][10] = bones[i][15] = 1.0f;
        bones[i][13] = float(i) * 0.01f;
    }
    EffectAura2Event element;
    for (int i = 0; i < kAuraMaxBones; ++i) element.remap[i] = uint32_t(i);
    const int32_t count = size > 0 ? int32_t(bytes[0] % 80) : 0;
    element.SetBoneMatrices(bones, count);
    int32_t tone = 0;
    EffectAura2::GenSetup gen;
    if (ReadAuraFlameRecord(bytes.get(), size, &tone, &gen.param)) {
        gen.param = JitterGenParam(gen.param);
        element.AddGen(gen);
        if (gen.param.crossHalfWidth > 0.0f) element.AddGenCross(gen);
    }
    EffectAura2::CapSetup cap;
    if (ReadAuraCapRecord(bytes.get(), size, &tone, &cap.param)) element.AddCap(cap);
    for (float step : {1.0f, 2.5f, 0.25f}) {
        bones[26][12] += step;
        element.SetBoneMatrices(bones, count);
        element.Update(EffectAura2::FrameParam::Make(step, 0, 0));
    }
    for (const EffectAura2::Gen* g = element.gens.next_owner(); g != nullptr; g = g->elementLink.next_owner())
        g_sink = g_sink + float(g->NodeCount()) + g->level;
    g_sink = g_sink + element.ContentLevel() + float(tone & 1);
    return 0;
}
