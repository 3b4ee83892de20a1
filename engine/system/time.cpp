/*
 * Reads the monotonic clock as a nanosecond tick count and turns tick deltas into other units with
 * factors kept in the library context. time_init computes those factors, so it must succeed before
 * a conversion or sleep_usec is used. Milliseconds, microseconds and nanoseconds clamp to 32 bits,
 * while the 1/3000-second value wraps. The sleeps go to the platform layer, and sleep_usec makes a
 * finer wait from repeated yields and counter reads.
 */
#include "engine/system/time.h"

#include <ctime>

#include "engine/base/library_context.h"
#include "platform/os/event.h"

namespace vqd {

namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

// The counter runs in nanoseconds of the monotonic clock.
int64_t read_counter() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * kNanosecondsPerSecond + ts.tv_nsec;
}

double ticks_as_double(uint64_t ticks) { return static_cast<double>(ticks); }

// The range checks come before the cast because converting an out-of-range float to uint32_t is
// undefined; the negated compare also sends NaN to 0. Fractions are cut off: 1,500,000 ticks times
// the millisecond factor 0.000001 is 1.5, which returns 1.
uint32_t convert_saturating(uint64_t ticks, double factor) {
    const float value = static_cast<float>(ticks_as_double(ticks) * factor);
    if (!(value >= 0.0f)) return 0;
    if (value >= 4294967296.0f) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(value);
}

}  // namespace

uint32_t time_init() {
    timespec res{};
    if (clock_getres(CLOCK_MONOTONIC, &res) != 0) return kLibraryContextFail;
    library_context& c = *g_library_context;
    const int64_t frequency = kNanosecondsPerSecond;
    c.time_frequency = frequency;
    c.time_ms_per_tick = 1.0 / (double(frequency) / 1000.0);
    c.time_us_per_tick = 1.0 / (double(frequency) / 1000000.0);
    c.time_ns_per_tick = 1.0 / (double(frequency) / 1000000000.0);
    c.time_units3000_per_tick = 1.0 / (double(frequency) / 3000.0);
    return 0;
}

void time_shutdown() {}

int64_t time_counter() { return read_counter(); }

int64_t time_frequency() { return g_library_context->time_frequency; }

uint32_t time_ticks_to_msec(uint64_t ticks) { return convert_saturating(ticks, g_library_context->time_ms_per_tick); }
uint32_t time_ticks_to_usec(uint64_t ticks) { return convert_saturating(ticks, g_library_context->time_us_per_tick); }
uint32_t time_ticks_to_nsec(uint64_t ticks) { return convert_saturating(ticks, g_library_context->time_ns_per_tick); }

uint32_t time_ticks_to_3000ths(uint64_t ticks) {
    const double value = ticks_as_double(ticks) * g_library_context->time_units3000_per_tick;
    if (!(value >= 0.0)) return 0;
    // The step through uint64_t gives the wrap, as a direct cast of a double of 2^32 or more to
    // uint32_t is undefined.
    return static_cast<uint32_t>(static_cast<uint64_t>(value));  // a 64-bit tick count stays below 2^64 units
}

void time_local(local_time* out) {
    const time_t now = ::time(nullptr);
    tm t{};
    localtime_r(&now, &t);
    out->year = static_cast<uint16_t>(t.tm_year + 1900);
    out->month = static_cast<uint16_t>(t.tm_mon + 1);
    out->day_of_week = static_cast<uint16_t>(t.tm_wday);
    out->day = static_cast<uint16_t>(t.tm_mday);
    out->hour = static_cast<uint16_t>(t.tm_hour);
    out->minute = static_cast<uint16_t>(t.tm_min);
    out->second = static_cast<uint16_t>(t.tm_sec);
}

void yield() { plat::os::sleep_ex(0, true); }

void sleep(uint32_t ms) { plat::os::sleep_ex(ms, true); }

uint32_t sleep_usec(uint32_t usec) {
    const int64_t start = time_counter();
    uint32_t elapsed = 0;
    do {
        yield();
        // The conversion saturates at 0xFFFFFFFF, so the loop ends even for the largest usec.
        elapsed = time_ticks_to_usec(static_cast<uint64_t>(time_counter() - start));
    } while (elapsed < usec);
    return elapsed;
}

}  // namespace vqd
