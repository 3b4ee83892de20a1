#include "engine/base/packed_string.h"

#include <cstring>
#include <new>

#include "engine/base/allocator.h"

namespace vqd {

namespace {

// Room for a 4-byte length, n bytes of text and a terminator, rounded down to 16 (0 to 15 spare).
uint64_t narrow_block_size(uint64_t n) { return (n + 20) & ~uint64_t{15}; }
// Room for a 4-byte length, n units and a 0 unit, rounded down to 16.
uint64_t wide_block_size(uint64_t n) { return (2 * n + 21) & ~uint64_t{15}; }

// Writes length, text and terminator into a fresh block and names it by the handle; a failed
// allocation leaves the null handle.
void fill_narrow(uint64_t* handle, void* block, uint64_t size, const char* text, size_t n) {
    if (block == nullptr) {
        *handle = 0;
        return;
    }
    auto* bytes = static_cast<char*>(block);
    const uint32_t length = static_cast<uint32_t>(n);
    std::memcpy(bytes, &length, 4);
    std::memcpy(bytes + 4, text, n);
    bytes[4 + n] = '\0';
    *handle = packed_make_handle(block, size);
}

size_t packed_wide_length(const char16_t* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

}  // namespace

void* packed_block(uint64_t handle) {
    const uint64_t bits = handle & kPackedAddressMask;
    if (bits == 0) return nullptr;
    // 44 bits << 4 gives a 48-bit address; sign-extend from bit 47.
    const int64_t address = static_cast<int64_t>(bits << 20) >> 16;
    return reinterpret_cast<void*>(address);
}

uint64_t packed_make_handle(const void* block, uint64_t size) {
    const uint64_t address = reinterpret_cast<uintptr_t>(block);
    return ((address >> 4) & kPackedAddressMask) | ((size / 16) << kPackedAddressBits);
}

packed_string* packed_string::create(const char* text) {
    const size_t n = std::strlen(text);
    const uint64_t size = narrow_block_size(n);
    fill_narrow(&handle, mem_alloc(size, 16), size, text, n);
    return this;
}

packed_string* packed_string::assign_b(const char* text) {
    if (text == nullptr) text = "";
    const size_t n = std::strlen(text);
    if (n > kPackedMaxTextBytes) {
        handle = 0;
        return this;
    }
    const uint64_t size = narrow_block_size(n);
    fill_narrow(&handle, ::operator new(size, std::nothrow), size, text, n);
    return this;
}

packed_string* packed_string::reassign_b(const char* text) {
    if (text == nullptr) text = "";
    void* block = packed_block(handle);
    const size_t n = std::strlen(text);
    const uint64_t room = packed_block_size(handle);
    if (block != nullptr && room >= 5 && n <= room - 5) {
        auto* bytes = static_cast<char*>(block);
        const uint32_t length = static_cast<uint32_t>(n);
        // The text may lie in this very block: move, not copy.
        std::memmove(bytes + 4, text, n);
        bytes[4 + n] = '\0';
        std::memcpy(bytes, &length, 4);
        return this;
    }
    release_b();
    return assign_b(text);
}

packed_string* packed_string::assign(const char* text) { return create(text); }

void packed_string::release() {
    if (void* block = packed_block(handle)) mem_free(block);
    handle = 0;
}

void packed_string::release_b() {
    if (void* block = packed_block(handle)) ::operator delete(block);
    handle = 0;
}

const char* packed_string::text() const {
    const void* block = packed_block(handle);
    // An empty or released handle reads as the empty text, so a reader can print it as it is.
    return block ? static_cast<const char*>(block) + 4 : "";
}

uint32_t packed_string::length() const {
    const void* block = packed_block(handle);
    uint32_t n = 0;
    if (block) std::memcpy(&n, block, 4);
    return n;
}

packed_wstring* packed_wstring::create(const char16_t* text) {
    const size_t n = packed_wide_length(text);
    const uint64_t size = wide_block_size(n);
    void* block = ::operator new(size, std::nothrow);
    if (block == nullptr) {
        handle = 0;
        return this;
    }
    auto* bytes = static_cast<char*>(block);
    const uint32_t length = static_cast<uint32_t>(n);
    std::memcpy(bytes, &length, 4);
    std::memcpy(bytes + 4, text, 2 * n);
    const char16_t zero = 0;
    std::memcpy(bytes + 4 + 2 * n, &zero, 2);
    handle = packed_make_handle(block, size);
    return this;
}

void packed_wstring::release() {
    if (void* block = packed_block(handle)) ::operator delete(block);
    handle = 0;
}

const char16_t* packed_wstring::text() const {
    const void* block = packed_block(handle);
    return block ? reinterpret_cast<const char16_t*>(static_cast<const char*>(block) + 4) : nullptr;
}

uint32_t packed_wstring::length() const {
    const void* block = packed_block(handle);
    uint32_t n = 0;
    if (block) std::memcpy(&n, block, 4);
    return n;
}

}  // namespace vqd
