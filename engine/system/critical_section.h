// A blocking, re-entrant lock for the longer critical sections of the file threads, the archive readers
// and the graphics context (the lock words are for short ones). Entering tries the lock a number of
// times (the spin count) before the thread blocks on it.
#pragma once

#include <pthread.h>

#include <cstdint>

namespace vqd {

constexpr uint32_t kCriticalSectionSpinCount = 4096;

struct critical_section {
    pthread_mutex_t mutex;  // a recursive mutex
    uint32_t spin_count;
};

// Initialises the section (re-entrant for its owner, spin count 4096); 1 on success, 0 when the system
// refuses.
int critical_section_init(critical_section* section);
void critical_section_delete(critical_section* section);
void critical_section_enter(critical_section* section);
// Single attempt; true when entered.
bool critical_section_try_enter(critical_section* section);
void critical_section_leave(critical_section* section);
uint32_t critical_section_spin_count(const critical_section* section);

}  // namespace vqd
