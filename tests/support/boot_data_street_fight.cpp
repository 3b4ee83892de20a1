#include "tests/support/boot_data_street_fight.h"

#include <cstdint>

#include "tests/support/caption_record_writer.h"
#include "tests/support/enemy_dispose_writer.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/scenario_file_writer.h"

namespace zelk_test {
namespace {
namespace fight_tree {

const char* const kLanguageSuffixes[] = {"_ja", "_zh", "_ko", "_en"};
constexpr int32_t kBootMission = 142, kTitleMission = 104, kBattleMission = 401, kFieldMission = 300;
constexpr int32_t kFirstStageWorld = 150;
constexpr uint32_t kGroup = 1;
constexpr uint32_t kBattleCaption = kFightBattleCaption;

// The disposition of the first chapter's battle: the protagonist (side 1) at the stage's start and one enemy
// (side 2) four metres ahead of him, facing him.
std::string FirstBattleDisposition() {
    DisposeFileSpec spec;
    DisposeRecordSpec player;
    player.name = "player";
    player.model = "c_am_man";
    player.bytes92 = {0, 1, 1, 10, 1, 255};
    DisposeRecordSpec enemy;
    enemy.name = "Foe_a";
    enemy.model = "c_am_man";
    enemy.hp = kFightEnemyHealth;
    enemy.bytes92 = {0, 1, 2, kFightEnemyPower, 1, 255};
    enemy.position = {0.0f, 0.0f, 4.0f, 1.0f};
    enemy.heading = 0x8000;
    spec.records = {player, enemy};
    // A brawler who fights with his fists: no far attack (the grab) for ordinary or for named enemies.
    spec.ai[1] = 0;
    spec.ai[8] = 0;
    return write_enemy_dispose(spec);
}

// A motion that plays once over `frames` frames, its data moving the root bone `travel` metres forward.
FightMotion OnceMotion(const char* name, uint16_t frames, float travel, std::vector<motion_list_entry> events) {
    FightMotion motion;
    motion.property = motion_playing(name, 0);
    motion.property.alternatives[0].end = frames;
    motion.property.events = std::move(events);
    gmt_spec spec;
    spec.name = name;
    gmt_motion m;
    m.name = name;
    m.length = frames;
    m.key_times = {{0, frames}};
    m.nodes = {{"center_n", {gmt_track{1, 0, 6, 0, gmt_floats({0, 0, 0, 0, 0, travel})}}}};
    spec.motions = {m};
    const std::vector<uint8_t> bytes = gmt_build(spec);
    motion.data.assign(bytes.begin(), bytes.end());
    return motion;
}

// An attack: played once over `frames` frames, its chest bone ("mune", the skeleton's third bone) thrust
// `reach` metres forward from `from` to `to` (the strike window) and back by the end, so that the striking
// body point reaches a fighter standing body to body.
FightMotion AttackMotion(const char* name, uint16_t frames, uint16_t from, uint16_t to, float reach,
                         std::vector<motion_list_entry> events) {
    FightMotion motion = OnceMotion(name, frames, 0.0f, std::move(events));
    gmt_spec spec;
    spec.name = name;
    gmt_motion m;
    m.name = name;
    m.length = frames;
    m.key_times = {{0, frames}, {0, from, to, frames}};
    // The chest's translation is local to its parent "kosi", which the generated skeleton rests a metre along
    // x from the root (each bone a metre past its parent): the track takes that metre back, so the chest
    // stands over the root at chest height.
    constexpr float kOverRoot = -1.0f, kChestHeight = 0.4f;
    m.nodes = {{"center_n", {gmt_track{1, 0, 6, 0, gmt_floats({0, 0, 0, 0, 0, 0})}}},
               {"mune", {gmt_track{1, 0, 6, 1, gmt_floats({kOverRoot, kChestHeight, 0, kOverRoot, kChestHeight, reach,
                                                           kOverRoot, kChestHeight, reach, kOverRoot, kChestHeight, 0})}}}};
    spec.motions = {m};
    const std::vector<uint8_t> bytes = gmt_build(spec);
    motion.data.assign(bytes.begin(), bytes.end());
    return motion;
}

// The attack words: bare-handed, mid-height, light (a hit reaction) or heavy (it knocks down).
constexpr uint32_t kLightWord = 0x0014, kHeavyWord = 0x0034;

// The strike window of an attack (event part 5): the thrust chest point, the hand and the torso strike from
// `from` to `to` with the attack word and the fight's power.
motion_list_entry StrikeWindow(uint16_t from, uint16_t to, uint32_t word) {
    motion_list_entry e;
    e.start = from;
    e.end = to;
    e.kind = 5;
    e.flags = word;
    e.payload = {(0x80000000u >> 2) | (0x80000000u >> 3) | (0x80000000u >> 7), uint32_t(kFightAttackPower) << 8};
    return e;
}

// The guard window of a guard motion (event part 21): while it is on, the guard stops the blows from ahead.
motion_list_entry GuardWindow(uint16_t frames) {
    motion_list_entry e;
    e.start = 0;
    e.end = frames;
    e.kind = 21;
    return e;
}

}  // namespace fight_tree
}  // namespace

std::vector<FightMotion> street_fight_motions() {
    using namespace fight_tree;
    std::vector<FightMotion> motions = {AttackMotion("m_punch", 24, 6, 12, kFightAttackReach, {StrikeWindow(6, 12, kLightWord)}),
                                        AttackMotion("m_kick", 30, 8, 16, kFightAttackReach, {StrikeWindow(8, 16, kHeavyWord)})};
    // The light mid-height hit reactions (from the front and the sides, and from behind).
    motions.push_back(OnceMotion("m_hit", 20, 0.0f, {}));
    motions.back().ids = {56, 61};
    // The quicksteps (forward, to the sides and back, of each step kind).
    motions.push_back(OnceMotion("m_step", 16, 0.0f, {}));
    motions.back().ids = {180, 181, 182, 183, 228, 229, 230, 231, 236, 238, 240, 242};
    // The guard: its start (held while the button stays down) and the blocked hit.
    motions.push_back(OnceMotion("m_guard", 30, 0.0f, {GuardWindow(30)}));
    motions.back().ids = {153, 154, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169,
                          170, 171, 172, 173, 174, 175, 176, 177, 178, 179};
    // Knocked down: the falls (of a heavy mid-height blow from each side, and the plain falls of a blow at no
    // health left), then lying (alive, and dead either way up), then getting up (to each side, and the
    // ready stance after it).
    motions.push_back(OnceMotion("m_down", 16, 0.0f, {}));
    motions.back().ids = {10, 11, 4813, 4814, 4815, 4816, 4817, 58, 59, 60, 63, 64, 65, 66, 67, 68, 69, 70, 71};
    motions.push_back(OnceMotion("m_lie", 20, 0.0f, {}));
    motions.back().ids = {144, 156, 157, 4827, 4828};
    motions.push_back(OnceMotion("m_getup", 20, 0.0f, {}));
    motions.back().ids = {256, 257, 258, 259, 260, 261, 262, 456, 457};
    return motions;
}

std::vector<FightActionSetEntry> street_fight_action_set_entries() {
    std::vector<FightActionSetEntry> entries;
    for (uint16_t set : {kFightPlayerMoveset, kFightEnemyMoveset}) {
        entries.push_back({set, "m_punch", kFightPunchKey});
        entries.push_back({set, "m_kick", kFightKickKey});
        // Every fighter steps and guards with the moveset's motions for the step and guard codes.
        for (uint16_t code : {180, 181, 182, 183, 228, 229, 230, 231, 236, 238, 240, 242})
            entries.push_back({set, "m_step", code});
        for (uint16_t code = 153; code <= 179; ++code)
            if (code != 155 && code != 156 && code != 157) entries.push_back({set, "m_guard", code});
    }
    // The enemies stand, walk and run with the neutral moves.
    for (const auto& [motion, key] : std::vector<std::pair<const char*, uint16_t>>{
             {"m_stand", 95}, {"m_stand", 220}, {"m_walk", 341}, {"m_run", 184}})
        entries.push_back({kFightEnemyMoveset, motion, key});
    return entries;
}

std::vector<SoundDefSheet> street_fight_sound_sheets() { return {SoundDefSheet{9, "battle_hodan"}, SoundDefSheet{1109, "battle_hodan_voice"}}; }

std::vector<ParMember> street_fight_layout_members() {
    using namespace fight_tree;
    // The pack is mounted over "data/2d/cse": the caption records lie in its caption folder.
    return {ParMember{"caption/caption.bin", write_caption_records({BattleCaptionRecord{kBattleCaption, 0, "first_battle", "Fight!", ""}}), 0, -1}};
}

void add_street_fight_files(std::vector<std::pair<std::string, std::string>>& files) {
    using namespace fight_tree;
    // The battle's cue sheets: the stage's common sheet and the protagonist's battle sheets, a few short cues each.
    files.emplace_back("data/snda2/stage_common.acb", write_test_cue_sheet(numbered_cues(8)));
    for (const SoundDefSheet& sheet : street_fight_sound_sheets())
        files.emplace_back("data/snda2/" + sheet.name + ".acb", write_test_cue_sheet(numbered_cues(8)));
    files.emplace_back(std::string("data/enemy_dispose/") + kFightDisposition + ".bin", FirstBattleDisposition());
}

void street_fight_scenario_entries(uint32_t group, std::vector<ScenarioEntrySpec>& entries) {
    using namespace fight_tree;
    ScenarioEntrySpec boot;
    boot.name = std::string("boot");
    boot.missionType = kBootMission;
    boot.next = int32_t(group << 16 | 1);
    ScenarioEntrySpec title;
    title.name = std::string("title");
    title.missionType = kTitleMission;
    // The first chapter's battle, started by the new game's start flag (group 0, bit 1): a staged fight on
    // the world stage against the stage's disposition, won once the fight state says so (compare condition
    // 7), lost when the player's side is down (condition 8); a win hands over to the next scenario's mission.
    // It is a step of the story, not a detour: nothing is pushed on the mission stack (kind 28 is 0).
    ScenarioEntrySpec battle;
    battle.kind = 1;
    battle.name = std::string("chapter1_battle");
    battle.missionType = kBattleMission;
    battle.flagGroup = 0;
    battle.flagBit = 1;
    battle.conditions = scenario_list({scenario_item(16, {0, 1, 1})});
    battle.next = int32_t(group << 16 | (kFightFieldScenario & 0xFFFFu));
    battle.params = scenario_list({scenario_item(0, {0}), scenario_item(3, {kFightDisposition}), scenario_item(11, {kFirstStageWorld}),
                                   scenario_item(7, {int32_t(kBattleCaption), 0}),
                                   scenario_item(10, {1}), scenario_item(5, {7}), scenario_item(6, {8}),
                                   scenario_item(28, {0})});
    ScenarioEntrySpec field;
    field.name = std::string("chapter1_stage1");
    field.missionType = kFieldMission;
    field.params = scenario_list({scenario_item(0, {0})});
    entries.insert(entries.end(), {boot, title, battle, field});
}

bool write_street_fight_story_chain(const std::string& root, std::string* error) {
    using namespace fight_tree;
    ScenarioGroupSpec group;
    group.name = std::string("system");
    group.number = kGroup;
    street_fight_scenario_entries(kGroup, group.entries);
    ScenarioFileSpec scenario;
    scenario.groups = {group};
    scenario.triggerGroups = {0};
    const std::string bytes = write_scenario_data(scenario);
    for (const char* suffix : kLanguageSuffixes) {
        const std::string path = root + "/data/scenario" + suffix + "/scenario.bin";
        if (!write_file_bytes(path, bytes)) {
            if (error != nullptr) *error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

}  // namespace zelk_test
