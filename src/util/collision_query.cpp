/*
 * Turns two points into a unit-direction segment and casts it against the collision world, giving
 * back where the line stops.
 */
#include "src/util/collision_query.h"

#include <cmath>

#include "engine/collision/world_queries.h"

void MakeLineSegment(ct::segment* out, const Brix::vec4& from, const Brix::vec4& to) {
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Coincident points give a zero direction and length instead of a division by zero.
    const float inv = length > 0.0f ? 1.0f / length : 0.0f;
    *out = ct::segment{{from.x, from.y, from.z, 1.0f}, {dx * inv, dy * inv, dz * inv, 0.0f}, {to.x, to.y, to.z, length}};
}

Brix::vec4 CheckLineCollision(uint8_t* hitFlag, const Brix::vec4& from, const Brix::vec4& to, uint32_t mask,
                              ct::hit_result* hit) {
    ct::segment seg;
    MakeLineSegment(&seg, from, to);
    ct::hit_result local{};
    ct::hit_result* record = hit != nullptr ? hit : &local;
    const bool hitSomething = ct::segment_cast(record, seg, mask) != 0;
    if (hitFlag != nullptr) *hitFlag = hitSomething ? 1 : 0;
    // On a miss the whole end point comes back; on a hit only its w is kept.
    if (!hitSomething) return to;
    return Brix::vec4{record->position.x, record->position.y, record->position.z, to.w};
}
