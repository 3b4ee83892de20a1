// Light, fog and scattering constants of the calling thread's render context, and its colour multiplier:
// the calls through which the light manager hands its lights to the render state.
// Minimal for now: the register writes are not made; each call keeps what it was given in the calling
// thread's log, the point-light call raises its draw-parameter bits and the fog-mode call keeps its mode in
// the render context, so that the light binding above can be driven and checked.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/gs/render_context.h"

namespace vqd {

// The 32-byte light record handed to a light slot. For the hemisphere form, the radius field holds the
// ground colour as four bytes.
struct SLightParam {
    uint32_t kind;  // 0 directional, 1 point, 2 hemisphere
    uint8_t colour[4];
    float radius;
    float intensity;
    float position[4];  // position or direction
};
static_assert(sizeof(SLightParam) == 32, "a light record is 32 bytes");

// Sky scattering: colour, intensity, Rayleigh and Mie coefficients, asymmetry g and distance scale.
struct gs_scattering_record {
    uint8_t colour[4];
    float intensity;
    float rayleigh;
    float mie;
    float g;
    float scale;
};

// Linear fog: colour and the near and far distances.
struct gs_fog_record {
    uint8_t colour[4];
    float near_distance;
    float far_distance;
};

constexpr uint32_t kLightSlotCount = 8;
constexpr uint32_t kDrawParamPointLightBit = 11;  // word 0 bit 11 + slot

// What the calling thread sent through the calls below.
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
    uint32_t colour_rgb_sets = 0;
    uint32_t last_colour_rgb = 0;
};

inline gs_light_call_log& gs_thread_light_log() {
    thread_local gs_light_call_log log;
    return log;
}

inline void gs_set_point_light(uint32_t slot, const SLightParam* light) {
    if (slot >= kLightSlotCount) return;
    gs_light_call_log& log = gs_thread_light_log();
    ++log.point_sets[slot];
    log.last[slot] = *light;
    if (render_context* c = gs_current_render_context()) {
        c->draw_params[0] |= 1u << (kDrawParamPointLightBit + slot);
        c->draw_params[1] |= 1u;
        c->dirty |= uint64_t{1} << kDirtyDrawParams;
    }
}

inline void gs_set_dir_light(uint32_t slot, const SLightParam* light) {
    if (slot >= kLightSlotCount) return;
    gs_light_call_log& log = gs_thread_light_log();
    ++log.dir_sets[slot];
    log.last[slot] = *light;
}

inline void gs_set_hemisphere_light(uint32_t slot, const SLightParam* light) {
    if (slot >= kLightSlotCount) return;
    gs_light_call_log& log = gs_thread_light_log();
    ++log.hemisphere_sets[slot];
    log.last[slot] = *light;
}

inline void gs_clear_light_color(uint32_t slot) {
    if (slot >= kLightSlotCount) return;
    ++gs_thread_light_log().clears[slot];
}

inline void gs_set_scattering(const gs_scattering_record* scattering) {
    gs_light_call_log& log = gs_thread_light_log();
    ++log.scattering_sets;
    log.last_scattering = *scattering;
}

inline void gs_set_fog(const gs_fog_record* fog) {
    gs_light_call_log& log = gs_thread_light_log();
    ++log.fog_sets;
    log.last_fog = *fog;
}

inline void gs_set_fog_mode(int32_t mode) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || c->light.fog_mode == mode) return;
    c->light.fog_mode = mode;
    ++gs_thread_light_log().fog_mode_sets;
}

// The render state's colour multiplier (red, green, blue and a fourth byte, in memory order).
inline void gs_set_color_rgb(uint32_t colour) {
    gs_light_call_log& log = gs_thread_light_log();
    ++log.colour_rgb_sets;
    log.last_colour_rgb = colour;
}

}  // namespace vqd
