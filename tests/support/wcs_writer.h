// Writer of weapon-collision (".wcs") images for tests: the fixed layout (32-byte point records) or the
// variable layout (records with their own size and kind), little- or big-endian.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct WcsRecord {
    uint32_t kind = 0;     // 0 point, 1 volume, 2 frame, others carried
    int32_t node = -1;
    std::array<float, 3> position = {};
    float w = 0.0f;        // kind 0: the radius
    std::array<float, 4> rotation = {0, 0, 0, 1};
    std::array<float, 3> size = {};
    uint32_t extra_words = 0;  // words appended to a variable record
};

// variable: version 0x10001 and the variable records; else version 0x10000 and fixed records.
// Node names, when given, follow the records as a table of 32-byte names whose offset the header keeps at
// byte 24.
std::vector<uint8_t> wcs_build(const std::vector<WcsRecord>& records, bool variable, bool big_endian,
                               int64_t count = -1, const std::vector<std::string>& names = {});

}  // namespace zelk_test
