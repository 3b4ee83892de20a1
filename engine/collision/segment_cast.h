// Segment casts against the collision sets. Minimal for now: there is no collision world yet, so no
// segment hits anything.
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"

namespace ct {

// The nearest hit of a cast.
struct hit_record {
    float position[4];
    float normal[4];
    uint32_t attribute;
    uint32_t reserved;
};

// 1 on a hit (the nearest, written to hit), else 0.
inline int32_t segment_cast(const segment& /*seg*/, hit_record* /*hit*/, uint32_t /*mask*/) { return 0; }

}  // namespace ct
