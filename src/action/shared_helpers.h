// Small helpers beside the action framework: delete-and-clear of owning pointers, formatting into a
// path-sized buffer, and the set-up and teardown of the interest manager's spot record.
#pragma once

#include <cstdint>

namespace otl {
class delegate;
}

// Destroys the object an owning pointer holds (through its virtual destructor) and clears the
// pointer; does nothing when the pointer is already null.
template <class T>
void DeleteAndClear(T** owner) {
    if (*owner == nullptr) return;
    delete *owner;
    *owner = nullptr;
}

constexpr int32_t kPathBufferSize = 260;

// Formats into a 260-byte buffer: at most 259 characters and a terminator; returns the characters written.
int32_t FormatPath260(char* buffer, const char* format, ...);

// A slot of an interest spot: its first word owns a block, or is null.
struct InterestSlot {
    void* block;
};

// A spot record of the interest manager, kept in the manager's lists.
class InterestSpot {
public:
    InterestSpot(const float* position, uint32_t slotCount);
    ~InterestSpot();
    InterestSpot(const InterestSpot&) = delete;
    InterestSpot& operator=(const InterestSpot&) = delete;

    // Frees every slot's block and the slot array.
    void FreeSlots();

    InterestSpot* m_next;
    InterestSpot* m_prev;
    InterestSpot* m_owner;
    int32_t m_state;
    otl::delegate* m_delegates;
    float m_position[4];
    uint32_t m_slotCount;
    uint32_t m_extra;
    InterestSlot* m_slots;
    uint64_t m_words[2];
};
