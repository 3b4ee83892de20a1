// Yes-or-no overlap tests between a box (axis-aligned or oriented) and a capsule, an oriented box, a
// quadrangle or a triangle. Touching counts as overlap. Every oriented form moves the other shape into
// the box's own frame and runs the axis-aligned test.
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"

namespace ct {

uint8_t test_capsule_aabb(const aabox& box, const segment& capsule);
uint8_t test_capsule_obb(const orbox& box, const segment& capsule);
uint8_t test_aabb_obb(const aabox& a, const orbox& b);
uint8_t test_obb_obb(const orbox& a, const orbox& b);
uint8_t test_aabb_quad(const aabox& box, const quadrangle& q);
uint8_t test_aabb_triangle(const aabox& box, const triangle& t);
uint8_t test_obb_quad(const orbox& box, const quadrangle& q);
uint8_t test_obb_triangle(const orbox& box, const triangle& t);

}  // namespace ct
