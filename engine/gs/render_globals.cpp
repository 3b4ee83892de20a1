/*
 * Holds the global render record and the operations on its buffer rings, its render size with
 * derived values, and its table of index-buffer copies sorted by buffer address. The table
 * functions do not lock, so threads sharing the table must hold gs_index_copy_lock around the
 * calls and for as long as they use a found copy, because removal can free it.
 */
#include "engine/gs/render_globals.h"

#include <cstring>

#include "engine/system/debug_output.h"
#include "engine/system/lock_word.h"

namespace vqd {

gs_render_globals g_render{};

uint8_t* gs_buffer_ring_take(gs_buffer_ring* ring) {
    if (ring->count == 0) {
        debug_print("render: buffer ring taken empty\n");
        return nullptr;
    }
    uint8_t* b = ring->slots[ring->read];
    // The field last is the highest slot index, not the number of slots: with last = 2 the read
    // position runs 0, 1, 2, 0.
    ring->read = ring->read == ring->last ? 0 : ring->read + 1;
    --ring->count;
    return b;
}

bool gs_buffer_ring_give(gs_buffer_ring* ring, uint8_t* buffer) {
    // A ring has last + 1 slots, so with last = 2 a count of 2 still has room and 3 is full.
    if (ring->count > ring->last) {
        debug_print("render: buffer ring given full\n");
        return false;
    }
    ring->slots[ring->write] = buffer;
    ring->write = ring->write == ring->last ? 0 : ring->write + 1;
    ++ring->count;
    return true;
}

void gs_set_render_size(uint32_t width, uint32_t height) {
    const float w = float(width), h = float(height);
    g_render.render_size[0] = w;
    g_render.render_size[1] = h;
    // A zero width or height gives zeros here instead of a division by zero; 1280 by 720 gives
    // 0.00078125, about 0.00139 and an aspect of about 1.78.
    g_render.render_size[2] = width != 0 ? 1.0f / w : 0.0f;
    g_render.render_size[3] = height != 0 ? 1.0f / h : 0.0f;
    g_render.render_aspect = height != 0 ? w / h : 0.0f;
}

const float* gs_render_size() { return g_render.render_size; }
float gs_render_aspect() { return g_render.render_aspect; }

namespace {
namespace render_globals_detail {

// The position of the first copy whose buffer is not below the key.
uint32_t lower_bound(const void* key) {
    // The result equals the count when every buffer is below the key, so callers check it against
    // the count before reading the entry.
    uint32_t lo = 0, hi = g_render.index_copy_count;
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (g_render.index_copies[mid].index_buffer < key) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

}  // namespace render_globals_detail
}  // namespace

namespace {
namespace render_globals_detail {
uint32_t index_copy_lock_word = 0;
}  // namespace render_globals_detail
}  // namespace

void gs_index_copy_lock() { spin_lock(&render_globals_detail::index_copy_lock_word); }
void gs_index_copy_unlock() { spin_unlock(&render_globals_detail::index_copy_lock_word); }

bool gs_index_copy_insert(const void* index_buffer, void* copy) {
    const uint32_t at = render_globals_detail::lower_bound(index_buffer);
    // An existing entry keeps its copy; the new one is not stored and stays with the caller.
    if (at < g_render.index_copy_count && g_render.index_copies[at].index_buffer == index_buffer) return false;
    if (g_render.index_copy_count >= kIndexCopyCapacity) {
        debug_print("render: more than %u index copies, copy refused\n", kIndexCopyCapacity);
        return false;
    }
    std::memmove(&g_render.index_copies[at + 1], &g_render.index_copies[at],
                 sizeof(gs_index_copy) * (g_render.index_copy_count - at));
    g_render.index_copies[at] = {index_buffer, copy};
    ++g_render.index_copy_count;
    return true;
}

void* gs_index_copy_find(const void* index_buffer) {
    const uint32_t at = render_globals_detail::lower_bound(index_buffer);
    if (at < g_render.index_copy_count && g_render.index_copies[at].index_buffer == index_buffer)
        return g_render.index_copies[at].copy;
    return nullptr;
}

bool gs_index_copy_remove(const void* index_buffer) {
    const uint32_t at = render_globals_detail::lower_bound(index_buffer);
    if (at >= g_render.index_copy_count || g_render.index_copies[at].index_buffer != index_buffer) return false;
    // Read before the move overwrites the entry. The free goes through the allocator current at
    // removal, so the copy must have come from that one.
    void* copy = g_render.index_copies[at].copy;
    std::memmove(&g_render.index_copies[at], &g_render.index_copies[at + 1],
                 sizeof(gs_index_copy) * (g_render.index_copy_count - at - 1));
    --g_render.index_copy_count;
    if (copy != nullptr && g_gs_context != nullptr) g_gs_context->current_allocator->free(copy);
    return true;
}

}  // namespace vqd
