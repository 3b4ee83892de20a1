/*
 * Keeps window messages in a first-in, first-out queue between the threads that push them and the
 * loop that takes them. Every function locks the one mutex for its whole access, so counts and
 * answers are snapshots that another thread may outdate at once.
 */
#include "src/app/message_ring.h"

#include <mutex>

#include "port/ring_queue.h"

namespace {

// The ring starts empty with no buffer and grows 1, 3, 5, 9, 15, 23, ... without limit. Both threads push
// into it, so its storage comes from the global allocator.
struct WindowMessageRing {
    std::mutex mutex;
    Brix::ring_queue<QueuedWindowMessage, 1> records;
};

WindowMessageRing& Ring() {
    // Built on first use; the language lets one thread construct it while others wait, so either
    // thread may come first.
    static WindowMessageRing ring;
    return ring;
}

}  // namespace

void QueueWindowMessage(uint32_t message, uint64_t window, uint64_t wparam, uint64_t lparam) {
    WindowMessageRing& ring = Ring();
    std::lock_guard<std::mutex> guard(ring.mutex);
    ring.records.push(QueuedWindowMessage{message, 0, window, wparam, lparam});
}

bool PopWindowMessage(QueuedWindowMessage* out) {
    WindowMessageRing& ring = Ring();
    std::lock_guard<std::mutex> guard(ring.mutex);
    // The check and the pop share one lock, so no other taker can empty the ring between them. On
    // false, out is left untouched.
    if (ring.records.count == 0) return false;
    *out = ring.records.pop();
    return true;
}

bool IsWindowMessageRingEmpty() {
    WindowMessageRing& ring = Ring();
    std::lock_guard<std::mutex> guard(ring.mutex);
    return ring.records.count == 0;
}

size_t WindowMessageCount() {
    WindowMessageRing& ring = Ring();
    std::lock_guard<std::mutex> guard(ring.mutex);
    return ring.records.count;
}

size_t WindowMessageCapacity() {
    WindowMessageRing& ring = Ring();
    std::lock_guard<std::mutex> guard(ring.mutex);
    return ring.records.capacity;
}

void ClearWindowMessages() {
    WindowMessageRing& ring = Ring();
    std::lock_guard<std::mutex> guard(ring.mutex);
    ring.records.release();
}
