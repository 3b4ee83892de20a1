/*
 * Rotates a pass through eight query slots and gathers their answers later, once they have aged
 * past a window taken from the swap chain's frame latency. Begin advances to the next slot and end
 * closes that same slot, so the two must be paired. Rings live in a list on the graphics context,
 * whose recursive lock covers creation, destruction and the poll of the whole list.
 */
#include "engine/gs/occlusion_ring.h"

#include <cstring>

#include "engine/gs/gs_context.h"
#include "engine/system/lock_word.h"
#include "engine/system/thread_index.h"

namespace vqd {

namespace {

// Appends to the context's ring list, growing it by half plus one, rounded up to 8 (at least 8).
bool list_append(gs_context* c, cgs_occlusion_ring* ring) {
    if (c->occlusion_ring_count == c->occlusion_ring_capacity) {
        // Capacity goes 0, 8, 16, 32, 56: from 16, the sum 16 + 8 + 1 = 25 rounds up to 32. A
        // failed allocation leaves the old list intact.
        uint32_t capacity = c->occlusion_ring_capacity + c->occlusion_ring_capacity / 2 + 1;
        capacity = (capacity + 7) & ~7u;
        if (capacity < 8) capacity = 8;
        auto* fresh = static_cast<void**>(c->current_allocator->allocate(sizeof(void*) * capacity, 16));
        if (fresh == nullptr) return false;
        if (c->occlusion_ring_count != 0)
            std::memcpy(fresh, c->occlusion_rings, sizeof(void*) * c->occlusion_ring_count);
        gs_free(c->occlusion_rings);
        c->occlusion_rings = fresh;
        c->occlusion_ring_capacity = capacity;
    }
    c->occlusion_rings[c->occlusion_ring_count++] = ring;
    return true;
}

void list_remove(gs_context* c, cgs_occlusion_ring* ring) {
    for (uint32_t i = 0; i < c->occlusion_ring_count; ++i) {
        if (c->occlusion_rings[i] != ring) continue;
        // Closes the gap and keeps the other rings in order; a ring that is not listed changes
        // nothing.
        std::memmove(&c->occlusion_rings[i], &c->occlusion_rings[i + 1],
                     sizeof(void*) * (c->occlusion_ring_count - i - 1));
        --c->occlusion_ring_count;
        break;
    }
    // An empty list gives its array back, so that no array outlives the graphics allocator.
    if (c->occlusion_ring_count == 0) {
        gs_free(c->occlusion_rings);
        c->occlusion_rings = nullptr;
        c->occlusion_ring_capacity = 0;
    }
}

}  // namespace

cgs_occlusion_ring* gs_create_occlusion_ring() {
    gs_context* c = g_gs_context;
    if (c == nullptr) return nullptr;
    recursive_lock_acquire(&c->occlusion_ring_lock);
    auto* ring = static_cast<cgs_occlusion_ring*>(c->current_allocator->allocate(sizeof(cgs_occlusion_ring), 32));
    if (ring != nullptr) {
        // Zeroing leaves pool.entries null, which is how the destroy call below tells whether
        // there is a pool to release.
        std::memset(static_cast<void*>(ring), 0, sizeof *ring);
        if (!list_append(c, ring)) {
            gs_free(ring);
            ring = nullptr;
        } else if (gs_create_occlusion_pool(&ring->pool, kGsOcclusionSlots) < 0) {
            // Takes the list lock a second time on this thread, which is why that lock has to be
            // recursive.
            gs_destroy_occlusion_ring(ring);
            gs_free(ring);
            ring = nullptr;
        } else {
            const uint32_t latency = c->swap_chain.max_frame_latency;
            // Latencies 0 to 2 give a window of 2; from 3 on the window equals the latency.
            ring->window = latency < 3 ? 2 : latency;
        }
    }
    recursive_lock_release(&c->occlusion_ring_lock);
    return ring;
}

void gs_destroy_occlusion_ring(cgs_occlusion_ring* ring) {
    gs_context* c = g_gs_context;
    if (c == nullptr || ring == nullptr) return;
    recursive_lock_acquire(&c->occlusion_ring_lock);
    if (ring->pool.entries != nullptr) gs_destroy_query_pool(&ring->pool);
    list_remove(c, ring);
    recursive_lock_release(&c->occlusion_ring_lock);
}

void gs_occlusion_ring_begin(cgs_occlusion_ring* ring, plat::gpu::context* context) {
    // Advances before use, so a new ring starts with slot 1 and slot 7 is followed by slot 0.
    ring->current = (ring->current + 1) & 7;
    gs_query_begin_guarded(&ring->pool, context, ring->current, 1);
}

void gs_occlusion_ring_end(cgs_occlusion_ring* ring, plat::gpu::context* context) {
    gs_query_end(&ring->pool, context, ring->current);
}

void gs_occlusion_ring_poll(cgs_occlusion_ring* ring) {
    // A window of 7 or more leaves no slot old enough to ask.
    if (ring->window >= 7) return;
    // With current 5 and window 2, stop is 3 and slots 6, 7, 0, 1, 2 are asked, oldest first, so
    // the newest answer is written last. A window of 8 would wrap to stop = current and reach
    // recent slots, hence the test above.
    const uint32_t stop = (ring->current - ring->window) & 7;
    for (uint32_t s = (ring->current + 1) & 7; s != stop; s = (s + 1) & 7) {
        if (gs_query_status(&ring->pool, s) != kGsPending) continue;
        const int64_t v = gs_query_read64(&ring->pool, s);
        // A negative read keeps the earlier result.
        if (v >= 0) ring->result = static_cast<uint64_t>(v);
    }
}

void gs_occlusion_rings_poll_all() {
    gs_context* c = g_gs_context;
    if (c == nullptr) return;
    recursive_lock_acquire(&c->occlusion_ring_lock);
    for (uint32_t i = 0; i < c->occlusion_ring_count; ++i)
        gs_occlusion_ring_poll(static_cast<cgs_occlusion_ring*>(c->occlusion_rings[i]));
    recursive_lock_release(&c->occlusion_ring_lock);
}

}  // namespace vqd
