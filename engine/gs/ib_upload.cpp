/*
 * Records index uploads and occlusion brackets as packets, and holds the functions that later
 * carry them out on a device context. An upload starts with a block of frame memory remembered as
 * pending for its buffer; ending it takes that block back and records its offset, which the
 * executing side resolves to data for both the GPU buffer and a CPU copy. Every begin that
 * returned a block needs its end, or nothing is uploaded. Occlusion packets carry only the holder,
 * whose ring must still exist when they execute.
 */
#include "engine/gs/ib_upload.h"

#include <cstring>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/geometry_packets.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_allocator.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/render_release_queue.h"
#include "engine/gs/vb_draw.h"
#include "engine/system/lock_word.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace {
namespace ib_upload {

// Rounds up to a multiple of 64: 100 becomes 128, while 0 and 128 stay as they are.
uint32_t round64(uint64_t bytes) { return static_cast<uint32_t>((bytes + 63) & ~uint64_t{63}); }

void record_occlusion(uint32_t kind, occlusion_query_holder* holder) {
    if (holder == nullptr) return;
    auto* p = reinterpret_cast<cpacket_cmd_occlusion*>(gs_record_packet(kind));
    if (p != nullptr) p->holder = holder;
    gs_flush_immediate(0);
}

}  // namespace ib_upload
}  // namespace

cgs_index_buffer* gs_create_index_buffer(uint32_t count) {
    return cgs_index_buffer_create(count, kGsIndexBufferCreationFlags, 0, nullptr);
}

void gs_release_index_buffer(cgs_index_buffer* buffer) {
    // Upload packets hold the raw buffer pointer, so the release is queued rather than done here.
    if (buffer != nullptr) render_release_queue_push(kRenderReleaseIndexBuffer, buffer);
}

uint16_t* gs_ib_update_begin(cgs_index_buffer* buffer) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || buffer == nullptr || buffer->size == 0) return nullptr;
    void* block = gs_frame_alloc_on(c, ib_upload::round64(buffer->size));
    // The pending entry is what lets the end call find this block again. If it cannot be made, the
    // caller gets null and must not write or end the upload.
    if (block == nullptr || !gs_pending_upload_insert(c, buffer, block)) return nullptr;
    return static_cast<uint16_t*>(block);
}

void gs_ib_update_end(cgs_index_buffer* buffer) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || buffer == nullptr) return;
    // Taking the block also clears the pending state, so a second end without a new begin records
    // nothing.
    void* block = gs_pending_upload_take(c, buffer);
    if (block == nullptr) return;
    auto* p = reinterpret_cast<cpacket_cmd_ib_update*>(gs_record_packet_on(c, kPacketIbUpdate));
    if (p != nullptr) {
        p->index_buffer = buffer;
        // An offset into frame memory is stored, not a pointer; gs_execute_ib_update turns it back
        // into an address and fails if it cannot.
        p->data_offset = gs_frame_offset(block);
    }
    gs_flush_immediate(0);
}

bool gs_ib_update_offset(cgs_index_buffer* buffer, const uint16_t* indices, uint32_t count, uint32_t first,
                         uint32_t base) {
    if (buffer == nullptr || indices == nullptr) return false;
    // The whole buffer fits only from index 0, so a count of 0 with a nonzero first is refused by
    // the next check.
    if (count == 0) count = buffer->count;
    // The sum is formed in 64 bits because first 0xFFFFFFFF plus count 2 would wrap to 1 in 32
    // bits and pass.
    if (uint64_t(first) + count > buffer->count) return false;  // the copy stays inside the block
    uint16_t* block = gs_ib_update_begin(buffer);
    if (block == nullptr) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t v = indices[i];
        // With base 100, index 10 becomes 110 while 0xFFFF stays a strip restart. Sums are cut to
        // 16 bits.
        block[first + i] = v == kGsStripRestartIndex ? v : static_cast<uint16_t>(v + base);
    }
    gs_ib_update_end(buffer);
    return true;
}

bool gs_ib_update(cgs_index_buffer* buffer, const uint16_t* indices, uint32_t count, uint32_t first) {
    return gs_ib_update_offset(buffer, indices, count, first, 0);
}

