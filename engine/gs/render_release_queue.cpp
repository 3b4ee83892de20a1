#include "engine/gs/render_release_queue.h"

#include "engine/system/debug_output.h"

namespace vqd {

uint64_t render_release_queue[kRenderReleaseQueueCapacity];
std::atomic<uint32_t> render_release_queue_count{0};

bool render_release_queue_push(uint32_t kind, const void* object) {
    // The slot is claimed only while one is left, so a full queue refuses instead of writing past its end.
    uint32_t n = render_release_queue_count.load(std::memory_order_relaxed);
    do {
        if (n >= kRenderReleaseQueueCapacity) {
            debug_print("render release queue full: kind %u dropped\n", kind);
            return false;
        }
    } while (!render_release_queue_count.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel));
    const uint64_t address = reinterpret_cast<uintptr_t>(object) & 0xFFFFFFFFFFFFull;
    render_release_queue[n] = uint64_t{kind} << 48 | address;
    return true;
}

}  // namespace vqd
