/*
 * Draws geometry that the caller supplies from memory, by way of the context's upload ring. It
 * works in two ways: a begin call returns a mapped pointer to fill and an end call unmaps, binds
 * and draws it, or a single call copies the caller's array and draws at once. Fans, quads and
 * four-vertex strips take their indices from shared buffers of the graphics context. Topology,
 * index buffer and vertex stream are recorded in the device context as they are bound, which lets
 * later draws skip redundant binds.
 */
#include "engine/gs/user_draw.h"

#include <cstring>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/upload_ring.h"
#include "engine/system/lock_word.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace gpu = plat::gpu;

namespace {

enum shared_index : uint32_t { kQuadIndices = 0, kFanIndices = 1, kStripIndices = 2 };

// The largest fan, 258 vertices, needs 3 x 258 - 6 = 768 indices.
bool fan_count_ok(uint32_t count) { return count >= 3 && count <= kGsFanMaxVertices; }

void set_topology(cgs_device_context* w, uint32_t topology) {
    if (w->topology == topology) return;
    w->immediate->ia_set_primitive_topology(gpu::primitive_topology(topology));
    w->topology = topology;
}

// Binds a shared index buffer of the graphics context when it is not the one bound, or when forced.
// False when that buffer was never made: the draw must not run on whatever indices are bound instead
// (after an indexed user-pointer draw, the ring's).
bool bind_shared_indices(cgs_device_context* w, uint32_t which) {
    auto* b = static_cast<cgs_buffer*>(g_gs_context->shared_index_buffers[which]);
    if (b == nullptr || b->buffer == nullptr) return false;
    // The state cache's index-buffer record says what is bound, whoever bound it.
    const uint64_t id = reinterpret_cast<uintptr_t>(b);
    // Skipping the bind needs the same buffer, offset 0 and no force flag; an indexed draw from
    // the ring changes all that it must for this test to fail.
    if (w->ib_id == id && w->ib_offset == 0 && w->index_buffer_force == 0) return true;
    w->immediate->ia_set_index_buffer(b->buffer, gpu::format(kGsFormatR16Uint), 0);
    w->index_buffer_id = b;
    w->index_buffer_force = 0;
    w->ib_id = id;
    w->ib_offset = 0;
    return true;
}

// Unmaps the ring's vertex buffer and lets other mappers in: the fence of the unlock orders the unmap first.
void unmap_vertices(cgs_device_context* w) {
    cgs_vertex_buffer* v = w->upload_ring->vertices;
    w->immediate->unmap(v->inner.buffer, 0);
    rw_unlock_write(&v->lock);
}

void unmap_indices(cgs_device_context* w) {
    cgs_index_buffer* i = w->upload_ring->indices;
    w->immediate->unmap(i->inner.buffer, 0);
    rw_unlock_write(&i->lock);
}

// Takes stride and start from the ring's last vertex request, so it must run after that request
// and before another. The block's start goes in as a byte offset, which makes vertex 0 of the draw
// the first vertex of the block.
void bind_vertices(cgs_device_context* w, uint32_t slot) {
    cgs_upload_ring* r = w->upload_ring;
    gpu::buffer* b = r->vertices->inner.buffer;
    const uint32_t stride = r->vertex_stride;
    const uint32_t offset = r->vertex_start;
    w->vertex_offset = offset;
    w->immediate->ia_set_vertex_buffers(slot, 1, &b, &stride, &offset);
    // The ring is now the stream's buffer in the state cache's records.
    w->vb_id[slot] = r->vertices->self;
    w->vb_offset[slot] = offset;
}

// Copies count x stride bytes into the ring; false when the ring cannot take them.
bool copy_vertices(cgs_device_context* w, const void* data, uint32_t count, uint32_t stride) {
    void* p = cgs_upload_ring_alloc_vertices(w->upload_ring, w, count, stride);
    // On null the vertex lock is not held, so there is nothing to unmap or unlock.
    if (p == nullptr) return false;
    std::memcpy(p, data, size_t(count) * stride);
    unmap_vertices(w);
    return true;
}

// The ring's index buffer is not part of this test; the one draw that writes indices checks it
// itself.
bool usable(cgs_device_context* w) {
    return w != nullptr && w->immediate != nullptr && w->upload_ring != nullptr &&
           w->upload_ring->vertices != nullptr && g_gs_context != nullptr;
}

// Draws a batch of quads already in the ring in chunks the quad index buffer covers.
void draw_quad_chunks(cgs_device_context* w, uint32_t count) {
    // Every chunk reuses the same indices from 0 and moves through the block by its base vertex.
    // Four vertices take 6 indices, as chunk + chunk / 2 gives; a count of 0 draws nothing.
    for (uint32_t drawn = 0; drawn < count; drawn += kGsQuadChunkVertices) {
        const uint32_t chunk = count - drawn < kGsQuadChunkVertices ? count - drawn : kGsQuadChunkVertices;
        w->immediate->draw_indexed(chunk + chunk / 2, 0, static_cast<int32_t>(drawn));
    }
}

}  // namespace

