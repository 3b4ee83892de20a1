#include "tests/support/boot_data_whole_story.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tests/support/boot_data_street_encounter.h"
#include "tests/support/boot_data_encounter_stage.h"
#include "tests/support/boot_data_street_fight.h"
#include "tests/support/boot_data_street_placement.h"
#include "tests/support/boot_data_save_and_load.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/ccc_data_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/scenario_file_writer.h"
#include "tests/support/stage_placement_writer.h"

namespace zelk_test {
namespace {
namespace whole_story_tree {

constexpr uint32_t kGroup = 1;

// The fight's story chain (boot, title, the first chapter's battle started by the new game's start flag,
// the field its win hands over to), the notice sheet's entry and the street encounter's battle.
std::string StoryChain() {
    ScenarioGroupSpec group;
    group.name = std::string("system");
    group.number = kGroup;
    street_fight_scenario_entries(kGroup, group.entries);
    save_and_load_scenario_entries(kGroup, group.entries);
    group.entries.push_back(encounter_stage_entry());
    ScenarioFileSpec scenario;
    scenario.groups = {group};
    scenario.triggerGroups = {0};
    return write_scenario_data(scenario);
}

bool Fail(std::string* error, const std::string& what) {
    if (error != nullptr) *error = what;
    return false;
}

// The encounter stage's placement: the first stage's records with a second encounter point after the first
// (the first stays the talk data's point 0), whose one possible leader stands idle at kWholeStoryNearLeaderAt.
std::string NearGangPlacement(std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<PlacementRecordSpec> records;
    std::vector<std::pair<uint32_t, PlacedPasserbySpec>> standing;
    std::vector<std::pair<std::string, std::string>> firstStageFiles;  // already in the tree
    first_stage_wanderer_records(records, standing, firstStageFiles);
    AddEncounterPointRecords(records, standing, kWholeStoryNearPoint, kWholeStoryNearLeader, kWholeStoryNearLeaderAt, "What are you staring at?");
    return first_stage_street(records, files, standing);
}

// The encounter script of a leader ("encount/00_00_<talk id>.msg" below a language's wdr folder).
std::string LeaderScript(const std::string& wdr, uint32_t talkId) {
    char name[48];
    std::snprintf(name, sizeof name, "/encount/00_00_%08u.msg", talkId);
    return wdr + name;
}

}  // namespace whole_story_tree
}  // namespace

bool write_whole_story_tree(const std::string& root, std::string* error) {
    if (write_boot_data_tree(root, error).empty()) return false;
    // The field on the encounter stage; its chain gives way to the one story's.
    if (!write_encounter_stage(root, error)) return false;
    using namespace whole_story_tree;
    const std::string chain = StoryChain();
    std::vector<std::pair<std::string, std::string>> files;
    const std::string placement = NearGangPlacement(files);
    for (const char* suffix : {"_ja", "_zh", "_ko", "_en"}) {
        const std::string path = root + "/data/scenario" + suffix + "/scenario.bin";
        if (!write_file_bytes(path, chain)) return Fail(error, "cannot write " + path);
        const std::string wdr = root + "/data/wdr" + suffix;
        files.emplace_back(std::string("data/wdr") + suffix + "/pac/pac_STID_" + kEncounterStageFolder + ".bin", placement);
        // The near gang's leader talks as the first gang's does.
        std::error_code ec;
        std::filesystem::copy_file(LeaderScript(wdr, kBootEncounterLeader), LeaderScript(wdr, kWholeStoryNearLeader),
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) return Fail(error, "cannot copy " + LeaderScript(wdr, kBootEncounterLeader) + ": " + ec.message());
    }
    for (const auto& [relative, bytes] : files)
        if (!write_file_bytes(root + "/" + relative, bytes)) return Fail(error, "cannot write " + relative);
    return true;
}

}  // namespace zelk_test
