// The render side's release queue: graphics objects given up during a frame, one 64-bit entry each
// (kind << 48 | low 48 bits of the object address), claimed by an atomic increase of the count from any
// thread; the render side destroys the listed objects after the frame has executed.
// Minimal for now: one array that the render side does not drain yet.
#pragma once

#include <atomic>
#include <cstdint>

namespace vqd {

constexpr uint32_t kRenderReleaseQueueCapacity = 1048576;

extern uint64_t render_release_queue[kRenderReleaseQueueCapacity];
extern std::atomic<uint32_t> render_release_queue_count;

// Appends an entry: true, or false when the queue is full (nothing is written past its end).
bool render_release_queue_push(uint32_t kind, const void* object);

}  // namespace vqd
