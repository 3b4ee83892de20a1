// The generated data tree of the run that goes through the whole story so far in one recording: the boot
// tree (the first stage's street, its save point and the pause menu's options) with a story chain in which
// the new game opens on the first chapter's battle, whose win hands over to the first stage's field, and
// which holds the notice sheet's entry a return to the title starts the story over from.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/boot_data_fight175.h"

namespace zelk_test {

// The notice sheet's scenario, the entry after the field's: a return to the title starts the story over there.
constexpr uint32_t kOne3NoticeScenario = kFightFieldScenario + 1;

// Writes that tree below root; false with error set when a file could not be written.
bool write_one3_tree(const std::string& root, std::string* error = nullptr);

}  // namespace zelk_test
