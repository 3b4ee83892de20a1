// Small helpers beside the action framework: delete-and-clear of owning pointers and formatting into a
// path-sized buffer. (The interest manager's spot record, InterestSpot, lives with the manager.)
#pragma once

#include <cstdint>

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
