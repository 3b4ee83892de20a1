#include "engine/system/critical_section.h"

namespace vqd {

int critical_section_init(critical_section* section) {
    // The adaptive mutex spins briefly before it blocks, as a section with a spin count does.
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0) return 0;
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    const int rc = pthread_mutex_init(&section->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    return rc == 0 ? 1 : 0;
}

void critical_section_delete(critical_section* section) { pthread_mutex_destroy(&section->mutex); }

void critical_section_enter(critical_section* section) { pthread_mutex_lock(&section->mutex); }

bool critical_section_try_enter(critical_section* section) { return pthread_mutex_trylock(&section->mutex) == 0; }

void critical_section_leave(critical_section* section) { pthread_mutex_unlock(&section->mutex); }

}  // namespace vqd
