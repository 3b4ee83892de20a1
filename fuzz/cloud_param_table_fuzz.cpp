// Feeds arbitrary bytes as a cloud layers' parameter table: the table is checked against the block, every
// record it admits is turned into its noise field and brightness curve, and the layers are created (without a
// graphics device their textures fail, which must end the creation cleanly). The bytes sit in an allocation
// of exactly their size: a read outside it, a leak or a crash is a finding.
#include <cstdint>
#include <vector>
#include <string>
#include <cstring>
#include <memory>

#include "src/action/action_manager.h"
#include "src/effect/effect_cloud.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/cloud_table_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
std::vector<std::vector<uint8_t>> Seeds() {
    EffectCloudParams p{};
    p.TimeScale = 1;
    p.PlanetRadius = 6000;
    p.Height = 8;
    p.ScaleU = p.ScaleV = 1;
    p.Coverage = 0.5f;
    p.DensityBase = 0.3f;
    p.DensityExponent = 2;
    p.CurveX = 0.25f;
    p.CurveY = 0.75f;
    p.NoiseBlurPasses = 2;
    p.NoiseBlurWeight = 0.5f;
    p.NoiseJitter = 0.1f;
    p.NoiseSeed = 7;
    p.ThresholdHigh = 1;
    EffectCloudParams q = p;
    q.NoiseSeed = 0;
    q.NoiseBlurPasses = 0;
    return {zelk_test::WriteCloudParamTable({p, q}), zelk_test::WriteCloudParamTable({p})};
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
    CActionManager actions;
    g_pActionManager = &actions;
    if (const EffectCloudParamTable* table = EffectCloud::CheckParamTable(bytes.get(), size)) {
        for (uint32_t i = 0; i < table->count && i < 4; ++i) {
            EffectCloudParams p;
            std::memcpy(&p, reinterpret_cast<const uint8_t*>(table->Records()) + size_t(i) * sizeof p, sizeof p);
            uint8_t curve[kCloudCurveWidth][2];
            EffectCloud::BuildCurve(p, curve);
            float field[kCloudNoiseSize * kCloudNoiseSize];
            const EffectCloudNoiseDesc noise{p.NoiseSeed, p.NoiseBlurPasses, p.NoiseBlurWeight, p.NoiseJitter, 0.0f, 1.0f};
            EffectCloud::BuildNoiseField(noise, field);
        }
        EffectCloud::CreateFromTable(table);
    }
    EffectCloud::DestroyAll();
    actions.DestroyAll();
    g_pActionManager = nullptr;
    return 0;
}
