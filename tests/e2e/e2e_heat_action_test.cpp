// The street fight's heat action end to end: the new game opens on the first chapter's battle; once the
// protagonist's punches have filled his heat gauge and the enemy he faces is within reach, the heat action is
// offered, the
// heat-action button starts it, the manager loads, sets up, plays and closes it (the blow takes the enemy's
// health) and hands control back; the recording replays identically.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"
#include "tests/support/boot_data_street_fight.h"
#include "tests/support/boot_data_heat_action.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {
namespace e2e_heat_action {

constexpr int64_t kBattleMission = 401;
constexpr int64_t kBattleRunningPhase = 21;
constexpr uint16_t kPadHeat = 0x8000;    // the heavy-attack button (Y), which starts an offered heat action
constexpr uint32_t kAfterFrames = 60;   // frames the run goes on once the heat action is over
constexpr int64_t kIdle = 0, kLoad = 1, kSetup = 2, kPlay = 3, kClose = 4, kFinish = 5;  // the manager's states
constexpr int64_t kPlayerHeatState = 15;  // the fighter's heat-action state
constexpr int64_t kStateNeutral = 0, kStateAttack = 2;
constexpr uint16_t kPadPunch = 0x4000;     // the attack button (X)
constexpr int64_t kReachSq = 800 * 800;    // within 0.8 m (square millimetres): the fists reach over the bodies

bool FightRunning(const e2e::Snapshot& s) {
    return s.Get("mission.type") == kBattleMission && s.Get("missions.switch") == 0 &&
           s.Get("missions.mainPhase") == kBattleRunningPhase;
}
bool Offered(const e2e::Snapshot& s) { return FightRunning(s) && s.Get("hact.offered") == 1; }
bool Playing(const e2e::Snapshot& s) { return s.Get("hact.state") == kPlay; }

int64_t EnemyDistanceSq(const e2e::Snapshot& s) {
    const int64_t dx = s.Get("fighter.1.x_mm") - s.Get("fighter.0.x_mm");
    const int64_t dz = s.Get("fighter.1.z_mm") - s.Get("fighter.0.z_mm");
    return dx * dx + dz * dz;
}

// Standing, within reach of the enemy a punch every other frame; out of it a walk up to him (ahead).
e2e::PadRecord Punch(const e2e::Snapshot& last) {
    e2e::PadRecord r;
    if (last.Get("fighter.0.state") != kStateNeutral) return r;
    if (EnemyDistanceSq(last) >= kReachSq)
        r.left_y = e2e::kWalkStick;
    else if (last.frame % 2 == 0)
        r.buttons = kPadPunch;
    return r;
}

// Through the title into the battle; the player punches the enemy until the heat action is offered, then,
// while it is offered and has not begun, the heat button (pressed on one frame, let go on the next); then
// the pad is left alone.
struct Author {
    bool begun = false;
    e2e::PadRecord operator()(const e2e::Snapshot& last) {
        if (!FightRunning(last)) return e2e::PressThroughTheTitle(last);
        begun = begun || last.Get("hact.state") != kIdle;
        e2e::PadRecord r;
        if (begun) return r;
        if (!Offered(last)) return Punch(last);
        if (last.frame % 2 == 0) r.buttons = kPadHeat;
        return r;
    }
};

// The gauge rises only through the player's blows: every frame of the fight on which it rose, a punch of
// his (he stood in his attack) took the enemy's health, and the gauge rose by the gain factor for each
// point taken, up to its length. Answers the number of such frames.
int64_t ExpectTheGaugeRoseOnlyThroughHits(const std::vector<e2e::Snapshot>& run) {
    int64_t rises = 0;
    for (size_t i = 1; i < run.size(); ++i) {
        if (!FightRunning(run[i - 1]) || !FightRunning(run[i])) continue;
        const int64_t before = run[i - 1].Get("player.heat"), now = run[i].Get("player.heat");
        if (now <= before) continue;
        ++rises;
        const int64_t dealt = run[i - 1].Get("fighter.1.hp") - run[i].Get("fighter.1.hp");
        EXPECT_GT(dealt, 0) << "the gauge rose with no blow landed, frame " << run[i].frame;
        EXPECT_EQ(run[i - 1].Get("fighter.0.state"), kStateAttack) << "frame " << run[i].frame;
        EXPECT_EQ(now, std::min(before + zelk_test::kFightHeatPerPoint * dealt, run[i].Get("player.maxHeat")))
            << "frame " << run[i].frame;
    }
    return rises;
}

struct StopAfterTheHeatAction {
    uint32_t playedAt = 0, overAt = 0;
    bool operator()(const e2e::Snapshot& s) {
        if (playedAt == 0 && Playing(s)) playedAt = s.frame;
        if (playedAt != 0 && overAt == 0 && s.Get("hact.state") == kIdle) overAt = s.frame;
        return overAt != 0 && s.frame >= overAt + kAfterFrames;
    }
};

using e2e::FirstWhere;

}  // namespace e2e_heat_action
}  // namespace

