// A loop's items that each wait for every participant the loop is to have, for the wake tests of the task
// threads and of the wake relay.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>

#include "engine/system/task_thread.h"

namespace loop_join {

// Every item waits until each participant holds one: the loop ends in time only when every sleeping thread
// that may be awake for it woke. The caller wakes one of them itself, and the woken one wakes the others, up
// to one fewer than the processors (one on two processors): more would only take the processors in turn.
struct JoinRecord {
    std::atomic<uint32_t> joined{0};  // bit per participant
    std::atomic<int> timed_out{0};
    uint32_t want = 0;  // the participants the loop is to have
    uint32_t Count() const { return uint32_t(std::popcount(joined.load())); }
};

// The participants a loop has when every task thread that may be awake is: the caller and as many task
// threads as processors beside it (at least one).
inline uint32_t ParticipantsOfALoop() { return 1 + std::min(vqd::mt_task_count() - 1, vqd::mt_task_awake_cap()); }

inline void wait_for_everyone(uint32_t participant, void* context, uint32_t) {
    auto* r = static_cast<JoinRecord*>(context);
    r->joined.fetch_or(1u << participant);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (r->Count() < r->want)
        if (std::chrono::steady_clock::now() > until) {
            r->timed_out.fetch_add(1);
            return;
        }
}

}  // namespace loop_join
