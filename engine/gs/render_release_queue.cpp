#include "engine/gs/render_release_queue.h"

#include <atomic>

#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_facade.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/ib_upload.h"
#include "engine/gs/occlusion_ring.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/texture.h"
#include "engine/system/debug_output.h"
#include "engine/system/time.h"

namespace vqd {

namespace {
namespace render_release_detail {

constexpr uint64_t kValueMask = 0xFFFFFFFFFFFFull;
constexpr uint64_t kCountMask = 0xFFFFFFFFull;

// The two arrays; entries are written with release stores, 0 meaning "claimed but not written yet".
uint64_t g_arrays[2][kRenderReleaseQueueCapacity];
// Bit 32: the array that takes new entries; bits 0-31: its count.
std::atomic<uint64_t> g_state{0};
std::atomic<uint32_t> g_full_reports{0};
std::atomic<uint64_t> g_processed{0};
// The handed-over array and its count (render side only).
uint32_t g_processing_array = 1;
uint32_t g_processing_count = 0;

std::atomic_ref<uint64_t> slot(uint32_t array, uint32_t i) { return std::atomic_ref<uint64_t>(g_arrays[array][i]); }

void* object_of(uint64_t entry) { return reinterpret_cast<void*>(static_cast<intptr_t>(entry << 16) >> 16); }

// The entry once its writer has stored it (it claimed the slot before writing it).
uint64_t wait_written(uint32_t array, uint32_t i) {
    uint64_t e;
    while ((e = slot(array, i).load(std::memory_order_acquire)) == 0) yield();
    return e;
}

void release_index_buffer(cgs_index_buffer* ib) {
    if (cgs_index_buffer_release(ib) != 0) return;
    gs_index_copy_lock();
    gs_index_copy_remove(ib);
    gs_index_copy_unlock();
}

void release_vertex_buffer(cgs_vertex_buffer* vb) {
    // The last reference of a vertex buffer takes its attached index buffer along; the index buffer's
    // CPU copy goes when nothing else holds that buffer.
    if (vb->ref_count() == 1 &&
        vb->index_buffer != nullptr) {
        cgs_index_buffer* ib = vb->index_buffer;
        vb->index_buffer = nullptr;
        release_index_buffer(ib);
    }
    cgs_vertex_buffer_release(vb);
}

void release_query(occlusion_query_holder* holder) {
    if (holder == nullptr) return;
    gs_destroy_occlusion_query(holder);  // the ring's queries and the ring itself
    if (g_gs_context != nullptr) g_gs_context->current_allocator->free(holder);
}

void release_first_pass(uint64_t entry) {
    void* object = object_of(entry & kValueMask);
    switch (entry >> 48) {
        case kRenderReleaseModel: cgs_model_release(object); break;
        case kRenderReleaseVertexBuffer: release_vertex_buffer(static_cast<cgs_vertex_buffer*>(object)); break;
        case kRenderReleaseIndexBuffer: release_index_buffer(static_cast<cgs_index_buffer*>(object)); break;
        case kRenderReleaseQuery: release_query(static_cast<occlusion_query_holder*>(object)); break;
        default: break;  // textures go in the second pass; unknown kinds are dropped
    }
}

}  // namespace render_release_detail
}  // namespace

bool render_release_queue_push_value(uint32_t kind, uint64_t value) {
    if (kind == kRenderReleaseTexture && (value & 0xFFFF) == 0) return false;  // handle 0 names no texture
    const uint64_t entry = uint64_t{kind} << 48 | (value & render_release_detail::kValueMask);
    if (entry == 0) return false;
    uint64_t s = render_release_detail::g_state.load(std::memory_order_relaxed);
    do {
        if ((s & render_release_detail::kCountMask) >= kRenderReleaseQueueCapacity) {
            // The object stays alive: a leak is the orderly way out of a full frame.
            if (render_release_detail::g_full_reports.fetch_add(1, std::memory_order_relaxed) == 0)
                debug_print("render release queue full: kind %u dropped\n", kind);
            return false;
        }
    } while (!render_release_detail::g_state.compare_exchange_weak(s, s + 1, std::memory_order_acq_rel,
                                                                   std::memory_order_relaxed));
    render_release_detail::slot(static_cast<uint32_t>(s >> 32) & 1,
                                static_cast<uint32_t>(s & render_release_detail::kCountMask))
        .store(entry, std::memory_order_release);
    return true;
}

bool render_release_queue_push(uint32_t kind, const void* object) {
    return render_release_queue_push_value(kind, reinterpret_cast<uintptr_t>(object));
}

uint32_t render_release_queue_count() {
    return static_cast<uint32_t>(render_release_detail::g_state.load(std::memory_order_acquire) &
                                 render_release_detail::kCountMask);
}

uint64_t render_release_queue_entry(uint32_t i) {
    const uint64_t s = render_release_detail::g_state.load(std::memory_order_acquire);
    if (i >= (s & render_release_detail::kCountMask)) return 0;
    return render_release_detail::slot(static_cast<uint32_t>(s >> 32) & 1, i).load(std::memory_order_acquire);
}

void render_release_queue_hand_over() {
    uint64_t s = render_release_detail::g_state.load(std::memory_order_relaxed);
    uint64_t next;
    do {
        next = ((s >> 32) & 1) ^ 1;
        next <<= 32;
    } while (!render_release_detail::g_state.compare_exchange_weak(s, next, std::memory_order_acq_rel,
                                                                   std::memory_order_relaxed));
    render_release_detail::g_processing_array = static_cast<uint32_t>(s >> 32) & 1;
    render_release_detail::g_processing_count = static_cast<uint32_t>(s & render_release_detail::kCountMask);
    render_release_detail::g_full_reports.store(0, std::memory_order_relaxed);
}

void gs_process_deferred_releases() {
    const uint32_t array = render_release_detail::g_processing_array;
    const uint32_t count = render_release_detail::g_processing_count;
    for (uint32_t i = 0; i < count; ++i)
        render_release_detail::release_first_pass(render_release_detail::wait_written(array, i));
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t e = render_release_detail::slot(array, i).load(std::memory_order_relaxed);
        // The texture's last reference went when it was queued: it is destroyed whatever its count says. A
        // handle that names no texture any more is passed over.
        if ((e >> 48) == kRenderReleaseTexture && g_gs_context != nullptr)
            gs_destroy_texture_object(static_cast<uint32_t>(e & 0xFFFF));
        // Emptied for the frame that takes this array next.
        render_release_detail::slot(array, i).store(0, std::memory_order_relaxed);
    }
    render_release_detail::g_processed.fetch_add(count, std::memory_order_relaxed);
    render_release_detail::g_processing_count = 0;
}

uint64_t render_release_queue_processed() { return render_release_detail::g_processed.load(std::memory_order_relaxed); }

void render_release_queue_reset() {
    const uint64_t s = render_release_detail::g_state.exchange(0, std::memory_order_acq_rel);
    for (uint32_t i = 0; i < (s & render_release_detail::kCountMask); ++i)
        render_release_detail::slot((s >> 32) & 1, i).store(0, std::memory_order_relaxed);
    for (uint32_t i = 0; i < render_release_detail::g_processing_count; ++i)
        render_release_detail::slot(render_release_detail::g_processing_array, i).store(0, std::memory_order_relaxed);
    render_release_detail::g_processing_array = 1;
    render_release_detail::g_processing_count = 0;
}

}  // namespace vqd
