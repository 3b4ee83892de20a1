// The billiards hall's part of the minigame tree: its CPU opponents, voice tables and tutorial inputs, and its
// three screen layouts in the resident layout pack.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/par_writer.h"

namespace zelk_test {

// The free-play opponent the recording plays against (the first item of the hall's opponent menu).
constexpr int32_t kBilliardsRecordedOpponent = 15;

// The hall's data files (relative path, bytes): "cpu.bin" with a sure player as every opponent, the voice
// tables of the twenty voice sets, and two empty tutorial inputs.
void billiards_files(std::vector<std::pair<std::string, std::string>>& files);

// The hall's layouts "pjs_mg_billiards01", "pjs_mg_billiards02" and "pjs_win".
void billiards_layout_members(std::vector<ParMember>& members);

}  // namespace zelk_test
