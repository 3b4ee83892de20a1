// The geometry records of the physics shapes (namespace phys): what the pair routines read of a sphere,
// box, capsule and static polygon, and the cache that presents oriented boxes as eight-corner hulls.
#pragma once

#include <cstdint>

#include "engine/physics/convex_hull.h"

namespace phys {

struct csphere : cbounding_sphere {};  // centre, radius in w
struct cswsphere : csphere {
    vec4 previous_centre{};
};

// Box: centre with the bounding radius in w; the three unit axes in natural order, each carrying its own
// half extent in w; the half sizes (x, y, z) as a vector; the world half extents; the previous centre.
struct cbox : cbounding_sphere {
    vec4 axis[3]{};
    vec4 half{};
    vec4 world_half{};
};
struct cswbox : cbox {
    vec4 previous_centre{};
};

// Capsule: centre with the bounding radius in w, unit axis, its dimensions, world half extents.
struct ccapsule : cbounding_sphere {
    vec4 axis{};
    vec4 capsule_dims{};  // x the capsule radius, y the straight length, z half the straight length
    vec4 world_half{};
};
struct cswcapsule : ccapsule {
    vec4 previous_centre{};
};

// Static polygons: unit normal (w: plane constant), corners counter-clockwise, bounds centre and half size.
struct cplane {
    vec4 normal{};
    vec4 point{};
};
struct ctriangle {
    vec4 normal{};
    vec4 corner[3]{};
    vec4 bounds_centre{};
    vec4 bounds_half{};
};
struct cquad {
    vec4 normal{};
    vec4 corner[4]{};
    vec4 bounds_centre{};
    vec4 bounds_half{};
};

// One cache entry: the box's eight corners and six face normals, the box it holds and its use stamp.
struct box_hull_entry {
    vec4 corners[8];
    vec4 normals[6];
    const cbox* box;
    uint32_t stamp;
};
static_assert(sizeof(box_hull_entry) == 240);

// The entry holding `box` (its stamp refreshed), else the entry with the smallest stamp taken over and filled.
box_hull_entry* box_hull_cache_get(const cbox& box, box_hull_entry* entries, uint32_t entry_count,
                                   uint32_t* counter);

}  // namespace phys
