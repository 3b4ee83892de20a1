// Name keys: the 32-byte keys made from names that key every by-name tree of the game, and their order.
#pragma once

#include <cstdint>
#include <cstring>

constexpr uint32_t kNameKeyBytes = 32;
constexpr uint32_t kNameKeyNameBytes = 30;

// Writes the key of a name: bytes 2-31 are the first 30 name bytes with capital ASCII letters folded to lower
// case unless the byte before them lies in 0x80-0xFF (the second byte of a double-byte character), zero after
// the terminator; bytes 0-1 are the little-endian 16-bit sum of those 30 bytes. Nothing past the terminator is
// read. A null name gives the empty key. Returns the buffer.
inline uint8_t* MakeNameKey(uint8_t key[32], const char* name) {
    std::memset(key, 0, kNameKeyBytes);
    if (name == nullptr) return key;
    const auto* p = reinterpret_cast<const uint8_t*>(name);
    uint32_t sum = 0;
    uint8_t before = 0;
    for (uint32_t i = 0; i < kNameKeyNameBytes && p[i] != 0; ++i) {
        uint8_t c = p[i];
        if (c >= 'A' && c <= 'Z' && before < 0x80) c = uint8_t(c + 0x20);
        before = p[i];
        key[2 + i] = c;
        sum += c;
    }
    key[0] = uint8_t(sum & 0xFF);
    key[1] = uint8_t((sum >> 8) & 0xFF);
    return key;
}

// Whether a key has any byte set (the all-zero key names nothing).
inline bool IsNameKeySet(const uint8_t key[32]) {
    for (uint32_t i = 0; i < kNameKeyBytes; ++i)
        if (key[i] != 0) return true;
    return false;
}

// Orders two keys: by their 16-bit sums as unsigned numbers, then by all 32 bytes in unsigned byte order.
// Negative, 0 or positive.
inline int32_t CompareNameKeys(const uint8_t a[32], const uint8_t b[32]) {
    const uint32_t sa = uint32_t(a[0]) | uint32_t(a[1]) << 8;
    const uint32_t sb = uint32_t(b[0]) | uint32_t(b[1]) << 8;
    if (sa != sb) return sa < sb ? -1 : 1;
    return std::memcmp(a, b, kNameKeyBytes);
}
