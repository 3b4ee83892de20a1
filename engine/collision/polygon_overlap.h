// Yes-or-no overlap tests of a quadrangle or triangle against a sphere, a capsule, a plane or another
// polygon. Touching counts as overlap.
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"

namespace ct {

uint8_t test_sphere_quad(const sphere& s, const quadrangle& q);
uint8_t test_sphere_triangle(const sphere& s, const triangle& t);
// A capsule is a segment with the radius in its start's w.
uint8_t test_capsule_quad(const segment& capsule, const quadrangle& q);
uint8_t test_capsule_triangle(const segment& capsule, const triangle& t);
// Only the polygon's edges against the capsule axis.
uint8_t test_capsule_quad_edges(const segment& capsule, const quadrangle& q);
uint8_t test_capsule_triangle_edges(const segment& capsule, const triangle& t);
uint8_t test_plane_quad(const plane& p, const quadrangle& q);
uint8_t test_plane_triangle(const plane& p, const triangle& t);
uint8_t test_quad_quad(const quadrangle& a, const quadrangle& b);
uint8_t test_triangle_triangle(const triangle& a, const triangle& b);
uint8_t test_triangle_quad(const triangle& a, const quadrangle& b);

}  // namespace ct
