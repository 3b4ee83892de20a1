// The n-sided polygonal cylinder (axis y, centred on the origin) that cylinder bodies and children build
// their hulls from: 2n vertices of three floats and 2n - 2 quads of four vertex bytes, counter-clockwise
// seen from outside.
#pragma once

#include <cstdint>

namespace phys {

constexpr uint32_t kCylinderMinSides = 6;
constexpr uint32_t kCylinderMaxSides = 16;

// 0, or E_INVALIDARG without writing anything when n is odd, below 6 or above 16, or the radius or height is
// not above 0.005 (or not a number). vertices_out holds 2n x 3 floats, faces_out (2n - 2) x 4 bytes.
int32_t make_cylinder_mesh(uint32_t sides, float radius, float height, float* vertices_out, uint32_t* vertex_count,
                           uint8_t* faces_out, uint32_t* face_count);

}  // namespace phys
