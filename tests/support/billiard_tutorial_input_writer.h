// Writes "tutorial%02d.inp" images of the billiards tutorial input (big-endian, the only byte order the
// format has): a 16-byte header (signature, 0, run count, 0), then 24-byte runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct BilliardInputRunDesc {
    uint32_t frames = 0;
    uint32_t buttons = 0;
    float leftX = 0.0f, leftY = 0.0f, rightX = 0.0f, rightY = 0.0f;
};

// countOverride (when not -1) is written as the run count; signature replaces the four signature bytes.
std::string write_billiard_tutorial_input(const std::vector<BilliardInputRunDesc>& runs, int64_t countOverride = -1,
                                          uint32_t signature = 0xCD4455ABu);

}  // namespace zelk_test
