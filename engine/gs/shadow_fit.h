// Shadow projection fitting: callers register the bounds of the frame's shadow casters and receivers;
// a fitter turns them, the light direction and the calling thread's camera into one light-space
// view-projection matrix (a perspective warp when the light is not nearly along the view axis, a plain
// orthographic fit when it is).
#pragma once

#include <cstdint>

namespace vqd {

class isl_allocator;

// The global bound list: slots of eight 32-bit words. An axis-aligned box takes one slot {centre (4 floats),
// half extents (3 floats), mask with bit 31 clear}; an oriented box two slots {centre, half extents, mask
// with bit 31 set}, {rotation quaternion x, y, z, w}. Registered slots grow from the front; the transformed
// bounds of a fit are built from the back.
constexpr uint32_t kShadowBoundOriented = 0x80000000u;

bool gs_shadow_bounds_init(uint32_t capacity_slots);
void gs_shadow_bounds_free();
void gs_shadow_bounds_clear();
// false (and nothing registered) when the list is absent or has no room left; such a refusal is reported
// once per clear.
bool gs_shadow_add_box(const float* centre, const float* half_extents, uint32_t mask);
bool gs_shadow_add_oriented_box(const float* centre, const float* half_extents, const float* rotation, uint32_t mask);
uint32_t gs_shadow_bounds_capacity();
uint32_t gs_shadow_bounds_registered();
uint32_t gs_shadow_bounds_transformed();
// Slot i of the list (eight words), or null past the capacity.
const float* gs_shadow_bounds_slot(uint32_t index);

// A list of pointers to transformed bounds (each {centre in view space with the radius in w, half extents
// with the kind bit in w's bits, then the rotation for oriented boxes}).
struct gs_shadow_bound_list {
    const float** items;
    uint32_t capacity;
    uint32_t count;
};

struct alignas(128) gs_shadow_fitter {
    float light_view[4][4];
    float light_projection[4][4];
    float light_view_projection[4][4];
    float near_distance[4];
    float far_distance[4];
    float fit_near[4];
    float fit_far[4];
    float light_direction[4];
    gs_shadow_bound_list receivers;
    gs_shadow_bound_list casters;
    // The graphics context's allocator the fitter and its lists come from (null: the library's, when the
    // fitter was made before the graphics context).
    isl_allocator* allocator;
};

gs_shadow_fitter* gs_shadow_fitter_create();
void gs_shadow_fitter_destroy(gs_shadow_fitter* fitter);
void gs_shadow_set_light_direction(gs_shadow_fitter* fitter, const float* direction);
void gs_shadow_set_near_far(gs_shadow_fitter* fitter, float near_distance, float far_distance);
// Fits the bounds whose mask shares a bit with mask, for the calling thread's world and view matrices.
// 1 when the three result matrices were made; 0 leaves them as they were.
int32_t gs_shadow_fit(gs_shadow_fitter* fitter, uint32_t mask);

}  // namespace vqd
