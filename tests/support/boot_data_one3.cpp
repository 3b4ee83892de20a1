#include "tests/support/boot_data_one3.h"

#include <cstdint>
#include <vector>

#include "tests/support/boot_data_enc175.h"
#include "tests/support/boot_data_enc3.h"
#include "tests/support/boot_data_fight175.h"
#include "tests/support/boot_data_save175.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/par_writer.h"
#include "tests/support/scenario_file_writer.h"

namespace zelk_test {
namespace {
namespace one3_tree {

constexpr uint32_t kGroup = 1;

// The fight's story chain (boot, title, the first chapter's battle started by the new game's start flag,
// the field its win hands over to), the notice sheet's entry and the street encounter's battle.
std::string StoryChain() {
    ScenarioGroupSpec group;
    group.name = std::string("system");
    group.number = kGroup;
    fight175_scenario_entries(kGroup, group.entries);
    save175_scenario_entries(kGroup, group.entries);
    group.entries.push_back(enc3_street_encounter_entry());
    ScenarioFileSpec scenario;
    scenario.groups = {group};
    scenario.triggerGroups = {0};
    return write_scenario_data(scenario);
}

}  // namespace one3_tree
}  // namespace

bool write_one3_tree(const std::string& root, std::string* error) {
    if (write_boot_data_tree(root, error).empty()) return false;
    // The field on the encounter stage; its chain gives way to the one story's.
    if (!write_enc3_encounter_stage(root, error)) return false;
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
