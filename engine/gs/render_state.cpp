/*
 * Keeps a device context's cached viewport, blend, depth-stencil and sampler state, and marks or
 * invalidates what a reset changes so that it is sent again. The viewport and the blend and depth
 * resets read target_record, so the targets have to be bound first. Viewports are also passed
 * straight to the immediate context when there is one, and the screen mapping is then derived from
 * viewport 0.
 */
#include "engine/gs/render_state.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/state_cache.h"
#include "engine/gs/target_bind.h"

namespace vqd {

namespace {

int32_t clamp(int32_t v, int32_t limit) { return std::min(std::max(v, 0), limit); }
// If the bounds cross, high wins.
int32_t within(int32_t v, int32_t low, int32_t high) { return std::min(std::max(v, low), high); }

}  // namespace

// For a 1920 x 1080 target, the rectangle {-10, 0, 2000, 1080} is stored as the viewport, with
// scissor {0, 0, 1920, 1080}. A clip of {100, 50, 5000, 500} narrows that scissor to {100, 50,
// 1920, 500}. Null offsets leave the stored offsets of the first count slots as they were.
void gs_state_set_viewports(cgs_device_context* w, const gs_rect* rects, const gs_rect* clips,
                            const float (*offsets)[2], uint32_t count) {
    count = std::min(count, kGsMaxViewports);
    const int32_t width = static_cast<int32_t>(w->target_record.width);
    const int32_t height = static_cast<int32_t>(w->target_record.height);
    for (uint32_t i = 0; i < count; ++i) {
        const gs_rect r = rects != nullptr ? rects[i] : gs_rect{0, 0, width, height};
        w->viewports[i] = r;  // kept as given; only the scissor is clamped to the target
        if (offsets != nullptr) {
            w->viewport_offsets[i][0] = offsets[i][0];
            w->viewport_offsets[i][1] = offsets[i][1];
        }
        gs_rect s{clamp(r.left, width), clamp(r.top, height), clamp(r.right, width), clamp(r.bottom, height)};
        if (clips != nullptr) {
            // A clip wholly outside the scissor has both edges moved to the same side, which
            // leaves an empty rectangle.
            const gs_rect& c = clips[i];
            s = gs_rect{within(c.left, s.left, s.right), within(c.top, s.top, s.bottom), within(c.right, s.left, s.right),
                        within(c.bottom, s.top, s.bottom)};
        }
        w->scissors[i] = s;
    }
    for (uint32_t i = count; i < kGsMaxViewports; ++i) {
        w->viewports[i] = gs_rect{};
        w->scissors[i] = gs_rect{};
        w->viewport_offsets[i][0] = w->viewport_offsets[i][1] = 0.0f;
    }
    const float vw = static_cast<float>(w->viewports[0].right - w->viewports[0].left);
    const float vh = static_cast<float>(w->viewports[0].bottom - w->viewports[0].top);
    w->viewport_scale[0] = vw;
    w->viewport_scale[1] = vh;
    // An empty viewport, as with count 0, gets a reciprocal of 0 instead of a division by zero.
    w->viewport_scale[2] = vw != 0.0f ? 1.0f / vw : 0.0f;
    w->viewport_scale[3] = vh != 0.0f ? 1.0f / vh : 0.0f;
    w->viewport_count = count;
    if (w->immediate != nullptr) {
        gs_set_viewports_from_rects(w->immediate, count != 0 ? w->viewports : nullptr, count, w->viewport_offsets);
        gs_set_scissor_rects(w->immediate, count != 0 ? w->scissors : nullptr, count);
    }
    // Has to follow the scale update, because FLT_MAX makes the mapping copy viewport_scale.
    gs_set_screen_mapping(w, FLT_MAX, FLT_MAX, 0.0f, 0.0f);
}

void gs_state_reset_blend(cgs_device_context* w) {
    w->dirty |= kGsDirtyBlend;
    // One target also when only depth (or nothing) is bound.
    const uint64_t targets = std::clamp<uint32_t>(w->target_record.count, 1, 7);
    // The limit of 7 keeps the count within three bits, 59 to 61, which are clear in the opaque
    // word. Three targets add 0x1800000000000000.
    w->blend_word = kGsBlendWordOpaque | targets << 59;
}

void gs_state_reset_depth_stencil(cgs_device_context* w) {
    w->dirty |= kGsDirtyDepthStencil;
    uint64_t word = kGsDepthWordDefault;
    uint32_t mode = 0;
    if (w->target_record.depth == nullptr) {
        // Just the low six bits are replaced; the rest of the default word stays.
        word = (word & ~0x3Full) | 0x20;  // no test, no writes, always
        mode = 3;
    } else if (w->target_record.depth_flags & kGsDepthTargetReadOnly) {
        word = (word & ~0x3Full) | 0x11;  // test less-or-equal, no writes
        mode = 1;
    }
    w->depth_word = word;
    w->depth_mode = mode;
    // All ones equals none of the three words built above, so the old cached state cannot pass for
    // the current one.
    w->depth_state_cache = ~0ull;
    w->depth_state_reference = 0;
}

void gs_state_reset_samplers(cgs_device_context* w, uint32_t stage) {
    if (stage >= kGsStageCount) return;
    for (gs_sampler_slot& s : w->samplers[stage]) s = gs_sampler_slot{kGsDefaultSamplerWord, kGsSamplerCompanionDefault,
                                                                      kGsSamplerSlotDirty};
    // Lanes: pixel and vertex in the draw word, geometry, hull and domain in the stage word, compute in
    // the compute word.
    static constexpr struct {
        uint8_t word;
        uint8_t shift;
    } kLanes[kGsStageCount] = {{0, 16}, {0, 32}, {1, 16}, {1, 32}, {1, 48}, {2, 16}};
    // In the order that the word index in kLanes expects.
    uint64_t* words[3] = {&w->dirty, &w->dirty_stage, &w->dirty_compute};
    *words[kLanes[stage].word] |= 0xFFFFull << kLanes[stage].shift;
}

// Width and height fall back separately: after a 1920 x 1080 viewport, a width of 1280 with a
// height of FLT_MAX gives 1280 x 1080.
void gs_set_screen_mapping(cgs_device_context* w, float width, float height, float x, float y) {
    w->screen_mapping[0] = width >= FLT_MAX ? w->viewport_scale[0] : width;
    w->screen_mapping[1] = height >= FLT_MAX ? w->viewport_scale[1] : height;
    w->screen_mapping[2] = x;
    w->screen_mapping[3] = y;
}

}  // namespace vqd
