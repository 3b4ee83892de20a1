#include "tests/support/boot_data_one3.h"

#include <cstdint>

#include "tests/support/boot_data_fight175.h"
#include "tests/support/boot_data_save175.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/par_writer.h"
#include "tests/support/scenario_file_writer.h"

namespace zelk_test {
namespace {
namespace one3_tree {

constexpr uint32_t kGroup = 1;
constexpr int32_t kBootMission = 142, kTitleMission = 104, kBattleMission = 401, kFieldMission = 300;
constexpr int32_t kFirstStageWorld = 150;
constexpr int32_t kBattleCaption = 1;  // the start caption the fight's layout records hold

// The fight's story chain (boot, title, the first chapter's battle started by the new game's start flag,
// the field its win hands over to) followed by the notice sheet's entry.
std::string StoryChain() {
    ScenarioGroupSpec group;
    group.name = std::string("system");
    group.number = kGroup;
    ScenarioEntrySpec boot;
    boot.name = std::string("boot");
    boot.missionType = kBootMission;
    boot.next = int32_t(kGroup << 16 | 1);
    ScenarioEntrySpec title;
    title.name = std::string("title");
    title.missionType = kTitleMission;
    // The battle: its disposition on the world stage, its start caption, won on the fight state's word
    // (compare condition 7), lost with the player's side down (8); nothing pushed on the mission stack.
    ScenarioEntrySpec battle;
    battle.kind = 1;
    battle.name = std::string("chapter1_battle");
    battle.missionType = kBattleMission;
    battle.flagGroup = 0;
    battle.flagBit = 1;
    battle.conditions = scenario_list({scenario_item(16, {0, 1, 1})});
    battle.next = int32_t(kFightFieldScenario);
    battle.params = scenario_list({scenario_item(0, {0}), scenario_item(3, {kFightDisposition}), scenario_item(11, {kFirstStageWorld}),
                                   scenario_item(7, {kBattleCaption, 0}), scenario_item(10, {1}), scenario_item(5, {7}),
                                   scenario_item(6, {8}), scenario_item(28, {0})});
    ScenarioEntrySpec field;
    field.name = std::string("chapter1_stage1");
    field.missionType = kFieldMission;
    field.params = scenario_list({scenario_item(0, {0})});
    group.entries = {boot, title, battle, field};
    save175_scenario_entries(kGroup, group.entries);
    ScenarioFileSpec scenario;
    scenario.groups = {group};
    scenario.triggerGroups = {0};
    return write_scenario_data(scenario);
}

}  // namespace one3_tree
}  // namespace

bool write_one3_tree(const std::string& root, std::string* error) {
    if (write_boot_data_tree(root, error).empty()) return false;
    const std::string chain = one3_tree::StoryChain();
    for (const char* suffix : {"_ja", "_zh", "_ko", "_en"}) {
        const std::string path = root + "/data/scenario" + suffix + "/scenario.bin";
        if (!write_file_bytes(path, chain)) {
            if (error != nullptr) *error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

}  // namespace zelk_test
