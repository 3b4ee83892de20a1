// 16-byte identifier keys: four 32-bit words that name an object of another part (a cut-scene element, a
// registered boat); four -1 words mean no key.
#pragma once

#include <cstdint>

// True when the four words of the two keys are equal.
inline bool IdKeyEquals(const uint32_t* a, const uint32_t* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}
// True when all four words are -1.
inline bool IdKeyIsNone(const uint32_t* key) {
    return key[0] == 0xFFFFFFFFu && key[1] == 0xFFFFFFFFu && key[2] == 0xFFFFFFFFu && key[3] == 0xFFFFFFFFu;
}
inline void IdKeySetNone(uint32_t* key) { key[0] = key[1] = key[2] = key[3] = 0xFFFFFFFFu; }
