// The golf game's part of the minigame data tree: the story state whose named flags the golf game reads
// and writes (its clerk's flag is the one that chooses the nearest-the-pin challenge), the fly-over camera
// of the challenge's hole, the course's ambience, and the game's three layouts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/par_writer.h"
#include "tests/support/scenario_state_writer.h"

namespace zelk_test {

// The story flags golf reads and writes: the named flags' table grown, where it is shorter, up to the golf
// game's last named flag (the story challenges', 1394), each new one on a spare flag of its own (a group of
// spares added after the others); the nearest-the-pin named flag is the story flag (group 0) the golf
// entrance's clerk raises.
void golf_story_flags(ScenarioStateDesc& state);
// The golf files of the tree: the challenge hole's fly-over camera and the course's ambience.
void golf_minigame_files(std::vector<std::pair<std::string, std::string>>& files);
// The golf layouts the resident layout pack holds; the shared window layout only when the pack has none yet.
void golf_layout_members(std::vector<ParMember>& members);

}  // namespace zelk_test
