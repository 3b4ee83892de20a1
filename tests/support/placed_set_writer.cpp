/*
 * Lays out a zeroed 32-byte head and one 96-byte record per entry, sized up front so that words
 * can be stored by offset. One flag picks the byte order of the words and is itself recorded in
 * byte 5. Record 1 starts at 128, which puts its effectId at 196.
 */
#include "tests/support/placed_set_writer.h"

#include <cstring>

namespace zelk_test {

namespace {

void PlacedSetPutWord(std::vector<uint8_t>& out, size_t at, uint32_t v, bool big) {
    if (big) {
        out[at] = uint8_t(v >> 24);
        out[at + 1] = uint8_t(v >> 16);
        out[at + 2] = uint8_t(v >> 8);
        out[at + 3] = uint8_t(v);
    } else {
        std::memcpy(&out[at], &v, 4);
    }
}

uint32_t PlacedSetFloatWord(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

}  // namespace

std::vector<uint8_t> write_placed_set(const PlacedSet& set) {
    std::vector<uint8_t> out(32 + 96 * set.entries.size(), 0);
    out[5] = set.bigEndian ? 1 : 0;
    // A negative override keeps the real count; the records written do not change either way.
    const uint32_t count = set.countOverride >= 0 ? uint32_t(set.countOverride) : uint32_t(set.entries.size());
    PlacedSetPutWord(out, 16, count, set.bigEndian);
    PlacedSetPutWord(out, 20, set.flags, set.bigEndian);
    for (size_t r = 0; r < set.entries.size(); ++r) {
        const PlacedSetEntry& e = set.entries[r];
        const size_t at = 32 + 96 * r;
        for (int i = 0; i < 16; ++i) PlacedSetPutWord(out, at + 4 * size_t(i), PlacedSetFloatWord(e.matrix[i]), set.bigEndian);
        PlacedSetPutWord(out, at + 64, PlacedSetFloatWord(e.repeatPause), set.bigEndian);
        PlacedSetPutWord(out, at + 68, e.effectId, set.bigEndian);
        // Bytes 72 to 95 get a non-zero fill that reads the same in both byte orders.
        for (size_t w = 72; w < 96; w += 4) PlacedSetPutWord(out, at + w, 0xA5A5A5A5u, set.bigEndian);
    }
    return out;
}

}  // namespace zelk_test
