// Writes tutorial input images ("tutorial%02d.inp", big-endian, the only byte order the format has): the
// 16-byte header with the signature and the record count, then 24-byte records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct BilliardInputFrame {
    uint32_t holdFrames = 1;
    uint32_t buttons = 0;
    float leftX = 0, leftY = 0, rightX = 0, rightY = 0;
};

// `count` (>= 0) replaces the header's record count (an overrunning or short count); `signature` false
// writes zeros in its place.
std::string write_billiard_input(const std::vector<BilliardInputFrame>& frames, int64_t count = -1,
                                 bool signature = true);

}  // namespace zelk_test
