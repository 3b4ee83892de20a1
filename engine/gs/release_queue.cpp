/*
 * Moves resource releases from the threads that drop them to a release thread, and runs the end of
 * a frame and the swap-chain changes. A dropping thread reserves a ring position and stores a
 * marked entry there; the kick at frame end packs the new positions into a batch and signals the
 * thread, which releases each entry by its kind. Positions count on freely and are reduced to a
 * slot only on access, so the distance between two of them is a number of entries. The batch lock
 * guards the batch queue, while the ring itself works with atomics alone.
 */
#include "engine/gs/release_queue.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "engine/gs/cgs_device.h"
#include "engine/gs/cgs_device_context.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/occlusion_ring.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/render_thread.h"
#include "engine/gs/texture.h"
#include "engine/system/debug_output.h"
#include "engine/system/lock_word.h"
#include "engine/system/semaphore.h"
#include "engine/system/thread.h"
#include "engine/system/thread_index.h"
#include "engine/system/time.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace {

// An entry holds the address or id in bits 0-47, the kind in bits 48-62 and the stored mark in bit
// 63.
constexpr uint64_t kReleaseAddressMask = 0x0000FFFFFFFFFFFFull;
// A ring word holds its entry with this mark, so that a slot not yet stored (0) differs from every
// entry, including the entry 0 (kind 0, value 0).
constexpr uint64_t kStoredMark = 1ull << 63;
// Fifteen bits, so that the mark drops out: an upper half of 0x8009 gives kind 9.
constexpr uint32_t kKindMask = 0x7FFF;

std::atomic_ref<uint32_t> word(uint32_t& w) { return std::atomic_ref<uint32_t>(w); }
std::atomic_ref<uint64_t> entry_at(gs_context* c, uint32_t position) {
    return std::atomic_ref<uint64_t>(c->release_ring[position % kGsReleaseRingSize]);
}
// Shifting up and back down as a signed value copies bit 47 into the upper 16 bits, which restores
// the address the mask cut: 0x0000800000001000 becomes 0xFFFF800000001000.
void* object_of(uint64_t entry) { return reinterpret_cast<void*>(static_cast<intptr_t>(entry << 16) >> 16); }

// Textures are released by a 32-bit id, not by address, so the entry is not turned into a pointer
// here.
uint32_t release_texture(uint64_t e) { return uint32_t(cgs_texture_release(uint32_t(e))); }
uint32_t release_model(uint64_t e) { return cgs_model_release(object_of(e)); }
uint32_t release_vertex_buffer(uint64_t e) { return cgs_vertex_buffer_release(object_of(e)); }
uint32_t release_index_buffer(uint64_t e) { return cgs_index_buffer_release(object_of(e)); }
uint32_t release_rw_buffer(uint64_t e) { return cgs_rw_buffer_release(static_cast<cgs_rw_buffer*>(object_of(e))); }
uint32_t release_constant_buffer(uint64_t e) {
    return cgs_constant_buffer_release(static_cast<cgs_constant_buffer*>(object_of(e)));
}
uint32_t release_motion(uint64_t e) { return cgs_motion_release(object_of(e)); }
uint32_t release_motion_resource(uint64_t e) { return cgs_gmt_resource_release(object_of(e)); }
uint32_t release_motion_binding(uint64_t e) { return cgs_motion_bind_release(object_of(e)); }
uint32_t release_query(uint64_t e) { return cgs_query_release(object_of(e)); }
uint32_t release_buffer(uint64_t e) { return cgs_buffer_release(static_cast<cgs_buffer*>(object_of(e))); }

using release_fn = uint32_t (*)(uint64_t entry);
// Indexed by kind, so the order must follow the kind numbers, from texture at 0 to buffer at 10.
constexpr release_fn kReleaseByKind[kGsReleaseKindCount] = {
    release_texture,      release_model,          release_vertex_buffer,   release_index_buffer,
    release_rw_buffer,    release_constant_buffer, release_motion,         release_motion_resource,
    release_motion_binding, release_query,        release_buffer,
};

// Queues the batch [handed-over, write) under the batch lock; false when there is nothing new.
bool hand_over(gs_release_state& r) {
    // The caller holds the batch lock and has made sure that a batch slot is free. With 100 handed
    // over and a write position of 130, the slot gets 100 in its low half and 130 in its high
    // half: 30 entries. Some of these may be reserved but not stored yet, which the release thread
    // waits out.
    const uint32_t write = word(r.write_position).load(std::memory_order_acquire);
    if (write == r.handed_over) return false;
    r.batch_slots[r.write_slot] = uint64_t(r.handed_over) | uint64_t(write) << 32;
    r.write_slot = r.write_slot == r.last_index ? 0 : r.write_slot + 1;
    ++r.queued;
    r.handed_over = write;
    return true;
}

}  // namespace

