// The staged battle's start end to end: the new game opens on the first chapter's battle, whose disposition
// puts the protagonist somewhere of its own. Once the disposition is in, the mission stack takes that place
// (before the player is placed), the disposition's enemy model goes to the character preload, and the
// battle's start caption, started as the fight is uncovered, shows under the HUD lock the battle holds until
// it hands the player control; the recording replays identically.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"
#include "tests/support/boot_data_staged_battle_start.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {
namespace e2e_staged_battle_start {

constexpr int64_t kBattleMission = 401;
constexpr int64_t kRunningPhase = 21;
constexpr int64_t kUncoverPhase = 16;  // the phase that uncovers the fight and starts its start caption
constexpr int64_t kPlacePhase = 7;     // the phase that places the player
constexpr int64_t kStagedCaptionMode = 1;
constexpr uint32_t kRunningFrames = 30;  // frames the run goes on once the fight runs

bool InBattle(const e2e::Snapshot& s) { return s.Get("mission.type") == kBattleMission; }
// The battle's phase: while the switch to it runs it is the incoming mission, then the main one.
int64_t Phase(const e2e::Snapshot& s) {
    return s.Get(s.Get("missions.switch") != 0 ? "missions.nextPhase" : "missions.mainPhase");
}
bool Running(const e2e::Snapshot& s) { return InBattle(s) && s.Get("missions.switch") == 0 && Phase(s) == kRunningPhase; }

// Through the title into the new game; the battle is left to stage itself.
e2e::PadRecord Author(const e2e::Snapshot& last) {
    if (InBattle(last)) return {};
    return e2e::PressThroughTheTitle(last);
}

struct StopWhenRunning {
    uint32_t runningFrom = 0;
    bool operator()(const e2e::Snapshot& s) {
        if (runningFrom == 0 && Running(s)) runningFrom = s.frame;
        return runningFrom != 0 && s.frame >= runningFrom + kRunningFrames;
    }
};

using e2e::FirstWhere;

}  // namespace e2e_staged_battle_start
}  // namespace

TEST(E2eBattleStart, TheStagedBattleStartsAtItsDispositionsPlaceAndShowsItsStartCaptionBeforeTheHandOver) {
    using namespace e2e_staged_battle_start;
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;
    ASSERT_TRUE(zelk_test::write_staged_battle_start(temp.path(), &error)) << error;

    e2e::RunPlan author;
    author.author = &Author;
    author.recordName = "battlestart";
    author.stop = StopWhenRunning{};
    author.frameLimit = 3000;
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), author);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    ASSERT_FALSE(recorded.snapshots.empty());
    e2e::DumpWhenAsked(recorded);
    const std::vector<e2e::Snapshot>& run = recorded.snapshots;

    const e2e::Snapshot* running = FirstWhere(run, &Running);
    ASSERT_NE(running, nullptr) << "the fight never ran; the last frame: " << run.back().frame << "\n" << recorded.log;

    // Between the disposition's arrival and the player's placement the stack already holds the battle's
    // start: the disposition put it there, not the placement.
    const int64_t startX = int64_t(zelk_test::kStagedBattlePlayerStart[0] * 1000.0f);
    const int64_t startZ = int64_t(zelk_test::kStagedBattlePlayerStart[2] * 1000.0f);
    const e2e::Snapshot* staged = FirstWhere(run, [](const e2e::Snapshot& s) { return InBattle(s) && Phase(s) >= 4 && Phase(s) <= 6; });
    ASSERT_NE(staged, nullptr) << "the staging never passed the disposition's wait";
    EXPECT_EQ(staged->Get("stack.x_mm"), startX);
    EXPECT_EQ(staged->Get("stack.z_mm"), startZ);
    EXPECT_EQ(staged->Get("stack.heading"), zelk_test::kStagedBattlePlayerHeading);
    // The enemy's model, and not the protagonist's, went to the character preload.
    EXPECT_EQ(staged->Get("dispose.preloadPending"), 0);
    EXPECT_EQ(staged->Get("dispose.preloaded"), 1);
    const e2e::Snapshot* placed = FirstWhere(run, [](const e2e::Snapshot& s) { return InBattle(s) && Phase(s) == kPlacePhase; });
    ASSERT_NE(placed, nullptr);
    EXPECT_GT(placed->frame, staged->frame);
    // The player stands there when the fight runs.
    EXPECT_EQ(running->Get("fighter.0.player"), 1);
    EXPECT_EQ(running->Get("fighter.0.x_mm"), startX);
    EXPECT_EQ(running->Get("fighter.0.z_mm"), startZ);

    // The uncovering starts the staged fight's start caption, which shows while the battle still holds the
    // HUD lock and before the player gets control.
    const e2e::Snapshot* uncovered = FirstWhere(run, [](const e2e::Snapshot& s) { return InBattle(s) && Phase(s) == kUncoverPhase; });
    ASSERT_NE(uncovered, nullptr);
    const e2e::Snapshot* caption = FirstWhere(
        run, [](const e2e::Snapshot& s) { return InBattle(s) && s.Get("caption.battle") == 1 && s.Get("caption.shown") == 1; },
        int64_t(uncovered->frame) - 1);
    ASSERT_NE(caption, nullptr) << "the battle's start caption never showed";
    EXPECT_EQ(caption->Get("caption.mode"), kStagedCaptionMode);
    EXPECT_LE(caption->frame, running->frame + int64_t(kRunningFrames));

    // The recording played back: the replay passes through the author's states, frame for frame.
    e2e::RunPlan replay = e2e::ReplayOf(recorded);
    const e2e::RunResult first = e2e::RunGame(temp.path(), replay);
    ASSERT_EQ(first.exitCode, 0) << first.log;
    EXPECT_EQ(e2e::FirstDivergence(recorded.snapshots, first.snapshots), "") << first.log;
}
