// The first stage's street for the generated data tree: the path graph the passers-by walk, written into
// the stage's wanderer placement beside its other records, and the placement strings the graph names.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ccc_data_writer.h"
#include "tests/support/stage_placement_writer.h"

namespace zelk_test {

// The street's nodes lie on the play area's floor (y 0): a crossing at the centre with four arms of
// kStreetArm metres, the arms' ends joined in a ring.
constexpr float kStreetArm = 20.0f;
constexpr float kStreetHalfWidth = 2.0f;
// The street's edges keep no walker inside their corridor: a walker about to meet another steers through the
// point one metre beside the other's predicted position, so it may pass up to this far outside the half-width.
constexpr float kStreetPassingReach = 1.0f;
// The model the street group's walkers wear, and the action set the human-kind table gives its class:
// it holds the neutral stand, walk and run.
constexpr const char* kStreetWalkerModel = "c_am_man";
constexpr uint16_t kStreetWalkerActionSet = 13;
// What the placed passers-by (the ones with lines) do.
constexpr const char* kStreetPasserbyCommand = "Wandering";

// The placement file's bytes with the street added to `records`; the placement strings go into `files`
// under every language's common folder. The records named in `standing` get those people's blocks.
std::string first_stage_street(const std::vector<PlacementRecordSpec>& records,
                               std::vector<std::pair<std::string, std::string>>& files,
                               const std::vector<std::pair<uint32_t, PlacedPasserbySpec>>& standing = {});

}  // namespace zelk_test
