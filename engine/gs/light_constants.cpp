/*
 * Turns light, fog and scattering records into four-float shader constants of the calling thread's
 * render context. A light setter checks its arguments, logs the call, builds a colour and a
 * vector, and passes both to put, which uploads a value only when its bits differ from the copy in
 * c->light. Fog values are stored in whatever mode is set but uploaded only in mode 2, so
 * gs_set_fog and gs_set_fog_mode may come in either order. Scattering is uploaded on each call,
 * without a comparison.
 */
#include "engine/gs/light_constants.h"

#include <cstring>

#include "engine/gs/constant_groups.h"
#include "engine/gs/render_context.h"
#include "engine/system/debug_output.h"

namespace vqd {

namespace {
namespace light_constants {

constexpr uint32_t kLightColour = 20, kLightVector = 28, kScattering = 52, kFogRange = 63, kFogColour = 67;

// Setters test this before they index the log or c->light. The slot is unsigned, so a negative
// number converted by a caller is large and refused as well.
bool slot_ok(uint32_t slot) {
    if (slot < kLightSlotCount) return true;
    debug_print("lights: light slot %u refused (slots 0-%u)\n", slot, kLightSlotCount - 1);
    return false;
}

// Stores and writes a register pair value to both banks when it differs from the stored copy.
void put(render_context* c, float4* stored, uint32_t reg, const float* value) {
    // The comparison is bitwise: +0 and -0 count as different, while a NaN with the same bits
    // counts as equal. A register overwritten by other code goes unnoticed here, because only the
    // stored copy is consulted.
    if (std::memcmp(stored->v, value, 16) == 0) return;
    std::memcpy(stored->v, value, 16);
    gs_write_vs_registers(c, reg, value, 1);
    gs_write_ps_registers(c, reg, value, 1);
}

// Counts the call even when put then finds nothing to upload.
void note_light(uint32_t* counts, uint32_t slot, const SLightParam* l) {
    gs_light_call_log& log = gs_thread_light_log();
    ++counts[slot];
    log.last[slot] = *l;
}

void write_fog_registers(render_context* c) {
    gs_write_ps_registers(c, kFogColour, c->light.fog_color.v, 1);
    gs_write_vs_registers(c, kFogRange, c->light.fog_range.v, 1);
}

}  // namespace light_constants
}  // namespace

gs_light_call_log& gs_thread_light_log() {
    thread_local gs_light_call_log log;
    return log;
}

void gs_set_point_light(uint32_t slot, const SLightParam* l) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || l == nullptr || !light_constants::slot_ok(slot)) return;
    light_constants::note_light(gs_thread_light_log().point_sets, slot, l);
    float colour[4], vector[4];
    for (int i = 0; i < 4; ++i) colour[i] = l->intensity * float(l->colour[i]) / 255.0f;
    std::memcpy(vector, l->position, sizeof vector);
    // The radius is tested by its bit pattern, so only +0 takes the second branch below.
    uint32_t radius_bits;
    std::memcpy(&radius_bits, &l->radius, 4);
    // A directional record becomes a very distant point on the side opposite to its direction: (0,
    // -1, 0) ends up at y = 10000000.
    if (l->kind == 0) {
        for (int i = 0; i < 3; ++i) vector[i] *= -10000000.0f;
        vector[3] = 0.0f;
        colour[3] = 1.0f;
    } else if (radius_bits == 0) {
        colour[3] = 1.0f;
    } else {
        // The fourth component holds 2 / radius squared, so radius 10 gives 0.02.
        vector[3] = 2.0f / (l->radius * l->radius);
        colour[3] = 0.0f;
    }
    light_constants::put(c, &c->light.light_color[slot], light_constants::kLightColour + slot, colour);
    light_constants::put(c, &c->light.light_vector[slot], light_constants::kLightVector + slot, vector);
    // Draw-parameter bits 11 + n select point-light shader variants for slots 2 and 3 only: bit 15 (what
    // slot 4 would reach) is the scattering switch.
    if (slot == 2 || slot == 3) c->draw_params[0] |= 1u << (kDrawParamPointLightBit + slot);
    // Raised even when both puts skip. gs_clear_light_color leaves these draw-parameter bits set;
    // gs_reset_color_and_lights clears them.
    c->draw_params[1] |= 1u;
    c->dirty |= 1u << 10;
}

void gs_set_dir_light(uint32_t slot, const SLightParam* l) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || l == nullptr || !light_constants::slot_ok(slot)) return;
    light_constants::note_light(gs_thread_light_log().dir_sets, slot, l);
    float colour[4];
    for (int i = 0; i < 3; ++i) colour[i] = l->intensity * float(l->colour[i]) / 255.0f;
    colour[3] = 1.0f;
    light_constants::put(c, &c->light.light_color[slot], light_constants::kLightColour + slot, colour);
    // All four floats go up as given, without the negation that gs_set_point_light applies to kind
    // 0.
    light_constants::put(c, &c->light.light_vector[slot], light_constants::kLightVector + slot, l->position);
}

