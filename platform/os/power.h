// Execution state: the program asks that the display and system stay awake while it runs.
#pragma once
#include <cstdint>

namespace plat::os {

constexpr uint32_t kEsSystemRequired = 0x00000001;
constexpr uint32_t kEsDisplayRequired = 0x00000002;
constexpr uint32_t kEsContinuous = 0x80000000;

// Records the requested state (nothing sleeps a headless run) and returns the previous one.
uint32_t set_thread_execution_state(uint32_t flags);
uint32_t current_execution_state();

}  // namespace plat::os
