// Collision primitives reached by handle, and the overlap tests the game runs against them.
// Minimal for now: there is no collision world, so no handle names a primitive and no box overlaps.
#pragma once

#include <cstdint>

namespace ct {

// A quadrangle primitive: four corner points (a wall's is upright).
struct quad_primitive {
    float corners[4][4];
};

// An oriented box given by three vectors (centre, half extents, rotation quaternion).
struct obb {
    float v[3][4];
};

inline quad_primitive* get_primitive(uint32_t /*handle*/) { return nullptr; }
inline int32_t test_obb_quad(const obb& /*box*/, const quad_primitive& /*quad*/) { return 0; }

}  // namespace ct
