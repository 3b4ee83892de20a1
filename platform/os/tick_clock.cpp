/*
 * Both clocks read one microsecond source, either the steady system clock or a manual counter, so
 * they stay in step.
 */
#include "platform/os/tick_clock.h"

#include <atomic>
#include <chrono>

namespace plat::os {

namespace {
std::atomic<bool> g_tickManual{false};
std::atomic<uint64_t> g_tickMicroseconds{0};
std::atomic<uint32_t> g_tickStep{0};

uint64_t SystemMicroseconds() {
    using namespace std::chrono;
    return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t ReadMicroseconds() {
    if (!g_tickManual.load()) return SystemMicroseconds();
    // Returns the value before the step: from 5000 with step 10, reads give 5000, then 5010.
    return g_tickMicroseconds.fetch_add(g_tickStep.load());
}
}  // namespace

uint32_t GetTickCount() { return uint32_t(ReadMicroseconds() / 1000u); }

int64_t QueryPerformanceCounter() { return int64_t(ReadMicroseconds()); }

int64_t QueryPerformanceFrequency() { return 1000000; }

void SetManualTickClock(bool on, uint64_t startMicroseconds, uint32_t step) {
    g_tickMicroseconds.store(startMicroseconds);
    g_tickStep.store(step);
    // Set last, so a reader that sees manual mode switched on also sees the new start and step.
    g_tickManual.store(on);
}

void AdvanceTickClock(uint64_t microseconds) { g_tickMicroseconds.fetch_add(microseconds); }

void SetTickClockStep(uint32_t microseconds) { g_tickStep.store(microseconds); }

bool IsTickClockManual() { return g_tickManual.load(); }

}  // namespace plat::os
