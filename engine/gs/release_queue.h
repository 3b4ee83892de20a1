// Deferred release of graphics objects: any thread queues "release this object later" into a lock-free
// ring, the render thread hands the entries over once per frame to a release thread. Without that thread
// (the configuration this program uses) every release happens at once on the releasing thread. Beside it:
// the render thread's frame end and the small swap-chain and device-context entry points.
#pragma once

#include <cstdint>

namespace vqd {

class cgs_device_context;

// Release kinds, one numbering for every release queue of the graphics layer: entry = kind << 48 | low
// 48 bits of the object address (the id for a texture). Read-write and constant buffers take 4 and 5;
// queries and the plain GPU buffers of the graphics context follow the motion kinds.
enum gs_release_kind : uint32_t {
    kGsReleaseTexture = 0, kGsReleaseModel = 1, kGsReleaseVertexBuffer = 2, kGsReleaseIndexBuffer = 3,
    kGsReleaseReadWriteBuffer = 4, kGsReleaseConstantBuffer = 5, kGsReleaseMotion = 6,
    kGsReleaseMotionResource = 7, kGsReleaseMotionBinding = 8, kGsReleaseQuery = 9, kGsReleaseBuffer = 10,
    kGsReleaseKindCount = 11,
};

// True when the release was queued; false when the caller must release at once (no release thread, the
// caller is the release thread, the ring has no free entry, or the kind has no release operation).
bool gs_defer_release(uint32_t kind, const void* object);
bool gs_defer_release_id(uint32_t kind, uint64_t value);
void gs_deferred_release_start(uint32_t enable);
void gs_deferred_release_enable(bool on);
void gs_deferred_release_stop();
void gs_deferred_release_kick();
void gs_deferred_release_flush();
uint32_t gs_deferred_release_thread(uint64_t argument);

void gs_frame_end();
void gs_wait_gpu_idle();
int32_t gs_resize_back_buffers(uint32_t width, uint32_t height, uint32_t format_flags);
int32_t gs_set_fullscreen_state(bool on);
uint32_t gs_set_sync_interval(uint32_t interval);
int32_t gs_update_display_mode(uint32_t argument);
cgs_device_context* gs_create_device_context(uint32_t a, uint32_t b);

}  // namespace vqd
