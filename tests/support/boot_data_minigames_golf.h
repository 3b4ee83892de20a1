// The golf game's part of the minigame data tree: the story state whose named flags the golf game reads
// and writes (its clerk's flag is the one that chooses the nearest-the-pin challenge), the fly-over camera
// of the challenge's hole, the course's ambience, and the game's three layouts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/par_writer.h"

namespace zelk_test {

// The golf files of the tree. The nearest-the-pin named flag is kept under the story flag (group 0) the golf
// entrance's clerk raises.
void golf_minigame_files(std::vector<std::pair<std::string, std::string>>& files);
// The golf layouts the resident layout pack holds.
void golf_layout_members(std::vector<ParMember>& members);

}  // namespace zelk_test
