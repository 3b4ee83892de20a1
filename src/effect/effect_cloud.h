// The cloud effects of the weather and environment effects: here only the noise texture that procedural
// water maps scroll.
// Minimal for now: the noise texture is an unfilled 128 x 128 render texture; its
// contents belong to the cloud effects.
#pragma once

#include <cstdint>

#include "engine/gs/target_packets.h"

namespace EffectCloud {

// The noise block: seed, octaves, persistence, scale and the two noise parameters a and b.
struct NoiseParams {
    int32_t seed;
    int32_t octaves;
    float persistence;
    float scale;
    float a, b;
};

// The noise texture's id, -1 when it could not be made.
inline int32_t CreateNoiseTexture(const NoiseParams& /*params*/) {
    return vqd::gs_create_render_texture(128, 128, nullptr, 0x8110ED57u, 1, "EffectCloud::CreateNoiseTexture");
}

}  // namespace EffectCloud