void gs_set_hemisphere_light(uint32_t slot, const SLightParam* l) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || l == nullptr || !light_constants::slot_ok(slot)) return;
    light_constants::note_light(gs_thread_light_log().hemisphere_sets, slot, l);
    // The record's intensity is not applied here, and the ground colour takes the register that
    // holds a position or direction for the other kinds.
    float sky[4], ground[4];
    for (int i = 0; i < 4; ++i) {
        sky[i] = float(l->colour[i]) / 255.0f;
        ground[i] = float(l->ground[i]) / 255.0f;
    }
    light_constants::put(c, &c->light.light_color[slot], light_constants::kLightColour + slot, sky);
    light_constants::put(c, &c->light.light_vector[slot], light_constants::kLightVector + slot, ground);
}

void gs_clear_light_color(uint32_t slot) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || !light_constants::slot_ok(slot)) return;
    ++gs_thread_light_log().clears[slot];
    const float zero[4] = {};
    light_constants::put(c, &c->light.light_color[slot], light_constants::kLightColour + slot, zero);
}

void gs_set_fog(const gs_fog_record* fog) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || fog == nullptr) return;
    ++gs_thread_light_log().fog_sets;
    gs_thread_light_log().last_fog = *fog;
    for (int i = 0; i < 4; ++i) c->light.fog_color.v[i] = float(fog->colour[i]) / 255.0f;
    // The two distances must differ, since their difference is a divisor. Near 10 and far 110 give
    // (10, 110, 0.01, -0.1), so distance * 0.01 - 0.1 runs from 0 at near to 1 at far.
    const double n = fog->near_distance, f = fog->far_distance;
    const double rcp = 1.0 / (f - n);
    c->light.fog_range = float4{{float(n), float(f), float(rcp), float(-n * rcp)}};
    if (c->light.fog_mode == 2) light_constants::write_fog_registers(c);
}

void gs_set_scattering(const gs_scattering_record* s) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || s == nullptr) return;
    ++gs_thread_light_log().scattering_sets;
    gs_thread_light_log().last_scattering = *s;
    // The scale must be non-zero, and so must each R + M below, which divides the colour.
    const float scale = 0.01f / s->scale;
    const float w[3] = {65.0f / 255.0f, 55.0f / 255.0f, 45.0f / 255.0f};
    const float g = s->g;
    float4* r = c->light.scatter_params;
    for (int i = 0; i < 3; ++i) {
        const float R = s->rayleigh * scale * w[i], M = s->mie * scale * w[i];
        // The sum R + M is stored negated. The factor 0.059683103 equals 3 / (16 pi) and 12.566371
        // equals 4 pi, the constants of the Rayleigh and Henyey-Greenstein phase functions; the
        // latter's g terms are completed by the fourth components of r[1] and r[2].
        r[0].v[i] = -(R + M);
        r[1].v[i] = R * 0.059683103f;
        r[2].v[i] = M * (1.0f - g) * (1.0f - g) / 12.566371f;
        r[3].v[i] = (float(s->colour[i]) / 255.0f * s->intensity) / (R + M);
    }
    r[0].v[3] = 0.0f;
    r[1].v[3] = 1.0f + g * g;
    r[2].v[3] = -2.0f * g;
    r[3].v[3] = 1.0f;
    gs_write_vs_registers(c, light_constants::kScattering, r[0].v, 4);
    gs_write_ps_registers(c, light_constants::kScattering, r[0].v, 4);
}

void gs_set_fog_mode(int32_t mode) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || mode == c->light.fog_mode) return;
    c->light.fog_mode = mode;
    ++gs_thread_light_log().fog_mode_sets;
    c->dirty |= 1u << 10;
    if (mode == 1) {
        c->draw_params[0] |= 1u << 15;
        c->draw_params[1] |= 1u << 2;
    } else if (mode == 2) {
        c->draw_params[0] &= ~(1u << 15);
        c->draw_params[1] &= ~(1u << 2);
        light_constants::write_fog_registers(c);
    } else {
        c->draw_params[0] &= ~(1u << 15);
        c->draw_params[1] |= 1u << 2;
        // Only the register is zeroed; c->light.fog_range keeps its values for a later switch to
        // mode 2.
        const float zero[4] = {};
        gs_write_vs_registers(c, light_constants::kFogRange, zero, 1);
    }
}

}  // namespace vqd