TEST(E2eHact, AFullGaugeByTheEnemyOffersTheHeatActionWhoseRunTakesTheEnemysHealthAndHandsControlBack) {
    using namespace e2e_heat_action;
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;
    ASSERT_TRUE(zelk_test::write_street_fight_story_chain(temp.path(), &error)) << error;

    e2e::RunPlan author;
    author.author = Author{};
    author.recordName = "hact";
    author.stop = StopAfterTheHeatAction{};
    author.frameLimit = 1500;
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), author);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    ASSERT_FALSE(recorded.snapshots.empty());
    e2e::DumpWhenAsked(recorded);
    const e2e::Snapshot* running = FirstWhere(recorded.snapshots, &FightRunning);
    ASSERT_NE(running, nullptr) << "the fight never ran\n" << recorded.log;
    const auto& run = recorded.snapshots;
    // The new game's gauge starts empty and nothing is offered; the punches fill it (it rises through
    // nothing else), and a full gauge with the enemy within reach offers the heat action while he stands.
    EXPECT_EQ(running->Get("player.heat"), 0);
    EXPECT_EQ(running->Get("hact.offered"), 0);
    EXPECT_EQ(running->Get("hact.state"), kIdle);
    EXPECT_EQ(running->Get("hact.kind0"), 1) << "the battle put the manager into its fight mode";
    const e2e::Snapshot* offered = FirstWhere(run, &Offered);
    ASSERT_NE(offered, nullptr) << "the heat action was never offered; the last frame: " << run.back().frame;
    EXPECT_EQ(offered->Get("player.heat"), offered->Get("player.maxHeat"));
    EXPECT_GT(offered->Get("player.maxHeat"), 0);
    const int64_t health = offered->Get("fighter.1.hp");
    EXPECT_LT(health, zelk_test::kFightEnemyHealth) << "offered once the punches had landed";
    EXPECT_GT(health, zelk_test::kHeatActionDamage);
    EXPECT_GE(ExpectTheGaugeRoseOnlyThroughHits(run), zelk_test::kFightPunchesToFill);

    // The press: the player enters its heat-action state and the manager walks the states in order, each
    // once, back to idle; the player leads it.
    std::vector<int64_t> states;
    const e2e::Snapshot* pressed = nullptr;
    const e2e::Snapshot* playing = nullptr;
    const e2e::Snapshot* over = nullptr;
    for (const e2e::Snapshot& s : run) {
        if (&s < offered) continue;
        if (pressed == nullptr && s.Get("fighter.0.state") == kPlayerHeatState) pressed = &s;
        if (playing == nullptr && Playing(s)) playing = &s;
        const int64_t st = s.Get("hact.state");
        if (states.empty() || states.back() != st) states.push_back(st);
        if (playing != nullptr && over == nullptr && st == kIdle) over = &s;
    }
    ASSERT_NE(pressed, nullptr) << "the heat button never started the heat action";
    EXPECT_EQ(pressed->Get("hact.leader"), 0);
    ASSERT_NE(playing, nullptr) << "the heat action never played";
    ASSERT_NE(over, nullptr) << "the heat action never ended";
    EXPECT_EQ(states, (std::vector<int64_t>{kIdle, kLoad, kSetup, kPlay, kClose, kFinish, kIdle}));
    EXPECT_EQ(playing->Get("hact.entry"), 0);
    EXPECT_EQ(playing->Get("hact.leader"), 0);
    EXPECT_EQ(playing->Get("fighter.0.state"), kPlayerHeatState);

    // Its timeline: the heat it spends comes off the gauge, the blow takes its damage from the enemy at its
    // frame of the clock, not before, and the clock runs to the end of the camera's shot.
    const e2e::Snapshot* hit = nullptr;
    int64_t maxClock = 0;
    for (const e2e::Snapshot& s : run) {
        if (&s < playing || &s >= over) continue;
        if (hit == nullptr && s.Get("fighter.1.hp") < health) hit = &s;
        if (s.Get("hact.clock") > maxClock) maxClock = s.Get("hact.clock");
    }
    ASSERT_NE(hit, nullptr) << "the blow never landed";
    EXPECT_GT(hit->frame, playing->frame);
    EXPECT_GE(hit->Get("hact.clock"), int64_t(zelk_test::kHeatActionBlowFrame));
    EXPECT_EQ(hit->Get("fighter.1.hp"), health - zelk_test::kHeatActionDamage);
    EXPECT_GE(maxClock, int64_t(zelk_test::kHeatActionFrames) - 2);
    EXPECT_EQ(over->Get("player.heat"), offered->Get("player.maxHeat") - zelk_test::kHeatActionHeatCost);

    // Control back: the player leaves its heat-action state, the heat action counts as played, and with the
    // gauge no longer full it is not offered again; the enemy keeps the health the blow left.
    EXPECT_EQ(over->Get("fighter.0.state"), 0);
    EXPECT_EQ(over->Get("hact.played0"), 1);
    EXPECT_EQ(over->Get("hact.leader"), -1);
    const e2e::Snapshot& last = run.back();
    EXPECT_TRUE(FightRunning(last));
    EXPECT_EQ(last.Get("hact.state"), kIdle);
    EXPECT_EQ(last.Get("hact.offered"), 0);
    EXPECT_EQ(last.Get("fighter.0.state"), 0);
    EXPECT_EQ(last.Get("fighter.1.hp"), health - zelk_test::kHeatActionDamage);
    EXPECT_LT(last.frame, author.frameLimit);
    ASSERT_EQ(recorded.recording, "save/record_data/hact_00000000.rec");

    // The recording played back twice: each replay passes through the author's states, frame for frame.
    const e2e::RunPlan replay = e2e::ReplayOf(recorded);
    const e2e::RunResult first = e2e::RunGame(temp.path(), replay);
    ASSERT_EQ(first.exitCode, 0) << first.log;
    EXPECT_EQ(e2e::FirstDivergence(run, first.snapshots), "") << first.log;
    const e2e::RunResult second = e2e::RunGame(temp.path(), replay);
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_EQ(e2e::FirstDivergence(first.snapshots, second.snapshots), "") << second.log;
}

