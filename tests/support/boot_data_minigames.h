// The generated data tree of the run from the field into the minigames and back: the boot tree, whose
// first stage also holds one clerk per minigame beside the player's start. A clerk's button talk raises
// the story flag of his minigame's scenario and ends into a scripted scene (the encounter preload in its
// scene mode), which starts that scenario: a minigame mission whose action runs the game in the field's
// world; the game's end hands the field back through the mission stack.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/par_writer.h"

namespace zelk_test {

// One minigame's entrance: its mission type and action, the story flag (group 0) that starts its scenario,
// the clerk (a placement record standing idle at `at`) whose talk raises that flag, and the game's stake
// counter of the game data, into which his talk changes `exchange` of the player's money first.
struct MinigameEntrance {
    const char* name;
    int32_t missionType;
    int32_t actionId;
    uint32_t flagBit;
    uint32_t clerk;
    float at[3];
    int32_t stakeCounter;
    int32_t exchange;
    // The game waits for a loaded stage: its scenario starts the player at the field's start position, on
    // the field's world stage.
    bool onFieldStage = false;
    // The draw the game's generator starts from as its action opens: what it deals, throws and rolls follows
    // from it alone, whatever the field's passers-by drew on the way there.
    uint32_t tableDraw = 4242;
    // The game is a machine of the field's stage, not a mission: the talk beside it raises the story flag that
    // asks the machine for the game, and starts no scenario (the game runs in the field's own mission).
    bool machine = false;
};
// The money counter of the game data.
constexpr int32_t kMoneyCounter = 0;
// The entrances the tree holds, in the order the run visits them.
const std::vector<MinigameEntrance>& minigame_entrances();
// How near a clerk the player must stand for his talk (metres).
constexpr float kClerkReach = 2.0f;
// The scenario id of the n-th entrance (the entries after the boot chain's).
uint32_t minigame_scenario(size_t n);

// Adds to the members of the resident layout pack the layouts the minigames open by name.
void minigame_layout_members(std::vector<ParMember>& members);

// Writes the tree below root, the darts machine's LED pack with the pages named (in page order); false with
// error set when a file could not be written.
bool write_minigame_tree(const std::string& root, const std::vector<std::string>& dartsLedPages, std::string* error = nullptr);

}  // namespace zelk_test
