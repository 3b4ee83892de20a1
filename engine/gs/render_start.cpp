/*
 * Brings the render backend up in dependency order (allocator, graphics context, frame memory,
 * contexts, threads) and takes it down again. Everything made lives in g_render, and each handle
 * is stored as soon as it exists, so gs_render_shutdown can unwind a start that stopped halfway.
 * The started flag divides the two ways of failing: before it is set, gs_render_start cleans up by
 * itself, and after that it calls the shutdown. Threads end by being signalled with no work handed
 * over and are then joined, and only after that are the objects they use destroyed.
 */
#include "engine/gs/render_start.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/library_context.h"
#include "engine/base/virtual_block.h"
#include "engine/gs/debug_printf_at.h"
#include "engine/gs/draw_context.h"
#include "engine/gs/frame_pacing.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_init.h"
#include "engine/gs/model_hooks.h"
#include "engine/gs/render_allocator.h"
#include "engine/gs/render_backend_hooks.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_frame_event.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/render_heap.h"
#include "engine/gs/render_release_queue.h"
#include "engine/gs/release_queue.h"
#include "engine/gs/render_thread.h"
#include "engine/gs/target_packets.h"
#include "engine/system/debug_output.h"
#include "engine/system/event.h"
#include "engine/system/semaphore.h"
#include "engine/system/thread.h"
#include "platform/os/event.h"

namespace vqd {

namespace {
namespace render_start_detail {

// The HRESULT E_OUTOFMEMORY as a signed value, -2147024882, so callers that test for a negative
// status see a failure.
constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x8007000Eu);
constexpr uint32_t kSmallestContextPools = kDeferredSlotCount + 1;  // the immediate and four deferred contexts

struct mode_size {
    uint32_t width, height;
};
// Indexed by mode - 1: mode 1 is entry 0 and mode 4 is entry 3. A new row also needs the range
// test in gs_render_mode_size widened.
constexpr mode_size kModeSizes[4] = {{2560, 1440}, {3840, 2160}, {7680, 4320}, {15360, 8640}};

// Blocks without a time limit, but returns at once when the handle no longer resolves to an event.
void wait_event(engine_handle h) {
    if (plat::os::Event* e = event_lookup(h)) e->wait(plat::os::kInfinite);
}

// Takes the handle by reference and nulls it, so calling it for a handle that was never created,
// or a second time, does nothing. The teardown of a partial start depends on this.
void destroy_event(engine_handle& h) {
    if (h != kNullHandle) event_destroy(h);
    h = kNullHandle;
}
void destroy_semaphore(engine_handle& h) {
    if (h != kNullHandle) semaphore_destroy(h);
    h = kNullHandle;
}

// Creates the semaphore, event and device context before the thread, so a running thread implies
// that its kick semaphore exists. On failure nothing is undone here: what was created stays in
// g_render for gs_render_shutdown to find.
bool start_deferred_slot(uint32_t k) {
    g_render.deferred_kick[k] = semaphore_create(0);
    g_render.deferred_done[k] = event_create(1);
    g_render.deferred_contexts[k] = gs_create_device_context(0, 0);
    if (g_render.deferred_kick[k] == kNullHandle || g_render.deferred_done[k] == kNullHandle ||
        g_render.deferred_contexts[k] == nullptr)
        return false;
    char name[32];
    std::snprintf(name, sizeof name, "vqd::gs_deferred_thread(%u)", k);
    g_render.deferred_thread[k] =
        thread_create(gs_deferred_thread_main, k, name, kThreadAnyProcessor, kThreadPriorityNormal, kRenderThreadStack);
    return g_render.deferred_thread[k] != kNullHandle;
}

// Also works on a slot that was never started or only half started. The slot's device context is
// left alone; gs_render_shutdown deletes it later, once the release queue has been drained.
void stop_deferred_slot(uint32_t k) {
    // Must be cleared before the signal, since waking with nothing handed over is what makes the
    // thread leave, and the join below waits for that.
    g_render.handed_deferred[k] = nullptr;
    if (g_render.deferred_thread[k] != kNullHandle) {
        semaphore_signal(g_render.deferred_kick[k]);  // nothing handed over: the thread ends
        thread_join(g_render.deferred_thread[k]);
        g_render.deferred_thread[k] = kNullHandle;
    }
    destroy_event(g_render.deferred_done[k]);
    destroy_semaphore(g_render.deferred_kick[k]);
}

}  // namespace render_start_detail
}  // namespace

// The two held dimensions are raised independently: mode 0 with a held 1024 x 500 gives 1024 x
// 600, while mode 2 ignores the held size and gives 3840 x 2160.
void gs_render_mode_size(uint32_t mode, float held_width, float held_height, uint32_t* width, uint32_t* height) {
    if (mode >= 1 && mode <= 4) {
        *width = render_start_detail::kModeSizes[mode - 1].width;
        *height = render_start_detail::kModeSizes[mode - 1].height;
        return;
    }
    *width = static_cast<uint32_t>(std::max(held_width, 800.0f));
    *height = static_cast<uint32_t>(std::max(held_height, 600.0f));
}

