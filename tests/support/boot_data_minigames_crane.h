// The crane booth in the minigames' field: the booth's pack and HUD layout, and the booth itself, an area of
// the field's stage (a small box about the second machine's seat) whose part layout holds the crane machine.
// The area comes in when the player walks into it, and with it the machine that starts the game; it goes,
// and the game with it, when he walks out. The story flags the game reads and writes become real flags of
// the game data, the entry request among them: the booth attendant's talk raises it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/scenario_state_writer.h"

#include "tests/support/par_writer.h"

namespace zelk_test {

// The booth area's box in x and z (metres): it holds the second machine's seat, where the game places the
// player, and none of the other walks of the run.
constexpr float kCraneBoothBox[4] = {-1.0f, 1.0f, -4.5f, -2.0f};
// The story flag (group 0) the attendant's talk raises: the named flag that asks the machine for the game.
constexpr uint32_t kCraneEntryFlagBit = 29;
// The named flags of the game kept in the game data, each on a flag of its own: the entry request, the
// player seated at a machine, and the first seating.
constexpr int32_t kCraneEntryRequestFlag = 538;
constexpr int32_t kCraneAtMachineFlag = 578;
constexpr int32_t kCraneFirstSeatingFlag = 610;

// The booth's files (pack, area, its part layout, the stage's profiles and flag record with the booth).
void crane_tree_files(std::vector<std::pair<std::string, std::string>>& files);
// The story flags of the game: every named flag up to the game's last one on a flag of its own, the game's
// three on spare flags of the first group (the entry request on the flag the attendant raises), the others on
// a group of spares. Call before a table that grows further (it continues from the table's end).
void crane_story_flags(ScenarioStateDesc& state);
// The crane HUD's layout, for the resident layout pack.
void crane_layout_members(std::vector<ParMember>& members);

}  // namespace zelk_test
