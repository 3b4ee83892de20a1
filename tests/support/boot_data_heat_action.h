// The heat action of the street fight in the generated data tree: the heat-action table's one row, which
// the protagonist may start with a full heat gauge on an enemy within reach, and its archive
// "data/hact/hact_all/NNNN.par" (the event file: a camera that films it, the two actors, the heat it spends
// and the blow that takes the enemy's health).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/hact_csv_writer.h"

namespace zelk_test {

// The heat action's name in the table, its archive number and the health its blow takes.
constexpr const char* kHeatActionName = "h_street_blow";
constexpr int32_t kHeatActionArchive = 1700;
constexpr int32_t kHeatActionDamage = 50;
constexpr int32_t kHeatActionHeatCost = 2400;  // the heat the heat action spends, as it begins
// The reach (metres, horizontal) within which the enemy can be taken, and the heat action's length in frames.
constexpr float kHeatActionReach = 6.0f;
constexpr float kHeatActionFrames = 40.0f;
// The clock frame of the blow in the heat action's timeline.
constexpr float kHeatActionBlowFrame = 20.0f;

// The table bytes ("data/hact/hact_csv.bin"; layout, when given, tells where its parts went) and the archive
// bytes.
std::string heat_action_table(HActCsvLayout* layout = nullptr);
std::string heat_action_archive();

// Puts the heat action's files into a tree being written (paths relative to its root): the table takes the
// place of any table already listed.
void add_heat_action_files(std::vector<std::pair<std::string, std::string>>& files);

}  // namespace zelk_test