bool gs_dc_bind_quad_indices(cgs_device_context* w) {
    return usable(w) && bind_shared_indices(w, kQuadIndices);
}

bool gs_dc_bind_fan_indices(cgs_device_context* w) {
    return usable(w) && bind_shared_indices(w, kFanIndices);
}

// A non-null result holds the vertex buffer's map and lock until an end call, and the end calls
// unmap without checking for a map, so call one only after a non-null result. The topology is set
// first and stays changed even when the request fails.
void* gs_dc_begin_topology(cgs_device_context* w, uint32_t topology, uint32_t count, uint32_t stride) {
    if (!usable(w)) return nullptr;
    set_topology(w, topology);
    return cgs_upload_ring_alloc_vertices(w->upload_ring, w, count, stride);
}

void* gs_dc_begin_triangles(cgs_device_context* w, uint32_t count, uint32_t stride) {
    return gs_dc_begin_topology(w, kGsTopologyTriangleList, count, stride);
}

void* gs_dc_begin_strip4(cgs_device_context* w, uint32_t stride) {
    return gs_dc_begin_topology(w, kGsTopologyTriangleStrip, 4, stride);
}

// Draws the vertex count recorded by the begin call, without indices, in the topology that call
// set.
void gs_dc_end_draw(cgs_device_context* w) {
    if (!usable(w)) return;
    unmap_vertices(w);
    bind_vertices(w, 0);
    w->apply_draw_state();
    w->immediate->draw(w->upload_ring->vertex_count, 0);
}

void gs_dc_end_fan(cgs_device_context* w) {
    if (!usable(w)) return;
    // Unmapping comes before the count test so that a rejected fan still releases the lock. Five
    // vertices pass and draw 9 indices, three triangles.
    unmap_vertices(w);
    const uint32_t count = w->upload_ring->vertex_count;
    // 3 x count - 6 indices: below 3 vertices there is no triangle, above 258 the fan buffer ends.
    if (!fan_count_ok(count)) return;
    if (!bind_shared_indices(w, kFanIndices)) return;
    bind_vertices(w, 0);
    w->apply_draw_state();
    w->immediate->draw_indexed(3 * count - 6, 0, 0);
}

// Expects the triangle list topology from the begin call, as the quad indices are laid out for it.
// The whole batch is one ring block, bound once and drawn in chunks.
void gs_dc_end_quads(cgs_device_context* w) {
    if (!usable(w)) return;
    unmap_vertices(w);
    if (!bind_shared_indices(w, kQuadIndices)) return;
    bind_vertices(w, 0);
    w->apply_draw_state();
    draw_quad_chunks(w, w->upload_ring->vertex_count);
}

// Draws exactly four indices, whatever count the ring recorded.
void gs_dc_end_strip4(cgs_device_context* w) {
    if (!usable(w)) return;
    unmap_vertices(w);
    if (!bind_shared_indices(w, kStripIndices)) return;
    bind_vertices(w, 0);
    w->apply_draw_state();
    w->immediate->draw_indexed(4, 0, 0);
}

// Leaves the topology as the caller set it, as do the indexed and instanced draws below.
void gs_dc_draw_up(cgs_device_context* w, const void* vertices, uint32_t count, uint32_t stride) {
    if (!usable(w) || !copy_vertices(w, vertices, count, stride)) return;
    bind_vertices(w, 0);
    w->apply_draw_state();
    w->immediate->draw(count, 0);
}

