// Unaligned reads of the little-endian words in model and motion data, and the 64-byte rounding its
// tables are laid out with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vqd::model_bytes {

template <typename T>
inline T load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The low half of a 32-bit word: node links and small indices are stored as whole words.
inline uint16_t low16(const uint8_t* p) { return uint16_t(load<uint32_t>(p)); }

inline size_t round64(size_t n) { return (n + 63) & ~size_t(63); }

}  // namespace vqd::model_bytes
