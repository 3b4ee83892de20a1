#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "src/mission/mission_flags.h"
#include "src/action/action_base.h"
#include "src/hact/hact_manager.h"
#include "port/button_assignment.h"
#include "src/msg/ccc.h"
#include "src/minigame/05Billiard/billiard_camera.h"
#include "src/minigame/05Billiard/billiard_context.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_live_view.h"
#include "src/minigame/05Billiard/billiard_model.h"
#include "src/minigame/05Billiard/billiard_task_table.h"
#include "src/mission/mt_random.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_players.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_screen_helpers.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/minigame/05Billiard/billiard_hall_fixture.h"
#include "tests/support/billiard_layouts.h"
#include "tests/support/cse_projects.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"

namespace {

using namespace mng_billiard;

// The three statistics formats as the string table binds them, for the time of a test.
class BoundResultFormats {
public:
    BoundResultFormats()
        : saved{BilliardsResultFormatText1, BilliardsResultFormatText2, BilliardsResultFormatText3} {
        BilliardsResultFormatText1 = "R %5s|F %5s|C %5s|K %5s|N %5s";
        BilliardsResultFormatText2 =
            "%s%-10s%s|%s%10s\n%s%-5s%s|%s%5s\n%s%-5s%s|%s%5s\n%s%-5s%s|%s%5s\n%s%-5s%s|%s%5s\n%s%-5s%s|%s%5s\n";
        BilliardsResultFormatText3 = "%s%-10s%s|%s%10s\n%s%-5s%s|%s%5s\n";
    }
    ~BoundResultFormats() {
        BilliardsResultFormatText1 = saved[0];
        BilliardsResultFormatText2 = saved[1];
        BilliardsResultFormatText3 = saved[2];
    }

private:
    const char* saved[3];
};

constexpr const char* kY = "<Color:255,255,0,255>";
constexpr const char* kW = "<Color:255,255,255,255>";

TEST(BilliardResultText, RatesCountsAndTheColoursOfTheBetterValue) {
    BoundResultFormats formats;
    const char* const names[2] = {"A", "B"};
    const BilliardResultStats stats[2] = {{8, 1, 6, 2, 0, 1}, {0, 3, 0, 2, 1, 0}};
    char text[1024];
    FormatBilliardResultText(text, sizeof text, stats, names, true, false);
    EXPECT_STREQ(text, "R 75.0%|F  1回|C  2回|K  0回|N  1回");

    FormatBilliardResultText(text, sizeof text, stats, names, false, false);
    const std::string two = text;
    const std::string rows[] = {
        std::string(kW) + "A         " + kW + "|" + kW + "         B",
        std::string(kY) + "75.0%" + kW + "|" + kW + " 0.0%",  // no shots: 0.0 percent
        std::string(kY) + " 1回" + kW + "|" + kW + " 3回",       // fewer fouls is better
        std::string(kW) + " 2回" + kW + "|" + kW + " 2回",       // equal: both white
        std::string(kW) + " 0回" + kW + "|" + kY + " 1回",
        std::string(kY) + " 1回" + kW + "|" + kW + " 0回",
    };
    size_t at = 0;
    for (const std::string& row : rows) {
        const size_t found = two.find(row + "\n", at);
        ASSERT_NE(found, std::string::npos) << row << "\nin\n" << two;
        at = found + row.size();
    }

    FormatBilliardResultText(text, sizeof text, stats, names, false, true);
    EXPECT_EQ(std::string(text), std::string(kW) + "A         " + kW + "|" + kW + "         B\n" + kY + "75.0%" + kW +
                                     "|" + kW + " 0.0%\n");

    char small[12];
    FormatBilliardResultText(small, sizeof small, stats, names, false, false);
    EXPECT_EQ(std::string(small).size(), sizeof small - 1) << "cut, and terminated inside the buffer";
}

TEST(BilliardResultText, TheWalkwaySideTheAimLineMeetsFirst) {
    struct Case {
        float x, z, dx, dz;
        int32_t side;
    };
    const Case cases[] = {
        {0.0f, 0.0f, -1.0f, 0.0f, 0}, {0.0f, 0.0f, 0.0f, -1.0f, 1}, {0.0f, 0.0f, 1.0f, 0.0f, 2},
        {0.0f, 0.0f, 0.0f, 1.0f, 3},  {1.9f, 0.0f, 1.0f, 1.0f, 2},  {0.0f, 1.3f, 1.0f, 1.0f, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BilliardResultWalkwaySide(c.x, c.z, c.dx, c.dz), c.side) << c.x << "," << c.z << " " << c.dx << "," << c.dz;
}

class BilliardResultFlow : public BilliardHallTest {
protected:
    void SetUp() override {
        BilliardHallTest::SetUp();
        scene = std::make_unique<CBilliardScene>(0);
        result = new CBilliardTaskResult;
        reward = new CBilliardTaskReward(nullptr);
        ASSERT_TRUE(scene->m_tasks->Add(result));
        ASSERT_TRUE(scene->m_tasks->Add(reward));
    }
    void TearDown() override {
        scene.reset();
        BilliardHallTest::TearDown();
    }
    void Press() {
        scene->m_pads[0]->Record(0, 0.0f, 0.0f, 0.0f, 0.0f);
        scene->m_pads[0]->Record(BilliardDecideMask(), 0.0f, 0.0f, 0.0f, 0.0f);
    }
    // Runs the result until it ends or starts the reward, pressing confirm where it waits for the player;
    // records whether a win screen was up.
    void Run(int frames = 1000) {
        for (int f = 0; f < frames && !result->IsIdle() && !result->IsInState(&CBilliardTaskResult::WaitReward); ++f) {
            if (result->IsInState(&CBilliardTaskResult::WaitStatistics) ||
                (result->IsInState(&CBilliardTaskResult::WaitCelebration) && result->m_frames > 180)) {
                statisticsShown |= result->IsInState(&CBilliardTaskResult::WaitStatistics);
                Press();
            }
            result->Update();
            if (result->m_winScreen >= 0) winScreen = result->m_winScreen;
            if (result->m_jingle >= 0) jingle = result->m_jingle;
            celebrated |= result->IsInState(&CBilliardTaskResult::WaitCelebration);
        }
    }

    std::unique_ptr<CBilliardScene> scene;
    CBilliardTaskResult* result = nullptr;
    CBilliardTaskReward* reward = nullptr;
    int32_t winScreen = -1;
    int32_t jingle = -1;
    bool statisticsShown = false;
    bool celebrated = false;
};

// The main task makes the result task in the running scene: the result brings its choice window into the
// scene's task list.
TEST_F(BilliardResultFlow, TheResultTaskAddsItsChoiceWindowToTheScenesTasks) {
    CBilliardTaskList& tasks = *scene->m_tasks;
    const uint64_t before = tasks.Count();
    auto* another = new CBilliardTaskResult;
    ASSERT_NE(another->m_select, nullptr);
    EXPECT_EQ(tasks.Count(), before + 1);
    bool listed = false;
    for (uint64_t i = 0; i < tasks.Count(); ++i) listed |= tasks.At(i) == another->m_select;
    EXPECT_TRUE(listed);
    EXPECT_EQ(another->m_select->GetId(), kBilliardSelectWindowId);
    delete another;
}

TEST_F(BilliardResultFlow, PracticeAloneShowsTheStatisticsThenGoesStraightToTheClosingTalk) {
    scene->m_matchSettings.versus = 0;
    BilliardResultStart start{};
    start.outcome.noWinner = 0;
    result->Start(start);
    Run();
    EXPECT_TRUE(result->IsIdle());
    EXPECT_TRUE(statisticsShown);
    EXPECT_FALSE(celebrated);
    EXPECT_EQ(winScreen, -1);
    EXPECT_TRUE(reward->IsIdle()) << "no reward";
    EXPECT_EQ(scene->m_sceneFlags & kBilliardSceneHudHold, 0) << "the HUD hold ends with the result";
    EXPECT_EQ(result->GetBinding(kBindDraw10), nullptr);
}

// The statistics wait for the players' own inputs: a pad that nobody plays on in a game against the CPU does
// not close them.
TEST_F(BilliardResultFlow, TheStatisticsCloseOnlyFromAPlayersOwnInput) {
    scene->m_matchSettings.versus = 1;
    scene->m_matchSettings.isCpu[1] = 1;
    scene->m_matchSettings.character[1] = 15;
    BilliardResultStart start{};
    start.shownPlayer = 1;  // a CPU without a number: no pose at the table end
    result->Start(start);
    for (int f = 0; f < 10 && !result->IsInState(&CBilliardTaskResult::WaitStatistics); ++f) result->Update();
    ASSERT_TRUE(result->IsInState(&CBilliardTaskResult::WaitStatistics));
    scene->m_pads[1]->Record(0, 0.0f, 0.0f, 0.0f, 0.0f);
    scene->m_pads[1]->Record(BilliardDecideMask(), 0.0f, 0.0f, 0.0f, 0.0f);
    result->Update();
    EXPECT_TRUE(result->IsInState(&CBilliardTaskResult::WaitStatistics)) << "the second pad belongs to nobody";
    Press();
    result->Update();
    EXPECT_FALSE(result->IsInState(&CBilliardTaskResult::WaitStatistics)) << "the first player's pad closes them";
}

TEST_F(BilliardResultFlow, WinScreenAndRewardByOpponentAndOutcome) {
    struct Case {
        int32_t isCpu1, character1, winner, noWinner;
        int32_t winScreen;
        bool reward;
        int32_t jingle;  // 24 win, 25 lose
        bool versus = false;
    };
    const Case cases[] = {
        {1, 3, 0, 0, 0, true, 24},     // beaten numbered opponent: you win, then the prize shot
        {1, 3, 1, 0, 1, false, 25},    // lost: you lose
        {1, 3, 0, 1, -1, false, -1},   // no winner: no win screen, no reward
        {1, 15, 0, 0, 0, false, 24},   // an opponent without a number gets no reward
        {0, 0, 1, 0, 1, false, 25},    // another human
        {0, 0, 0, 0, 2, false, 24, true},  // versus: the first player's screen
        {0, 0, 1, 0, 3, false, 24, true},  // versus: the second player wins with the win jingle too
    };
    for (const Case& c : cases) {
        Flag(622, c.versus ? 1 : 0);
        jingle = -1;
        scene->m_matchSettings.versus = 1;
        scene->m_matchSettings.isCpu[0] = 0;
        scene->m_matchSettings.isCpu[1] = uint8_t(c.isCpu1);
        scene->m_matchSettings.character[1] = uint8_t(c.character1);
        winScreen = -1;
        BilliardResultStart start{};
        start.outcome.winner = c.winner;
        start.outcome.noWinner = c.noWinner;
        start.rewardLevel = 0.5f;
        result->Start(start);
        Run();
        EXPECT_EQ(winScreen, c.winScreen) << c.character1 << " " << c.winner << " " << c.noWinner;
        EXPECT_EQ(jingle, c.jingle) << c.character1 << " " << c.winner << " " << c.noWinner << " " << c.versus;
        EXPECT_EQ(result->IsInState(&CBilliardTaskResult::WaitReward), c.reward) << c.character1 << " " << c.winner;
        if (c.reward) {
            EXPECT_FLOAT_EQ(reward->m_level, 0.5f);
            EXPECT_TRUE(IsBilliardRewardSeen(c.character1)) << "the first reward marks the opponent";
            EXPECT_EQ(reward->GetRewardRow(), 0);
            reward->ResetHandlers();
        }
    }
}

// The celebration lasts as long as its camera move: a press of player 0 after the first 180 frames neither ends
// it nor cuts the move short, and without any press it ends all the same.
TEST_F(BilliardResultFlow, TheCelebrationEndsWhenItsCameraMoveIsDone) {
    auto* camera = new CBilliardTaskCamera(nullptr);
    ASSERT_TRUE(scene->m_tasks->Add(camera));
    scene->m_matchSettings.versus = 1;
    scene->m_matchSettings.isCpu[1] = 0;
    constexpr uint32_t kMove = 240;
    for (const bool press : {true, false}) {
        BilliardResultStart start{};
        start.outcome.winner = 1;  // no reward to follow
        result->Start(start);
        int32_t f = 0;
        for (; f < 100 && !result->IsInState(&CBilliardTaskResult::StartWait); ++f) {
            if (result->IsInState(&CBilliardTaskResult::WaitStatistics)) Press();
            result->Update();
        }
        ASSERT_TRUE(result->IsInState(&CBilliardTaskResult::StartWait)) << press;
        camera->Start(0, kMove, 1, 0);  // the winners' view, held until the wait ends
        result->m_waitTimer = 0;
        result->Update();
        ASSERT_TRUE(result->IsInState(&CBilliardTaskResult::WaitCelebration)) << press;
        uint32_t frames = 0;
        while (result->IsInState(&CBilliardTaskResult::WaitCelebration) && frames < 1000) {
            if (press && result->m_frames > 180) Press();
            else scene->m_pads[0]->Record(0, 0.0f, 0.0f, 0.0f, 0.0f);
            camera->Update();
            result->Update();
            ++frames;
        }
        EXPECT_EQ(frames, kMove) << "pressed: " << press;
        EXPECT_TRUE(camera->IsDone());
    }
    scene->m_tasks->Remove(camera);
}

TEST(BilliardReward, RowsAndPrizesAlongTheTable) {
    struct Row {
        float level;
        int32_t row;
    };
    for (const Row r : {Row{0.0f, 2}, Row{1.0f / 3.0f, 0}, Row{0.5f, 0}, Row{2.0f / 3.0f, 1}, Row{1.0f, 1}, Row{5.0f, 1}})
        EXPECT_EQ(BilliardRewardRow(r.level), r.row) << r.level;
    struct Prize {
        int32_t row;
        float x;
        int32_t prize;
    };
    const Prize prizes[] = {{0, 0.5f, 3}, {2, 0.5f, 3}, {1, 0.5f, 2}, {0, -1.0f, 0}, {2, -1.0f, 1}, {1, 1.4f, 3}};
    for (const Prize& p : prizes) EXPECT_EQ(BilliardRewardPrize(p.row, p.x), p.prize) << p.row << " " << p.x;
    EXPECT_EQ(kBilliardRewardItems[BilliardRewardPrize(0, 0.5f)], 460);
    EXPECT_EQ(kBilliardRewardItems[BilliardRewardPrize(1, 0.5f)], 77);
    EXPECT_EQ(kBilliardRewardItems[BilliardRewardPrize(2, -1.0f)], 78);
    EXPECT_EQ(BilliardRewardBoardPercent(1.3060675f), 0);
    EXPECT_EQ(BilliardRewardBoardPercent(0.0f), 50);
    EXPECT_EQ(BilliardRewardBoardPercent(-5.0f), 100);
    EXPECT_EQ(BilliardRewardBoardPercent(5.0f), 0);
}

TEST_F(BilliardHallTest, RewardSeenBytesExistOnlyForOpponentsBelowTwenty) {
    uint8_t* record = GetBilliardRecord();
    ASSERT_NE(record, nullptr);
    uint8_t before[kBilliardRecordBytes];
    for (uint32_t i = 0; i < kBilliardRecordBytes; ++i) before[i] = record[i];
    SetBilliardRewardSeen(20);
    SetBilliardRewardSeen(-1);
    for (uint32_t i = 0; i < kBilliardRecordBytes; ++i) EXPECT_EQ(record[i], before[i]) << i;
    EXPECT_FALSE(IsBilliardRewardSeen(20));
    EXPECT_FALSE(IsBilliardRewardSeen(19));
    SetBilliardRewardSeen(19);
    EXPECT_TRUE(IsBilliardRewardSeen(19));
    EXPECT_EQ(record[kBilliardRecordTutorialAt], before[kBilliardRecordTutorialAt]) << "the tutorial byte is untouched";
    for (int32_t n = 0; n < kBilliardRecordOpponents; ++n)
        EXPECT_EQ(record[kBilliardRecordOpponentsAt + uint32_t(n)], before[kBilliardRecordOpponentsAt + uint32_t(n)]);
}

TEST_F(BilliardHallTest, ASecondWinAgainstTheSameOpponentSkipsTheGreeting) {
    CBilliardScene scene(0);
    scene.m_matchSettings.isCpu[1] = 1;
    scene.m_matchSettings.character[1] = 2;
    CBilliardTaskReward reward(nullptr);
    reward.Start(0.0f);
    EXPECT_TRUE(reward.IsInState(&CBilliardTaskReward::SetGreetingFlag)) << "the first win greets";
    reward.Update();
    EXPECT_TRUE(IsSet(1253)) << "the greeting flag of opponent index 1";
    reward.Start(0.0f);
    EXPECT_TRUE(reward.IsInState(&CBilliardTaskReward::ResetTable)) << "the second win goes straight to the table";
}

}  // namespace

namespace {

// A reward in a hall whose heat-action manager knows the billiards cut-ins.
class BilliardRewardCutIns : public BilliardHallTest {
protected:
    void SetUp() override {
        BilliardHallTest::SetUp();
        scene = std::make_unique<CBilliardScene>(0);
        heat = new CActionHActManager(112, 0, 0, kActionNoParent);
        zelk_test::HActCsvSpec spec;
        for (const char* name : {"MGM_23190", "MGM_23230", "MGM_23940"}) {
            zelk_test::HActCsvEntry e;
            e.name = name;
            e.archiveNo = 23190;
            spec.entries.push_back(e);
        }
        bytes = zelk_test::write_hact_table(spec);
        ASSERT_TRUE(zelk_test::InstallHActTable(heat, bytes));
        heat->Reinitialize();  // heat actions enabled and idle, as on a running stage
        heat->ApplyStateChange();
        reward = new CBilliardTaskReward(nullptr);
        ASSERT_TRUE(scene->m_tasks->Add(reward));
    }
    void TearDown() override {
        scene.reset();
        // The test's action manager forgets its actions without destroying them: the heat-action manager
        // (and the archives it asked for) goes here.
        if (heat != nullptr) heat->DestroyNow();
        BilliardHallTest::TearDown();
    }
    std::unique_ptr<CBilliardScene> scene;
    CActionHActManager* heat = nullptr;  // made for the test's action manager
    std::string bytes;
    CBilliardTaskReward* reward = nullptr;
};

TEST_F(BilliardRewardCutIns, TheShootersCutInPlaysOnceWithTheProtagonistsModel) {
    EXPECT_FALSE(PlayCutIn(0, 5, 1)) << "a row without a heat action plays nothing";
    EXPECT_EQ(scene->m_sceneFlags & 0x1, 0) << "and pushes no game mode";
    ASSERT_TRUE(PlayCutIn(0, 0, 1));
    EXPECT_STREQ(heat->GetNameSlot(0), "PLAYER_AUTH");
    EXPECT_NE(scene->m_sceneFlags & 0x1, 0) << "the game mode is pushed once, to be popped at the end";
    // In versus play the shooter is the character of the shooting player slot; the second player shares the
    // first pad here, so slot 0 shoots for both.
    Flag(622);
    for (int32_t second : {0, 1}) {
        heat->Reinitialize();  // idle again for the next request
        heat->ApplyStateChange();
        heat->SetNameSlot("none", 0);
        ASSERT_TRUE(PlayCutIn(second, 0, 1)) << second;
        EXPECT_STREQ(heat->GetNameSlot(0), GetPlayerModelName(0)) << second;
        EXPECT_EQ(heat->GetPlayOption(), 0) << second;
    }
    EXPECT_STRNE(GetPlayerModelName(0), "PLAYER_AUTH");
}

// In versus play the second player's cut-in shows the second player slot's character, on the second pad's
// play option, whenever the match is set for a second controller, whether or not that pad answers now.
TEST_F(BilliardRewardCutIns, TheSecondPlayersCutInFollowsTheSecondControllerSetting) {
    Flag(622);
    ASSERT_NE(scene->m_pads[1], nullptr);
    ASSERT_FALSE(scene->m_pads[1]->IsConnected()) << "no second pad answers in the test";
    struct Case {
        int32_t second;
        uint8_t twoPads;
        int32_t slot;
        int32_t option;
    };
    const Case kCases[] = {{1, 1, 1, 8}, {0, 1, 0, 0}, {1, 0, 0, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "second " << c.second << " two pads " << int(c.twoPads));
        scene->m_matchSettings.twoPads = c.twoPads;
        heat->Reinitialize();
        heat->ApplyStateChange();
        heat->SetNameSlot("none", 0);
        ASSERT_TRUE(PlayCutIn(c.second, 0, 1));
        EXPECT_STREQ(heat->GetNameSlot(0), GetPlayerModelName(c.slot));
        EXPECT_EQ(heat->GetPlayOption(), c.option);
        EXPECT_EQ(manager.m_heatActionDisplay.character, GetPlayerSlotChoice(c.slot) + 1);
    }
    EXPECT_STRNE(GetPlayerModelName(0), GetPlayerModelName(1));
}

// The shooter's cut-in names its character on the heat-action display (index + 1, 0 for none) until the
// shot is over; a CPU's cut-in leaves it as it is.
TEST_F(BilliardRewardCutIns, TheShootersCutInShowsItsCharacterUntilTheShotIsOver) {
    struct KeepStandIn {
        int32_t value = ProtagonistStandIn;
        ~KeepStandIn() { ProtagonistStandIn = value; }
    } keep;
    uint8_t& shown = manager.m_heatActionDisplay.character;
    struct Case {
        int32_t protagonist;
        uint8_t want;
    };
    for (const Case c : {Case{2, 3}, Case{0, 1}, Case{3, 4}, Case{7, 0}}) {
        SCOPED_TRACE(c.protagonist);
        ProtagonistStandIn = c.protagonist;
        heat->Reinitialize();
        heat->ApplyStateChange();
        shown = 99;
        ASSERT_TRUE(PlayCutIn(0, 0, 1));
        EXPECT_EQ(shown, c.want);
        ResetAfterShot();
        EXPECT_EQ(shown, 0) << "the shot is over";
    }
    // In versus play the character is the shooting slot's choice (the first slot's, 0, with one pad).
    ProtagonistStandIn = 2;
    Flag(622);
    heat->Reinitialize();
    heat->ApplyStateChange();
    ASSERT_TRUE(PlayCutIn(1, 0, 1));
    EXPECT_EQ(shown, GetPlayerSlotChoice(0) + 1);
    EXPECT_NE(shown, 3) << "not the story's protagonist";
    Flag(622, 0);
    shown = 5;
    heat->Reinitialize();
    heat->ApplyStateChange();
    ASSERT_TRUE(PlayCutIn(0, 1, 1)) << "a CPU's cut-in";
    EXPECT_EQ(shown, 5);
    ResetAfterShot();
    EXPECT_EQ(shown, 0);
}

TEST_F(BilliardRewardCutIns, ThePosePrizeIsNamedInTheMessageBoxAtTheRewardsTextSize) {
    reward->m_idle = 0;
    ASSERT_TRUE(reward->IsPosePrize());
    reward->SetStateNow(&CBilliardTaskReward::AfterPrize);
    EXPECT_TRUE(reward->IsInState(&CBilliardTaskReward::WaitPoseText));
    const CBilliardCSEManager::CMsgBG& box = scene->m_screens->m_msgBG;
    EXPECT_EQ(box.m_size, 32);
}

// The pose's camera help comes up in the reward's own windows, made with the task (its three window tasks join
// the scene's list) and gone with it; the scene's message channel stays free.
TEST_F(BilliardRewardCutIns, ThePoseCameraHelpUsesTheRewardsOwnWindows) {
    CBilliardTaskList& tasks = *scene->m_tasks;
    const uint64_t withReward = tasks.Count();
    ASSERT_NE(reward->m_help, nullptr);
    scene->m_matchSettings.isCpu[1] = 1;
    scene->m_matchSettings.character[1] = 1;
    reward->m_idle = 0;
    reward->SetStateNow(&CBilliardTaskReward::OpponentPose);
    ASSERT_TRUE(reward->IsInState(&CBilliardTaskReward::WaitPose));
    heat->m_state = eHActPlay;  // the cut-in runs
    reward->Update();
    ASSERT_TRUE(reward->IsInState(&CBilliardTaskReward::PoseRunning));
    CBilliardTaskMsgWindow* help = reward->m_help->GetWindow(0);
    ASSERT_NE(help, nullptr);
    EXPECT_STREQ(help->text, BilliardsCameraHintText);
    EXPECT_STRNE(scene->m_windowSets[0]->GetWindow(0)->text, BilliardsCameraHintText) << "not the message channel";
    CBilliardTaskMsgWindow* own = help;
    bool listed = false;
    for (uint64_t i = 0; i < tasks.Count(); ++i) listed |= tasks.At(i) == own;
    EXPECT_TRUE(listed) << "the help window runs in the scene's list";
    heat->m_state = eHActIdle;
    tasks.Remove(reward);
    reward = nullptr;
    EXPECT_EQ(tasks.Count(), withReward - 4) << "the reward and its three windows are gone";
}

// The same hall with the billiards screens laid out, so that the pose prize's message comes up and can be
// confirmed.
class BilliardRewardOnScreens : public BilliardRewardCutIns {
protected:
    void SetUp() override {
        BilliardRewardCutIns::SetUp();
        scene.reset();  // made again over the layouts
        layouts = std::make_unique<zelk_test::CseProjects>(zelk_test::billiard_screen_projects());
        scene = std::make_unique<CBilliardScene>(0);
        zelk_test::CseProjects::Pump();
        ASSERT_TRUE(scene->m_screens->AreProjectsReady());
        scene->m_screens->SetupScreens();
        reward = new CBilliardTaskReward(nullptr);
        ASSERT_TRUE(scene->m_tasks->Add(reward));
    }
    void TearDown() override {
        scene.reset();
        layouts.reset();
        BilliardRewardCutIns::TearDown();
    }
    std::unique_ptr<zelk_test::CseProjects> layouts;
};

// A win against opponent 1 whose prize shot lands on the pose: the result hands over to the reward, the
// pose cut-in runs to its end, and the result ends at once with no further game asked for.
TEST_F(BilliardRewardOnScreens, APoseWonAfterTheGameEndsTheResultWithoutAnotherGame) {
    auto* result = new CBilliardTaskResult;
    ASSERT_TRUE(scene->m_tasks->Add(result));
    scene->m_matchSettings.versus = 1;
    scene->m_matchSettings.isCpu[1] = 1;
    scene->m_matchSettings.character[1] = 1;
    BilliardResultStart start{};
    start.outcome.winner = 0;
    start.outcome.noWinner = 0;
    result->Start(start);
    result->m_continue = 1;
    auto press = [&] {
        scene->m_pads[0]->Record(0, 0.0f, 0.0f, 0.0f, 0.0f);
        scene->m_pads[0]->Record(BilliardDecideMask(), 0.0f, 0.0f, 0.0f, 0.0f);
    };
    bool posed = false, running = false;
    for (int32_t f = 0; f < 3000 && !result->IsIdle(); ++f) {
        if (result->IsInState(&CBilliardTaskResult::WaitStatistics) ||
            (result->IsInState(&CBilliardTaskResult::WaitCelebration) && result->m_frames > 180) ||
            reward->IsInState(&CBilliardTaskReward::WaitPoseText))
            press();
        // The prize shot's ball came to rest on the pose.
        if (reward->IsInState(&CBilliardTaskReward::OfferPrize)) reward->m_prize = 0;
        // The heat-action manager: done with the shooter's cut-in and idle for the pose's request, then playing
        // the pose for a while.
        if (reward->IsInState(&CBilliardTaskReward::WaitPoseText) || reward->IsInState(&CBilliardTaskReward::AfterPoseTalk)) {
            heat->Reinitialize();
            heat->ApplyStateChange();
        }
        if (reward->IsInState(&CBilliardTaskReward::WaitPose)) {
            posed = true;
            heat->m_state = eHActPlay;
        }
        if (reward->IsInState(&CBilliardTaskReward::PoseRunning) && !running) running = true;
        else if (running) heat->m_state = eHActIdle;
        scene->m_tasks->Update();
        scene->m_tasks->PostUpdate();
    }
    EXPECT_TRUE(posed);
    EXPECT_TRUE(running) << "the pose cut-in played";
    EXPECT_EQ(reward->m_completed, 1);
    EXPECT_TRUE(reward->IsIdle());
    EXPECT_TRUE(result->IsIdle()) << "the result ends with the pose";
    EXPECT_EQ(result->m_continue, 0) << "no further game";
    heat->m_state = eHActIdle;
}

TEST_F(BilliardRewardCutIns, APoseWithoutAHeatActionEndsTheRewardUncompleted) {
    struct Case {
        uint8_t isCpu, number;
    };
    // Opponent 5's pose row names no heat action; a human second player has no pose at all.
    for (const Case c : {Case{1, 5}, Case{0, 1}, Case{1, 12}}) {
        scene->m_matchSettings.isCpu[1] = c.isCpu;
        scene->m_matchSettings.character[1] = c.number;
        reward->ResetHandlers();
        reward->m_idle = 0;
        reward->m_completed = 0;
        reward->SetStateNow(&CBilliardTaskReward::OpponentPose);
        EXPECT_TRUE(reward->IsIdle()) << int(c.number);
        EXPECT_FALSE(reward->IsInPoseSequence());
        EXPECT_EQ(reward->m_completed, 0);
    }
    scene->m_matchSettings.isCpu[1] = 1;
    scene->m_matchSettings.character[1] = 1;
    reward->ResetHandlers();
    reward->m_idle = 0;
    reward->SetStateNow(&CBilliardTaskReward::OpponentPose);
    EXPECT_TRUE(reward->IsInState(&CBilliardTaskReward::WaitPose)) << "opponent 1's pose cut-in is requested";
    EXPECT_TRUE(reward->IsInPoseSequence());
}

}  // namespace

namespace {

// The prize shot played on a real table: the reward task starts the turn, the recorded input plays it.
TEST_F(BilliardHallTest, ThePrizeShotIsAStraightLagStrokeDownTheTable) {
    CBilliardModel model(0);
    CBilliardCamera view;
    CBilliardTaskList tasks;
    tasks.Add(new CBilliardTaskCamera(&view));
    CMtRandom random;
    CBilliardInput input;
    CBilliardTaskTable table;
    table.Attach(&model, &tasks, &random);
    table.AttachInput(&input);
    CBilliardTaskReward reward(&table);
    reward.Start(0.0f);
    auto frame = [&](uint32_t buttons, float lx, float ry) {
        input.Record(buttons, lx, 0.0f, 0.0f, ry);
        reward.Update();
        table.Update();
    };
    for (int32_t k = 0; k < 20 && !table.IsInState(&CBilliardTaskTable::AimHandler); ++k) frame(0, 0.0f, 0.0f);
    ASSERT_TRUE(table.IsInState(&CBilliardTaskTable::AimHandler)) << "the prize turn is aimed, not struck at once";
    ASSERT_TRUE(reward.IsInState(&CBilliardTaskReward::WaitShot));
    EXPECT_NEAR(table.GetBall(0).position.x, kHeadSpot.x, 1e-6f);
    for (int32_t k = 0; k < 30; ++k) frame(0, 1.0f, 0.0f);
    EXPECT_NEAR(std::remainder(table.AimYaw - 3.14159265f, 6.2831853f), 0.0f, 1e-5f)
        << "the stick does not turn the prize shot off the table's long axis";
    frame(1u << (ConfirmButtonIndex & 31), 0.0f, 0.0f);
    for (int32_t k = 0; k < 20 && !table.IsInState(&CBilliardTaskTable::StrokeHandler); ++k) frame(0, 0.0f, 0.0f);
    ASSERT_TRUE(table.IsInState(&CBilliardTaskTable::StrokeHandler));
    for (int32_t k = 0; k < 20; ++k) frame(0, -1.0f, 0.15f);  // a gentle steady pull, the left stick aside
    frame(0, 0.0f, 0.0f);                                    // let go
    for (int32_t k = 0; k < 3000 && !reward.IsInState(&CBilliardTaskReward::OfferPrize) && !reward.IsIdle(); ++k)
        frame(0, 0.0f, 0.0f);
    ASSERT_TRUE(reward.IsInState(&CBilliardTaskReward::OfferPrize)) << "the shot was played and its zone read";
    EXPECT_EQ(reward.m_shot.kind, 0) << "struck as a lag";
    EXPECT_FLOAT_EQ(reward.m_shot.tipX, 0.0f) << "at the centre of the ball";
    EXPECT_GT(table.GetBall(0).position.x, kHeadSpot.x + 0.1f);
    EXPECT_EQ(reward.m_prize, BilliardRewardPrize(reward.GetRewardRow(), table.GetBall(0).position.x));
    EXPECT_NEAR(table.GetBall(0).position.z, 0.0f, 1e-3f) << "straight down the table";
}

}  // namespace

namespace {

// A prize after a four-ball game: the board comes up at the pocket table, and the four-ball guide
// extensions of the players do not carry into the prize shot.
TEST_F(BilliardHallTest, ThePrizeShotStandsAtThePocketTableWithoutTheFourBallAids) {
    CBilliardScene scene(0);
    scene.m_tableManager->SetTable(1);
    scene.m_matchSettings.fourBallAid[0] = scene.m_matchSettings.fourBallAid[1] = 1;
    auto* reward = new CBilliardTaskReward(nullptr);
    ASSERT_TRUE(scene.m_tasks->Add(reward));
    reward->Start(0.0f);
    EXPECT_EQ(scene.m_matchSettings.fourBallAid[0], 0);
    EXPECT_EQ(scene.m_matchSettings.fourBallAid[1], 0);
    for (int32_t k = 0; k < 20 && !reward->IsInState(&CBilliardTaskReward::WaitShot); ++k) reward->Update();
    ASSERT_TRUE(reward->IsInState(&CBilliardTaskReward::WaitShot));
    EXPECT_EQ(scene.m_tableManager->GetTableKind(), 0);
    ASSERT_NE(scene.m_tableManager->GetModel(), nullptr);
    EXPECT_EQ(scene.m_tableManager->GetModel()->tableType, 0);
}

}  // namespace

namespace {

// An item prize given, the reward waits for the action manager's talk object before it checks the prize.
TEST_F(BilliardHallTest, AfterAnItemPrizeTheRewardWaitsForTheTalkObject) {
    CBilliardModel model(0);
    CBilliardTaskList tasks;
    CMtRandom random;
    CBilliardTaskTable table;
    table.Attach(&model, &tasks, &random);
    CBilliardTaskReward reward(&table);
    reward.m_prize = 1;  // an item, not the pose
    ASSERT_FALSE(reward.IsPosePrize());
    reward.SetStateNow(&CBilliardTaskReward::AfterPrize);  // no window left to confirm: the item is given
    for (int32_t k = 0; k < 5; ++k) reward.Update();
    EXPECT_TRUE(reward.IsInState(&CBilliardTaskReward::WaitTalkObject)) << "no talk object yet";
    CActionBase* talk = CreateAction(kCCCCActionId, nullptr);
    ASSERT_NE(talk, nullptr);
    reward.Update();
    EXPECT_FALSE(reward.IsInState(&CBilliardTaskReward::WaitTalkObject));
    talk->DestroyNow();
}

}  // namespace
