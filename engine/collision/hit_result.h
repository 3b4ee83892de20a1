// The result record of every collision query: where the surface was touched, where the query's own shape
// was at contact, the surface normal, the flags, the distance to beat and what was hit.
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"

namespace ct {

constexpr uint32_t kHitFlag = 0x80000000;        // the record holds a hit
constexpr uint32_t kHitPrimitive = 0x40000000;   // the hit is a run-time primitive
constexpr uint32_t kHitGathered = 0x20000000;    // the hit comes from a gathered polygon list
constexpr uint32_t kHitStartTouch = 0x10000000;  // the shape already touched at the start of a sweep

struct alignas(16) hit_result {
    vec4 point;     // the contact point on the surface
    vec4 position;  // the query's own position at contact
    vec4 normal;    // surface normal; for a set polygon w holds the polygon's flags word as raw bits
    uint32_t flags;
    float distance;  // the running minimum of a query
    uint32_t polygon;
    uint32_t attribute;
    uint32_t handle;
    uint8_t reserved[12];
};

static_assert(sizeof(hit_result) == 80);

}  // namespace ct
