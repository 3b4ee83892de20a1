// View volumes built from any view-projection matrix, and box, sphere and swept-sphere tests against
// them; with the small geometry helpers that the shadow projection fitting shares.
#pragma once

#include <cstdint>

namespace vqd {

// Six unit-normal planes (w - x, w + x, w - y, w + y, w - z, w + z of the matrix), a point p is inside a
// plane when dot(n, p) + d >= 0. sign_masks: per plane, bit i set when lane i of the normal is negative.
struct alignas(16) gs_view_volume {
    uint32_t sign_masks[6];
    float planes[6][4];
    // Intersections of one plane of each pair: index bit 0 picks plane 0/1, bit 1 plane 2/3, bit 2 4/5.
    float corners[8][4];
    // The planes again by lanes: planes 0-3 as four x, four y, four z, four d; planes 4-5 as x4 x5 x4 x5,
    // and so on. The sign masks in the same layout.
    float soa_a[4][4];
    float soa_b[4][4];
    uint32_t soa_sign_a[4];
    uint32_t soa_sign_b[4];
};

void gs_view_volume_from_matrix(gs_view_volume* volume, const float* view_projection);
// box: {centre (4 floats), half extents (4 floats)}. 0 outside, 1 completely inside, 2 intersecting.
int32_t gs_view_volume_test_box(const gs_view_volume* volume, const float* box);
// sphere: {centre, radius in w}. 1 unless completely outside one plane.
int32_t gs_view_volume_test_sphere(const gs_view_volume* volume, const float* sphere);
// A sphere {x, y, z, radius} moving along direction (any length, t >= 0): 1 when it meets the volume at
// one of the instants it touches a plane.
int32_t gs_view_volume_test_swept_sphere(const gs_view_volume* volume, const float* start, const float* direction);

// Geometry helpers.
// The box of count points (stride in floats, at least 3): centre and half extents, radius in centre w.
void gs_points_box(const float* points, uint32_t count, uint32_t stride, float* centre, float* half);
// Where a ray from inside a box {centre, half} leaves it; components of magnitude <= 2^-16 count as parallel.
// Writes the exit point; false when every component is parallel.
bool gs_ray_box_exit(const float* centre, const float* half, const float* origin, const float* direction,
                     float* exit_point);
// The point where three planes meet; zero when |determinant| <= 2^-16 (returns false then).
bool gs_plane_intersection3(const float* a, const float* b, const float* c, float* out);
// The interval [t0, t1] of origin + t direction between the planes dot(n, p) = lo and = hi; false when the
// ray is parallel to them and starts outside.
bool gs_ray_slab_interval(const float* normal, float lo, float hi, const float* origin, const float* direction,
                          float* t0, float* t1);
// A box through a row-vector matrix: centre by the matrix, half extents by its absolute 3x3.
void gs_transform_box(const float* matrix, const float* centre, const float* half, float* out_centre,
                      float* out_half);

}  // namespace vqd
