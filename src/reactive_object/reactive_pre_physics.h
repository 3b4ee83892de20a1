// What the reactive objects do just before the physics step: keep the collision world's bounds, which the
// objects' update reads to fade out an object that left the world's box.
#pragma once

#include <cstdint>

#include "engine/collision/collision_world.h"

struct ReactiveWorldBounds {
    ct::set_bounds bounds{};
    int32_t valid = 0;
};
inline ReactiveWorldBounds g_ReactiveWorldBounds;

// The collision world's bounds into the record; a non-negative result marks it valid.
inline int32_t ReactiveObjectsPrePhysics() {
    const int32_t r = ct::world_bounds(&g_ReactiveWorldBounds.bounds);
    if (r >= 0) g_ReactiveWorldBounds.valid = 1;
    return r;
}
