// Builds the stage's rain files for tests. Rain-streak files (big-endian, the format's only byte order): a
// header of record count, entry count and two words, 96-byte records and 16-byte entries; counts can be
// overridden for malformed files. Rain maps (big-endian): width, height and rows of cell bits, top bit first.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zelk_test {

struct RainStreakRecord {
    std::array<float, 4> translation{0, 0, 0, 1};
    std::array<float, 4> rotation{0, 0, 0, 1};
    std::array<float, 4> scale{1, 1, 1, 0};
    uint32_t entryIndex = 0;
    uint32_t entryCount = 1;
    uint32_t flags = 0;
    // The bounding box (centre, half extents) at +0 and +16; without it those words hold filler.
    bool writeBox = false;
    std::array<float, 4> centre{0, 0, 0, 1};
    std::array<float, 4> halfExtents{1, 1, 1, 0};
};

struct RainStreakSpec {
    std::vector<RainStreakRecord> records;
    std::vector<std::array<uint32_t, 4>> entries;
    uint32_t words[2] = {0, 0};
    int64_t recordCountOverride = -1;
    int64_t entryCountOverride = -1;
};

std::string RainStreakFile(const RainStreakSpec& spec);
// One anchor entry: x, y, z, w as float words (w = 0 starts a segment to the next anchor).
std::array<uint32_t, 4> RainAnchor(float x, float y, float z, float w);

// The stage's rain-line record: six floats, big-endian (the stage data's order).
std::string RainLineRecord(const std::array<float, 6>& values);
// A timeline element's data block of rain-line type 1081: the type id and the six floats in machine order,
// cut to `bytes` when given (a short element).
std::vector<uint8_t> RainLineElement(const std::array<float, 6>& values, int64_t bytes = -1);

// A map of width x height cells with the listed (column, row) cells set.
std::string RainMapFile(uint32_t width, uint32_t height, const std::vector<std::pair<uint32_t, uint32_t>>& cells);

}  // namespace zelk_test
