// The two collision questions the heat-action boxes ask: whether a segment meets anything at all, and
// which surfaces an oriented box overlaps, as contact planes: the polygons of the switched-on collision
// sets and of the instances give one contact each (their plane), then each run-time primitive one (a box
// its least penetrated face, a quadrangle its plane).
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"

namespace ct {

// True when the segment (start, unit direction, end with the length in w) hits any collision set,
// instance or primitive of the mask.
bool segment_hit_any(const segment& s, uint32_t mask);

// One contact of a box query: the surface's unit normal (pointing out of the obstacle) and a point of the
// surface whose w holds the plane constant dot(normal, point).
struct box_contact {
    vec4 normal;
    vec4 point;
};
static_assert(sizeof(box_contact) == 32);

}  // namespace ct

// Overlap query of an oriented box (centre with the bounding radius in w, half-extents, unit rotation)
// against the collision of the filter: writes at most `capacity` contacts in world order and returns
// their number (never more than the capacity).
int32_t BoxOverlapQuery(const ct::orbox& box, uint32_t filter, ct::box_contact* contacts, int32_t capacity);
