/*
 * Records draws and updates of vertex buffers as packets on the current render context, and later
 * executes those packets on a device-context wrapper. The recording side compares bindings with
 * the context's, raises dirty bits for what changed and then fills the packet, so binding has to
 * come before recording. Vertex data for an update wait in a frame-memory block that the packet
 * names by offset. The executing side applies the packet's state first, then sets topology and
 * index buffer and draws; fans and quads become triangle lists there, through shared index buffers
 * or through indices expanded into the upload ring.
 */
#include "engine/gs/vb_draw.h"

#include "engine/gs/vertex_format_handles.h"

#include <atomic>
#include <cstring>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/geometry_packets.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/render_release_queue.h"
#include "engine/gs/upload_ring.h"
#include "engine/gs/user_draw.h"
#include "engine/system/debug_output.h"
#include "engine/system/lock_word.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace {
namespace vb_draw {

// Both bits lie inside kMergeRelevance, which is how a changed buffer binding stops
// gs_draw_indexed_vb from merging.
constexpr uint32_t kBitVertexBuffer0 = 1u << 7;
constexpr uint32_t kBitIndexBuffer = 1u << 9;
// Dirty bits that keep a draw from folding into the previous packet: 0-10 and 12-31.
constexpr uint64_t kMergeRelevance = 0xFFFFF7FFull;

// Rounds up to a multiple of 64: 100 becomes 128, and 64 stays 64.
uint32_t round64(uint64_t bytes) { return static_cast<uint32_t>((bytes + 63) & ~uint64_t{63}); }

// The dirty bit is raised just for a real change, since a needless one would also prevent draws
// from being merged.
void bind_vertex_buffer(render_context* c, cgs_vertex_buffer* vb) {
    if (c->vertex_buffers[0] != vb || c->vertex_buffer_offsets[0] != 0) {
        c->vertex_buffers[0] = vb;
        c->vertex_buffer_offsets[0] = 0;
        c->dirty |= kBitVertexBuffer0;
    }
}

void bind_index_buffer(render_context* c, cgs_index_buffer* ib) {
    if (c->index_buffer != ib || c->index_buffer_offset != 0) {
        c->index_buffer = ib;
        c->index_buffer_offset = 0;
        c->dirty |= kBitIndexBuffer;
    }
}

template <typename T>
T* record_draw(render_context* c, uint32_t kind) {
    // The cast relies on T starting with the packet header. Null means that no packet was
    // recorded, and callers must then leave the fields alone; bindings and dirty bits they changed
    // before stay changed.
    auto* p = reinterpret_cast<T*>(gs_record_packet_on(c, kind));
    if (p != nullptr) gs_fill_packet_state(c, &p->base, 1u << 11, true);
    return p;
}

cpacket_draw_indexed_vb* record_indexed(render_context* c, uint32_t kind, cgs_vertex_buffer* vb, cgs_index_buffer* ib,
                                        uint32_t count, uint32_t start, int32_t base_vertex) {
    bind_index_buffer(c, ib);
    bind_vertex_buffer(c, vb);
    // A fan or quad draw is expanded from its index buffer's copy when it executes: the packet always
    // carries the buffer, also when the draw before it bound the same one.
    if (kind == kPrimitiveFan || kind == kPrimitiveQuads) c->dirty |= kBitIndexBuffer;
    auto* p = record_draw<cpacket_draw_indexed_vb>(c, kPacketDrawIndexedVb);
    if (p != nullptr) {
        p->base.primitive_kind = static_cast<uint8_t>(kind);
        p->index_count = count;
        p->start_index = start;
        p->base_vertex = base_vertex;
    }
    // Executing a fan or quad draw leaves another index buffer bound.
    if (kind == kPrimitiveFan || kind == kPrimitiveQuads) c->dirty |= kBitIndexBuffer;
    return p;
}

// A range of 0 bytes stands for the whole buffer. The block is laid out like the buffer from its
// first byte, so one range_first serves as offset into both.
void record_vb_update(render_context* c, cgs_vertex_buffer* vb, void* block, uint32_t first, uint32_t bytes) {
    auto* p = reinterpret_cast<cpacket_cmd_vb_update*>(gs_record_packet_on(c, kPacketVbUpdate));
    if (p == nullptr) return;
    p->vertex_buffer = vb;
    p->data_offset = gs_frame_offset(block);
    p->range_first = first;
    p->range_bytes = bytes;
}

void set_topology(cgs_device_context* dc, uint32_t kind) {
    // The wrapper remembers the device's topology; setting it on the device without updating this
    // field would make a later call skip a change that is needed.
    if (dc->topology == kind) return;
    dc->immediate->ia_set_primitive_topology(static_cast<plat::gpu::primitive_topology>(kind));
    dc->topology = kind;
}

}  // namespace vb_draw
}  // namespace

