// The street encounter's variant of the generated data tree: the new game's field runs on the encounter
// stage (stage 140, folder "TE_0009"), whose encounter points always hold a group, instead of the first
// stage. The stage is the first stage's world under the other id and name: the same areas, floor, lights
// and wanderer placement (with the encounter point and its leader).
#pragma once

#include <string>

namespace zelk_test {

// The encounter stage's folder name (the stage list's row 140).
constexpr const char* kEncounterStageFolder = "TE_0009";

// Rewrites the tree at root (written by write_boot_data_tree) so that the new game's field is the encounter
// stage; false with error set when a file could not be read or written.
bool write_enc3_encounter_stage(const std::string& root, std::string* error = nullptr);

}  // namespace zelk_test