void gs_dc_draw_indexed_up(cgs_device_context* w, const void* vertices, uint32_t vertex_count,
                           const uint16_t* indices, uint32_t index_count, uint32_t stride) {
    if (!usable(w) || w->upload_ring->indices == nullptr) return;
    if (!copy_vertices(w, vertices, vertex_count, stride)) return;
    // The vertices are already copied and unmapped here; if the indices cannot be placed, their
    // block stays used up until the ring restarts, but nothing is bound or drawn.
    void* p = cgs_upload_ring_alloc_indices(w->upload_ring, w, index_count);
    if (p == nullptr) return;
    std::memcpy(p, indices, size_t(index_count) * 2);
    unmap_indices(w);
    bind_vertices(w, 0);
    cgs_upload_ring* r = w->upload_ring;
    // The block's byte offset goes into the bind, so the draw starts at index 0 and the caller's
    // indices count from its own first vertex.
    w->immediate->ia_set_index_buffer(r->indices->inner.buffer, gpu::format(kGsFormatR16Uint), r->index_start);
    // The ring now sits where the shared index buffers go: the next fan, quad or strip draw rebinds its own.
    w->index_buffer_id = r->indices;
    w->index_buffer_force = 1;
    w->ib_id = r->indices->self;
    w->ib_offset = r->index_start;
    w->apply_draw_state();
    w->immediate->draw_indexed(index_count, 0, 0);
}

void gs_dc_draw_instanced_up(cgs_device_context* w, const void* instances, uint32_t vertices_per_instance,
                             uint32_t instance_count, uint32_t start_vertex, uint32_t stride) {
    if (!usable(w) || !copy_vertices(w, instances, instance_count, stride)) return;
    // The ring supplies stream 1, one element per instance; stream 0 stays as the caller bound it,
    // and start_vertex applies to it.
    bind_vertices(w, 1);
    w->apply_draw_state();
    w->immediate->draw_instanced(vertices_per_instance, instance_count, start_vertex, 0);
}

// Works like the draw above, but the index buffer too must already be bound by the caller;
// start_index and base_vertex refer to the caller's own buffers.
void gs_dc_draw_indexed_instanced_up(cgs_device_context* w, const void* instances, uint32_t indices_per_instance,
                                     uint32_t instance_count, uint32_t stride, uint32_t start_index,
                                     int32_t base_vertex) {
    if (!usable(w) || !copy_vertices(w, instances, instance_count, stride)) return;
    bind_vertices(w, 1);
    w->apply_draw_state();
    w->immediate->draw_indexed_instanced(indices_per_instance, instance_count, start_index, base_vertex, 0);
}

void gs_dc_draw_fan_up(cgs_device_context* w, const void* vertices, uint32_t count, uint32_t stride) {
    // The count is tested before any state changes; a failed copy further down, by contrast,
    // leaves topology, indices and draw state set with nothing drawn.
    if (!usable(w) || !fan_count_ok(count)) return;
    set_topology(w, kGsTopologyTriangleList);
    if (!bind_shared_indices(w, kFanIndices)) return;
    w->apply_draw_state();
    if (!copy_vertices(w, vertices, count, stride)) return;
    bind_vertices(w, 0);
    w->immediate->draw_indexed(3 * count - 6, 0, 0);
}

// Each chunk gets its own ring block, so only a chunk has to fit the ring, not the whole batch.
// Topology, indices and draw state are set once, since they stay the same between chunks.
void gs_dc_draw_quads_up(cgs_device_context* w, const void* vertices, uint32_t count, uint32_t stride) {
    if (!usable(w)) return;
    set_topology(w, kGsTopologyTriangleList);
    if (!bind_shared_indices(w, kQuadIndices)) return;
    w->apply_draw_state();
    const auto* p = static_cast<const uint8_t*>(vertices);
    cgs_upload_ring* r = w->upload_ring;
    for (uint32_t drawn = 0; drawn < count; drawn += kGsQuadChunkVertices) {
        const uint32_t chunk = count - drawn < kGsQuadChunkVertices ? count - drawn : kGsQuadChunkVertices;
        // A chunk that cannot be placed ends the batch; the chunks before it are already drawn.
        if (!copy_vertices(w, p, chunk, stride)) return;
        gpu::buffer* b = r->vertices->inner.buffer;
        const uint32_t offset = r->vertex_start;
        w->immediate->ia_set_vertex_buffers(0, 1, &b, &stride, &offset);
        w->vb_id[0] = r->vertices->self;
        w->vb_offset[0] = offset;
        // The base vertex stays 0 here because the stream offset already points at this chunk.
        w->immediate->draw_indexed(chunk + chunk / 2, 0, 0);
        p += size_t(chunk) * stride;
    }
    w->vertex_offset = r->vertex_start;
}

void gs_dc_draw_strip4_up(cgs_device_context* w, const void* vertices, uint32_t stride) {
    if (!usable(w)) return;
    set_topology(w, kGsTopologyTriangleStrip);
    if (!bind_shared_indices(w, kStripIndices)) return;
    w->apply_draw_state();
    if (!copy_vertices(w, vertices, 4, stride)) return;
    bind_vertices(w, 0);
    w->immediate->draw_indexed(4, 0, 0);
}

}  // namespace vqd
