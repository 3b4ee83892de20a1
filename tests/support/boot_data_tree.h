// Writes a small data tree holding every file the game's boot and first frames read: the boot pack with
// every boot table, the resident 2-D, effect, save-data, arena, pause and light-animation packs, the shader
// set's two archives and the engine's effect archive, the sound, enemy-name and database tables, the data
// every character shares, the motion tables, the stage's packs and tables, the first stage's world (its
// stage list, area profiles, area boundaries, a floor model with its collision set and its ambience), the
// letterbox pictures and the graphics presets, each a well-formed file of its kind with a few rows. Used by the whole-run test and by
// `scripts/run` (through zelk4_gen_data), which runs the program on it from a folder under the build.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ccc_data_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/scenario_state_writer.h"
#include "tests/support/stage_placement_writer.h"

namespace zelk_test {

// Writes the tree below root ("root/data/..."), for the data paths of every language suffix. Answers the
// files written (relative to root), or an empty list with error set when a file could not be written.
std::vector<std::string> write_boot_data_tree(const std::string& root, std::string* error = nullptr);

// The first stage's profiles as the profile pack holds them ("TE_0019/...": the stage list, the areas' profiles
// and their base profiles).
struct FightMotion;
std::vector<ParMember> first_stage_profiles();
// The story flags of the tree's "scenario_state.bin": their groups and the named flags' table.
ScenarioStateDesc boot_story_state();
// The motion tables and packs of the tree, with `extra` motions (under their own ids) besides the fight's.
void boot_motion_files(std::vector<std::pair<std::string, std::string>>& files, std::vector<FightMotion> extra);

// The first stage's wanderer placement records before its street is added: two passers-by with a line each,
// the encounter point with its leader and the save point; the people standing among them go into
// `standing`, the save point's own files into `files`.
void first_stage_wanderer_records(std::vector<PlacementRecordSpec>& records, std::vector<std::pair<uint32_t, PlacedPasserbySpec>>& standing,
                                  std::vector<std::pair<std::string, std::string>>& files);

// The id of the particle body of the common particle archive.
constexpr int32_t kCommonParticleBody = 7001;

// The scenario flags of the sound layer's four by-name story windows in the tree (UTF-8): the window opens
// while the first is set and the second clear. `key` is the window's key in "data/snda2/story_window.ini"
// (null for the window whose names the sound layer fixes itself).
struct StoryWindowFlagNames {
    const char* key;
    const char* first;
    const char* second;
};
const std::vector<StoryWindowFlagNames>& story_window_flag_names();

// The boot tables that the boot pack carries (their "data/boot/..." paths as the game asks for them).
const std::vector<std::string>& boot_pack_tables();

}  // namespace zelk_test
