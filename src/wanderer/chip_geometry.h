// Positions and distances the wanderer chips share: an entity's position and squared or plain distances in
// 3-D and on the ground plane (x and z).
#pragma once

#include <cmath>

#include "src/entity/entity.h"

inline EntityVec4 StreetPositionOf(Entity* e) {
    EntityVec4 p{};
    if (e != nullptr) e->GetPosition(&p);
    return p;
}
inline float StreetGround2(const EntityVec4& a, const EntityVec4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}
inline float StreetDistance2(const EntityVec4& a, const EntityVec4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
inline float StreetDistance(const EntityVec4& a, const EntityVec4& b) { return std::sqrt(StreetDistance2(a, b)); }
