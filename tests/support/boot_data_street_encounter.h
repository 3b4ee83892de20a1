// The generated tree's street encounter on the first stage: the encounter table's rows and the stage's
// encounter point with its one possible leader.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "tests/support/ccc_data_writer.h"
#include "tests/support/random_encount_writer.h"
#include "tests/support/stage_placement_writer.h"

namespace zelk_test {

// The waiting leader's talk id (a passer-by record of the stage's wanderer placement), and where he stands:
// ahead of the player's start, on the line the recorded walk takes.
constexpr uint32_t kBootEncounterLeader = 0x00000301;
constexpr uint32_t kBootEncounterPoint = 0x0C000300;
constexpr float kBootEncounterLeaderAt[3] = {0.0f, 0.0f, -8.0f};

// Adds the encounter point (a kind-12 record) and its leader to the stage's placement records; the leader
// is a person standing idle where his talk stands (his block goes into `standing`), whom the person
// managers bring into the world once his talk is wanted there.
void AddBootEncounterRecords(std::vector<PlacementRecordSpec>& records,
                             std::vector<std::pair<uint32_t, PlacedPasserbySpec>>& standing);
// Adds an encounter point (record `point`, kind 12) whose one possible leader (record `leader`, with his
// own line) stands idle at `at`, as the stage's encounter point above.
void AddEncounterPointRecords(std::vector<PlacementRecordSpec>& records, std::vector<std::pair<uint32_t, PlacedPasserbySpec>>& standing,
                              uint32_t point, uint32_t leader, const float (&at)[3], const char* line);
// The stage whose encounter points always hold a group (its area code is -2: it reads group list 2).
constexpr uint32_t kBootEncounterStage = 140;
// Gives the encounter table the rows of the first stage and of the encounter stage: their area rows, the
// group size and the group lists (list 0 for the district, 1 for the other stages, 2 for the encounter
// stage), each with one group entry.
void AddBootEncounterTable(RandomEncountSpec& table);
// The money a won street fight brings (every cell of the table's money grid).
constexpr uint32_t kBootEncounterRewardMoney = 5000;

}  // namespace zelk_test
