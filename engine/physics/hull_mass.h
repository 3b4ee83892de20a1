// Volume, surface, inertia and thickness measures of convex hulls and simple solids, on 32-bit floats.
// Scalar results come back in every lane of a vector; an inertia is a 4 x 4 block with the symmetric tensor
// in its upper-left 3 x 3 and the row (0, 0, 0, 1) last. Hull inertia is taken about the vertex centroid.
#pragma once

#include <cstdint>

#include "engine/physics/convex_hull.h"

namespace phys {

struct mat44 {
    vec4 row[4];
};

constexpr uint32_t kMeasureVolume = 0;
constexpr uint32_t kMeasureArea = 1;
constexpr uint32_t kInertiaSolid = 0;
constexpr uint32_t kInertiaShell = 1;

vec4 convex_measure(const cconvex& hull, uint32_t mode);
// Writes nothing when out is null; a hull of zero volume gives the zero tensor.
void convex_inertia(mat44* out, const cconvex& hull, float mass, uint32_t mode);
void add_triangle_shell_inertia(mat44& inertia, const vec4& a, const vec4& b, const vec4& c, float mass);
vec4 capsule_inertia(float radius, float length, float mass);
vec4 box_shell_inertia(float a, float b, float c, float mass);
vec4 mesh_volume(const void* vertices, uint32_t vertex_count, uint32_t stride, const uint16_t* indices,
                 uint32_t index_count);
vec4 mesh_area(const void* vertices, uint32_t stride, const uint16_t* indices, uint32_t index_count, float density);
vec4 convex_thickness(const cconvex& hull);
// Power iteration with deflation; each vector carries its eigenvalue in w. At most kEigenRounds rounds per
// vector: the last estimate is kept when they run out.
constexpr int kEigenRounds = 256;
void symmetric_eigenvectors(vec4 out[3], const vec4& row0, const vec4& row1, const vec4& row2);

}  // namespace phys
