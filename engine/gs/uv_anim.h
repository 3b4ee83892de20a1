// Material UV-animation parameter sets: up to three texture layers that scroll (optionally wobbling) or
// step through a sprite sheet, and two pulsing factors. Identical sets are shared through a registry of
// the graphics context; at draw time a set is evaluated at the render context's time into two vectors
// of the constant bank.
#pragma once

#include <cstdint>

#include "engine/base/avl_tree.h"

namespace vqd {

class cgs_device_context;

constexpr uint32_t kUvAnimScrollBits = 0x7;          // bits 0-2: layer i scrolls
constexpr uint32_t kUvAnimSheetBits = 0x38;          // bits 3-5: layer i steps through a sprite sheet
constexpr uint32_t kUvAnimEvaluatedBits = 0x17F;     // without one of these nothing is evaluated
constexpr uint32_t kUvAnimWobbleU = 1u << 16;        // shifted by 2 x layer
constexpr uint32_t kUvAnimWobbleV = 1u << 17;
constexpr uint32_t kUvAnimPulseA = 1u << 22;
constexpr uint32_t kUvAnimPulseB = 1u << 23;

// The description, also the registry key (compared as 17 unsigned 64-bit words in order).
struct cgs_uv_anim_desc {
    uint64_t head;  // the flags in the high 32 bits
    // Scroll: u speed, u wobble frequency, amplitude, phase, v speed, v wobble frequency, amplitude, phase.
    // Sprite sheet: cell width, cell height, frame count, first frame, columns, 1 / columns, frames per unit.
    float layers[3][8];
    float pulse_a[4];  // amplitude, base, frequency, phase
    float pulse_b[4];

    uint32_t flags() const { return uint32_t(head >> 32); }
};
static_assert(sizeof(cgs_uv_anim_desc) == 136);

struct cgs_uv_anim {
    uint32_t reference_count;
    avl_link link;
    cgs_uv_anim_desc desc;
};

// u, v of layers 0-2, pulse A, pulse B.
struct cgs_uv_anim_result {
    float values[8];
};
extern const cgs_uv_anim_result kUvAnimDefaults;  // (0, 0, 0, 0, 0, 0, 1, 1)

// The set with an equal description, one reference added, or a new set with count 1; null when no
// memory is left.
cgs_uv_anim* gs_uv_anim_acquire(const cgs_uv_anim_desc& desc);
// Drops a reference; at zero the set leaves the registry and is freed. The remaining count.
uint32_t gs_uv_anim_release(cgs_uv_anim* set);
// The registered set of the description, without locking or counting.
cgs_uv_anim* gs_uv_anim_find(const cgs_uv_anim_desc& desc);
void gs_uv_anim_evaluate(const cgs_uv_anim* set, float time, cgs_uv_anim_result* result);

// The device-context wrapper of the executing thread is the render context here: its effect time is the
// time evaluated at, its one-entry cache (effect_cache, effect_cache_time) the set and time last written,
// and the two vectors go to its constant bank's animation constants (slot 5 of the vertex and pixel
// stages), each only when it changed.
//
// Evaluates the material's set at the context's time into the bank; nothing when set and time are the
// cached ones and no offset write came between. Without a set the animation state is reset.
void gs_apply_uv_anim(const cgs_uv_anim* set, cgs_device_context* context);
// The same with eight per-draw offsets added to the result (to the defaults without a set).
void gs_apply_uv_anim_offset(const cgs_uv_anim* set, cgs_device_context* context, const float* offsets);
// Binds the graphics context's default constant buffer (which holds the defaults) at slot 5 of the vertex
// and pixel stages unless it is bound there, writes the defaults into the animation constants, leaves
// their block clean and forgets the cached set. Without that buffer the defaults are written compared and
// go up with the bank.
void gs_reset_uv_anim(cgs_device_context* context);

}  // namespace vqd
