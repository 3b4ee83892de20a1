// The generated data tree of the run that goes through the whole story so far in one recording: the boot
// tree with the new game's field on the encounter stage (the first stage's street, its path graph,
// passers-by and save point under stage 140, whose encounter point always holds a waiting group), the pause
// menu's options, and a story chain in which the new game opens on the first chapter's battle, whose win
// hands over to that field, which holds the notice sheet's entry a return to the title starts the story
// over from, and the street encounter's battle the leader's talk starts; the stage holds a second waiting
// gang nearer the field's arrival spot.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/boot_data_street_fight.h"

namespace zelk_test {

// The notice sheet's scenario, the entry after the field's: a return to the title starts the story over there.
constexpr uint32_t kWholeStoryNoticeScenario = kFightFieldScenario + 1;
// The street encounter's scenario, the entry after the notice sheet's.
constexpr uint32_t kWholeStoryEncounterScenario = kWholeStoryNoticeScenario + 1;

// A second waiting gang, on the west arm of the crossing: its point and its leader stand nearer the field's
// arrival spot (the crossing) than the first gang's. The field comes in on the stage the story battle has
// already seen, and there the group nearest to the player on arrival stays silent: this one, so that the
// leader further down the street, the one the run walks up to, stays placed and talks.
constexpr uint32_t kWholeStoryNearPoint = 0x0C000310;
constexpr uint32_t kWholeStoryNearLeader = 0x00000311;
constexpr float kWholeStoryNearLeaderAt[3] = {-4.0f, 0.0f, 0.0f};

// Writes that tree below root; false with error set when a file could not be written.
bool write_whole_story_tree(const std::string& root, std::string* error = nullptr);

}  // namespace zelk_test