// False means that nothing was queued and the caller must release the object itself. That happens
// while deferring is off, for an unknown kind, when the ring is full, and on the release thread,
// where a release that drops further objects handles them at once.
bool gs_defer_release_id(uint32_t kind, uint64_t value) {
    gs_context* c = g_gs_context;
    if (c == nullptr) return false;
    if (kind >= kGsReleaseKindCount) return false;
    gs_release_state& r = c->release;
    const uint32_t owner = word(r.thread_index).load(std::memory_order_acquire);
    if (owner == 0 || owner == thread_current_index()) return false;
    // A full ring would overwrite entries not yet released: the caller releases at once instead.
    uint32_t position = word(r.write_position).load(std::memory_order_relaxed);
    // A failed exchange reloads position, so the test for a full ring runs again for the new
    // value. The unsigned difference survives wrapping: position 5 against released 0xFFFFFFFE is
    // 7 entries.
    do {
        const uint32_t released = word(r.released_position).load(std::memory_order_acquire);
        if (position - released >= kGsReleaseRingSize) return false;
    } while (!word(r.write_position).compare_exchange_weak(position, position + 1, std::memory_order_acq_rel));
    // The marked word is the ready flag: the release thread waits for the slot to become non-zero.
    entry_at(c, position).store(kStoredMark | uint64_t(kind) << 48 | (value & kReleaseAddressMask), std::memory_order_release);
    return true;
}

bool gs_defer_release(uint32_t kind, const void* object) {
    return gs_defer_release_id(kind, reinterpret_cast<uint64_t>(object));
}

// Runs until a wait fails or a signal finds no batch queued. The kick and the flush signal once
// for each batch they queue, so the extra signal from gs_deferred_release_stop is the one that
// ends the loop.
uint32_t gs_deferred_release_thread(uint64_t) {
    gs_context* c = g_gs_context;
    gs_release_state& r = c->release;
    const uint32_t me = thread_current_index();
    word(r.thread_index).store(me, std::memory_order_release);
    word(r.saved_thread_index).store(me, std::memory_order_release);
    for (;;) {
        if (semaphore_wait(r.semaphore) != kWaitSignalled) break;
        spin_lock(&r.batch_lock);
        if (r.queued == 0) {
            spin_unlock(&r.batch_lock);
            break;
        }
        const uint64_t slot = r.batch_slots[r.read_slot];
        r.read_slot = r.read_slot == r.last_index ? 0 : r.read_slot + 1;
        --r.queued;
        const uint32_t start = uint32_t(slot), end = uint32_t(slot >> 32);
        // Set before the lock is dropped: the flush must see the batch either as queued or as
        // under release, or it could return while objects are still being released.
        word(r.under_release).store(end - start, std::memory_order_relaxed);
        spin_unlock(&r.batch_lock);
        // Tests for inequality because positions wrap: a batch from 0xFFFFFFFE to 2 holds four
        // entries, though its end is the smaller number.
        for (uint32_t p = start; p != end; ++p) {
            uint64_t e;
            uint32_t spins = 0;
            while ((e = entry_at(c, p).load(std::memory_order_acquire)) == 0) lock_detail::spin(spins);
            // The slot must be 0 again before its position is given back below; otherwise the next
            // round could take this old entry for a newly stored one.
            entry_at(c, p).store(0, std::memory_order_relaxed);
            const uint32_t kind = uint32_t(e >> 48) & kKindMask;
            if (kind < kGsReleaseKindCount) kReleaseByKind[kind](e & kReleaseAddressMask);
        }
        // The slots come free for the whole batch at once, after its last release. The count under
        // release is cleared last, so a flush that sees 0 also sees the objects gone.
        word(r.released_position).store(end, std::memory_order_release);
        word(r.under_release).store(0, std::memory_order_release);
    }
    // From here on gs_defer_release_id refuses, and callers release at once.
    word(r.thread_index).store(0, std::memory_order_release);
    return 0;
}

