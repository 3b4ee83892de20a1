// Feeds arbitrary bytes as a cloud layers' parameter table: the table is checked against the block, every
// record it admits is turned into its noise field and brightness curve, and the layers are created (without a
// graphics device their textures fail, which must end the creation cleanly). The bytes sit in an allocation
// of exactly their size: a read outside it, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <memory>

#include "src/action/action_manager.h"
#include "src/effect/effect_cloud.h"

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