// Returns kGsFail for a null record or a second start, and leaves a running backend untouched in
// both cases.
int32_t gs_render_start(const gs_render_start_record* r, const gs_config* context_config) {
    if (r == nullptr) return kGsFail;
    if (g_render.started) {
        debug_print("render: the backend is already started\n");
        return kGsFail;
    }

    // 1. The render allocator over its heap.
    const uint64_t heap_bytes = r->heap_region != nullptr ? r->heap_region_size : kRenderHeapDefaultBytes;
    cgs_allocator* allocator = cgs_allocator_create(heap_bytes, kCgsHeapRenderFlags, r->heap_region);
    if (allocator == nullptr) return render_start_detail::kOutOfMemory;
    g_render.allocator = allocator;

    // 2. The graphics context, allocating from the render heap.
    gs_config cfg = context_config != nullptr ? *context_config : gs_config{};
    if (context_config == nullptr) cfg.extra_contexts = g_library_context->processor_count + 6;
    // Applies to a caller's configuration too, so small tables still leave room for the contexts
    // the deferred slots create below.
    cfg.extra_contexts = std::max(cfg.extra_contexts, render_start_detail::kSmallestContextPools);
    cfg.allocator = allocator;
    cfg.windowed = r->window_flags != 0 ? 1 : 0;
    // A window of 0 in the record is passed on as all ones.
    cfg.window = r->window != 0 ? r->window : ~0ull;
    cfg.width = r->width;
    cfg.height = r->height;
    // Meshes draw their triangle lists, and the built-in set leaves its default effect to the system
    // shader table, which makes that one itself.
    cfg.mesh_variant = 1;
    cfg.builtin_shader_option = 1;
    const int32_t status = gs_init(&cfg);
    if (status < 0) {
        // Undone by hand because started is still false, and gs_render_shutdown would return
        // without doing anything.
        cgs_allocator_destroy(allocator);
        g_render.allocator = nullptr;
        return status;
    }
    // From here on each failure goes through gs_render_shutdown, which acts only when this flag is
    // set.
    g_render.started = true;
    // The model hooks: built models share their index buffer with their vertex buffers.
    gs_register_model_hooks(true);

    // 3. System shaders and constant-bank tables.
    gs_create_system_shaders();

    // 4. Frame memory and the two rings.
    auto* frame = static_cast<uint8_t*>(virtual_block_alloc(kFrameMemoryBytes));
    if (frame == nullptr) {
        gs_render_shutdown();
        return render_start_detail::kOutOfMemory;
    }
    g_render.frame_base = frame;
    g_render.command_ring = gs_buffer_ring{{}, 4, 0, 0, 0};
    g_render.data_ring = gs_buffer_ring{{}, 4, 0, 0, 0};
    // The rings hold addresses inside the one frame block and own nothing, so freeing frame_base
    // later gives back all the buffers at once.
    for (uint32_t offset : kCommandBufferOffsets) gs_buffer_ring_give(&g_render.command_ring, frame + offset);
    for (uint32_t offset : kDataBufferOffsets) gs_buffer_ring_give(&g_render.data_ring, frame + offset);

    // 5-8. Every context fresh, context 0 the caller's, 1-15 on the free list, context 0 with buffers.
    for (render_context& c : g_render_contexts) {
        gs_context_reset(&c);
        c.frame_base = frame;
        for (uint16_t& w : c.ps_sampler_words) w = kDefaultSamplerWord;
    }
    render_context* main = &g_render_contexts[0];
    gs_set_current_render_context(main);
    gs_draw_contexts_reset();
    // The rings have to be filled before this. Cursor, buffer start and list head all begin at the
    // same address, which is an empty command list.
    main->cursor = main->command_buffer = main->list_head = gs_buffer_ring_take(&g_render.command_ring);
    main->data_cursor = main->data_buffer = gs_buffer_ring_take(&g_render.data_ring);
    g_render.packet_counter.store(0, std::memory_order_relaxed);
    g_render.next_deferred_slot = 0;
    for (uint32_t k = 0; k < kDeferredSlotCount; ++k)
        g_render.recorded_deferred[k] = g_render.handed_deferred[k] = nullptr;

    // 9-10. Release queue, sampler words and overrides, border colours.
    render_release_queue_reset();
    std::fill(std::begin(g_render.texture_sampler_word), std::end(g_render.texture_sampler_word), kDefaultSamplerWord);
    for (auto& mark : g_render.depth_copy_marks) mark.store(0, std::memory_order_relaxed);
    g_render.index_copy_count = 0;
    for (uint32_t k = 0; k < kExecutionSlotCount; ++k) gs_apply_sampler_overrides(nullptr, k);
    gs_apply_sampler_overrides(g_gs_context->device_context, 0);
    // Render textures leave the attachment table as they are released.
    gs_attachments_reset();
    gs_set_callback(3, gs_render_texture_release_hook);
    std::fill(std::begin(g_render.border_color_index), std::end(g_render.border_color_index), 0u);

    // 11. The render thread's handles.
    g_render.kick = semaphore_create(0);
    g_render.done = event_create(1);
    if (g_render.kick == kNullHandle || g_render.done == kNullHandle) {
        gs_render_shutdown();
        return render_start_detail::kOutOfMemory;
    }

    // 12-14. Render size, the render thread.
    uint32_t width = 0, height = 0;
    gs_render_mode_size(r->render_mode, g_render.render_size[0], g_render.render_size[1], &width, &height);
    // Cleared before the thread exists, so it cannot find a stale list when it first looks.
    g_render.current_list.store(nullptr, std::memory_order_relaxed);
    g_render.render_thread = thread_create(gs_render_thread_main, 0, "vqd::gs_render_thread()", kThreadAnyProcessor,
                                           kThreadPriorityNormal, kRenderThreadStack);
    if (g_render.render_thread == kNullHandle) {
        gs_render_shutdown();
        return render_start_detail::kOutOfMemory;
    }
    gs_set_render_size(width, height);
    main->bound_target_key = ~uint64_t{0};

    // 15-16. Debug text, the default drawing state.
    gs_debug_text_start();
    gs_set_default_draw_state(main);
    g_render.fxaa_available = 1;

    // 17. The deferred slots.
    for (uint32_t k = 0; k < kDeferredSlotCount; ++k) {
        // A failing slot takes down the whole backend, including the slots already running, so a
        // successful start has all deferred threads.
        if (!render_start_detail::start_deferred_slot(k)) {
            gs_render_shutdown();
            return render_start_detail::kOutOfMemory;
        }
    }

    // 18.
    g_render.frame_count = 0;
    g_render.frame_fps_mode.store(gs_settings_fps_mode(), std::memory_order_relaxed);
    g_render.frame_v_sync.store(gs_settings_v_sync(), std::memory_order_relaxed);
    // The release store comes after the frame settings, so a thread that reads 1 with acquire
    // order also sees them.
    g_render.render_thread_enabled.store(1, std::memory_order_release);
    // A copy of the handle, not a second event. The shutdown clears it before it destroys the
    // event.
    RenderFrameDoneEvent = g_render.done;
    // The non-negative result of gs_init is handed through unchanged.
    return status;
}

