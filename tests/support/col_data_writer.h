// Builds the gaze hit-sphere image "col_data.bin" for tests and fuzz seeds: an 8-byte header, two unused
// words, the entry count and 20-byte entries (part, bone, two unused bytes, x, y, z, radius), all
// big-endian. The format has one byte order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct ColDataEntry {
    uint8_t part = 0;
    uint8_t bone = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f, radius = 0.1f;
};
// count -1: the number of entries given.
std::string write_col_data(const std::vector<ColDataEntry>& entries, int64_t count = -1);

}  // namespace zelk_test