cgs_vertex_buffer* gs_create_vertex_buffer(uint64_t format, uint32_t count) {
    return cgs_vertex_buffer_create(format, count, kGsVertexBufferCreationFlags, 0, nullptr);
}

int32_t gs_release_vertex_buffer(cgs_vertex_buffer* buffer) {
    // The buffer goes to the release queue instead of being destroyed here, because recorded
    // packets refer to it by bare pointer. The 0 returned is no remaining count.
    if (buffer != nullptr) render_release_queue_push(kRenderReleaseVertexBuffer, buffer);
    return 0;
}

uint32_t cgs_vertex_buffer::ref_count() const {
    // std::atomic_ref needs a non-const object, hence the cast; the count is just read.
    return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(reference_count)).load(std::memory_order_acquire);
}

// ---- recording

void gs_draw_vb(uint32_t kind, cgs_vertex_buffer* vb, uint32_t count, uint32_t start) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || vb == nullptr) return;
    // Must precede record_draw, which fills the packet's state from the context.
    vb_draw::bind_vertex_buffer(c, vb);
    auto* p = vb_draw::record_draw<cpacket_draw_vb>(c, kPacketDrawVb);
    if (p != nullptr) {
        p->base.primitive_kind = static_cast<uint8_t>(kind);
        // A count of 0 asks for the buffer's own vertex count.
        p->vertex_count = count != 0 ? count : vb->count;
        p->start_vertex = start;
    }
    // Executing such a draw binds a shared index buffer, so the next indexed draw has to carry its
    // own again, even if the context still names the same one.
    if (kind == kPrimitiveFan || kind == kPrimitiveQuads) c->dirty |= vb_draw::kBitIndexBuffer;
    gs_flush_immediate(0);
}

// Kinds 2 to 5 are the device's own topology values and reach set_topology unchanged; fans and
// quads have no such value and are picked out at execution.
void gs_draw_vb_lines(cgs_vertex_buffer* vb, uint32_t n, uint32_t s) { gs_draw_vb(2, vb, n, s); }
void gs_draw_vb_line_strip(cgs_vertex_buffer* vb, uint32_t n, uint32_t s) { gs_draw_vb(3, vb, n, s); }
void gs_draw_vb_triangles(cgs_vertex_buffer* vb, uint32_t n, uint32_t s) { gs_draw_vb(4, vb, n, s); }
void gs_draw_vb_triangle_strip(cgs_vertex_buffer* vb, uint32_t n, uint32_t s) { gs_draw_vb(5, vb, n, s); }
void gs_draw_vb_triangle_fan(cgs_vertex_buffer* vb, uint32_t n, uint32_t s) { gs_draw_vb(kPrimitiveFan, vb, n, s); }
void gs_draw_vb_quads(cgs_vertex_buffer* vb, uint32_t n, uint32_t s) { gs_draw_vb(kPrimitiveQuads, vb, n, s); }

