// Name keys: the 32-byte keys made from names that key every by-name tree of the game.
// Minimal for now: the key builder only.
#pragma once

#include <cstdint>
#include <cstring>

// Writes the 16-bit sum of the stored bytes, then up to 30 name bytes: 'A'-'Z' folded to lower case, a byte of
// 0x80 or above stored with the byte after it (such a byte at position 29 ends the name); the rest zero.
// Returns the buffer.
inline uint8_t* MakeNameKey(uint8_t key[32], const char* name) {
    std::memset(key, 0, 32);
    if (name == nullptr) return key;
    uint16_t sum = 0;
    int n = 0;
    for (const auto* p = reinterpret_cast<const uint8_t*>(name); n < 30 && *p != 0;) {
        uint8_t c = *p;
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z') c = uint8_t(c + 32);
            key[2 + n++] = c;
            sum = uint16_t(sum + c);
            ++p;
            continue;
        }
        if (n >= 29 || p[1] == 0) break;
        key[2 + n++] = c;
        key[2 + n++] = p[1];
        sum = uint16_t(sum + c + p[1]);
        p += 2;
    }
    std::memcpy(key, &sum, 2);
    return key;
}