namespace {
namespace e2e_heat_action_again {

using e2e_heat_action::ExpectTheGaugeRoseOnlyThroughHits;
using e2e_heat_action::FightRunning;
using e2e_heat_action::kIdle;
using e2e_heat_action::kPlay;
using e2e_heat_action::kPadHeat;
using e2e_heat_action::Punch;

// The heat actions the run has played so far, counted on the manager's way back to idle from playing.
struct Plays {
    int32_t over = 0;
    bool playing = false;
    void See(const e2e::Snapshot& s) {
        if (s.Get("hact.state") == kPlay) playing = true;
        if (playing && s.Get("hact.state") == kIdle) {
            playing = false;
            ++over;
        }
    }
};

// Through the title into the battle; the player punches the enemy until the heat action is offered, then
// the heat button (pressed on one frame, let go on the next) while none runs; twice over, the punches
// filling the gauge again after the first.
struct Author {
    Plays plays;
    e2e::PadRecord operator()(const e2e::Snapshot& last) {
        if (!FightRunning(last)) return e2e::PressThroughTheTitle(last);
        plays.See(last);
        e2e::PadRecord r;
        if (plays.over >= 2 || last.Get("hact.state") != kIdle) return r;
        if (last.Get("hact.offered") != 1) return Punch(last);
        if (last.frame % 2 == 0) r.buttons = kPadHeat;
        return r;
    }
};

struct StopAfterTheSecond {
    Plays plays;
    uint32_t overAt = 0;
    bool operator()(const e2e::Snapshot& s) {
        plays.See(s);
        if (plays.over == 2 && overAt == 0) overAt = s.frame;
        return overAt != 0 && s.frame >= overAt + e2e_heat_action::kAfterFrames;
    }
};

}  // namespace e2e_heat_action_again
}  // namespace

