// Operations of the other parts of the render backend that the render start-up, the frame hand-over and
// the frame execution call at fixed points: the system shaders and constant-bank tables, the default
// drawing state, the post-processing working sets and targets, the execution slots' sampler overrides,
// the final composite and the debug text's double buffer.
#pragma once

#include <cstdint>

namespace vqd {

// The graphics context's sampler set that is the default pixel override list (one entry per slot with
// the default texture sampler word).
constexpr uint32_t kGsDefaultOverrideSet = 4;
// The final composite: built-in vertex stage 6 ("sys_2d_no_color"), pixel stage 5 ("sys_decal") and the
// one-entry pixel sampler list (slot 0, linear, clamped).
constexpr uint16_t kGsCompositeVertexStage = 6;
constexpr uint16_t kGsCompositePixelStage = 5;
constexpr uint32_t kGsCompositeSamplerEntry = 0x119270;

class cgs_device_context;
struct render_context;

// Builds the system shaders and the constant-bank tables (start-up) and releases them (shutdown).
void gs_create_system_shaders();
void gs_release_system_shaders();
// Sets the default drawing state of the main thread's context: colour and colour block, the key light,
// lights 1-7 off, fog and scattering, the fixed pixel constants and the UV-animation defaults.
void gs_set_default_draw_state(render_context* context);
// Releases the anti-aliasing, sharpening and ambient-occlusion working sets, and the display and
// anti-aliasing targets.
void gs_post_process_release();
void gs_display_targets_release();
// Copies the graphics context's pixel sampler-override list into an executing state object and into the
// record of its execution slot.
void gs_apply_sampler_overrides(cgs_device_context* context, uint32_t execution_slot);
// Draws the display texture "<display>" onto the back buffer with the composite shaders.
void gs_draw_final_composite(cgs_device_context* context);
// The hand-over's step of the debug text (debug_printf_at.h).
void gs_debug_text_hand_over();

}  // namespace vqd
