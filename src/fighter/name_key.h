// Name keys: the 32-byte keys made from names that key every by-name tree of the game.
// Minimal for now: the key builder only.
#pragma once

#include <cstdint>
#include <cstring>

// Writes the 16-bit byte sum of the name, then up to 30 name bytes folded to lower case (the rest
// zero); returns the buffer.
inline uint8_t* MakeNameKey(uint8_t key[32], const char* name) {
    std::memset(key, 0, 32);
    if (name == nullptr) return key;
    uint16_t sum = 0;
    for (const char* p = name; *p != '\0'; ++p) sum = uint16_t(sum + uint8_t(*p));
    std::memcpy(key, &sum, 2);
    for (int i = 0; i < 30 && name[i] != '\0'; ++i) {
        const uint8_t c = uint8_t(name[i]);
        key[2 + i] = (c >= 'A' && c <= 'Z') ? uint8_t(c + 32) : c;
    }
    return key;
}