void gs_draw_indexed_vb_kind(uint32_t kind, cgs_vertex_buffer* vb, cgs_index_buffer* ib, uint32_t count,
                             uint32_t start, int32_t base_vertex) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || vb == nullptr) return;
    // Without an index buffer from the caller, the one attached to the vertex buffer is used; the
    // _default functions below rely on this by passing null.
    if (ib == nullptr) ib = vb->index_buffer;
    if (ib == nullptr) return;  // nothing to draw through
    if (count == 0) count = ib->count;
    vb_draw::record_indexed(c, kind, vb, ib, count, start, base_vertex);
    gs_flush_immediate(0);
}

void gs_draw_indexed_vb_lines(cgs_vertex_buffer* vb, cgs_index_buffer* ib, uint32_t n, uint32_t s, int32_t b) {
    gs_draw_indexed_vb_kind(2, vb, ib, n, s, b);
}
void gs_draw_indexed_vb_line_strip(cgs_vertex_buffer* vb, cgs_index_buffer* ib, uint32_t n, uint32_t s, int32_t b) {
    gs_draw_indexed_vb_kind(3, vb, ib, n, s, b);
}
void gs_draw_indexed_vb_triangles(cgs_vertex_buffer* vb, cgs_index_buffer* ib, uint32_t n, uint32_t s, int32_t b) {
    gs_draw_indexed_vb_kind(4, vb, ib, n, s, b);
}
void gs_draw_indexed_vb_triangle_strip(cgs_vertex_buffer* vb, cgs_index_buffer* ib, uint32_t n, uint32_t s,
                                       int32_t b) {
    gs_draw_indexed_vb_kind(5, vb, ib, n, s, b);
}
void gs_draw_indexed_vb_triangle_fan(cgs_vertex_buffer* vb, cgs_index_buffer* ib, uint32_t n, uint32_t s,
                                     int32_t b) {
    gs_draw_indexed_vb_kind(kPrimitiveFan, vb, ib, n, s, b);
}
void gs_draw_indexed_vb_triangles_default(cgs_vertex_buffer* vb, uint32_t, uint32_t n, uint32_t s, int32_t b) {
    gs_draw_indexed_vb_kind(4, vb, nullptr, n, s, b);
}
void gs_draw_indexed_vb_triangle_strip_default(cgs_vertex_buffer* vb, uint32_t, uint32_t n, uint32_t s, int32_t b) {
    gs_draw_indexed_vb_kind(5, vb, nullptr, n, s, b);
}

// Draws triangles through the buffer's own indices and folds a draw into the previous packet when
// it continues it. Returns 1 for a merged draw and 0 otherwise, also when nothing was drawn.
int32_t gs_draw_indexed_vb(cgs_vertex_buffer* vb, int32_t, uint32_t count, uint32_t start, int32_t base_vertex,
                           uint32_t) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || vb == nullptr || vb->index_buffer == nullptr) return 0;
    cgs_index_buffer* ib = vb->index_buffer;
    if (count == 0) count = ib->count;
    // Binding first: a different buffer pair raises a relevant dirty bit, so no merge spans two pairs.
    if (c->index_buffer != ib || c->index_buffer_offset != 0) vb_draw::bind_index_buffer(c, ib);
    vb_draw::bind_vertex_buffer(c, vb);
    // Merging requires that the last indexed draw is still the newest packet (the cursor stands
    // right behind it), that no relevant state or constants used by the two shaders changed since,
    // and that the indices follow on. After a draw with start 0 and count 36, one with start 36
    // and count 12 just turns that packet's count into 48. The sum is taken in 64 bits so that it
    // cannot wrap and match by accident.
    auto* last = reinterpret_cast<cpacket_draw_indexed_vb*>(c->last_indexed_draw);
    if (last != nullptr && c->cursor == reinterpret_cast<uint8_t*>(last) + sizeof(cpacket_draw_indexed_vb) &&
        gs_packet_kind_of(&last->base.header) == kPacketDrawIndexedVb &&
        (c->dirty & vb_draw::kMergeRelevance) == 0 && (c->vs_bank_dirty & c->vs_entry[1]) == 0 &&
        (c->ps_bank_dirty & c->ps_entry[1]) == 0 && last->base_vertex == base_vertex &&
        uint64_t(last->start_index) + last->index_count == start) {
        last->index_count += count;
        return 1;
    }
    cpacket_draw_indexed_vb* p = vb_draw::record_indexed(c, 4, vb, ib, count, start, base_vertex);
    // A failed recording clears the pointer, so a later draw does not extend an older packet.
    c->last_indexed_draw = p != nullptr ? &p->base.header : nullptr;
    gs_flush_immediate(0);
    return 0;
}

