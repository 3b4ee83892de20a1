// The sound layer's four by-name story windows in the running game: the scenario state the game loads
// holds their flags and the names the sound system reads at its start name them, so each window opens
// while its first flag is set and its second clear, and closes once the second is set.
#include <gtest/gtest.h>

#include <string>

#include "src/msg/scenario_state.h"
#include "tests/e2e/game_driver.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {
namespace e2e_story_windows {

constexpr int64_t kAllWindows = 0xF;

// Sets the named flag in the loaded scenario state; false when the state names no such flag.
bool SetByName(const char* name) {
    int32_t group = -1, bit = -1;
    if (!CScenarioState::FindFlagByName(name, &group, &bit)) return false;
    CScenarioState::SetFlag(group, bit, 1);
    return true;
}

// Once the scenario state is ready the story reaches every window's first flag; some frames later, every
// window's second flag. A flag the state does not hold leaves its window shut, which the run then shows.
struct AdvanceStory {
    uint32_t firstAt = 0;
    void operator()(const e2e::Snapshot& last) {
        if (firstAt == 0 && last.Get("scenarioState.ready") == 1) {
            for (const zelk_test::StoryWindowFlagNames& w : zelk_test::story_window_flag_names()) SetByName(w.first);
            firstAt = last.frame + 1;
        } else if (firstAt != 0 && last.frame == firstAt + 3) {
            for (const zelk_test::StoryWindowFlagNames& w : zelk_test::story_window_flag_names()) SetByName(w.second);
        }
    }
};

}  // namespace e2e_story_windows
}  // namespace

TEST(E2eStoryWindows, EachByNameWindowOpensOnItsFirstFlagAndClosesOnItsSecond) {
    using namespace e2e_story_windows;
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;

    e2e::RunPlan plan;
    plan.author = [](const e2e::Snapshot&) { return e2e::PadRecord{}; };
    plan.recordName = "story_windows";
    plan.frameHook = AdvanceStory{};
    plan.frameLimit = 400;
    plan.stop = [seen = false](const e2e::Snapshot& s) mutable {
        seen = seen || s.Get("story.windows") != 0;
        return seen && s.Get("story.windows") == 0;
    };
    const e2e::RunResult run = e2e::RunGame(temp.path(), plan);
    ASSERT_EQ(run.exitCode, 0) << run.log;

    const e2e::Snapshot* ready = e2e::FirstWhere(run.snapshots, [](const e2e::Snapshot& s) { return s.Get("scenarioState.ready") == 1; });
    ASSERT_NE(ready, nullptr) << "the scenario state never became ready";
    for (const e2e::Snapshot& s : run.snapshots)
        if (s.frame <= ready->frame) { EXPECT_EQ(s.Get("story.windows"), 0) << "a window is open before its flag, frame " << s.frame; }

    const e2e::Snapshot* open = e2e::FirstWhere(run.snapshots, [](const e2e::Snapshot& s) { return s.Get("story.windows") != 0; }, ready->frame);
    ASSERT_NE(open, nullptr) << "no story window ever opened";
    EXPECT_EQ(open->Get("story.windows"), kAllWindows) << "every window opens on its first flag";
    const e2e::Snapshot* shut = e2e::FirstWhere(run.snapshots, [](const e2e::Snapshot& s) { return s.Get("story.windows") == 0; }, open->frame);
    ASSERT_NE(shut, nullptr) << "the windows stayed open after their second flags";
    EXPECT_EQ(shut->frame, open->frame + 4) << "they close on the frame the second flags are set";
}
