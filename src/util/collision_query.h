// The line-of-sight query of the game code: a segment between two points cast against the collision world.
#pragma once

#include <cstdint>

#include "src/util/math_helper.h"

namespace ct {
struct segment;
struct hit_result;
}  // namespace ct

// Builds the segment from `from` to `to`.
void MakeLineSegment(ct::segment* out, const Brix::vec4& from, const Brix::vec4& to);

// Casts from -> to against the collision world (sets, instances, primitives) with the mask, into hit (or a local record). Sets *hitFlag
// when given. Returns the hit position on a hit, else to.
Brix::vec4 CheckLineCollision(uint8_t* hitFlag, const Brix::vec4& from, const Brix::vec4& to, uint32_t mask,
                              ct::hit_result* hit);
