#include "src/action/shared_helpers.h"

#include <cstdarg>

#include "engine/base/format.h"
#include "src/otl/delegate.h"
#include "src/wanderer/interest_delegate.h"

int32_t FormatPath260(char* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t written = vqd::format_unbounded(buffer, kPathBufferSize, format, args);
    va_end(args);
    return written;
}

InterestSpot::InterestSpot(const float* position, uint32_t slotCount)
    : m_next(nullptr),
      m_prev(nullptr),
      m_owner(this),
      m_state(-1),
      m_delegates(nullptr),
      m_position{position[0], position[1], position[2], position[3]},
      m_slotCount(slotCount),
      m_extra(0),
      m_slots(nullptr),
      m_words{0, 0} {}

InterestSpot::~InterestSpot() {
    FreeSlots();
    if (m_delegates != nullptr) DestroyDelegate(m_delegates);
    for (otl::delegate* node = m_delegates; node != nullptr;) {
        otl::delegate* next = node->m_next;
        delete node;
        node = next;
    }
    m_delegates = nullptr;
}

void InterestSpot::FreeSlots() {
    if (m_slots == nullptr) return;
    for (uint32_t i = 0; i < m_slotCount; ++i) ::operator delete(m_slots[i].block);
    delete[] m_slots;
    m_slots = nullptr;
}
