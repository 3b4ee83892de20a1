// A blocking, re-entrant lock for the longer critical sections of the file threads, the archive readers
// and the graphics context (the lock words are for short ones).
#pragma once

#include <pthread.h>

namespace vqd {

struct critical_section {
    pthread_mutex_t mutex;
};

// Initialises the section (re-entrant for its owner); 1 on success, 0 when the system refuses.
int critical_section_init(critical_section* section);
void critical_section_delete(critical_section* section);
void critical_section_enter(critical_section* section);
// Single attempt; true when entered.
bool critical_section_try_enter(critical_section* section);
void critical_section_leave(critical_section* section);

}  // namespace vqd