// Resets the positions and the batch queue even when deferring is not wanted, so no release thread
// may be running when this is called. With enable 0 the thread index stays 0, which keeps each
// release immediate.
void gs_deferred_release_start(uint32_t enable) {
    gs_context* c = g_gs_context;
    if (c == nullptr) return;
    gs_release_state& r = c->release;
    word(r.thread_index).store(0);
    r.handed_over = 0;
    word(r.write_position).store(0);
    word(r.released_position).store(0);
    r.queued = r.read_slot = r.write_slot = 0;
    word(r.under_release).store(0);
    word(r.saved_thread_index).store(0);
    if (enable == 0) return;
    // Without a semaphore the thread could never be woken: every release stays immediate then.
    r.semaphore = semaphore_create(0);
    if (r.semaphore == 0) {
        debug_print("gs_deferred_release_start: no semaphore, releases stay immediate\n");
        return;
    }
    r.thread = thread_create(gs_deferred_release_thread, 10, "vqd::gs_deferred_release()", kThreadAnyProcessor,
                             kThreadPriorityNormal, 0x40000);
    if (r.thread == 0) {
        semaphore_destroy(r.semaphore);
        r.semaphore = 0;
        return;
    }
    // The thread announces its index in the saved index, which only the start and the stop clear, so
    // that the wait ends even when the thread has already left again.
    while (word(r.saved_thread_index).load(std::memory_order_acquire) == 0) yield();
}

void gs_deferred_release_enable(bool on) {
    gs_context* c = g_gs_context;
    if (c == nullptr || c->release.thread == 0) return;
    // Switching off only hides the thread's index, so new releases become immediate while the
    // thread still works through what was queued. Switching on puts the saved index back.
    word(c->release.thread_index).store(on ? c->release.saved_thread_index : 0, std::memory_order_release);
}

void gs_deferred_release_kick() {
    gs_context* c = g_gs_context;
    if (c == nullptr) return;
    gs_release_state& r = c->release;
    spin_lock(&r.batch_lock);
    // One batch slot stays unused: with last_index 7 there are eight slots and at most seven
    // queued batches. The lock is dropped while waiting, because the release thread needs it to
    // take a batch.
    while (r.queued == r.last_index) {
        spin_unlock(&r.batch_lock);
        yield();
        spin_lock(&r.batch_lock);
    }
    const bool handed = hand_over(r);
    spin_unlock(&r.batch_lock);
    // Signalled after the unlock, so the woken thread does not run straight into a held lock.
    if (handed) semaphore_signal(r.semaphore);
}

// Returns once no batch is queued or under release and no new entry has appeared, which takes at
// least one more pass after each batch handed over. It must not be called from a release function
// on the release thread: the count under release stays non-zero there, and the loop would wait for
// itself.
void gs_deferred_release_flush() {
    gs_context* c = g_gs_context;
    if (c == nullptr) return;
    gs_release_state& r = c->release;
    for (;;) {
        spin_lock(&r.batch_lock);
        if (r.queued != 0 || word(r.under_release).load(std::memory_order_acquire) != 0) {
            spin_unlock(&r.batch_lock);
            yield();
            continue;
        }
        const bool handed = hand_over(r);
        spin_unlock(&r.batch_lock);
        if (!handed) return;
        semaphore_signal(r.semaphore);
        yield();
    }
}

// The order matters. Clearing the index turns new releases away, the flush empties the queue, and
// only then can the extra signal find no batch and end the thread. The semaphore is destroyed
// after the join because the thread waits on it.
void gs_deferred_release_stop() {
    gs_context* c = g_gs_context;
    if (c == nullptr || c->release.thread == 0) return;
    gs_release_state& r = c->release;
    word(r.thread_index).store(0, std::memory_order_release);
    gs_deferred_release_flush();
    semaphore_signal(r.semaphore);
    thread_join(r.thread);
    r.thread = 0;
    semaphore_destroy(r.semaphore);
    r.semaphore = 0;
    r.saved_thread_index = 0;
}

