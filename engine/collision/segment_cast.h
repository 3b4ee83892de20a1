// Segment casts against the collision sets. Minimal for now: there is no collision world yet, so no
// segment hits anything.
#pragma once

#include <cstdint>

namespace ct {

// A segment: origin, unit direction (zero when the ends coincide), and the end point with the length in
// its fourth lane.
struct segment {
    float origin[4];
    float direction[4];
    float end[4];
};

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
