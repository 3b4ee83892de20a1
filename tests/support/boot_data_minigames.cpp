#include "tests/support/boot_data_minigames.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "tests/support/boot_data_minigames_golf.h"
#include "tests/support/boot_data_minigames_karaoke.h"
#include "tests/support/boot_data_minigames_billiards.h"
#include "tests/support/boot_data_save_and_load.h"
#include "tests/support/boot_data_street_placement.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/boot_data_minigames_crane.h"
#include "tests/support/ccc_data_writer.h"
#include "tests/support/csb_writer.h"
#include "tests/support/boot_data_street_fight.h"
#include "tests/support/darts_led_writer.h"
#include "tests/support/boot_data_minigames_fishing.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/msg_script_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/scenario_file_writer.h"
#include "tests/support/scenario_state_writer.h"
#include "tests/support/sound_data_writer.h"
#include "tests/support/stage_placement_writer.h"
#include "tests/support/tintiro_throw_writer.h"

namespace zelk_test {
namespace {
namespace minigame_tree {

const char* const kSuffixes[] = {"_ja", "_zh", "_ko", "_en"};
constexpr uint32_t kGroup = 1;
// The boot chain's entries before the minigames': the boot, the title, the first stage, the notice sheet.
constexpr uint32_t kChainEntries = 4;
// The encounter preload's scripted-scene mode, which starts a scenario of kind 0.
constexpr uint16_t kSceneMode = 0;
// The talk event that adds to a counter of the game data.
constexpr uint8_t kCounterEvent = 38;

bool Fail(std::string* error, const std::string& what) {
    if (error != nullptr) *error = what;
    return false;
}

// The boot chain (as the boot tree writes it) and one scenario per entrance: its minigame's mission,
// started by the entrance's flag, with no stage of its own (the game runs in the field's world).
std::string ScenarioChain() {
    ScenarioGroupSpec group;
    group.name = std::string("system");
    group.number = kGroup;
    ScenarioEntrySpec boot;
    boot.name = std::string("boot");
    boot.missionType = 142;
    boot.next = int32_t(kGroup << 16 | 1);
    ScenarioEntrySpec title;
    title.name = std::string("title");
    title.missionType = 104;
    ScenarioEntrySpec field;
    field.name = std::string("chapter1_stage1");
    field.missionType = 300;
    field.flagGroup = 0;
    field.flagBit = 1;
    field.conditions = scenario_list({scenario_item(16, {0, 1, 1})});
    field.params = scenario_list({scenario_item(0, {0})});
    group.entries = {boot, title, field};
    save_and_load_scenario_entries(kGroup, group.entries);
    for (const MinigameEntrance& m : minigame_entrances()) {
        if (m.machine) continue;
        ScenarioEntrySpec e;
        e.kind = 0;
        e.name = std::string("minigame_") + m.name;
        e.missionType = m.missionType;
        e.flagGroup = 0;
        e.flagBit = int32_t(m.flagBit);
        e.conditions = scenario_list({scenario_item(16, {0, int32_t(m.flagBit), 1})});
        if (m.onFieldStage) e.params = scenario_list({scenario_item(0, {0})});
        group.entries.push_back(e);
    }
    ScenarioFileSpec scenario;
    scenario.groups = {group};
    scenario.triggerGroups = {0};
    return write_scenario_data(scenario);
}

// A clerk: a person standing idle whose button talk (one line) raises his minigame's flag and ends into the
// scripted scene that starts the minigame's scenario.
void AddClerk(const MinigameEntrance& m, std::vector<PlacementRecordSpec>& records,
              std::vector<std::pair<uint32_t, PlacedPasserbySpec>>& standing, std::vector<std::pair<std::string, std::string>>& files) {
    PlacementRecordSpec clerk;
    clerk.id = m.clerk;
    clerk.hasImage = true;
    clerk.image = one_talk_image({{std::string("Fancy a game of ") + m.name + "?", -1, {}, false}});
    clerk.image.messages[0].timeMask = 15;
    clerk.image.messages[0].modeMask = 31;
    clerk.image.messages[0].weatherMask = 7;
    clerk.image.messages[0].talks[0].number10 = uint8_t(kClerkReach * 4.0f);
    records.push_back(clerk);
    MsgEventSpec raise;
    raise.kind = 1;
    raise.code = 5;
    raise.a = 1;
    raise.x = 0;
    raise.y = uint16_t(m.flagBit);
    MsgEventSpec scene;
    scene.kind = 3;
    scene.code = 3;
    scene.x = kSceneMode;
    // The exchange: the stake counter up by the amount, the money down by it (the counter event, no notice).
    const auto change = [](int32_t counter, int32_t amount) {
        MsgEventSpec e;
        e.kind = 3;
        e.code = kCounterEvent;
        e.a = uint8_t(counter);
        e.z = uint32_t(amount);
        return e;
    };
    MsgImageSpec script = clerk.image;
    script.messages[0].talks[0].steps[0].events = {change(m.stakeCounter, m.exchange), change(kMoneyCounter, -m.exchange), raise, scene};
    if (m.machine) script.messages[0].talks[0].steps[0].events.pop_back();
    char name[32];
    std::snprintf(name, sizeof name, "/msg/uid%08x.msg", m.clerk);
    for (const char* suffix : kSuffixes) files.emplace_back(std::string("data/wdr") + suffix + name, write_msg_image(script));
    PlacedPasserbySpec person;
    for (int k = 0; k < 3; ++k) person.position[k] = m.at[k];
    person.command = "Idle";
    person.model = kStreetWalkerModel;
    standing.emplace_back(m.clerk, person);
}

// What the tintiro table reads at its start besides its layouts: its recorded throws.
void TintiroFiles(std::vector<std::pair<std::string, std::string>>& files) {
    const TintiroThrowFiles thrown = tintiro_throw_files();
    files.emplace_back("data/minigame/tintiro/tintiro.par", write_par({{"normal_throw.bin", thrown.normalThrow, 0, -1},
                                                                       {"normal_dice.bin", thrown.normalDice, 0, -1},
                                                                       {"shonben_throw.bin", thrown.shonbenThrow, 0, -1},
                                                                       {"shonben_dice.bin", thrown.shonbenDice, 0, -1}}));
}

// The darts machine's LED pack the scoreboard loads its pages from.
void DartsFiles(const std::vector<std::string>& ledPages, std::vector<std::pair<std::string, std::string>>& files) {
    files.emplace_back("data/minigame/darts/darts_led.par", write_darts_led_par(ledPages));
}

// The bowler's motions, one for each slot of every throw style (the player's is the first), each id once:
// each plays once over kBowlerMotionFrames frames, long enough for the throw's release point to come.
constexpr uint16_t kBowlerMotionFrames = 90;
constexpr uint16_t kBowlerMotions[] = {
    2094, 2097, 2102, 2113, 2176, 2194, 3207, 3208, 3365, 3366, 3367,  // the first style
    4883, 4896, 5812, 5815, 5818, 5831,                                // the next three share its run-ups
    5056, 5086, 5886, 5889, 5902,
    5395, 5428, 5959, 5963, 5976,
    3360, 3361, 3362, 3363, 3364, 1030, 1033, 1038, 1051, 1132, 1146,
    3116, 3117, 3118, 3119, 3120, 1432, 1435, 1440, 1452, 1529, 1537,
    3205, 3206, 3357, 3358, 3359, 2261, 2264, 2269, 2282, 2353, 2368,
};
std::vector<FightMotion> BowlerMotions() {
    std::vector<FightMotion> motions;
    for (uint16_t id : kBowlerMotions) {
        const std::string name = "m_bowl_" + std::to_string(id);
        FightMotion motion;
        motion.property = motion_playing(name, 0);
        motion.property.alternatives[0].end = kBowlerMotionFrames;
        gmt_spec spec;
        spec.name = name;
        gmt_motion m;
        m.name = name;
        m.length = kBowlerMotionFrames;
        m.key_times = {{0, kBowlerMotionFrames}};
        m.nodes = {{"center_n", {gmt_track{1, 0, 6, 0, gmt_floats({0, 0, 0, 0, 0, 0})}}}};
        spec.motions = {m};
        const std::vector<uint8_t> bytes = gmt_build(spec);
        motion.data.assign(bytes.begin(), bytes.end());
        motion.ids = {id};
        motions.push_back(std::move(motion));
    }
    return motions;
}

}  // namespace minigame_tree
}  // namespace

const std::vector<MinigameEntrance>& minigame_entrances() {
    // Off the street's arms (its passers-by walk the axes), in the quarter behind the start and to its
    // left, far enough apart that one clerk's reach holds no other. The boot tree's story state puts its named
    // flags 1-19 on bits 9-27 of the first group, so a game's flag there doubles as a named flag: fishing's
    // (bit 28) must not be one of the named flags that turn a scenario into an escape battle.
    static const std::vector<MinigameEntrance> entrances = {
        {"tintiro", 210, 258, 4, 0x00000601, {-4.0f, 0.0f, 4.0f}, 2, 1, false, 1000},
        {"blackjack", 215, 263, 5, 0x00000602, {-9.0f, 0.0f, 4.0f}, 1, 1000, false, 20977},
        {"poker", 214, 262, 6, 0x00000603, {-9.0f, 0.0f, 9.0f}, 1, 1000, false, 2647},
        {"darts", 230, 254, 7, 0x00000604, {-9.0f, 0.0f, 14.0f}, 2, 0, false, 17535},
        {"batting", 220, 269, 8, 0x00000605, {-14.0f, 0.0f, 14.0f}, 2, 0},
        {"bowling", 209, 257, 9, 0x00000606, {-14.0f, 0.0f, 19.0f}, 2, 0, true},
        {"golf", 221, 270, 11, 0x00000608, {-19.0f, 0.0f, 24.0f}, 2, 0, true},
        {"karaoke", 208, 256, 12, 0x00000609, {-24.0f, 0.0f, 24.0f}, 2, 0},
        {"billiards", 207, 255, 10, 0x00000607, {-19.0f, 0.0f, 19.0f}, 2, 0},
        {"crane", 300, 264, kCraneEntryFlagBit, 0x0000060A, {0.0f, 0.0f, -5.5f}, 0, 0, false, 4242, true},
        {"fishing", 228, 274, 28, 0x0000060B, {-29.0f, 0.0f, 29.0f}, 2, 0, true},
    };
    return entrances;
}

void minigame_layout_members(std::vector<ParMember>& members) {
    // The stake window the gambling games share, and the tintiro table's two layouts.
    for (const char* layout : {"pjs_mg_cwindow", "pjs_mg_chinchiro", "pjs_mg_chin02", "pjs_mg_poker", "pjs_mg_poker02"})
        members.push_back(ParMember{std::string(layout) + ".csb", write_csb(simple_csb(4, 2, 30)), 0, -1});
    fishing_layout_members(members);
    // The darts screens, each with as many objects as the game shows on it.
    const std::pair<const char*, int> darts[] = {{"pjs_mg_darts_01", 27},     {"pjs_mg_darts_cricket", 36}, {"pjs_mg_darts_countup", 24},
                                                 {"pjs_mg_net_ranking", 3},   {"pjs_mg_darts_anm", 29},     {"pjs_mg_darts_gohoubi", 4}};
    for (const auto& [layout, objects] : darts)
        members.push_back(ParMember{std::string(layout) + ".csb", write_csb(simple_csb(objects)), 0, -1});
    // The billiards hall's layouts first: golf adds the shared window layout only when the pack has none.
    billiards_layout_members(members);
    golf_layout_members(members);
    karaoke_layout_members(members);
    crane_layout_members(members);
}

uint32_t minigame_scenario(size_t n) {
    // A machine of the stage has no scenario: the entries after it are one nearer the chain's.
    uint32_t entry = minigame_tree::kChainEntries;
    for (size_t k = 0; k < n && k < minigame_entrances().size(); ++k)
        if (!minigame_entrances()[k].machine) ++entry;
    return minigame_tree::kGroup << 16 | entry;
}

bool write_minigame_tree(const std::string& root, const std::vector<std::string>& dartsLedPages, std::string* error) {
    using namespace minigame_tree;
    if (write_boot_data_tree(root, error).empty()) return false;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<PlacementRecordSpec> records;
    std::vector<std::pair<uint32_t, PlacedPasserbySpec>> standing;
    first_stage_wanderer_records(records, standing, files);
    for (const MinigameEntrance& m : minigame_entrances()) AddClerk(m, records, standing, files);
    karaoke_room_people(kKaraokeRoomAt, records, standing);
    fishing_minigame_files(records, standing, files);
    const std::string placement = first_stage_street(records, files, standing);
    TintiroFiles(files);
    DartsFiles(dartsLedPages, files);
    golf_minigame_files(files);
    karaoke_tree_files(files);
    billiards_files(files);
    crane_tree_files(files);
    boot_motion_files(files, BowlerMotions());
    // The story state: the boot tree's flags, the named flags the crane game and then golf read and write
    // on flags of their own.
    ScenarioStateDesc story = boot_story_state();
    crane_story_flags(story);
    golf_story_flags(story);
    const std::vector<uint8_t> storyImage = write_scenario_state(story);
    const std::string storyState(storyImage.begin(), storyImage.end());
    for (const char* suffix : kSuffixes) files.emplace_back(std::string("data/scenario") + suffix + "/scenario_state.bin", storyState);
    const std::string chain = ScenarioChain();
    for (const char* suffix : kSuffixes) {
        files.emplace_back(std::string("data/wdr") + suffix + "/pac/pac_STID_TE_0019.bin", placement);
        files.emplace_back(std::string("data/scenario") + suffix + "/scenario.bin", chain);
    }
    std::error_code ec;
    for (const auto& [relative, bytes] : files) {
        std::filesystem::create_directories(std::filesystem::path(root + "/" + relative).parent_path(), ec);
        if (!write_file_bytes(root + "/" + relative, bytes)) return Fail(error, "cannot write " + root + "/" + relative);
    }
    return true;
}

}  // namespace zelk_test
