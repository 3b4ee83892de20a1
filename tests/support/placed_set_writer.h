// Builds the stage's placed-set data in memory for tests: a 32-byte head and 96-byte records, big-endian
// with the conversion byte set (as stored) or already in host order with it clear. The count can be
// overridden to make bad data.
#pragma once

#include <cstdint>
#include <vector>

namespace zelk_test {

struct PlacedSetEntry {
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float repeatPause = 0.0f;
    uint32_t effectId = 0;
};

struct PlacedSet {
    std::vector<PlacedSetEntry> entries;
    uint32_t flags = 0;
    bool bigEndian = true;
    int64_t countOverride = -1;  // the count word written, when not -1
};

std::vector<uint8_t> write_placed_set(const PlacedSet& set);

}  // namespace zelk_test
