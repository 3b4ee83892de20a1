// The system's millisecond tick count and its high-resolution counter. Tests put the clock in manual mode and
// advance it themselves, so that nothing they check depends on the wall clock.
#pragma once

#include <cstdint>

namespace plat::os {

// Milliseconds since an arbitrary start, wrapping at 32 bits.
uint32_t GetTickCount();
// The high-resolution counter and its ticks per second.
int64_t QueryPerformanceCounter();
int64_t QueryPerformanceFrequency();

// Manual mode: both clocks read a counter of microseconds that only `AdvanceTickClock` and the per-read step
// move (the frequency is then 1,000,000). `step` microseconds are added after every read of the counter, so
// code that waits for the counter to pass a budget still ends. Off goes back to the system clock.
void SetManualTickClock(bool on, uint64_t startMicroseconds = 0, uint32_t step = 0);
void AdvanceTickClock(uint64_t microseconds);
void SetTickClockStep(uint32_t microseconds);
bool IsTickClockManual();

}  // namespace plat::os
