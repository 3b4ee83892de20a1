#include "engine/gs/render_thread.h"

#include <atomic>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/debug_printf_at.h"
#include "engine/gs/display_manager.h"
#include "engine/gs/draw_context.h"
#include "engine/gs/frame_pacing.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/packet.h"
#include "engine/gs/release_queue.h"
#include "engine/gs/render_backend_hooks.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_frame_event.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/render_release_queue.h"
#include "engine/system/debug_output.h"
#include "engine/system/event.h"
#include "engine/system/job.h"
#include "engine/system/lock_word.h"
#include "engine/system/semaphore.h"
#include "engine/system/thread.h"
#include "engine/system/thread_index.h"
#include "engine/system/wake_relay.h"
#include "engine/system/worker_pacing.h"
#include "platform/os/event.h"

vqd::engine_handle RenderFrameDoneEvent = vqd::kNullHandle;

namespace vqd {

namespace {
namespace render_thread_detail {

plat::os::Event* event_of(engine_handle h) { return h != kNullHandle ? event_lookup(h) : nullptr; }

void wait_event(engine_handle h) {
    if (plat::os::Event* e = event_of(h)) e->wait(plat::os::kInfinite);
}

// While frames are busy and come close together, the render thread looks for the next kick a while before
// it sleeps: a kick that finds it looking costs the flipping thread no wake (the semaphore's release makes a
// system call only for a sleeper). It looks until twice the last kick-to-kick time has passed, in one of the
// watching places the idle job workers and task threads share (through busy frames they leave one for it, so
// that the lookers never outnumber the processors beside the main thread), and never when frames come
// further apart than kLookMaxNs or with two processors or fewer (there it would take the processor the
// frame's own threads run on).
constexpr int64_t kLookMaxNs = 2000000;
std::atomic<uint32_t> g_looking{0};  // 1 while the render thread looks for the next kick

void wait_kick(int64_t last_kick, int64_t interval) {
    const uint32_t processors = usable_processors();
    bool watching = false;
    if (interval > 0 && interval < kLookMaxNs && pacing_frames_hot() && processors > 2 &&
        pacing_take_watch(processors - 1)) {
        watching = true;
        g_looking.store(1, std::memory_order_relaxed);
        // Looking anyway, it makes the wakes other threads hand on meanwhile.
        wake_relay_open();
        const int64_t until = last_kick + 2 * interval;
        uint32_t spins = 0;
        for (;;) {
            if (semaphore_try_wait(g_render.kick) == kWaitSignalled) {
                wake_relay_close();
                g_looking.store(0, std::memory_order_relaxed);
                pacing_give_watch(watching);
                return;
            }
            wake_relay_serve();
            if ((++spins & 15) != 0) {
                lock_detail::pause();
                continue;
            }
            if (pacing_clock_ns() >= until) break;
            yield();
        }
        wake_relay_close();
        g_looking.store(0, std::memory_order_relaxed);
        pacing_give_watch(watching);
    }
    semaphore_wait(g_render.kick);
}

bool mode_change_in_progress() {
    return std::atomic_ref<uint32_t>(get_display_info().mode_update_flag).load(std::memory_order_acquire) != 0;
}

}  // namespace render_thread_detail
}  // namespace

void gs_set_render_thread_enabled(uint32_t flag) {
    g_render.render_thread_enabled.store(flag & 0xFF, std::memory_order_release);
}

uint32_t gs_frame_count() { return g_render.frame_count; }

uint32_t gs_render_thread_looking() { return render_thread_detail::g_looking.load(std::memory_order_relaxed); }

void gs_wait_frame_done() {
    if (!g_render.started || g_render.render_thread == kNullHandle) return;
    if (g_render.render_thread_index.load(std::memory_order_relaxed) == thread_current_index()) return;
    render_thread_detail::wait_event(g_render.done);
}

void gs_execute_frame() {
    gs_context* gc = g_gs_context;
    if (gc == nullptr) return;
    // 1. The deferred threads with work build their command lists while the main list plays.
    bool kicked[kDeferredSlotCount] = {};
    for (uint32_t k = 0; k < kDeferredSlotCount; ++k) {
        if (g_render.handed_deferred[k] == nullptr) continue;
        if (plat::os::Event* e = render_thread_detail::event_of(g_render.deferred_done[k])) e->reset();
        semaphore_signal(g_render.deferred_kick[k]);
        kicked[k] = true;
    }
    // 2. The main list on the immediate context; a failing packet ends the list, not the frame. Its
    // animated effect parameters are evaluated at the time the frame was recorded at (the deferred
    // objects take it from the context when their lists begin).
    cgs_device_context* dc = gc->device_context;
    if (dc != nullptr) dc->effect_time = gc->effect_time;
    gs_execute_packet_list(dc, g_render.current_list.load(std::memory_order_acquire));
    // Every deferred thread started is done before its buffers are reused or releases run, also when
    // the list ended early and never reached the pass.
    for (uint32_t k = 0; k < kDeferredSlotCount; ++k)
        if (kicked[k]) render_thread_detail::wait_event(g_render.deferred_done[k]);
    // 3-7. Sampler overrides, present interval, composite, debug text and present.
    gs_apply_sampler_overrides(dc, 0);
    gs_set_sync_interval(g_render.frame_v_sync.load(std::memory_order_relaxed) != 0 ? 1 : 0);
    gs_draw_final_composite(dc);
    gs_debug_text_draw(dc);
    gs_frame_end();
    // 8.
    gs_apply_sampler_overrides(nullptr, 0);
    for (uint32_t& b : g_render.border_color_index) b = 0;
}

uint32_t gs_render_thread_main(uint64_t) {
    g_render.render_thread_index.store(thread_current_index(), std::memory_order_relaxed);
    int64_t last_kick = 0, interval = 0;
    for (;;) {
        render_thread_detail::wait_kick(last_kick, interval);
        const int64_t now = pacing_clock_ns();
        interval = last_kick != 0 ? now - last_kick : 0;
        last_kick = now;
        if (g_render.current_list.load(std::memory_order_acquire) == nullptr) return 0;
        // While a display-mode change is applied the handed-over frame is skipped; its releases still run.
        if (!render_thread_detail::mode_change_in_progress()) gs_execute_frame();
        gs_process_deferred_releases();
        if (plat::os::Event* e = render_thread_detail::event_of(g_render.done)) e->set();
    }
}

void gs_flip(int32_t) {
    if (!g_render.started) return;
    render_context* c = &g_render_contexts[0];
    // 1. No worker is still recording.
    job_wait_all();
    if (gs_deferred_pass_open()) {
        debug_print("render: a deferred pass was left open at the hand-over; closed\n");
        gs_end_deferred_pass();
    }
    // 2-3. Close the list; the render thread has finished the previous frame and its releases.
    gs_terminate_list_on(c);
    render_thread_detail::wait_event(g_render.done);
    // 4-5. Depth-copy marks, deferred passes.
    for (auto& mark : g_render.depth_copy_marks) mark.store(0, std::memory_order_relaxed);
    for (uint32_t k = 0; k < kDeferredSlotCount; ++k) {
        g_render.handed_deferred[k] = g_render.recorded_deferred[k];
        g_render.recorded_deferred[k] = nullptr;
    }
    g_render.next_deferred_slot = 0;
    // The settings the frame executes with, read here on the thread that owns them.
    g_render.frame_fps_mode.store(gs_settings_fps_mode(), std::memory_order_relaxed);
    g_render.frame_v_sync.store(gs_settings_v_sync(), std::memory_order_relaxed);
    // The render thread is idle until the kick below: the frame's effect time can be written unguarded.
    if (g_gs_context != nullptr) g_gs_context->effect_time = c->shader_time;
    // 6-8. The list, the release queue and the debug text go over.
    g_render.current_list.store(reinterpret_cast<cpacket*>(c->list_head), std::memory_order_release);
    render_release_queue_hand_over();
    gs_debug_text_hand_over();
    // 9.
    if (g_render.render_thread_enabled.load(std::memory_order_acquire) != 0 && g_render.render_thread != kNullHandle) {
        if (plat::os::Event* e = render_thread_detail::event_of(g_render.done)) e->reset();
        semaphore_signal(g_render.kick);
    } else {
        gs_execute_frame();
        gs_process_deferred_releases();
    }
    // 10. The next list starts with the full state.
    gs_context_invalidate_sent(c);
    c->bound_target_key = ~uint64_t{0};
    c->refused = 0;
    g_render.packet_counter.store(0, std::memory_order_relaxed);
    // 11. Fresh buffers; the ones just handed over come back round after the next hand-over.
    gs_buffer_ring_give(&g_render.command_ring, c->command_buffer);
    gs_buffer_ring_give(&g_render.data_ring, c->data_buffer);
    c->cursor = c->command_buffer = c->list_head = gs_buffer_ring_take(&g_render.command_ring);
    c->data_cursor = c->data_buffer = gs_buffer_ring_take(&g_render.data_ring);
    // 12-13.
    ++g_render.frame_count;
    gs_bind_render_target(0, 0);
}

}  // namespace vqd
