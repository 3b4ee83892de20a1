// Texts held behind one 64-bit handle: block address / 16 in bits 0-43, block size / 16 in bits 44-63.
// The block holds a 32-bit length, the characters and a terminator.
#pragma once

#include <cstdint>

namespace vqd {

constexpr int kPackedAddressBits = 44;
constexpr uint64_t kPackedAddressMask = (uint64_t{1} << kPackedAddressBits) - 1;
// The longest narrow text a handle can hold: its block (length + 20, rounded down to 16) must fit the
// 20-bit size field.
constexpr uint64_t kPackedMaxTextBytes = 16777195;

// Address of the block a handle names (null for a handle that holds no string).
void* packed_block(uint64_t handle);
// Block size in bytes recorded in a handle.
inline uint64_t packed_block_size(uint64_t handle) { return (handle >> kPackedAddressBits) * 16; }
// Builds a handle from a 16-byte aligned block and its size.
uint64_t packed_make_handle(const void* block, uint64_t size);

// A narrow (8-bit) text. The handle is the whole object; "address of a handle" is `this`.
// Blocks from create/assign come from the library context's memory and are released by release;
// blocks from create_new come from operator new and are released by release_b.
struct packed_string {
    uint64_t handle = 0;

    // Overwrites the handle with a new block holding a copy of text (the old block is not released).
    packed_string* create(const char* text);
    // As create, with the block from operator new (the program-heap family). A text longer than
    // kPackedMaxTextBytes, or a null one, leaves the handle empty instead of recording a wrong size.
    packed_string* assign_b(const char* text);
    // The name older callers use for assign_b.
    packed_string* create_new(const char* text) { return assign_b(text); }
    // Writes text into the block the handle owns when it fits (16 x size field - 5 bytes); otherwise
    // releases that block (release_b) and fills the handle anew (assign_b).
    packed_string* reassign_b(const char* text);
    // Behaves as create: a new block, the old one not released.
    packed_string* assign(const char* text);
    // Frees a block from create/assign, then clears the handle.
    void release();
    // Frees a block from create_new, then clears the handle.
    void release_b();

    bool empty_handle() const { return (handle & kPackedAddressMask) == 0; }
    // The characters; "" for an empty or released handle.
    const char* text() const;
    // The recorded length in bytes (0 for the null handle).
    uint32_t length() const;
};

// A wide (UTF-16) text with the same handle layout; its block comes from operator new and holds
// the length in 16-bit units, the units and a 0 unit.
struct packed_wstring {
    uint64_t handle = 0;

    // Fills the handle with a new block holding a copy of text (the old block is not released).
    packed_wstring* create(const char16_t* text);
    // Frees the block (operator delete), then clears the handle.
    void release();

    bool empty_handle() const { return (handle & kPackedAddressMask) == 0; }
    const char16_t* text() const;
    uint32_t length() const;
};

static_assert(sizeof(packed_string) == 8 && sizeof(packed_wstring) == 8);

}  // namespace vqd