// Hands out frame memory for the full buffer and notes it as pending until gs_vb_update_end takes
// it. The caller has to fill all of the buffer's bytes, since the end call records an update of
// the whole. Null comes back for an empty buffer as well as for a lack of memory.
void* gs_vb_update_begin(cgs_vertex_buffer* vb) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || vb == nullptr || vb->size == 0) return nullptr;
    void* block = gs_frame_alloc_on(c, vb_draw::round64(vb->size));
    if (block == nullptr) return nullptr;
    // Without the pending entry the end call could not find the block, so the update is given up
    // here.
    if (!gs_pending_upload_insert(c, vb, block)) return nullptr;
    return block;
}

void gs_vb_update_end(cgs_vertex_buffer* vb) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || vb == nullptr) return;
    // Taking the block also removes the entry, so an end without a begin, or a second end, records
    // nothing.
    void* block = gs_pending_upload_take(c, vb);
    if (block == nullptr) return;
    vb_draw::record_vb_update(c, vb, block, 0, 0);
    gs_flush_immediate(0);
}

int32_t gs_vb_update(cgs_vertex_buffer* vb, const void* data, uint64_t data_format, uint32_t count, uint32_t first) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || vb == nullptr || data == nullptr) return kGsFail;
    if (count == 0) count = vb->count;
    // Both products are formed in 64 bits, so a large first or count is not cut to 32 bits ahead
    // of the range test. With stride 32, first 10 and count 4, they are 320 and 128.
    const uint64_t begin = uint64_t(first) * vb->stride;
    const uint64_t bytes = uint64_t(count) * vb->stride;
    // The copy stays inside the buffer (and so inside its block).
    if (begin + bytes > vb->size) return kGsFail;
    auto* block = static_cast<uint8_t*>(gs_vb_update_begin(vb));
    if (block == nullptr) return kGsFail;
    // Format 0 says that the data are already in the buffer's format. They land at their final
    // offset within the block, because execution adds range_first to the block's start.
    if (data_format == 0 || data_format == vb->format) {
        std::memcpy(block + begin, data, bytes);
    } else if (gs_convert_vertices(block + begin, vb->format, data, data_format, count) != count) {
        // Vertices the buffer's format cannot take are not uploaded half-converted.
        gs_pending_upload_take(c, vb);
        debug_print("render: vertex update in format %llx for a buffer of format %llx refused\n",
                    static_cast<unsigned long long>(data_format), static_cast<unsigned long long>(vb->format));
        return kGsFail;
    }
    // The packet is recorded right here with its exact range, so the entry is removed rather than
    // left for gs_vb_update_end.
    gs_pending_upload_take(c, vb);
    const bool whole = begin == 0 && bytes == vb->size;
    vb_draw::record_vb_update(c, vb, block, whole ? 0 : static_cast<uint32_t>(begin),
                              whole ? 0 : static_cast<uint32_t>(bytes));
    gs_flush_immediate(0);
    return 0;
}

// A size of 0 replaces the whole buffer. Otherwise source points at the first byte to be written
// at offset, not at the start of a full copy.
void cgs_gpu_buffer::update(plat::gpu::context* context, const void* source, uint32_t offset, uint32_t size) {
    if (buffer == nullptr || context == nullptr) return;
    if (size == 0) {
        context->update_subresource(buffer, 0, nullptr, source, 0, 0);
        return;
    }
    plat::gpu::box b;
    b.left = offset;
    b.right = offset + size;
    b.top = b.front = 0;
    // A buffer is one row high and one slice deep; with 0 here the box would be empty and nothing
    // would be copied.
    b.bottom = b.back = 1;
    context->update_subresource(buffer, 0, &b, source, 0, 0);
}

