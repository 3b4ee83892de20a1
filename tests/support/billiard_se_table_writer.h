// Writes "se_table.bin" images of the billiards voice cue tables (big-endian, the only byte order the format
// has): a 16-byte header, then 31 cue ids per voice set.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

using BilliardVoiceTable = std::array<uint32_t, 31>;

// trailing bytes are appended after the last whole table (a cut-off table); the header's table count is
// the number of sets unless `count` (>= 0) says otherwise.
std::string write_billiard_se_table(const std::vector<BilliardVoiceTable>& sets, size_t trailing = 0,
                                    int64_t count = -1);

}  // namespace zelk_test