occlusion_query_holder* gs_create_occlusion_query() {
    if (g_gs_context == nullptr) return nullptr;
    auto* holder = static_cast<occlusion_query_holder*>(
        g_gs_context->current_allocator->allocate(sizeof(occlusion_query_holder), 32));
    if (holder == nullptr) return nullptr;
    if (!gs_init_occlusion_query(holder)) {
        // Without a ring the holder is of no use, so it goes back to the allocator and the caller
        // sees only null.
        g_gs_context->current_allocator->free(holder);
        return nullptr;
    }
    return holder;
}

bool gs_init_occlusion_query(occlusion_query_holder* holder) {
    if (holder == nullptr) return false;
    holder->last_value = 0;
    holder->query = gs_create_occlusion_ring();
    return holder->query != nullptr;
}

void gs_destroy_occlusion_query(occlusion_query_holder* holder) {
    if (holder == nullptr || holder->query == nullptr) return;
    gs_destroy_occlusion_ring(holder->query);
    gs_free(holder->query);
    // Clearing the pointer makes a second destroy do nothing and turns later begins and ends on
    // this holder into no-ops.
    holder->query = nullptr;
}

void gs_occlusion_begin(occlusion_query_holder* holder) { ib_upload::record_occlusion(kPacketOcclusionBegin, holder); }
void gs_occlusion_end(occlusion_query_holder* holder) { ib_upload::record_occlusion(kPacketOcclusionEnd, holder); }

void gs_occlusion_begin_now(occlusion_query_holder* holder, cgs_device_context* dc) {
    // A holder whose ring the device refused brackets nothing.
    if (holder != nullptr && holder->query != nullptr && dc != nullptr && dc->immediate != nullptr)
        gs_occlusion_ring_begin(holder->query, dc->immediate);
}

void gs_occlusion_end_now(occlusion_query_holder* holder, cgs_device_context* dc) {
    // The checks match those of the begin, so a bracket skipped there is skipped here too while
    // holder and context stay the same.
    if (holder != nullptr && holder->query != nullptr && dc != nullptr && dc->immediate != nullptr)
        gs_occlusion_ring_end(holder->query, dc->immediate);
}

int32_t gs_execute_ib_update(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_cmd_ib_update*>(packet);
    cgs_index_buffer* ib = p->index_buffer;
    if (ib == nullptr) return -1;
    // Resolved before anything is changed: on -1 both the GPU buffer and the CPU copy keep their
    // old contents.
    const uint8_t* data = gs_frame_span(p->data_offset, ib->size);
    if (data == nullptr) return -1;
    // Without an immediate context only the CPU copy is refreshed.
    if (dc->immediate != nullptr) {
        rw_lock_write(&ib->lock);
        ib->inner.update(dc->immediate, data, 0, 0);
        rw_unlock_write(&ib->lock);
    }
    const size_t bytes = size_t(ib->count) * 2;
    // Held from the lookup to the insertion, so two uploads of one buffer cannot both find no copy
    // and each add one.
    gs_index_copy_lock();
    if (void* copy = gs_index_copy_find(ib)) {
        std::memcpy(copy, data, bytes);
    } else if (g_gs_context != nullptr) {
        // A copy that cannot be allocated or kept (the table holds 128) is skipped: the GPU buffer is
        // still updated, only fan and quad draws through it draw nothing.
        void* fresh = g_gs_context->current_allocator->allocate(bytes == 0 ? 16 : bytes, 16);
        if (fresh != nullptr) {
            std::memcpy(fresh, data, bytes);
            // The table takes over the copy only when the insertion succeeds; otherwise it is
            // freed at once.
            if (!gs_index_copy_insert(ib, fresh)) g_gs_context->current_allocator->free(fresh);
        }
    }
    gs_index_copy_unlock();
    return 0;
}

int32_t gs_execute_occlusion_begin(cgs_device_context* dc, cpacket* packet) {
    gs_occlusion_begin_now(reinterpret_cast<cpacket_cmd_occlusion*>(packet)->holder, dc);
    return 0;
}

int32_t gs_execute_occlusion_end(cgs_device_context* dc, cpacket* packet) {
    gs_occlusion_end_now(reinterpret_cast<cpacket_cmd_occlusion*>(packet)->holder, dc);
    return 0;
}

}  // namespace vqd
