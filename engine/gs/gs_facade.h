// Entry points through which the game reads and gives up the render side's occlusion queries without
// touching their internals (the lens-flare effect and the scene renderer use them).
#pragma once

#include <cstdint>

#include "engine/gs/occlusion_ring.h"

namespace vqd {

// The render side's occlusion query object: its second 64-bit field is the query's result, negative
// while no result is available.
using occlusion_query = cgs_occlusion_ring;

// Owned by the object that uses the query: the render side's query and the last value read from it.
struct occlusion_query_holder {
    occlusion_query* query;
    uint32_t last_value;
};

// The query's result when one is available (remembered as the last value), else the last value.
uint32_t occlusion_query_value(occlusion_query_holder* holder);
// Queues the holder for release by the render side, as an entry of the query kind (kGsReleaseQuery).
void occlusion_query_release(occlusion_query_holder* holder);

}  // namespace vqd
