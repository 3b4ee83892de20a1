#include "src/app/message_ring.h"

#include <deque>
#include <mutex>

namespace {

// Storage comes from the standard allocator, not the game heap, since both threads push into it.
struct WindowMessageRing {
    std::mutex mutex;
    std::deque<QueuedWindowMessage> records;
};

WindowMessageRing& Ring() {
    static WindowMessageRing ring;
    return ring;
}

}  // namespace

void QueueWindowMessage(uint32_t message, uint64_t window, uint64_t wparam, uint64_t lparam) {
    WindowMessageRing& ring = Ring();
    std::lock_guard<std::mutex> guard(ring.mutex);
    ring.records.push_back(QueuedWindowMessage{message, 0, window, wparam, lparam});
}

bool PopWindowMessage(QueuedWindowMessage* out) {
    WindowMessageRing& ring = Ring();
    std::lock_guard<std::mutex> guard(ring.mutex);
    if (ring.records.empty()) return false;
    *out = ring.records.front();
    ring.records.pop_front();
    return true;
}

bool IsWindowMessageRingEmpty() {
    WindowMessageRing& ring = Ring();
    std::lock_guard<std::mutex> guard(ring.mutex);
    return ring.records.empty();
}

size_t WindowMessageCount() {
    WindowMessageRing& ring = Ring();
    std::lock_guard<std::mutex> guard(ring.mutex);
    return ring.records.size();
}

void ClearWindowMessages() {
    WindowMessageRing& ring = Ring();
    std::lock_guard<std::mutex> guard(ring.mutex);
    std::deque<QueuedWindowMessage>().swap(ring.records);
}
