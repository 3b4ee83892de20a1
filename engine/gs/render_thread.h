// The render thread and the frame hand-over. Once per frame the main thread calls gs_flip: it closes
// the frame's packet list, waits until the render thread has finished the previous frame, hands over the
// list, the deferred passes and the frame's release queue, wakes the render thread and starts recording
// the next frame in fresh buffers. The render thread executes the frame (deferred threads started, main
// list played on the immediate context, composite, present), then releases what the frame gave up and
// signals that it is idle.
#pragma once

#include <cstdint>

namespace vqd {

// On the main thread at the end of every frame (and after each boot-logo frame). With the render thread
// switched off, the frame executes, presents and runs its releases on the calling thread before this
// returns. The argument is not used.
void gs_flip(int32_t reserved = 0);
// The render side of one frame: on the render thread, or on the flipping thread when switched off.
void gs_execute_frame();
// Body of "vqd::gs_render_thread()"; returns 0 when kicked with no list.
uint32_t gs_render_thread_main(uint64_t argument);
// Stores the low byte of flag: 1 runs frames on the render thread, 0 on the flipping thread.
void gs_set_render_thread_enabled(uint32_t flag);
// Hand-overs so far.
uint32_t gs_frame_count();
// 1 while the render thread, its frame done, looks for the next kick instead of sleeping (through busy
// frames that come close together, for at most twice the last kick-to-kick time).
uint32_t gs_render_thread_looking();
// Returns once the render thread has finished the frame it was handed (at once when none is in flight, the
// render thread is not running, or the caller is the render thread). Whoever replaces resources that the
// frame reads, outside the hand-over, waits here first.
void gs_wait_frame_done();

}  // namespace vqd
