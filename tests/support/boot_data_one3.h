// The generated data tree of the run that goes through the whole story so far in one recording: the boot
// tree with the new game's field on the encounter stage (the first stage's street, its path graph,
// passers-by and save point under stage 140, whose encounter point always holds a waiting group), the pause
// menu's options, and a story chain in which the new game opens on the first chapter's battle, whose win
// hands over to that field, which holds the notice sheet's entry a return to the title starts the story
// over from, and the street encounter's battle the leader's talk starts.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/boot_data_fight175.h"

namespace zelk_test {

// The notice sheet's scenario, the entry after the field's: a return to the title starts the story over there.
constexpr uint32_t kOne3NoticeScenario = kFightFieldScenario + 1;
// The street encounter's scenario, the entry after the notice sheet's.
constexpr uint32_t kOne3EncounterScenario = kOne3NoticeScenario + 1;

// Writes that tree below root; false with error set when a file could not be written.
bool write_one3_tree(const std::string& root, std::string* error = nullptr);

}  // namespace zelk_test
