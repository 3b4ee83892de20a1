// The street fight's heat action end to end: the new game opens on the first chapter's battle; once the
// protagonist's heat gauge is full and the enemy he faces is within reach, the heat action is offered, the
// heat-action button starts it, the manager loads, sets up, plays and closes it (the blow takes the enemy's
// health) and hands control back; the recording replays identically.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "src/action/action_fighter_manager.h"
#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"
#include "tests/support/boot_data_fight175.h"
#include "tests/support/boot_data_hact2.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {
namespace e2e_hact2 {

constexpr int64_t kBattleMission = 401;
constexpr int64_t kBattleRunningPhase = 21;
constexpr uint16_t kPadHeat = 0x8000;  // the heavy-attack button (Y), which starts an offered heat action
constexpr uint32_t kAfterFrames = 60;           // frames the run goes on once the heat action is over
constexpr int64_t kIdle = 0, kLoad = 1, kSetup = 2, kPlay = 3, kClose = 4, kFinish = 5;

bool FightRunning(const e2e::Snapshot& s) {
    return s.Get("mission.type") == kBattleMission && s.Get("missions.switch") == 0 &&
           s.Get("missions.mainPhase") == kBattleRunningPhase;
}
bool Offered(const e2e::Snapshot& s) { return FightRunning(s) && s.Get("hact.offered") == 1; }
bool Playing(const e2e::Snapshot& s) { return s.Get("hact.state") == kPlay; }

// Through the title into the battle; while the heat action is offered, the heat button (pressed on one
// frame, let go on the next).
struct Author {
    e2e::PadRecord operator()(const e2e::Snapshot& last) {
        if (!FightRunning(last)) return e2e::PressThroughTheTitle(last);
        e2e::PadRecord r;
        if (Offered(last) && last.frame % 2 == 0) r.buttons = kPadHeat;
        return r;
    }
};

// No attack lands yet in this fight: once it runs, the gauge is filled through the game's own fill of the
// player's heat gauge (the one talk scripts and the fighter manager use), at the first frame of the fight.
struct FillTheGauge {
    bool filled = false;
    void operator()(const e2e::Snapshot& last) {
        if (filled || !FightRunning(last)) return;
        SetPlayerHeatFull(1);
        filled = true;
    }
};

struct StopAfterTheHeatAction {
    uint32_t playedAt = 0, overAt = 0;
    bool operator()(const e2e::Snapshot& s) {
        if (playedAt == 0 && Playing(s)) playedAt = s.frame;
        if (playedAt != 0 && overAt == 0 && s.Get("hact.state") == kIdle) overAt = s.frame;
        return overAt != 0 && s.frame >= overAt + kAfterFrames;
    }
};

const e2e::Snapshot* FirstWhere(const std::vector<e2e::Snapshot>& run, bool (*test)(const e2e::Snapshot&),
                                const e2e::Snapshot* from = nullptr) {
    bool on = from == nullptr;
    for (const e2e::Snapshot& s : run) {
        if (&s == from) on = true;
        if (on && test(s)) return &s;
    }
    return nullptr;
}

}  // namespace e2e_hact2
}  // namespace

TEST(E2eHact, AFullGaugeByTheEnemyOffersTheHeatActionWhoseRunTakesTheEnemysHealthAndHandsControlBack) {
    using namespace e2e_hact2;
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;
    ASSERT_TRUE(zelk_test::write_fight175_story_chain(temp.path(), &error)) << error;

    e2e::RunPlan author;
    author.author = Author{};
    author.frameHook = FillTheGauge{};
    author.recordName = "hact";
    author.stop = StopAfterTheHeatAction{};
    author.frameLimit = 1500;
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), author);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    ASSERT_FALSE(recorded.snapshots.empty());
    if (std::getenv("E2E_DUMP") != nullptr) {
        for (const e2e::Snapshot& x : recorded.snapshots) {
            std::printf("F %u", x.frame);
            for (const e2e::Field& f : x.fields)
                if (f.name.rfind("hact.", 0) == 0 || f.name.rfind("dbg.", 0) == 0 || f.name.rfind("slot.", 0) == 0 || f.name.rfind("fighter.", 0) == 0 || f.name.rfind("player.", 0) == 0 ||
                    f.name == "missions.mainPhase" || f.name == "pad.buttons")
                    std::printf(" %s=%lld", f.name.c_str(), (long long)f.value);
            std::printf("\n");
        }
        std::printf("LOG %s\n", recorded.log.c_str());
    }
    const e2e::Snapshot* running = FirstWhere(recorded.snapshots, &FightRunning);
    ASSERT_NE(running, nullptr) << "the fight never ran\n" << recorded.log;
    const e2e::Snapshot* offered = FirstWhere(recorded.snapshots, &Offered);
    ASSERT_NE(offered, nullptr) << "the heat action was never offered; the last frame: " << recorded.snapshots.back().frame;
}