TEST(E2eHact, ASecondHeatActionRunsItsWholeClockAndItsBlowLandsAgain) {
    using namespace e2e_heat_action_again;
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;
    ASSERT_TRUE(zelk_test::write_street_fight_story_chain(temp.path(), &error)) << error;

    e2e::RunPlan author;
    author.author = Author{};
    author.recordName = "hact_again";
    author.stop = StopAfterTheSecond{};
    author.frameLimit = 2500;
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), author);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    e2e::DumpWhenAsked(recorded);
    const auto& run = recorded.snapshots;

    // Each run of the heat action, from its play to the manager's return to idle: the clock's furthest frame,
    // and the enemy's health before and after. The gauge rose only through the punches, before each.
    struct Run {
        const e2e::Snapshot* from = nullptr;
        const e2e::Snapshot* to = nullptr;
        int64_t maxClock = 0;
    };
    std::vector<Run> runs;
    for (const e2e::Snapshot& s : run) {
        const int64_t st = s.Get("hact.state");
        if (st == e2e_heat_action::kPlay && (runs.empty() || runs.back().to != nullptr)) runs.push_back(Run{&s});
        if (runs.empty() || runs.back().to != nullptr) continue;
        runs.back().maxClock = std::max(runs.back().maxClock, s.Get("hact.clock"));
        if (st == kIdle) runs.back().to = &s;
    }
    ASSERT_EQ(runs.size(), 2u) << "the heat action did not run twice; the last frame: " << run.back().frame;
    for (size_t i = 0; i < runs.size(); ++i) {
        ASSERT_NE(runs[i].to, nullptr) << "run " << i << " never ended";
        EXPECT_GE(runs[i].maxClock, int64_t(zelk_test::kHeatActionFrames) - 2) << "run " << i << " ran its clock to the end";
        EXPECT_EQ(runs[i].to->Get("fighter.1.hp"), runs[i].from->Get("fighter.1.hp") - zelk_test::kHeatActionDamage)
            << "run " << i << "'s blow landed";
        EXPECT_GT(runs[i].to->Get("fighter.1.hp"), 0) << "the enemy stood through run " << i;
        EXPECT_EQ(runs[i].to->Get("fighter.0.state"), 0) << "control back after run " << i;
    }
    EXPECT_GT(runs[1].from->frame, runs[0].to->frame);
    EXPECT_LT(runs[1].from->Get("fighter.1.hp"), runs[0].to->Get("fighter.1.hp")) << "punches filled the gauge again";
    EXPECT_GE(ExpectTheGaugeRoseOnlyThroughHits(run), zelk_test::kFightPunchesToFill + 1);

    const e2e::RunPlan replay = e2e::ReplayOf(recorded);
    const e2e::RunResult first = e2e::RunGame(temp.path(), replay);
    ASSERT_EQ(first.exitCode, 0) << first.log;
    EXPECT_EQ(e2e::FirstDivergence(run, first.snapshots), "") << first.log;
}
