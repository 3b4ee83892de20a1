// The input layer's clock in microseconds (the engine's performance counter), with a replacement for tests
// that must not depend on the wall clock.
#pragma once

#include <cstdint>

namespace vqd {

int64_t input_time_usec();
// A null clock restores the performance counter.
void input_set_clock(int64_t (*clock)());

}  // namespace vqd
