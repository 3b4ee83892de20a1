// The generated data tree's part for saving and loading: the layout of the save and load slot screen,
// which the save point's window and the title's Load open, and the files of the pause menu's options page,
// whose top menu returns to the title.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ccc_data_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/scenario_file_writer.h"
#include "tests/support/stage_placement_writer.h"

namespace zelk_test {

// Adds to the members of the resident layout pack the slot screen's layout ("pjs_dlc_extra": sixteen
// objects, each with the text nodes 1-44 the screen addresses and animations 0-7) and the options page's
// ("pjs_option").
void save_and_load_layout_members(std::vector<ParMember>& members);

// Adds to the system group of the scenario chain (group number `group`, whose entry 1 is the title) the
// entry a return to the title starts the story over from: the notice sheet's scenario (mission type 102),
// after the entries already there so that the boot's chain keeps its ids.
void save_and_load_scenario_entries(uint32_t group, std::vector<ScenarioEntrySpec>& entries);

// The first stage's save point: a person standing beside the player's way (and off the street the
// passers-by walk) whose button talk (one line,
// within kSavePointReach metres of the player) runs the talk event that opens the save-data window.
constexpr uint32_t kSavePointRecord = 0x00000401;
constexpr float kSavePointAt[3] = {2.6f, 0.0f, -2.6f};  // beside the street, off its arms
constexpr float kSavePointReach = 3.0f;
constexpr uint8_t kSaveTalkEvent = 57;
// Adds the save point's record to the stage's placement records, its person to `standing` and its
// message script (the talk it plays) to `files`.
void save_and_load_placement_records(std::vector<PlacementRecordSpec>& records,
                               std::vector<std::pair<uint32_t, PlacedPasserbySpec>>& standing,
                               std::vector<std::pair<std::string, std::string>>& files);

// The resident picture pack ("data/2d/picture"): the options page's calibration picture.
std::string save_and_load_picture_pack();

}  // namespace zelk_test
