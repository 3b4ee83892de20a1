// The 16-byte kind key of a world object: at most 15 characters of its model name in a zeroed buffer,
// upper-cased, each 8-byte half stored big-endian (byte-reversed). Objects are compared and spawned by it.
#pragma once

#include <cstdint>
#include <cstring>

inline void MakeUpperNameKey16(const char* name, uint8_t out[16]) {
    uint8_t plain[16] = {};
    if (name != nullptr) {
        for (int i = 0; i < 15 && name[i] != '\0'; ++i) {
            const char c = name[i];
            plain[i] = uint8_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
    }
    for (int half = 0; half < 2; ++half)
        for (int i = 0; i < 8; ++i) out[half * 8 + i] = plain[half * 8 + 7 - i];
}

// The name bytes of a key in reading order (the inverse byte swap); out holds 16 bytes plus a terminator.
inline void ReadNameKey16(const uint8_t key[16], char out[17]) {
    for (int half = 0; half < 2; ++half)
        for (int i = 0; i < 8; ++i) out[half * 8 + i] = char(key[half * 8 + 7 - i]);
    out[16] = '\0';
}
