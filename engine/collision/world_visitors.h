// The world's two lighter query families. Blocking tests answer only whether anything is there (a segment
// crossing a front face, a box or an oriented box overlapping a polygon or primitive) and stop at the
// first yes. Visitors call the caller's function for every polygon and primitive face that overlaps a
// box, an oriented box, a quadrangle or a sphere, copying nothing. Both walk switched-on sets in slot
// order, then instances, then primitives.
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"

namespace ct {

// (user data, handle, attribute, kind 1 triangle / 2 quadrangle, the ct::triangle or ct::quadrangle):
// for a set polygon the set's handle and the polygon in the set's own space (also when the set is
// reached through an instance); for a primitive its handle, attribute and quadrangle or box face. A set
// polygon's visit that answers 0 ends the whole visit; primitives' answers are ignored.
constexpr uint32_t kVisitTriangle = 1;
constexpr uint32_t kVisitQuadrangle = 2;
using visit_callback = int (*)(uint64_t user, uint32_t handle, uint32_t attribute, uint32_t kind, const void* polygon);

// Blocking tests: 1 at the first polygon or primitive that answers yes, else 0.
int segment_test(const segment& s, uint32_t mask);
int segment_test_handle(const segment& s, uint32_t mask, uint32_t handle);
int aabox_test(const aabox& box, uint32_t mask);
int aabox_test_handle(const aabox& box, uint32_t mask, uint32_t handle);
int orbox_test(const orbox& box, uint32_t mask);
int orbox_test_handle(const orbox& box, uint32_t mask, uint32_t handle);
// The primitive tree walks of the blocking tests; each releases the claim first.
int primitives_segment_test(int32_t claim, const segment& s, uint32_t mask);
int primitives_aabox_test(int32_t claim, const aabox& box, uint32_t mask);
int primitives_orbox_test(int32_t claim, const orbox& box, uint32_t mask);

// Visitors. The handle forms answer 0 when a set's visit was ended by the callback or when the handle
// names nothing current, else 1.
void visit_aabox(const aabox& box, visit_callback fn, uint64_t user, uint32_t mask);
int visit_aabox_handle(const aabox& box, visit_callback fn, uint64_t user, uint32_t mask, uint32_t handle);
void visit_orbox(const orbox& box, visit_callback fn, uint64_t user, uint32_t mask);
int visit_orbox_handle(const orbox& box, visit_callback fn, uint64_t user, uint32_t mask, uint32_t handle);
void visit_quadrangle(const quadrangle& q, visit_callback fn, uint64_t user, uint32_t mask);
int visit_quadrangle_handle(const quadrangle& q, visit_callback fn, uint64_t user, uint32_t mask, uint32_t handle);
void visit_sphere(const sphere& s, visit_callback fn, uint64_t user, uint32_t mask);
int visit_sphere_handle(const sphere& s, visit_callback fn, uint64_t user, uint32_t mask, uint32_t handle);

}  // namespace ct
