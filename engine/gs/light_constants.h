// Light, fog and scattering constants of the calling thread's render context: the eight light slots
// (colour at register 20 + n, vector at 28 + n of both banks), the fog range (vertex register 63) and
// colour (pixel register 67), and the four scattering registers 52-55. Each setter skips values that
// equal the copy last written. These are the calls through which the light manager hands its lights to
// the render state; each thread also keeps a record of what it handed over (gs_thread_light_log).
#pragma once

#include <cstdint>

#include "engine/gs/render_context.h"

namespace vqd {

// The 32-byte light record: kind (0 directional, 1 point, 2 hemisphere), colour bytes R, G, B, A, radius
// (or the hemisphere's ground colour bytes), intensity, position or direction.
struct SLightParam {
    uint32_t kind;
    uint8_t colour[4];
    union {
        float radius;
        uint8_t ground[4];
    };
    float intensity;
    float position[4];  // position (point light) or direction
};
static_assert(sizeof(SLightParam) == 32, "a light record is 32 bytes");

// Sky scattering: colour, intensity, Rayleigh and Mie coefficients, asymmetry g and distance scale.
struct gs_scattering_record {
    uint8_t colour[4];
    float intensity;
    float rayleigh;
    float mie;
    float g;      // asymmetry
    float scale;  // distance scale
};

// Linear fog: colour and the near and far distances.
struct gs_fog_record {
    uint8_t colour[4];
    float near_distance;
    float far_distance;
};

constexpr uint32_t kLightSlotCount = 8;
constexpr uint32_t kDrawParamPointLightBit = 11;  // draw-parameter word 0 bit 11 + slot: a point light

// What the calling thread handed to the render state through the calls below (counts per slot and the
// last records), so that the light binding above can be checked.
struct gs_light_call_log {
    uint32_t point_sets[kLightSlotCount] = {};
    uint32_t dir_sets[kLightSlotCount] = {};
    uint32_t hemisphere_sets[kLightSlotCount] = {};
    uint32_t clears[kLightSlotCount] = {};
    SLightParam last[kLightSlotCount] = {};
    uint32_t scattering_sets = 0;
    gs_scattering_record last_scattering = {};
    uint32_t fog_sets = 0;
    gs_fog_record last_fog = {};
    uint32_t fog_mode_sets = 0;
};
gs_light_call_log& gs_thread_light_log();

// Light slots 0-7 (others are refused).
void gs_set_point_light(uint32_t slot, const SLightParam* light);
void gs_set_dir_light(uint32_t slot, const SLightParam* light);
void gs_set_hemisphere_light(uint32_t slot, const SLightParam* light);
void gs_clear_light_color(uint32_t slot);
void gs_set_fog(const gs_fog_record* fog);
void gs_set_scattering(const gs_scattering_record* scattering);
void gs_set_fog_mode(int32_t mode);

// The render state's colour multiplier (red, green, blue and a fourth byte, in memory order).
void gs_set_color_rgb(uint32_t colour);

}  // namespace vqd
