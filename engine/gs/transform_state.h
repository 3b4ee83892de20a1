// Transform and view state on the recording side: the world, view and projection matrices of the calling
// thread's render context, its four free matrix slots, the derived camera values, the viewport, the 2-D
// screen rectangle and mapping, and the helpers that project points to the screen and back. Each setter
// writes the transposed values straight into the context's constant banks and marks their blocks.
// Matrices are 16 floats in row layout (row-vector convention, translation in row 3).
#pragma once

#include <cstdint>

namespace vqd {

struct render_transform_block;

// What the shell tells the render backend about letterboxing and the render scale; absent hooks mean no
// letterbox and a scale of 1.
struct gs_screen_hooks {
    bool (*letterbox_active)();
    void (*letterbox_bars)(float* bar_x, float* bar_y);
    float (*render_scale)();
};
void gs_set_screen_hooks(const gs_screen_hooks* hooks);

void gs_set_world_matrix(const float* matrix);
void gs_set_world_from_stack();
void gs_set_world_matrix_transposed(const float* matrix);
void gs_set_world_transposed_from_stack();
void gs_set_world_matrix34(const float* rows);
void gs_set_world_default();

void gs_set_view_matrix(const float* matrix);
void gs_set_view_from_stack();
// Eye, target and up are read as three floats each.
void gs_set_view_look_at(const float* eye, const float* target, const float* up);

void gs_set_projection_matrix(const float* matrix);
void gs_set_projection_from_stack();
void gs_set_perspective(int32_t angle, float near_distance, float far_distance, float aspect);
void gs_set_perspective_radians(float fov, float near_distance, float far_distance, float aspect);
void gs_set_orthographic(float height, float near_distance, float far_distance, float aspect);

void gs_set_user_matrix(uint32_t slot, const float* matrix);
void gs_set_user_matrix_from_stack(uint32_t slot);
void gs_set_user_matrix_transposed(uint32_t slot, const float* matrix);
void gs_set_user_matrix_transposed_from_stack(uint32_t slot);

// Rectangle x0, y0, x1, y1 (null: the whole bound target) and a pixel offset of the origin.
void gs_set_viewport(const int32_t* rect, float offset_x = 0.0f, float offset_y = 0.0f);
// Flags: 2 letterbox the whole design screen, 4 shrink the bars by the render scale, 8 letterbox the
// rectangle passed.
void gs_set_screen_rect(const int32_t* rect, uint32_t flags);
void gs_set_2d_screen_size(float width, float height);
void gs_unit_to_screen(const float* point, float* out);
void gs_screen_to_unit(const float* point, float* out);
void gs_unit_to_rect(const float* point, const int32_t* rect, float* out);

void gs_project_to_screen(const float* point, float* out);
void gs_project_view_to_screen(const float* point, float* out);
void gs_project_to_screen_affine(const float* point, float* out);
void gs_project_to_screen_affine2(const float* point, float* out);
void gs_unproject_to_view(const float* screen, float view_z, float* out);
void gs_unproject_from_screen(const float* screen, float view_z, float* out);
void gs_unproject_affine_to_view(const float* screen, float view_z, float* out);
void gs_unproject_affine_to_world(const float* screen, float view_z, float* out);
// The same with a given transform block (a copy taken on the drawing thread, for work done elsewhere).
void gs_project_to_screen(const render_transform_block& transform, const float* point, float* out);
void gs_unproject_to_view(const render_transform_block& transform, const float* screen, float view_z, float* out);
void gs_unproject_from_screen(const render_transform_block& transform, const float* screen, float view_z, float* out);

void vec4_rcp(const float* in, float* out);
void vec4_rsqrt(const float* in, float* out);
int32_t vec4_any_negative(const float* in);

}  // namespace vqd
