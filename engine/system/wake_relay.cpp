#include "engine/system/wake_relay.h"

#include <atomic>

#include "engine/system/lock_word.h"

#include "engine/system/semaphore.h"

namespace vqd {

namespace {
namespace wake_relay_state {

// The helpers now, and the pending wake: the semaphore in the high half, the count (never 0) in the low.
// A helper lowers its count before it takes the pending word for the last time; a caller that handed a
// wake on reads the helpers again after, and takes the wake back when none is left. Sequentially
// consistent on both sides: either the helper's last take finds the wake, or the caller sees no helper.
alignas(64) std::atomic<uint32_t> g_helpers{0};
alignas(64) std::atomic<uint64_t> g_pending{0};
alignas(64) std::atomic<uint64_t> g_handed{0};
// Helpers between their take of the pending word and the end of its release (the drain waits for them).
alignas(64) std::atomic<uint32_t> g_serving{0};

void release(uint64_t w) {
    if (w != 0) semaphore_signal_count(static_cast<engine_handle>(w >> 32), static_cast<uint32_t>(w));
}

}  // namespace wake_relay_state
}  // namespace

bool wake_relay_hand_on(engine_handle semaphore, uint32_t count) {
    using namespace wake_relay_state;
    if (count == 0 || g_helpers.load(std::memory_order_seq_cst) == 0) return false;
    const uint64_t w = uint64_t{semaphore} << 32 | count;
    uint64_t none = 0;
    if (!g_pending.compare_exchange_strong(none, w, std::memory_order_seq_cst)) return false;
    if (g_helpers.load(std::memory_order_seq_cst) == 0) {
        // The last helper may have left before it could see the wake: take it back unless it did.
        uint64_t mine = w;
        if (g_pending.compare_exchange_strong(mine, 0, std::memory_order_seq_cst)) return false;
    }
    g_handed.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void wake_relay_open() { wake_relay_state::g_helpers.fetch_add(1, std::memory_order_seq_cst); }

void wake_relay_serve() {
    using namespace wake_relay_state;
    if (g_pending.load(std::memory_order_relaxed) == 0) return;
    g_serving.fetch_add(1, std::memory_order_seq_cst);
    release(g_pending.exchange(0, std::memory_order_seq_cst));
    g_serving.fetch_sub(1, std::memory_order_seq_cst);
}

void wake_relay_close() {
    using namespace wake_relay_state;
    g_serving.fetch_add(1, std::memory_order_seq_cst);
    g_helpers.fetch_sub(1, std::memory_order_seq_cst);
    release(g_pending.exchange(0, std::memory_order_seq_cst));
    g_serving.fetch_sub(1, std::memory_order_seq_cst);
}

void wake_relay_drain() {
    using namespace wake_relay_state;
    release(g_pending.exchange(0, std::memory_order_seq_cst));
    while (g_serving.load(std::memory_order_seq_cst) != 0) lock_detail::pause();
}

uint64_t wake_relay_handed() { return wake_relay_state::g_handed.load(std::memory_order_relaxed); }

}  // namespace vqd
