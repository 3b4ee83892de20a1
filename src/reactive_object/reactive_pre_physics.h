// What the reactive objects do just before the physics step: keep the collision world's bounds, which the
// objects' update reads to fade out an object that left the world's box.
#pragma once

#include <cstdint>

#include "engine/collision/collision_world.h"

// Until a world was measured the box is 100 around the origin on each axis (the centre's w is the length of
// the half extents), and not valid.
struct ReactiveWorldBounds {
    ct::set_bounds bounds{ct::vec4{0.0f, 0.0f, 0.0f, 173.20508f}, ct::vec4{100.0f, 100.0f, 100.0f, 0.0f}};
    int32_t valid = 0;
};
inline ReactiveWorldBounds g_ReactiveWorldBounds;

// The collision world's bounds into the record; a non-negative result marks it valid. A world with nothing
// to measure (between stages, a scene without collision sets) leaves the last box and flag as they were:
// the query writes its result even when it fails.
inline int32_t ReactiveObjectsPrePhysics() {
    ct::set_bounds measured{};
    const int32_t r = ct::world_bounds(&measured);
    if (r >= 0) {
        g_ReactiveWorldBounds.bounds = measured;
        g_ReactiveWorldBounds.valid = 1;
    }
    return r;
}
