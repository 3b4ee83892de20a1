// Holds the frame hot, as a run of busy frames would: idle job workers and task threads that hold a watching
// place keep looking for work instead of going to sleep, until the frame is cooled.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

#include "engine/system/worker_pacing.h"

namespace zelk_test {

inline void heat_frame() { vqd::pacing_heat_for(int64_t{60} * 1000000000); }

// Cools the frame and waits until every idle thread has given its watching place back; false when some
// thread still watches after ten seconds.
inline bool wait_until_nobody_watches() {
    vqd::pacing_cool();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (vqd::pacing_watchers().load() != 0)
        if (std::chrono::steady_clock::now() > until) return false;
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

}  // namespace zelk_test
