// Material and state blocks of the calling thread's render context: the colour block and the colour
// multipliers that feed constant registers 16-18, the material matrices, the shader time, the stencil
// setters, the process-wide frame interval, and the resets that bring the drawing state back to its
// defaults. Everything reaches the device with the next draw packet.
#pragma once

#include <cstdint>

namespace vqd {

constexpr float kShaderTimeWrap = 1048576.0f;

// A half-precision value widened the engine's way: sign to bit 31, exponent + 112, mantissa << 13; a
// value whose low 15 bits are zero is +0 (infinities, NaNs and subnormals get no special treatment).
float gs_half_to_float(uint16_t half);

// A 16-byte colour block: s and e (half floats), then colours C2, C1 and C3 (bytes r, g, b, a).
void gs_set_color_block(const void* block);
// The same with the second half masked by colour-block mask 0 or 1.
void gs_set_color_block_masked(const void* block, uint32_t selector);
void gs_set_color_alpha(float alpha);
// Vertex registers 80-83 take matrix A, pixel registers 80-83 matrix B (a record of two 4x4 matrices).
void gs_set_material_matrices(const float* record);

// Adds the step (wrapping to 0 at 1048576) and writes (t, t, t, t) to vertex register 59.
void gs_advance_shader_time(float step);
void gs_reset_shader_time();
// Sets the time (clamped to 0 .. 1048576) without writing register 59; the previous value (gs_model_draw.h).
float gs_set_shader_scalar(float time);
float gs_shader_time();
void gs_invalidate_uv_cache();

// Stencil comparisons (INT_MAX for both: stencil off) and reference; then the six 4-bit operations.
void gs_set_stencil(int32_t front, int32_t back, int32_t reference);
void gs_set_stencil_ops(uint32_t front_fail, uint32_t front_depth_fail, uint32_t front_pass, uint32_t back_fail,
                        uint32_t back_depth_fail, uint32_t back_pass);

// Display refreshes per frame, clamped to 1 .. 10; the previous value (0 before the first call).
uint32_t gs_set_frame_interval(uint32_t n);
uint32_t gs_frame_interval();

void gs_reset_raster_blend_state();
void gs_reset_color_and_lights();
void gs_reset_textures();
void gs_reset_render_state();

}  // namespace vqd