// Does nothing when the backend is not started, so a repeated call is harmless. The steps run
// roughly in reverse of the start, and the null checks let it follow a start that failed at any
// point after gs_init.
void gs_render_shutdown() {
    if (!g_render.started) return;
    RenderFrameDoneEvent = kNullHandle;
    // 1. The render thread has finished the last frame.
    if (g_render.done != kNullHandle) render_start_detail::wait_event(g_render.done);
    // 2-3. The deferred threads and the render thread end.
    for (uint32_t k = 0; k < kDeferredSlotCount; ++k) render_start_detail::stop_deferred_slot(k);
    // The null list must be visible before the kick: a render thread woken without a list ends,
    // and the join relies on it.
    g_render.current_list.store(nullptr, std::memory_order_release);
    if (g_render.render_thread != kNullHandle) {
        semaphore_signal(g_render.kick);
        thread_join(g_render.render_thread);
        g_render.render_thread = kNullHandle;
    }
    render_start_detail::destroy_event(g_render.done);
    render_start_detail::destroy_semaphore(g_render.kick);
    // 4. Post-processing working sets and the system shaders; the debug font.
    gs_debug_text_release();
    gs_post_process_release();
    gs_release_system_shaders();
    // 5. Whatever is still queued for release.
    while (render_release_queue_count() != 0) {
        // The render thread is gone, so the calling thread processes the entries itself. Anything
        // queued meanwhile lands in the other array and gets another round. This has to precede
        // gs_shutdown, because queued textures are destroyed only while g_gs_context is set.
        render_release_queue_hand_over();
        gs_process_deferred_releases();
    }
    // 6-8. The deferred state objects, the display targets, the graphics context.
    for (cgs_device_context*& dc : g_render.deferred_contexts) {
        gs_delete_device_context(dc);
        dc = nullptr;
    }
    gs_display_targets_release();
    gs_register_model_hooks(false);
    gs_set_callback(3, nullptr);
    gs_attachments_reset();
    gs_shutdown();
    // 9. Frame memory and the render allocator.
    if (g_render.frame_base != nullptr) virtual_block_free(g_render.frame_base);
    g_render.frame_base = nullptr;
    // The contexts still hold addresses in the frame block just freed, so they are reset before
    // anything can use them again.
    for (render_context& c : g_render_contexts) gs_context_reset(&c);
    gs_set_current_render_context(nullptr);
    gs_draw_contexts_reset();
    g_render.draw_context_free_list.store(0, std::memory_order_relaxed);
    // Last of the memory to go, since the graphics context allocated from it until gs_shutdown.
    cgs_allocator_destroy(g_render.allocator);
    g_render.allocator = nullptr;
    g_render.render_thread_enabled.store(0, std::memory_order_release);
    // Cleared at the very end, which permits a new gs_render_start.
    g_render.started = false;
}

}  // namespace vqd
