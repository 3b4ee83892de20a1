// What the end of a match leaves behind once its end wait is over: a won game counts one more win, and the
// running mission hears that the match is over, whether the game was won or lost.
#include "tests/src/minigame/16Shogi/shogi_flow_fixture.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/tick_clock.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "tests/support/scenario_state_writer.h"

using namespace mng_shogi;

namespace {

// A mission that only remembers what it was told.
class ListeningMission : public CMission {
public:
    // Each call adds an entry, so the test can check how often the mission was told as well as
    // which value it got.
    void Notify(int32_t state) override { heard.push_back(state); }
    std::vector<int32_t> heard;
};

// Runs one match at a time against a private save record, scenario state and mission. These
// replace globals, so SetUp stores the old save pointer and mission, and TearDown puts them back.
class ShogiMatchEnd : public shogi_test::ShogiFlow {
protected:
    void SetUp() override {
        shogi_test::ShogiFlow::SetUp();
        plat::os::SetManualTickClock(true, 5000000, 0);
        // A live scenario state over a save record of its own, so that the named win counter really counts.
        savedData = g_pSaveData;
        data = std::make_unique<CSaveData>();
        data->ResetGameData();
        g_pSaveData = data.get();
        zelk_test::ScenarioStateDesc d;
        zelk_test::ScenarioStateDesc::Group g;
        g.name = "SHOG";
        // One group holds flags F0 to F999, and named flag i maps to entry i of group 0. A flag
        // number the match uses must therefore stay below 1000.
        for (int i = 0; i < 1000; ++i) g.flags.push_back("F" + std::to_string(i));
        d.groups.push_back(g);
        for (uint16_t i = 0; i < 1000; ++i) d.namedFlags.push_back({0, i});
        for (uint16_t i = 0; i < 20; ++i) {
            d.counters.push_back({"C" + std::to_string(i), -30000, 30000});
            d.namedCounters.push_back({i, i});
        }
        // The image is a member, so its bytes remain valid until after TearDown has destroyed the
        // scenario state.
        scenarioImage = zelk_test::write_scenario_state(d);
        ASSERT_NE(CScenarioState::CreateFromImage(scenarioImage.data(), uint32_t(scenarioImage.size())), nullptr);
        savedMission = CurrentMissionStandIn;
        CurrentMissionStandIn = &mission;
    }
    // The win flag is cleared while the scenario state still exists. The state is destroyed before
    // the save pointer goes back, and the private record itself lives on until the fixture is
    // destroyed.
    void TearDown() override {
        CurrentMissionStandIn = savedMission;
        CScenarioState::SetNamedFlag(kShogiWinFlag, 0);
        // These tables are reached through Tables() and outlive the match, so positions left here
        // could count as repetitions in a later test.
        std::memset(Tables().hashHistory, 0, sizeof(Tables().hashHistory));
        std::memset(Tables().checkHistory, 0, sizeof(Tables().checkHistory));
        plat::os::SetManualTickClock(false);
        shogi_test::ShogiFlow::TearDown();
        CScenarioState::Destroy();
        g_pSaveData = savedData;
    }
    // The position, record and time limit are filled in before the match's own StartMatch call,
    // which begins play from them. Setting current then lets the manager run this match.
    void StartMatch() {
        MountFiles({});
        shogi = new CActionShogiManager;
        match = shogi->match;
        match->position->Setup(0, kInitialDiagram, hands);
        SetRecordText(match->record, kRecordTakeBackText, kTakeBackText);
        SetRecordInt(match->record, kRecordStrategy, 1);
        match->timeLimit = 300.0f;
        match->StartMatch("", kSente, shogi->listener);
        shogi->current = match;
    }
    // The manager is deleted before its archive is unmounted. The match pointer is stale from here
    // until the next StartMatch.
    void StopMatch() {
        delete shogi;
        shogi = nullptr;
        vqd::archive_unmount(mount);
        mount = 0;
    }

    std::vector<uint8_t> scenarioImage;
    std::unique_ptr<CSaveData> data;
    CSaveData* savedData = nullptr;
    uint8_t hands[kHandBytes] = {};
    ListeningMission mission;
    CMission* savedMission = nullptr;
    CActionShogiTaikyoku* match = nullptr;
};

TEST_F(ShogiMatchEnd, AWinCountsOnceAndTheMissionHearsTheEndEitherWay) {
    struct Case { bool won; int32_t wins; };
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.won ? "won" : "lost");
        StartMatch();
        // One mission object serves both rounds, so the won round's entry has to go before the
        // lost round is checked.
        mission.heard.clear();
        CScenarioState::SetNamedFlag(kShogiWinFlag, c.won ? 1 : 0);
        // The counter keeps the won round's count, so each round compares with its own starting
        // value instead of zero.
        const int32_t before = CScenarioState::GetNamedCounter(kShogiWinCounter);
        match->StartEnding();
        // Exactly kEndWaitFrames updates must change nothing. The single update after the loop is
        // the one that counts the win and tells the mission.
        for (int i = 0; i < kEndWaitFrames; ++i) match->Update();
        EXPECT_TRUE(mission.heard.empty()) << "not before the wait is over";
        EXPECT_EQ(CScenarioState::GetNamedCounter(kShogiWinCounter), before);
        match->Update();
        EXPECT_EQ(CScenarioState::GetNamedCounter(kShogiWinCounter), before + c.wins);
        EXPECT_EQ(mission.heard, std::vector<int32_t>{1});
        // The idle match counts nothing more.
        match->Update();
        EXPECT_EQ(CScenarioState::GetNamedCounter(kShogiWinCounter), before + c.wins);
        EXPECT_EQ(mission.heard.size(), 1u);
        StopMatch();
    }
}

}  // namespace
