// Light-animation data (files ending in ".lad"): one 264-byte record of 32-bit words (packed colours, counts,
// flags and floats), stored big-endian. The light manager brings a loaded block into native order before it
// hands the record to the light-animation action, which reads and checks it.
#pragma once

#include <cstdint>
#include <cstring>

// Brings a loaded light-animation block into native byte order, in place: every whole 32-bit word is
// swapped; a trailing part word is left alone.
inline void PrepareLightAnimData(void* data, uint32_t size) {
    if (data == nullptr) return;
    auto* bytes = static_cast<uint8_t*>(data);
    for (uint32_t i = 0; i + 4 <= size; i += 4) {
        uint32_t w;
        std::memcpy(&w, bytes + i, 4);
        w = __builtin_bswap32(w);
        std::memcpy(bytes + i, &w, 4);
    }
}
