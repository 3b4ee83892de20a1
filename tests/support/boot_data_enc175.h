// The generated tree's street encounter on the first stage: the encounter table's rows and the stage's
// encounter point with its one possible leader.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/ccc_data_writer.h"
#include "tests/support/random_encount_writer.h"

namespace zelk_test {

// The waiting leader's talk id (a passer-by record of the stage's wanderer placement), and where he stands:
// ahead of the player's start, on the line the recorded walk takes.
constexpr uint32_t kBootEncounterLeader = 0x00000301;
constexpr uint32_t kBootEncounterPoint = 0x0C000300;
constexpr float kBootEncounterLeaderAt[3] = {0.0f, 0.0f, -8.0f};

// Adds the encounter point (a kind-12 record) and its leader to the stage's placement records.
void AddBootEncounterRecords(std::vector<PlacementRecordSpec>& records);
// Gives the encounter table the first stage's rows: its area row, the group size and one group entry.
void AddBootEncounterTable(RandomEncountSpec& table);

}  // namespace zelk_test