// ---- execution

int32_t gs_execute_draw_vb(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_draw_vb*>(packet);
    // The packet's state goes on first, so that the topology and shared index buffer chosen below
    // are not replaced by it. A failure gives -1, whereas a refused draw gives 0 like one that was
    // drawn.
    if (!gs_apply_packet_state(dc, &p->base)) return -1;
    if (dc->immediate == nullptr) return 0;
    const uint32_t kind = p->base.primitive_kind;
    const uint32_t n = p->vertex_count;
    if (kind == kPrimitiveQuads) {
        // The shared quad index buffer covers 768 vertices; a longer draw would read past it.
        if (n > kGsQuadChunkVertices) {
            debug_print("render: a quad draw of %u vertices from a vertex buffer is over %u; refused\n", n,
                        kGsQuadChunkVertices);
            return 0;
        }
        vb_draw::set_topology(dc, kGsTopologyTriangleList);
        if (!gs_dc_bind_quad_indices(dc)) return 0;
        dc->apply_draw_state();
        // Four vertices take six indices: 8 vertices give 12, and the limit of 768 gives 1152.
        dc->immediate->draw_indexed(n + n / 2, 0, 0);
    } else if (kind == kPrimitiveFan) {
        // Below 3 the unsigned n - 2 in the index count would wrap or leave no triangle. The upper
        // limit of 258 gives 768 indices.
        if (n < 3 || n > kGsFanMaxVertices) {
            debug_print("render: a fan of %u vertices from a vertex buffer refused\n", n);
            return 0;
        }
        vb_draw::set_topology(dc, kGsTopologyTriangleList);
        if (!gs_dc_bind_fan_indices(dc)) return 0;
        dc->apply_draw_state();
        dc->immediate->draw_indexed((n - 2) * 3, 0, 0);
    } else {
        vb_draw::set_topology(dc, kind);
        dc->apply_draw_state();
        dc->immediate->draw(n, p->start_vertex);
    }
    return 0;
}

