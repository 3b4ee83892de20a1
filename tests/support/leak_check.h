// Marks allocations a test leaves behind on purpose, so the leak checker of sanitizer builds ignores them.
#pragma once

// The address-sanitizer build compiles test code without the sanitizer and says so with ZELK_HAS_LSAN.
#if defined(ZELK_HAS_LSAN)
#elif defined(__SANITIZE_ADDRESS__)
#define ZELK_HAS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELK_HAS_LSAN 1
#endif
#endif

#ifdef ZELK_HAS_LSAN
#include <sanitizer/lsan_interface.h>
#define ZELK_LEAK_CHECK_OFF_IN_SCOPE __lsan::ScopedDisabler zelk_leak_check_off_
#else
#define ZELK_LEAK_CHECK_OFF_IN_SCOPE static_cast<void>(0)
#endif
