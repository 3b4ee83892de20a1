// The engine's time base (a monotonic performance counter and the factors that turn counter deltas into
// milliseconds, microseconds, nanoseconds and 1/3000 seconds), its sleeps and the local wall-clock time.
#pragma once

#include <cstdint>

namespace vqd {

struct local_time {
    uint16_t year;
    uint16_t month;
    uint16_t day_of_week;  // 0 Sunday
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
};

// Stores the counter frequency and the four factors in the library context; 0 or 0x80004005.
uint32_t time_init();
void time_shutdown();

int64_t time_counter();
int64_t time_frequency();

// Tick deltas (unsigned) to 32-bit units. Results are exact to about seven significant digits; a result
// beyond the 32-bit range saturates at 0xFFFFFFFF.
uint32_t time_ticks_to_msec(uint64_t ticks);
uint32_t time_ticks_to_usec(uint64_t ticks);
uint32_t time_ticks_to_nsec(uint64_t ticks);
// 1/3000 seconds, kept to the low 32 bits: the game seeds its random generator with this value of the
// running counter, so it wraps rather than saturates.
uint32_t time_ticks_to_3000ths(uint64_t ticks);

void time_local(local_time* out);

// Gives up the rest of the time slice (an alertable sleep of 0 ms).
void yield();
// Alertable sleep for ms milliseconds.
void sleep(uint32_t ms);
// Yields until usec microseconds have passed (at least once); returns the elapsed microseconds.
uint32_t sleep_usec(uint32_t usec);

}  // namespace vqd
