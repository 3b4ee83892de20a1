// The street encounter's variant of the generated data tree: the new game's field runs on the encounter
// stage (stage 140, folder "TE_0009"), whose encounter points always hold a group, instead of the first
// stage. The stage is the first stage's world under the other id and name: the same areas, floor, lights
// and wanderer placement (with the encounter point and its leader).
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/scenario_file_writer.h"

namespace zelk_test {

// The encounter stage's folder name (the stage list's row 140).
constexpr const char* kEncounterStageFolder = "TE_0009";
// The street encounter's scenario: a battle (mission type 401) whose disposition is the street-encounter
// table, started by the story flag (group 0, bit 3) that the leader's encounter talk raises.
constexpr uint32_t kEncounterScenario = 1u << 16 | 3u;
constexpr int32_t kEncounterBattleMission = 401;
constexpr uint32_t kEncounterStartFlagBit = 3;
// The system event the leader's closing talk runs: the prepared reward is handed over.
constexpr uint32_t kEncounterRewardEvent = 27;
// The leader's two encounter talks: the challenge of a waiting group's leader and the closing talk after the
// fight.
constexpr uint16_t kEncounterOpeningTalk = 0, kEncounterClosingTalk = 1;

// The street encounter's scenario entry of the encounter stage's chain (its battle, started by the flag the
// leader's talk raises).
ScenarioEntrySpec encounter_stage_entry();

// Rewrites the tree at root (written by write_boot_data_tree) so that the new game's field is the encounter
// stage, and the scenario chain holds the street encounter's scenario; the leader's encounter talk (his
// script in every language's encounter folder) raises its flag and hands over to the battle, and his
// closing talk after the fight hands over the reward. False with error set when a file could not be read or
// written.
bool write_encounter_stage(const std::string& root, std::string* error = nullptr);

}  // namespace zelk_test