int32_t gs_execute_draw_indexed_vb(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_draw_indexed_vb*>(packet);
    if (!gs_apply_packet_state(dc, &p->base)) return -1;
    if (dc->immediate == nullptr) return 0;
    const uint32_t kind = p->base.primitive_kind;
    if (kind != kPrimitiveFan && kind != kPrimitiveQuads) {
        vb_draw::set_topology(dc, kind);
        dc->apply_draw_state();
        dc->immediate->draw_indexed(p->index_count, p->start_index, p->base_vertex);
        return 0;
    }
    // Fans and quads are expanded from the index buffer's CPU copy into the ring.
    const auto* ib = reinterpret_cast<const cgs_index_buffer*>(static_cast<uintptr_t>(p->base.index_buffer));
    // The index buffer comes from the packet, which is why record_indexed raises its dirty bit for
    // fans and quads.
    if (ib == nullptr || dc->upload_ring == nullptr || dc->upload_ring->indices == nullptr) return 0;
    const bool quads = kind == kPrimitiveQuads;
    // The whole index buffer is expanded, not just the range to be drawn; start and count are
    // translated further down. Eight quad indices become 12, and a fan of 6 also becomes 12. Quad
    // indices beyond the last full group of four are left out.
    const uint32_t n = ib->count;
    const uint32_t expanded = quads ? n / 4 * 6 : (n >= 3 ? (n - 2) * 3 : 0);
    // The copies are shared by every executing thread and the releases: read this one under their lock.
    gs_index_copy_lock();
    const auto* copy = static_cast<const uint16_t*>(gs_index_copy_find(ib));
    uint16_t* out = copy != nullptr && expanded != 0
                        ? static_cast<uint16_t*>(cgs_upload_ring_alloc_indices(dc->upload_ring, dc, expanded))
                        : nullptr;
    if (out == nullptr) {
        gs_index_copy_unlock();
        return 0;  // no copy of the indices (or no room): nothing is drawn
    }
    uint32_t k = 0;
    if (quads) {
        for (uint32_t q = 0; q + 4 <= n; q += 4) {
            // Each quad is split along its a-c diagonal with the winding kept: 4, 5, 6, 7 becomes
            // 4, 5, 6 and 4, 6, 7.
            const uint16_t a = copy[q], b = copy[q + 1], c = copy[q + 2], d = copy[q + 3];
            out[k++] = a, out[k++] = b, out[k++] = c;
            out[k++] = a, out[k++] = c, out[k++] = d;
        }
    } else {
        // All triangles share the first index: 0, 1, 2, 3 becomes 0, 1, 2 and 0, 2, 3.
        for (uint32_t i = 2; i < n; ++i) out[k++] = copy[0], out[k++] = copy[i - 1], out[k++] = copy[i];
    }
    gs_index_copy_unlock();
    cgs_index_buffer* ring = dc->upload_ring->indices;
    // A successful ring allocation leaves the index buffer mapped and write-locked, and both are
    // undone here. The unmap must come before the draw that reads the indices.
    dc->immediate->unmap(ring->inner.buffer, 0);
    rw_unlock_write(&ring->lock);
    const uint32_t at = dc->upload_ring->index_start;
    // The wrapper's record of the binding is changed together with the device's, so that this
    // comparison holds for the next draw.
    if (dc->ib_id != ring->self || dc->ib_offset != at) {
        dc->immediate->ia_set_index_buffer(ring->inner.buffer, plat::gpu::format(kGsFormatR16Uint), at);
        dc->ib_id = ring->self;
        dc->ib_offset = at;
        dc->index_buffer_id = ring;
        dc->index_buffer_force = 1;
    }
    vb_draw::set_topology(dc, kGsTopologyTriangleList);
    dc->apply_draw_state();
    // Translates the packet's range from source indices to expanded ones. For quads, start 4 and
    // count 8 become 6 and 12; for a fan, count 6 becomes 12, and a count below 2 is caught before
    // the subtraction can wrap. The 64-bit factors keep the products from overflowing.
    uint64_t count = quads ? uint64_t(p->index_count) * 3 / 2 : (p->index_count >= 2 ? (uint64_t(p->index_count) - 2) * 3 : 0);
    const uint64_t start = quads ? uint64_t(p->start_index) * 3 / 2 : uint64_t(p->start_index) * 3;
    // The draw stays inside the indices just written.
    if (start >= expanded) return 0;
    // With 12 expanded indices and a start of 6, a count of 12 is cut to 6.
    if (start + count > expanded) count = expanded - start;
    dc->immediate->draw_indexed(static_cast<uint32_t>(count), static_cast<uint32_t>(start), p->base_vertex);
    return 0;
}

int32_t gs_execute_vb_update(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_cmd_vb_update*>(packet);
    cgs_vertex_buffer* vb = p->vertex_buffer;
    if (vb == nullptr) return -1;
    // Zero bytes mean the whole buffer, and range_first is then ignored.
    const uint64_t bytes = p->range_bytes != 0 ? p->range_bytes : vb->size;
    const uint64_t first = p->range_bytes != 0 ? p->range_first : 0;
    if (first + bytes > vb->size) return -1;
    // The span is checked from the block's start to the end of the range, because the range lies
    // at the same offset in the block as in the buffer.
    const uint8_t* data = gs_frame_span(p->data_offset, first + bytes);
    if (data == nullptr) return -1;
    if (dc->immediate == nullptr) return 0;
    // Held across the device copy; there is no return between lock and unlock, and one added there
    // would leave the buffer locked.
    rw_lock_write(&vb->lock);
    if (p->range_bytes == 0)
        vb->inner.update(dc->immediate, data, 0, 0);
    else
        vb->inner.update(dc->immediate, data + first, static_cast<uint32_t>(first),
                             static_cast<uint32_t>(bytes));
    rw_unlock_write(&vb->lock);
    return 0;
}

}  // namespace vqd