// Closes a frame: debug text goes on top before the present, and timers, occlusion rings and
// deferred releases are looked after once it has been presented. The kick here sets the pace of
// releasing, one batch a frame at most.
void gs_frame_end() {
    gs_context* c = g_gs_context;
    if (c == nullptr) return;
    cgs_device_context* w = c->device_context;
    // The back buffer is bound for the text only when there is text to draw.
    const uint32_t queued = std::atomic_ref<uint32_t>(c->debug_text.record_count).load(std::memory_order_relaxed);
    if (c->debug_text.enabled != 0 && queued != 0 && w != nullptr) {
        // The count is tested first, since the first target means nothing when none is bound.
        // Target 0 is the back buffer, which is not bound again if it is already there.
        if (w->target_count == 0 || w->targets[0] != 0) {
            const int32_t back_buffer = 0;
            w->set_render_targets(&back_buffer, 1, -1);
        }
        // The text is placed in the render size's pixels, never in less than 800 x 600 of them.
        const float* size = gs_render_size();
        // Each side has its own minimum: a render size of 1024 x 576 gives a view of 1024 x 600.
        const gs_rect view{0, 0, static_cast<int32_t>(std::max(size[0], 800.0f)),
                           static_cast<int32_t>(std::max(size[1], 600.0f))};
        gs_state_set_viewports(w, &view, nullptr, nullptr, 1);
        gs_debug_font_draw();
    }
    if (w != nullptr) w->reset_state();
    gs_present(&c->swap_chain, c->sync_interval);
    c->present_time = time_counter();
    // Held over the whole loop so that the timer list cannot change while it is walked.
    recursive_lock_acquire(&c->gpu_timer_lock);
    for (uint32_t i = 0; i < c->gpu_timer_count; ++i) cgs_gpu_timer::poll(static_cast<cgs_gpu_timer*>(c->gpu_timers[i]));
    recursive_lock_release(&c->gpu_timer_lock);
    gs_occlusion_rings_poll_all();
    gs_deferred_release_kick();
    if (w != nullptr) w->immediate = c->swap_chain.immediate;
    ++c->frame_counter;
}

void gs_wait_gpu_idle() {
    gs_context* c = g_gs_context;
    if (c == nullptr || c->device_context == nullptr) return;
    // The render thread may still be executing the frame handed over last, on the same device context.
    gs_wait_frame_done();
    c->device_context->reset_state();
    cgs_swap_chain::wait_idle(&c->swap_chain);
}

// Returns 1 when nothing was done, a negative result when the swap chain failed, and the swap
// chain's own result otherwise. A side of 0 is raised to 1 before the comparison, so repeated
// calls with 0 do not resize again once the buffers are 1 wide or high.
int32_t gs_resize_back_buffers(uint32_t width, uint32_t height, uint32_t flags) {
    gs_context* c = g_gs_context;
    if (c == nullptr || c->device_context == nullptr) return 1;
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    if (width == c->back_buffer_width && height == c->back_buffer_height && flags == c->back_buffer_format_flags)
        return 1;
    const int32_t r = cgs_swap_chain::resize_buffers(&c->swap_chain, width, height, flags);
    if (r < 0) return r;
    // Taken from the swap chain, not from the request, so the recorded size is the one it really
    // has.
    c->back_buffer_width = c->swap_chain.width;
    c->back_buffer_height = c->swap_chain.height;
    c->back_buffer_format_flags = flags;
    return r;
}

int32_t gs_set_fullscreen_state(bool on) {
    gs_context* c = g_gs_context;
    if (c == nullptr || c->device_context == nullptr) return 0;
    return cgs_swap_chain::set_fullscreen_state(&c->swap_chain, on);
}

uint32_t gs_set_sync_interval(uint32_t interval) {
    gs_context* c = g_gs_context;
    if (c == nullptr) return 0;
    const uint32_t previous = c->sync_interval;
    // DXGI accepts sync intervals from 0 to 4. The previous value is returned so that a caller can
    // put it back.
    c->sync_interval = std::min(interval, 4u);
    return previous;
}

int32_t gs_update_display_mode(uint32_t argument) {
    gs_context* c = g_gs_context;
    if (c == nullptr || c->device_context == nullptr) return 0;
    const int32_t r = cgs_swap_chain::update_display_mode(&c->swap_chain, argument);
    // A failed update leaves the recorded size alone.
    if (r >= 0) {
        c->back_buffer_width = c->swap_chain.width;
        c->back_buffer_height = c->swap_chain.height;
    }
    return r;
}

cgs_device_context* gs_create_device_context(uint32_t a, uint32_t b) {
    gs_context* c = g_gs_context;
    if (c == nullptr || c->swap_chain.device == nullptr) return nullptr;
    // The object is built in place in 64-byte aligned memory from the context's allocator, so its
    // memory must go back there and not through delete. Null comes back without a device, without
    // memory, or when attaching fails.
    void* memory = c->current_allocator->allocate(kGsDeviceContextBytes, 64);
    if (memory == nullptr) return nullptr;
    auto* w = new (memory) cgs_device_context();
    w->arguments[0] = a;
    w->arguments[1] = b;
    // Attached without a device context: the object makes its holder and the deferred context in it, and
    // takes its pooled objects only while a list is being recorded (begin_deferred to end_deferred).
    if (w->attach(nullptr) < 0) {
        c->current_allocator->free(w);
        return nullptr;
    }
    return w;
}

}  // namespace vqd
