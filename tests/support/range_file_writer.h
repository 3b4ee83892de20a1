// Builds stage range files for tests (big-endian, the format's only byte order): the 32-byte header, the
// range record with its items, the plane and outline-point tables and the 16-byte string table. Counts and
// offsets can be overridden to make malformed files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct RangeFileSpec {
    std::array<float, 4> centre{0, 0, 0, 1};
    std::array<float, 4> extents{1, 1, 1, 0};
    std::array<float, 4> rotation{0, 0, 0, 1};
    uint16_t id = 0;
    uint16_t shape = 0;
    int16_t precedence = 0;
    uint16_t spare = 0;
    uint16_t groupBits = 7;
    std::vector<std::pair<uint16_t, int16_t>> items;  // (kind, value)
    std::vector<std::array<float, 4>> planes;         // normal x, y, z and offset d
    float extra[2] = {0, 0};
    std::vector<std::string> strings;
    // Malformed files: values written in place of the true ones when not negative.
    int64_t planeCountOverride = -1;
    int64_t itemCountOverride = -1;
    int64_t recordOffsetOverride = -1;
    int64_t stringCountOverride = -1;
};

std::string RangeFile(const RangeFileSpec& spec);

}  // namespace zelk_test
