// Holds the frame hot for a while, as a run of busy frames would: idle job workers and task threads that
// hold a watching place keep looking for work instead of going to sleep.
#pragma once

#include <chrono>
#include <thread>

#include "engine/system/worker_pacing.h"

namespace zelk_test {

inline void hold_frame_hot(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        vqd::pacing_frame_ended(vqd::kPacingBusyPosts, vqd::pacing_clock_ns());
        vqd::pacing_note_post();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

}  // namespace zelk_test
