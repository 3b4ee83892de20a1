// Marks allocations a test leaves behind on purpose, so the leak checker of sanitizer builds ignores them.
#pragma once

// Test code compiles alike in every build, without the sanitizer (the address-sanitizer build may link the
// normal build's test objects), so whether the leak checker runs is asked when the program runs: its entry
// points exist only in a program linked with the sanitizer's runtime.
extern "C" {
void __lsan_disable() __attribute__((weak));
void __lsan_enable() __attribute__((weak));
void __asan_init() __attribute__((weak));
}

namespace zelk_test {

// True in a program linked with the address sanitizer's runtime.
inline bool AddressSanitizerRuns() { return __asan_init != nullptr; }

// Leaks made while one lives are not reported.
class LeakCheckOff {
public:
    LeakCheckOff() {
        if (__lsan_disable != nullptr) __lsan_disable();
    }
    ~LeakCheckOff() {
        if (__lsan_enable != nullptr) __lsan_enable();
    }
    LeakCheckOff(const LeakCheckOff&) = delete;
    LeakCheckOff& operator=(const LeakCheckOff&) = delete;
};

}  // namespace zelk_test

#define ZELK_LEAK_CHECK_OFF_IN_SCOPE zelk_test::LeakCheckOff zelk_leak_check_off_
