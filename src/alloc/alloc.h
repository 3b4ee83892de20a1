// Allocation helpers of the loaders and the game objects they build: blocks tagged with their source
// position under the current heap category, and releases that clear the pointer (or the 32-bit
// self-relative offset) they were given.
#pragma once

#include <cstddef>
#include <cstdint>

// A block from the game heap under the current category, tagged with its source file and line; null when
// there is no room.
void* AllocTagged(size_t size, const char* file, int line);
// The same, zero-filled.
void* AllocTaggedZeroed(size_t size, const char* file, int line);
// The same with an alignment (a power of two; 0 takes the heap's own).
void* AllocTaggedAligned(size_t size, size_t alignment, const char* file, int line);

// Frees a game-heap block on the main thread / from any thread; null is ignored.
void FreeGameBlock(void* block);
void FreeGameBlockAnyThread(void* block);
// Frees the block that a 32-bit self-relative offset points to and zeroes the offset; 0 is ignored.
void FreeOffsetAndClear(int32_t* offset);

// Frees a game-heap block and nulls the pointer (main-thread and any-thread forms).
template <typename T>
void FreeAndClear(T*& block) {
    FreeGameBlock(const_cast<void*>(static_cast<const volatile void*>(block)));
    block = nullptr;
}
template <typename T>
void FreeAnyThreadAndClear(T*& block) {
    FreeGameBlockAnyThread(const_cast<void*>(static_cast<const volatile void*>(block)));
    block = nullptr;
}
// Destroys an object through its virtual destructor and nulls the pointer; null is ignored.
template <typename T>
void DeleteAndClear(T*& object) {
    T* p = object;
    object = nullptr;
    delete p;
}
