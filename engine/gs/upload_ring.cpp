/*
 * Hands out 64-byte-rounded blocks of a dynamic vertex and index buffer for geometry written by
 * the CPU. Init sizes and creates the buffers; each request then maps one block through the
 * context's immediate device and records where it lies, so that the later bind and draw can find
 * it. The vertex and index sides keep separate cursors and frame stamps but share the same mapping
 * logic. A successful request returns with that buffer's write lock held, and the caller gives it
 * back after unmapping.
 */
#include "engine/gs/upload_ring.h"

#include <cstddef>
#include <cstring>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_context.h"
#include "engine/system/lock_word.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace gpu = plat::gpu;

// Eleven 32-bit fields, 4 bytes of padding and four 8-byte pointers put the link at 80; a field
// inserted before it stops the build here.
static_assert(offsetof(cgs_upload_ring, link) == kGsUploadRingLinkOffset);

namespace {

uint32_t round64(uint32_t v) { return (v + 63) & ~63u; }

// One ring (vertex or index) of the pair: maps the next block and moves the cursor.
uint8_t* alloc_block(gs_buffer_head* buffer, cgs_device_context* w, uint64_t bytes, uint32_t size, uint32_t& cursor,
                     uint32_t& frame, uint32_t& start) {
    gs_context* c = g_gs_context;
    if (buffer == nullptr || w == nullptr || w->immediate == nullptr || c == nullptr) return nullptr;
    const uint64_t need = (bytes + 63) & ~63ull;
    // Refused before the lock is taken or the cursor moved, so an oversized request leaves the
    // ring as it was.
    if (need > size) return nullptr;
    gpu::map_type type;
    // The sum is 64-bit and cannot wrap. With a 1024-byte ring and the cursor at 896, 100 bytes
    // round to 128 and still fit; the next request in that frame discards and starts at 0.
    if (frame == c->frame_counter && cursor + need <= size) {
        start = cursor;
        type = gpu::map_type::write_no_overwrite;
    } else {
        frame = c->frame_counter;
        start = 0;
        type = gpu::map_type::write_discard;
    }
    rw_lock_write(&buffer->lock);
    ++w->buffer_maps;
    gpu::mapped_subresource m;
    const gpu::result r = w->immediate->map(buffer->inner.buffer, 0, type, 0, &m);
    cursor = start + static_cast<uint32_t>(need);  // also when the map failed
    if (gpu::failed(r)) {
        rw_unlock_write(&buffer->lock);
        return nullptr;
    }
    // The map yields the start of the whole buffer, so the block's offset is added here.
    return static_cast<uint8_t*>(m.data) + start;
}

}  // namespace

void cgs_upload_ring_clear(cgs_upload_ring* ring) { std::memset(ring, 0, sizeof *ring); }

// Expects a ring that owns nothing, since the clear drops any pointers it held without releasing
// them. A size of 0 leaves that buffer null, and requests on it then return null.
int32_t cgs_upload_ring_init(cgs_upload_ring* ring, uint32_t vertex_bytes, uint32_t index_bytes, bool keep) {
    cgs_upload_ring_clear(ring);
    ring->vertex_size = round64(vertex_bytes);
    ring->index_size = round64(index_bytes);
    if (ring->vertex_size != 0) {
        // The count is in 16-byte vertices: 1000 bytes round to 1024, which makes 64.
        ring->vertices = cgs_vertex_buffer_create(kGsUploadRingVertexFormat, ring->vertex_size / 16,
                                                  0x10A, 0, nullptr);
        if (ring->vertices == nullptr) {
            cgs_upload_ring_release(ring);
            return kGsFail;
        }
    }
    if (ring->index_size != 0) {
        ring->indices = cgs_index_buffer_create(ring->index_size / 2, 0x20A, 0, nullptr);
        if (ring->indices == nullptr) {
            cgs_upload_ring_release(ring);
            return kGsFail;
        }
    }
    if (keep && ring->vertex_size != 0 && g_gs_context != nullptr) {
        auto* copy = static_cast<uint8_t*>(g_gs_context->current_allocator->allocate(size_t(ring->vertex_size) * 2, 16));
        if (copy == nullptr) {
            cgs_upload_ring_release(ring);
            return static_cast<int32_t>(0x8007000Eu);  // E_OUTOFMEMORY
        }
        ring->cpu_copy[0] = copy;
        // Both halves come from one allocation, so release frees only the first pointer.
        ring->cpu_copy[1] = copy + ring->vertex_size;
    }
    return 0;
}

void* cgs_upload_ring_alloc_vertices(cgs_upload_ring* ring, cgs_device_context* w, uint32_t count, uint32_t stride) {
    uint32_t start = 0;
    uint8_t* p = alloc_block(ring->vertices, w, uint64_t(count) * stride, ring->vertex_size, ring->vertex_cursor,
                             ring->vertex_frame, start);
    // The ring size is a multiple of 64, so this unrounded test agrees with the rounded one in
    // alloc_block. A request too large keeps the previous record.
    if (ring->vertices != nullptr && uint64_t(count) * stride <= ring->vertex_size) {
        ring->vertex_start = start;
        ring->vertex_count = count;
        ring->vertex_stride = stride;
    }
    return p;
}

void* cgs_upload_ring_alloc_indices(cgs_upload_ring* ring, cgs_device_context* w, uint32_t count) {
    uint32_t start = 0;
    uint8_t* p = alloc_block(ring->indices, w, uint64_t(count) * 2, ring->index_size, ring->index_cursor,
                             ring->index_frame, start);
    if (ring->indices != nullptr && uint64_t(count) * 2 <= ring->index_size) {
        ring->index_start = start;
        ring->index_count = count;
    }
    return p;
}

void cgs_upload_ring_release(cgs_upload_ring* ring) {
    cgs_vertex_buffer_release(ring->vertices);
    cgs_index_buffer_release(ring->indices);
    gs_free(ring->cpu_copy[0]);
    cgs_upload_ring_clear(ring);
}

}  // namespace vqd
