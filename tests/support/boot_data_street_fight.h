// The street fight's part of the generated data tree: the first stage's enemy disposition (the protagonist
// and one enemy), and a story chain in which the new game opens on the first chapter's battle on the first
// stage, whose win hands over to the first stage's field.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/motion_table_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/scenario_file_writer.h"
#include "tests/support/sound_data_writer.h"

namespace zelk_test {

// The scenario id of the first chapter's battle in the fight's story chain, and of the field it leads to.
constexpr uint32_t kFightBattleScenario = 1u << 16 | 2u;
constexpr uint32_t kFightFieldScenario = 1u << 16 | 3u;
// The name of the battle's disposition ("data/enemy_dispose/<name>.bin").
constexpr const char* kFightDisposition = "ene_TE_0019_0001";
// The start caption the battle shows (its record in the layout pack's caption records).
constexpr uint32_t kFightBattleCaption = 1;
// The health of the disposition's one enemy: he stands up to the punches that fill the protagonist's heat
// gauge and to two heat actions, and goes down to a few punches more.
constexpr uint16_t kFightEnemyHealth = 800;

// The movesets the fight's motions belong to: the player's empty-handed one and the enemies' default.
constexpr uint16_t kFightPlayerMoveset = 233;
constexpr uint16_t kFightEnemyMoveset = 323;
// The action-set keys of the entry attacks: the first press of the attack (X) and heavy (Y) buttons.
constexpr uint16_t kFightPunchKey = 7, kFightKickKey = 1;
// The power byte of the attacks' strike records: a landed punch takes that much health.
constexpr uint8_t kFightAttackPower = 80;
// The heat a point of dealt damage gives the protagonist (the attack motions carry no heat weight of their
// own), and his gauge's length: the first protagonist's maximum heat at level 1, from the program's own
// table. A punch adds 1,600: five fill the gauge, and the enemy is still standing then.
constexpr int64_t kFightHeatPerPoint = 20;
constexpr int64_t kFightPlayerMaxHeat = 8000;
constexpr int64_t kFightPunchesToFill =
    (kFightPlayerMaxHeat + kFightHeatPerPoint * kFightAttackPower - 1) / (kFightHeatPerPoint * kFightAttackPower);
static_assert(kFightEnemyHealth > kFightPunchesToFill * kFightAttackPower, "the gauge fills before the enemy is out");
// The enemy's power in the disposition (the protagonist's is 10, full strength): his blows take power / 10
// of an attack's power from the protagonist.
constexpr uint8_t kFightEnemyPower = 5;
constexpr int64_t kFightEnemyAttackDamage = kFightAttackPower * kFightEnemyPower / 10;
// How far (metres) an attack thrusts its striking point forward.
constexpr float kFightAttackReach = 0.5f;

// A motion of the fight: its property record (the events name its attack windows) and its motion data.
struct FightMotion {
    motion_property_motion property;  // its alternative's index is set by the tree that adds it
    std::string data;                 // the motion data the common motion pack holds under the motion's name
    // The motion ids the fighter code plays it under directly (the hit and down reactions); none: the next
    // free id, reached through the action sets.
    std::vector<uint16_t> ids;
};
// The fight's motions: the attacks, the guard, the hit and down reactions.
std::vector<FightMotion> street_fight_motions();
// The action-set entries of the fight: (set, motion name, key); the enemies' set also takes the
// neutral moves the tree writes ("m_stand", "m_walk", "m_run") under their keys.
struct FightActionSetEntry {
    uint16_t set;
    std::string motion;
    uint16_t key;
};
std::vector<FightActionSetEntry> street_fight_action_set_entries();

// The cue sheets a battle of the first protagonist loads besides the stage's common sheet (the sheet table
// names them; their files are among the fight's files).
std::vector<SoundDefSheet> street_fight_sound_sheets();

// The members the fight adds to the 2-D layout pack: the start caption's records.
std::vector<ParMember> street_fight_layout_members();

// Adds the fight's files to a tree being written (paths relative to its root).
void add_street_fight_files(std::vector<std::pair<std::string, std::string>>& files);

// Adds to the system group of a scenario chain (group number `group`, empty so far) the fight's story
// chain: the boot, the title, the first chapter's battle (started by the new game's start flag) and the
// first stage's field its win hands over to (entries 0-3, the field kFightFieldScenario in group 1).
void street_fight_scenario_entries(uint32_t group, std::vector<ScenarioEntrySpec>& entries);

// Rewrites the scenario chain of the tree at root (every language's "scenario.bin") so that the new game's
// start flag starts the first chapter's battle; false with error set when a file could not be written.
bool write_street_fight_story_chain(const std::string& root, std::string* error = nullptr);

}  // namespace zelk_test
