/*
 * Wraps a recursive pthread mutex whose enter polls with trylock before it blocks; init must come
 * before any other call, and each successful enter needs its own leave.
 */
#include "engine/system/critical_section.h"

namespace vqd {

namespace {
namespace critical_section_detail {

// On other architectures this is empty, and the spin loop simply retries without a hint.
inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace critical_section_detail
}  // namespace

int critical_section_init(critical_section* section) {
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0) return 0;
    // Must precede pthread_mutex_init, which reads the type from the attributes; without it a
    // thread entering twice could deadlock on itself.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    const int rc = pthread_mutex_init(&section->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    section->spin_count = kCriticalSectionSpinCount;
    return rc == 0 ? 1 : 0;
}

void critical_section_delete(critical_section* section) { pthread_mutex_destroy(&section->mutex); }

// A short hold by another thread ends while this one spins; only a long one puts it to sleep.
void critical_section_enter(critical_section* section) {
    // With a count of 4096, the blocking lock follows 4096 failed tries; the owner re-enters on
    // the first.
    for (uint32_t i = 0; i < section->spin_count; ++i) {
        if (pthread_mutex_trylock(&section->mutex) == 0) return;
        critical_section_detail::pause();
    }
    pthread_mutex_lock(&section->mutex);
}

bool critical_section_try_enter(critical_section* section) { return pthread_mutex_trylock(&section->mutex) == 0; }

void critical_section_leave(critical_section* section) { pthread_mutex_unlock(&section->mutex); }

uint32_t critical_section_spin_count(const critical_section* section) { return section->spin_count; }

}  // namespace vqd
