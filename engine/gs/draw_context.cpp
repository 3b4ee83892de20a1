#include "engine/gs/draw_context.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_backend_hooks.h"
#include "engine/gs/render_globals.h"
#include "engine/system/debug_output.h"
#include "engine/system/event.h"
#include "engine/system/lock_word.h"
#include "engine/system/semaphore.h"
#include "engine/system/time.h"
#include "platform/gpu/device.h"
#include "platform/os/event.h"

namespace vqd {

namespace {
namespace draw_context_detail {

constexpr uint64_t kContextAddressMask = 0xFFFFFFFFFFFFull;
constexpr uint64_t kTagOne = uint64_t{1} << 48;
constexpr uint32_t kWorkerAreaBytes = kWorkerCommandBytes + kWorkerDataBytes;

// The free list's links, one per context (kept beside the contexts, so that a thread that read a stale
// head never reads a context another thread is already drawing with).
std::atomic<uint64_t> g_links[kRenderContextCount];
// 0: no deferred pass open; 1: one is open; 2: an open one was refused (its end does nothing).
uint32_t g_pass_state = 0;

uint32_t index_of(const render_context* c) { return static_cast<uint32_t>(c - g_render_contexts); }
render_context* context_at(uint64_t head) { return reinterpret_cast<render_context*>(head & kContextAddressMask); }

void push_free(render_context* c) {
    uint64_t head = g_render.draw_context_free_list.load(std::memory_order_relaxed);
    for (;;) {
        g_links[index_of(c)].store(head & kContextAddressMask, std::memory_order_relaxed);
        const uint64_t next = reinterpret_cast<uintptr_t>(c) | ((head & ~kContextAddressMask) + kTagOne);
        if (g_render.draw_context_free_list.compare_exchange_weak(head, next, std::memory_order_release,
                                                                  std::memory_order_relaxed))
            return;
        lock_detail::pause();
    }
}

render_context* pop_free() {
    for (;;) {
        uint64_t head = g_render.draw_context_free_list.load(std::memory_order_acquire);
        render_context* c = context_at(head);
        if (c == nullptr) {
            yield();  // all fifteen are open: wait until one is closed
            continue;
        }
        const uint64_t link = g_links[index_of(c)].load(std::memory_order_relaxed);
        const uint64_t next = link | ((head & ~kContextAddressMask) + kTagOne);
        if (g_render.draw_context_free_list.compare_exchange_weak(head, next, std::memory_order_acquire,
                                                                  std::memory_order_relaxed))
            return c;
        lock_detail::pause();
    }
}

bool opener_has_room(const render_context* opener) {
    if (opener == nullptr || opener->context_kind != 0 || opener->cursor == nullptr || opener->data_cursor == nullptr)
        return false;
    const uint8_t* data_end = opener->data_buffer + opener->data_buffer_size;
    const uint8_t* command_end = opener->command_buffer + opener->command_buffer_size;
    return data_end >= opener->data_cursor &&
           static_cast<uint64_t>(data_end - opener->data_cursor) >= kWorkerAreaBytes &&
           static_cast<uint64_t>(command_end - opener->cursor) >= sizeof(cpacket_cmd_draw_context) + kPacketHeaderBytes;
}

void wait_event(engine_handle h) {
    if (plat::os::Event* e = event_lookup(h)) e->wait(plat::os::kInfinite);
}
void set_event(engine_handle h) {
    if (plat::os::Event* e = event_lookup(h)) e->set();
}

}  // namespace draw_context_detail
}  // namespace

void gs_draw_contexts_reset() {
    g_render.draw_context_free_list.store(0, std::memory_order_relaxed);
    for (auto& link : draw_context_detail::g_links) link.store(0, std::memory_order_relaxed);
    // Context 15 is taken first.
    for (uint32_t i = 1; i < kRenderContextCount; ++i) draw_context_detail::push_free(&g_render_contexts[i]);
    g_render.open_draw_contexts.store(0, std::memory_order_relaxed);
    draw_context_detail::g_pass_state = 0;
}

render_context* gs_begin_draw_context(uint32_t kind) {
    render_context* opener = gs_current_render_context();
    if (kind == 0 && !draw_context_detail::opener_has_room(opener)) {
        debug_print("render: worker draw context refused: the opener has no room for another\n");
        return nullptr;
    }
    g_render.open_draw_contexts.fetch_add(1, std::memory_order_acq_rel);
    render_context* c = draw_context_detail::pop_free();
    c->context_kind = kind;
    if (kind != 0) return c;

    uint8_t* b = opener->data_cursor;
    opener->data_cursor += draw_context_detail::kWorkerAreaBytes;
    // The whole drawing state up to the frame-memory base: keys, sent copies, shaders, textures, registers.
    std::memcpy(static_cast<void*>(c), opener, offsetof(render_context, frame_base));
    c->frame_base = opener->frame_base;
    c->cursor = c->command_buffer = c->list_head = b;
    c->data_cursor = c->data_buffer = b + kWorkerCommandBytes;
    c->command_buffer_size = kWorkerCommandBytes;
    c->data_buffer_size = kWorkerDataBytes;
    c->last_packet_size = 0;
    c->last_indexed_draw = nullptr;
    c->pending_upload_count = 0;
    c->up_vertices = nullptr;
    c->up_stride = c->up_count = 0;
    c->refused = 0;
    c->context_kind = 0;

    auto* link = gs_record<cpacket_cmd_draw_context>(kPacketDrawContext);
    if (link != nullptr) link->sub_list = reinterpret_cast<uintptr_t>(b);
    // The worker's packets are played between the opener's: the opener sends its full state again.
    gs_context_invalidate_sent(opener);
    return c;
}

void gs_attach_draw_context(render_context* c) {
    if (c == nullptr) return;
    gs_set_current_render_context(c);
    c->last_indexed_draw = nullptr;
    gs_select_matrix_stack();
}

uint32_t gs_detach_draw_context(render_context* c) {
    if (c == nullptr) return g_render.open_draw_contexts.load(std::memory_order_acquire);
    gs_release_matrix_stack();
    if (c->context_kind == 0) gs_terminate_list_on(c);
    gs_set_current_render_context(gs_worker_slot() == 0 ? &g_render_contexts[0] : nullptr);
    draw_context_detail::push_free(c);
    return g_render.open_draw_contexts.fetch_sub(1, std::memory_order_acq_rel);
}

int32_t gs_execute_draw_context_packet(cgs_device_context* dc, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_cmd_draw_context*>(packet);
    // The sub-list's own failures end only the sub-list.
    gs_execute_packet_list(dc, reinterpret_cast<cpacket*>(static_cast<uintptr_t>(p->sub_list)));
    return 0;
}

void gs_begin_deferred_pass() {
    render_context* c = gs_current_render_context();
    if (draw_context_detail::g_pass_state != 0 || g_render.next_deferred_slot >= kDeferredSlotCount ||
        c != &g_render_contexts[0]) {
        debug_print("render: deferred pass refused (%s)\n",
                    draw_context_detail::g_pass_state != 0 ? "one is open" : "no slot left");
        draw_context_detail::g_pass_state =
            draw_context_detail::g_pass_state != 0 ? draw_context_detail::g_pass_state : 2;
        return;
    }
    auto* p = gs_record<cpacket_deferred>(kPacketDeferred);
    if (p == nullptr) {
        draw_context_detail::g_pass_state = 2;
        return;
    }
    draw_context_detail::g_pass_state = 1;
    p->sub_list = reinterpret_cast<uintptr_t>(p + 1);
    p->slot = g_render.next_deferred_slot;
    p->sub_list_end = 0;
    g_render.recorded_deferred[g_render.next_deferred_slot] = p;
    gs_context_invalidate_sent(c);
    c->bound_target_key = ~uint64_t{0};
}

void gs_end_deferred_pass() {
    const uint32_t state = draw_context_detail::g_pass_state;
    draw_context_detail::g_pass_state = 0;
    if (state != 1) return;
    render_context* c = &g_render_contexts[0];
    cpacket_deferred* p = g_render.recorded_deferred[g_render.next_deferred_slot];
    cpacket* end = gs_terminate_list_on(c);
    p->sub_list_end = reinterpret_cast<uintptr_t>(end);
    // The main list resumes after the stretch's terminate packet.
    p->header.next_offset = static_cast<uint32_t>(c->cursor - reinterpret_cast<uint8_t*>(p));
    ++g_render.next_deferred_slot;
    gs_context_invalidate_sent(c);
    c->bound_target_key = ~uint64_t{0};
}

bool gs_deferred_pass_open() { return draw_context_detail::g_pass_state != 0; }

uint32_t gs_deferred_thread_main(uint64_t argument) {
    const auto k = static_cast<uint32_t>(argument);
    gs_set_execution_slot(k + 1);
    for (;;) {
        semaphore_wait(g_render.deferred_kick[k]);
        cpacket_deferred* p = g_render.handed_deferred[k];
        if (p == nullptr) return k;
        gs_deferred_context_begin(k);
        gs_execute_packet_list(g_render.deferred_contexts[k],
                               reinterpret_cast<cpacket*>(static_cast<uintptr_t>(p->sub_list)));
        gs_deferred_context_end(k);
        draw_context_detail::set_event(g_render.deferred_done[k]);
    }
}

int32_t gs_execute_deferred_packet(cgs_device_context*, cpacket* packet) {
    auto* p = reinterpret_cast<cpacket_deferred*>(packet);
    if (p->slot >= kDeferredSlotCount) return -1;
    // Only the frame's handed-over packet of the slot has a deferred thread playing it.
    if (g_render.handed_deferred[p->slot] != p) return 0;
    draw_context_detail::wait_event(g_render.deferred_done[p->slot]);
    gs_execute_deferred_command_list(p->slot);
    return 0;
}

void gs_delete_device_context(cgs_device_context* w) {
    if (w == nullptr || g_gs_context == nullptr) return;
    // The holder, its deferred context and any list never executed go with it; so do pooled objects.
    w->release();
    g_gs_context->current_allocator->free(w);
}

void gs_deferred_context_begin(uint32_t k) {
    cgs_device_context* w = g_render.deferred_contexts[k];
    if (w == nullptr || g_gs_context == nullptr) return;
    // Frame stamp, the holder's deferred context, pooled objects, the full reset and the effect time; a
    // list of an earlier frame that was never executed is dropped.
    w->begin_deferred();
    gs_apply_sampler_overrides(w, k + 1);
}

void gs_deferred_context_end(uint32_t k) {
    cgs_device_context* w = g_render.deferred_contexts[k];
    if (w == nullptr) return;
    // Copies held back by the list's targets run inside the list; the pooled objects go back.
    w->end_deferred();
}

void gs_execute_deferred_command_list(uint32_t k) {
    cgs_device_context* w = g_render.deferred_contexts[k];
    if (g_gs_context == nullptr || w == nullptr) return;
    cgs_deferred_context list{gs_take_deferred_command_list(w), w->frame_stamp};
    if (list.command_list == nullptr) return;
    cgs_deferred_context::execute(&list);
    // A list begun in another frame is not played: it is dropped.
    if (list.command_list != nullptr) list.command_list->release();
}

}  // namespace vqd
