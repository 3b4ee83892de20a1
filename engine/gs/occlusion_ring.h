// Occlusion query rings: eight occlusion queries used in turn by a pass that asks how many samples of a
// test draw passed, polled without flushing at every render-side frame end; the newest answer that has
// arrived is the ring's result, several frames old.
#pragma once

#include <cstdint>

#include "engine/gs/query_pool.h"

namespace plat::gpu {
class context;
}

namespace vqd {

constexpr uint32_t kGsOcclusionSlots = 8;

struct alignas(32) cgs_occlusion_ring {
    uint32_t current;  // slot 0-7
    uint32_t window;   // most recent slots that are not polled
    uint64_t result;   // last sample count read back, 0 until one arrives
    gs_query_pool pool;
};
static_assert(sizeof(cgs_occlusion_ring) == 32);

// A new ring in the graphics context's list, or null.
cgs_occlusion_ring* gs_create_occlusion_ring();
// Releases the ring's queries and takes it out of the list; the caller frees it with gs_free.
void gs_destroy_occlusion_ring(cgs_occlusion_ring* ring);
void gs_occlusion_ring_begin(cgs_occlusion_ring* ring, plat::gpu::context* context);
void gs_occlusion_ring_end(cgs_occlusion_ring* ring, plat::gpu::context* context);
void gs_occlusion_ring_poll(cgs_occlusion_ring* ring);
// Polls every live ring under the list lock (the render-side frame end does this).
void gs_occlusion_rings_poll_all();

}  // namespace vqd
