// The street fight end to end: the new game opens on the first chapter's battle, the fight runs on the
// fighter manager's fighters, and its win hands the game over to the first stage's field.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"
#include "tests/support/boot_data_fight175.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {
namespace e2e_fight {

constexpr int64_t kBattleMission = 401;

bool InBattle(const e2e::Snapshot& s) { return s.Get("mission.type") == kBattleMission; }

}  // namespace e2e_fight
}  // namespace

TEST(E2eFight, TheNewGameOpensOnTheFirstChaptersBattle) {
    using namespace e2e_fight;
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;
    ASSERT_TRUE(zelk_test::write_fight175_story_chain(temp.path(), &error)) << error;

    e2e::RunPlan author;
    author.author = [](const e2e::Snapshot& last) { return e2e::PressThroughTheTitle(last); };
    author.recordName = "fight";
    author.frameLimit = 1500;
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), author);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    if (std::getenv("E2E_DUMP") != nullptr) {
        for (const e2e::Snapshot& x : recorded.snapshots) {
            std::printf("F %u", x.frame);
            for (const e2e::Field& f : x.fields)
                if (f.name.rfind("actions.", 0) != 0) std::printf(" %s=%lld", f.name.c_str(), (long long)f.value);
            std::printf("\n");
        }
        std::printf("LOG %s\n", recorded.log.c_str());
    }
    bool battle = false;
    for (const e2e::Snapshot& s : recorded.snapshots) battle = battle || InBattle(s);
    EXPECT_TRUE(battle);
}
