#include "src/minigame/05Billiard/billiard_task_main.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "src/action/action_pause.h"
#include "src/camera/camera_manager.h"
#include "src/input_device_manager.h"
#include "src/human.h"
#include "src/minigame/05Billiard/billiard_context.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/minigame/05Billiard/mini05_billiard.h"
#include "src/msg/ccc.h"
#include "src/sixaxis_slot.h"
#include "tests/src/minigame/05Billiard/billiard_hall_fixture.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/scenario_state_writer.h"

namespace {

using mng_billiard::BilliardMatchOutcome;
using mng_billiard::CBilliardTaskMain;
using mng_billiard::CBilliardTaskMatch;

class BilliardMain : public BilliardHallTest {
protected:
    void Start() {
        action = dynamic_cast<CActionMini05Billiard*>(CreateAction(kBilliardActionId, nullptr));
        ASSERT_NE(action, nullptr);
        main = action->GetMainTask();
        scene = action->GetScene();
    }
    void TearDown() override {
        if (action != nullptr) action->DestroyNow();
        BilliardHallTest::TearDown();
    }
    void Frame() {
        // The conversation action's own frame would take in the flags the hall changed.
        if (readyTalk != nullptr) readyTalk->talkDbDirty = 0;
        action->Update();
        action->PostUpdate();
        action->LateUpdate();
    }
    // Frames until the main task is in the state (at most n); -1 when it never gets there.
    int RunUntil(CBilliardTaskMain::Handler state, int n = 400) {
        for (int f = 1; f <= n; ++f) {
            Frame();
            if (main->IsInState(state)) return f;
        }
        return -1;
    }

    // Frames until the visit ends (at most n), confirming each result screen that waits for the player;
    // -1 when it never ends.
    int RunToEnd(int n) {
        using mng_billiard::CBilliardTaskResult;
        for (int f = 1; f <= n; ++f) {
            Frame();
            if (main->IsInState(nullptr)) return f;
            CBilliardTaskResult* result = main->result;
            if (result->IsInState(&CBilliardTaskResult::WaitStatistics) ||
                (result->IsInState(&CBilliardTaskResult::WaitCelebration) && result->m_frames > 180)) {
                scene->m_pads[0]->Record(mng_billiard::BilliardDecideMask(), 0.0f, 0.0f, 0.0f, 0.0f);
                result->Update();
            }
        }
        return -1;
    }

    CActionMini05Billiard* action = nullptr;
    CBilliardTaskMain* main = nullptr;
    CBilliardScene* scene = nullptr;
    CCCC* readyTalk = nullptr;
};

TEST(BilliardRectCursor, MovesWrapWithinRowsAndColumns) {
    struct Case {
        int32_t count, columns, from;
        char move;
        int32_t to;
    };
    constexpr Case kCases[] = {
        {4, 2, 0, 'L', 1}, {4, 2, 1, 'R', 0}, {4, 2, 2, 'U', 0}, {4, 2, 0, 'U', 2}, {4, 2, 3, 'D', 1},
        {5, 5, 0, 'L', 4}, {5, 5, 4, 'R', 0}, {5, 5, 2, 'U', 2}, {5, 2, 4, 'R', 4}, {5, 2, 4, 'L', 4},
        {5, 2, 1, 'U', 3}, {5, 2, 0, 'U', 4}, {5, 2, 4, 'D', 0}, {5, 2, 3, 'D', 1},
    };
    for (const Case& c : kCases) {
        mng_billiard::CBilliardRectCursor cursor;
        cursor.position = c.from;
        cursor.SetLayout(c.count, c.columns);
        switch (c.move) {
            case 'L': cursor.MoveLeft(); break;
            case 'R': cursor.MoveRight(); break;
            case 'U': cursor.MoveUp(); break;
            default: cursor.MoveDown(); break;
        }
        EXPECT_EQ(cursor.position, c.to) << c.count << "x" << c.columns << " " << c.from << c.move;
    }
    mng_billiard::CBilliardRectCursor cursor;
    cursor.position = 9;
    cursor.SetLayout(4, 2);
    EXPECT_EQ(cursor.position, 3) << "a position past the items becomes the last";
}

TEST_F(BilliardMain, AChallengeGameAlonePlaysNineBallToTheEndAndFinishesTheMission) {
    Flag(1362);  // context 2: a game alone
    Flag(1393);
    Start();
    EXPECT_EQ(action->GetKind(), kPauseBlocked);
    scene->lagCount = 3;
    scene->lastWinner = 1;
    scene->visitStats[1].wins = 2;
    Frame();  // Begin, WaitLoad and PrepareVisit run in one frame
    Frame();  // a new series of games starts
    EXPECT_EQ(scene->lagCount, 0);
    EXPECT_EQ(scene->lastWinner, 0);
    EXPECT_EQ(scene->visitStats[1].wins, 0);
    EXPECT_TRUE(IsSet(569));
    EXPECT_TRUE(IsSet(1394));
    EXPECT_FALSE(IsSet(1393));
    EXPECT_EQ(data->Record()[kBilliardRecordAt + kBilliardRecordVisitedAt], 1);
    EXPECT_NE(scene->m_sceneFlags & kBilliardSceneFirstVisit, 0);
    EXPECT_EQ(main->table->m_previewRack, 0) << "the nine-ball rack is shown";
    EXPECT_EQ(main->camera->m_blend.length, 1u) << "the first view of the table is taken at once";
    EXPECT_EQ(main->camera->m_blend.frame, 1u);
    ASSERT_NE(scene->m_camera, nullptr);
    EXPECT_EQ(main->camera->m_camera, scene->m_camera);
    for (uint64_t i = 0; i < scene->m_tasks->Count(); ++i)
        EXPECT_EQ(scene->m_tasks->At(i)->m_suspendCount, 0) << "every task runs again once the scene has loaded";

    ASSERT_GT(RunUntil(&CBilliardTaskMain::PreStartWait), 0);
    EXPECT_EQ(scene->m_matchSettings.versus, 0);
    EXPECT_EQ(scene->m_matchSettings.ruleSet, 0);
    EXPECT_EQ(scene->m_matchSettings.tutorial, 1) << "the first visit switches the tutorial on by itself";
    EXPECT_EQ(data->Record()[kBilliardRecordAt + kBilliardRecordTutorialAt], 1);
    EXPECT_EQ(main->noPause, 0);
    EXPECT_EQ(action->GetKind(), kPauseNoOpinion);
    EXPECT_EQ(main->m_waitTimer, 60u) << "a first game alone waits a second";

    ASSERT_GT(RunUntil(&CBilliardTaskMain::WaitMatch), 60);
    EXPECT_TRUE(IsSet(601));
    EXPECT_EQ(main->match->m_starts, 1);
    EXPECT_EQ(main->match->m_ruleSet, 0u);
    EXPECT_EQ(main->match->m_decideByLag, 1);
    EXPECT_EQ(main->decideByLag, 0);
    EXPECT_FALSE(main->match->IsIdle()) << "the game waits for the player's first shot";
    // The player leaves the game without a winner (the turns themselves are tested with the match task).
    main->match->m_outcome = BilliardMatchOutcome{};
    main->match->SetStateNow(&CBilliardTaskMatch::EndGame);
    const int end = RunToEnd(600);
    ASSERT_GT(end, 0) << "the visit ends";
    EXPECT_EQ(main->result->m_starts, 1);
    EXPECT_EQ(main->result->m_start.seriesOver, 0) << "no winner";
    EXPECT_FALSE(IsSet(1393)) << "the challenge was not met";
    EXPECT_TRUE(IsSet(1394));
}

// The hall's tasks as the main task makes them: the scene's three window sets, the main task and its game
// tasks, the match's own tasks, the result's choice window and the reward's window set.
TEST_F(BilliardMain, TheHallHoldsTheWindowsOfTheSceneTheResultAndTheReward) {
    Start();
    ASSERT_NE(main->result, nullptr);
    CBilliardTaskList& tasks = *scene->m_tasks;
    int32_t choices = 0;
    for (uint64_t i = 0; i < tasks.Count(); ++i) choices += tasks.At(i)->GetId() == mng_billiard::kBilliardSelectWindowId;
    EXPECT_EQ(choices, 5) << "three scene sets, the result's and the reward's";
    EXPECT_EQ(tasks.Count(), 29u);
    EXPECT_NE(main->result->m_select, nullptr);
    EXPECT_NE(main->reward->m_help, nullptr);
}

TEST_F(BilliardMain, NothingButTheMainTaskRunsUntilTheSceneHasLoaded) {
    Flag(103);
    Start();
    scene->m_cpuFile->loaded = false;  // still on its way
    scene->m_tutorialInputs[0]->loaded = false;
    for (int f = 0; f < 5; ++f) Frame();
    EXPECT_FALSE(action->IsReady());
    EXPECT_TRUE(main->IsInState(&CBilliardTaskMain::WaitLoad));
    for (uint64_t i = 0; i < scene->m_tasks->Count(); ++i)
        if (scene->m_tasks->At(i) != main) {
            EXPECT_EQ(scene->m_tasks->At(i)->m_suspendCount, 1) << i;
        }
    EXPECT_FALSE(IsSet(569));
    scene->m_cpuFile->loaded = true;
    EXPECT_TRUE(action->IsReady()) << "the tutorial inputs are not waited for";
    Frame();
    EXPECT_TRUE(IsSet(569)) << "the visit is prepared in the frame the scene is ready";
    EXPECT_TRUE(main->IsInState(&CBilliardTaskMain::NewSeries));
    scene->m_tutorialInputs[0]->loaded = true;
}

// The opponent menu marks, for the highlighted opponent, each of the four rule sets won against her: bits 0-3 of
// her record byte, whatever the started bits above them hold.
TEST_F(BilliardMain, TheOpponentMenuShowsTheFourWonMarksOfTheHighlightedOpponent) {
    uint8_t* record = data->Record() + kBilliardRecordAt + 4;
    record[15] = 0xF8;  // item 0: four-ball won, every rule set started
    record[14] = 0x05;  // item 1: nine-ball and eight-ball won
    Start();  // free play
    ASSERT_GT(RunUntil(&CBilliardTaskMain::OpponentMenu), 0);
    const struct {
        int32_t item;
        int32_t marks[4];
    } cases[] = {{0, {0, 0, 0, 1}}, {1, {1, 0, 1, 0}}, {2, {0, 0, 0, 0}}, {4, {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        main->opponentCursor.position = c.item;
        Frame();
        ASSERT_TRUE(main->IsInState(&CBilliardTaskMain::OpponentMenu)) << c.item;
        const int32_t* values = scene->m_screens->m_setting.m_values;
        EXPECT_EQ(values[3], c.item) << "the highlight";
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(values[6 + k], c.marks[k]) << c.item << " rule set " << k;
    }
    record[15] = record[14] = 0;
}

TEST_F(BilliardMain, TheFifthOpponentItemIsAGameAloneOnNineBallWithoutTheRuleMenu) {
    Start();  // free play
    ASSERT_GT(RunUntil(&CBilliardTaskMain::OpponentMenu), 0);
    EXPECT_EQ(action->GetKind(), kPauseBlocked) << "no pause while choosing";
    EXPECT_EQ(main->opponentCursor.count, 5);
    EXPECT_EQ(main->ruleCursor.count, 4);
    EXPECT_TRUE(scene->m_screens->m_settingShown);
    Flag(423);
    main->opponentCursor.position = 4;
    main->SetState(&CBilliardTaskMain::OpponentChosen);
    int ruleMenuFrames = 0;
    for (int f = 0; f < 200 && !main->IsInState(&CBilliardTaskMain::WaitMatch); ++f) {
        Frame();
        ruleMenuFrames += main->IsInState(&CBilliardTaskMain::RuleMenu) ? 1 : 0;
    }
    EXPECT_TRUE(main->IsInState(&CBilliardTaskMain::WaitMatch));
    EXPECT_EQ(ruleMenuFrames, 0);
    EXPECT_TRUE(IsSet(428));
    EXPECT_FALSE(IsSet(423));
    EXPECT_EQ(scene->m_matchSettings.versus, 0);
    EXPECT_EQ(scene->m_matchSettings.ruleSet, 0);
    EXPECT_FALSE(scene->m_screens->m_settingShown);
}

// The menus open on their first item, and the pad's direction buttons move from there.
TEST_F(BilliardMain, TheMenusOpenOnTheirFirstItemsAndThePadMovesTheCursors) {
    const auto press = [this](uint32_t buttons) {
        // Pressed this frame while the menu state runs; released again after.
        scene->m_pads[0]->Record(buttons, 0.0f, 0.0f, 0.0f, 0.0f);
        main->Update();
        scene->m_pads[0]->Record(0, 0.0f, 0.0f, 0.0f, 0.0f);
    };
    Start();  // free play
    ASSERT_GT(RunUntil(&CBilliardTaskMain::OpponentMenu), 0);
    EXPECT_EQ(main->opponentCursor.position, 0) << "the first opponent";
    EXPECT_EQ(main->ruleCursor.position, 0) << "nine-ball, the rack the table shows";
    EXPECT_EQ(main->table->m_previewRack, 0);
    press(kPadMenuRight);
    EXPECT_EQ(main->opponentCursor.position, 1);
    press(kPadMenuLeft);
    press(kPadMenuLeft);
    EXPECT_EQ(main->opponentCursor.position, 4) << "left from the first item wraps to the game alone";
    press(kPadMenuRight);
    press(kPadMenuRight);
    ASSERT_EQ(main->opponentCursor.position, 1);
    main->SetState(&CBilliardTaskMain::OpponentChosen);  // decided
    ASSERT_GT(RunUntil(&CBilliardTaskMain::RuleMenu), 0);
    EXPECT_EQ(scene->m_opponent, 14) << "the opponent under the cursor";
    EXPECT_TRUE(IsSet(424));
    press(kPadMenuDown);
    EXPECT_EQ(main->ruleCursor.position, 2) << "eight-ball, under nine-ball";
    EXPECT_EQ(main->table->m_previewRack, 2) << "its rack is shown";
}

// The hall over a live input device manager whose first pad the test presses.
class BilliardMenuPads : public BilliardMain {
protected:
    void SetUp() override {
        BilliardMain::SetUp();
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = m_padStates;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
    }
    void TearDown() override {
        BilliardMain::TearDown();  // the pads let go of their listeners first
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
    }
    // One frame with the buttons pressed on the first pad, then one with them released.
    void Press(uint32_t buttons) {
        for (uint32_t b : {buttons, 0u}) {
            m_padStates[0].held = b;
            m_padStates[0].pressed = b;
            g_pInputDeviceManager->PreUpdate();
            g_pInputDeviceManager->PostUpdate();
            Frame();
        }
    }
    vqd::PadState m_padStates[vqd::kPadStateCount] = {};
};

// Cancel in the rule menu goes back to the opponent menu of free play; a story match, which has no opponent
// menu, stays on its rule choice rather than offering the free-play opponents in place of its own.
TEST_F(BilliardMenuPads, CancelInTheRuleMenuGoesBackOnlyToAnOpponentMenuThereIs) {
    struct Case {
        const char* what;
        int32_t storyFlag;  // 0 free play
        CBilliardTaskMain::Handler after;
        int32_t opponent;  // the scene's opponent after the cancel
    };
    const Case kCases[] = {
        {"free play", 0, &CBilliardTaskMain::OpponentMenu, 15},
        {"story match", 1247, &CBilliardTaskMain::RuleMenu, 1},
    };
    for (const Case& c : kCases) {
        for (int32_t n : kHallFlags) Flag(n, 0);
        if (c.storyFlag != 0) Flag(c.storyFlag);
        Start();
        if (c.storyFlag == 0) {
            ASSERT_GT(RunUntil(&CBilliardTaskMain::OpponentMenu), 0) << c.what;
            Press(mng_billiard::BilliardDecideMask());  // the first opponent
        }
        ASSERT_GT(RunUntil(&CBilliardTaskMain::RuleMenu), 0) << c.what;
        EXPECT_EQ(scene->m_opponent, c.opponent) << c.what;
        Press(mng_billiard::BilliardCancelMask());
        EXPECT_TRUE(main->IsInState(c.after)) << c.what;
        EXPECT_EQ(scene->m_opponent, c.opponent) << c.what;
        if (action != nullptr) action->DestroyNow();
        action = nullptr;
    }
}

TEST_F(BilliardMain, AFreePlayOpponentIsRecordedAsStartedAndTheStoryFlagsClearedAtTheEnd) {
    Start();
    ASSERT_GT(RunUntil(&CBilliardTaskMain::OpponentMenu), 0);
    main->opponentCursor.position = 1;  // opponent 14
    main->SetState(&CBilliardTaskMain::OpponentChosen);
    ASSERT_GT(RunUntil(&CBilliardTaskMain::RuleMenu), 0);
    EXPECT_EQ(scene->m_opponent, 14);
    EXPECT_EQ(scene->m_matchSettings.character[1], 14);
    EXPECT_EQ(scene->m_matchSettings.isCpu[1], 1);
    EXPECT_TRUE(IsSet(424));
    EXPECT_EQ(action->GetKind(), kPauseBlocked);
    main->ruleCursor.position = 2;
    main->SetState(&CBilliardTaskMain::CloseMenu);
    ASSERT_GT(RunUntil(&CBilliardTaskMain::WaitMatch), 0);
    EXPECT_EQ(main->match->m_ruleSet, 2u) << "eight-ball";
    EXPECT_EQ(main->table->m_previewRack, 2);
    EXPECT_EQ(data->Record()[kBilliardRecordAt + 4 + 14], 1u << (2 + 4)) << "started, not won";
    if (action != nullptr) action->DestroyNow();
    action = nullptr;
    EXPECT_FALSE(IsSet(424));
}

// The visit draws the table with a close near clip; when the hall is left the camera gets its own back before the
// camera manager takes it away.
TEST_F(BilliardMain, LeavingTheHallPutsTheCamerasNearClipBack) {
    std::unique_ptr<CActionCameraManager> cameras(
        new CActionCameraManager(kCameraManagerActionId, 10, 2, kActionNoParent));
    ASSERT_EQ(g_pActionCameraManager, cameras.get());
    Start();
    ASSERT_NE(scene->m_camera, nullptr);
    const int32_t id = scene->m_cameraId;
    ASSERT_GE(id, 0);
    ASSERT_NE(g_pActionCameraManager, nullptr);
    scene->m_camera->SetNearClip(0.3f);
    Frame();  // the visit is prepared
    ASSERT_TRUE(IsSet(569));
    EXPECT_FLOAT_EQ(scene->m_camera->m_near, 0.025f);
    action->DestroyNow();
    action = nullptr;
    CCameraBase* camera = g_pActionCameraManager->FindCamera(id);
    ASSERT_NE(camera, nullptr) << "the camera leaves with the manager's next removal pass";
    EXPECT_FLOAT_EQ(camera->m_near, 0.3f);
}

TEST_F(BilliardMain, TheRulesScreenReturnsToTheMenuThatOpenedItWithItsCursors) {
    struct Case {
        const char* what;
        CBilliardTaskMain::Handler menu;
        int32_t opponentItem;  // the opponent chosen before the rule menu, -1 staying in the opponent menu
        int32_t ruleItem;
        int32_t fourBall;      // the rules screen opens on four-ball
    };
    const Case kCases[] = {
        {"from the opponent menu", &CBilliardTaskMain::OpponentMenu, -1, 3, 1},
        {"from the rule menu", &CBilliardTaskMain::RuleMenu, 1, 3, 1},
        {"from the rule menu on eight-ball", &CBilliardTaskMain::RuleMenu, 2, 2, 0},
    };
    constexpr uint32_t kRulesButton = 0x8;  // pad button bit 3
    for (const Case& c : kCases) {
        Start();
        ASSERT_GT(RunUntil(&CBilliardTaskMain::OpponentMenu), 0) << c.what;
        main->opponentCursor.position = 2;
        if (c.opponentItem >= 0) {
            main->opponentCursor.position = c.opponentItem;
            main->SetState(&CBilliardTaskMain::OpponentChosen);
            ASSERT_GT(RunUntil(&CBilliardTaskMain::RuleMenu), 0) << c.what;
        }
        main->ruleCursor.position = c.ruleItem;
        const int32_t opponentItem = main->opponentCursor.position;
        // The player presses the rules button while the menu runs.
        scene->m_pads[0]->Record(kRulesButton, 0.0f, 0.0f, 0.0f, 0.0f);
        main->Update();
        ASSERT_TRUE(main->IsInState(&CBilliardTaskMain::Rules)) << c.what;
        ASSERT_GT(RunUntil(&CBilliardTaskMain::WaitRules, 10), 0) << c.what;
        EXPECT_EQ(main->rule->m_starts, 1) << c.what;
        EXPECT_EQ(main->rule->m_set, c.fourBall) << c.what;
        Frame();
        EXPECT_NE(main->rule->m_viewer, nullptr) << c.what << ": the book is open";
        main->rule->SetStateNow(&mng_billiard::CBilliardTaskRule::Finish);  // the player has closed it
        EXPECT_GT(RunUntil(c.menu, 10), 0) << c.what << ": back in the menu that opened the rules screen";
        EXPECT_EQ(main->opponentCursor.position, opponentItem) << c.what;
        EXPECT_EQ(main->ruleCursor.position, c.ruleItem) << c.what;
        if (action != nullptr) action->DestroyNow();
        action = nullptr;
    }
}

TEST_F(BilliardMain, TheTutorialQuestionFollowsTheStoryAndTheRecord) {
    struct Case {
        const char* what;
        std::vector<int32_t> flags;
        uint8_t autoDone;
        uint32_t visitFlags;
        uint8_t tutorial;
        bool asks;  // the tutorial talk would be asked (the test has no talks: the task waits)
    };
    const Case kCases[] = {
        {"story flag 2 keeps it off", {2, 1362}, 0, 0, 0, false},
        {"story flag 3 keeps it off", {3, 1248}, 0, 0, 0, false},
        {"switched on once by itself", {1362}, 0, 0, 1, false},
        {"not by itself in two-player play", {622}, 0, 0, 0, true},
        {"the context allows the question", {1362}, 1, 0, 0, true},
        {"asked once a visit", {1248}, 1, 0x2, 0, false},
    };
    for (const Case& c : kCases) {
        for (int32_t n : kHallFlags) Flag(n, 0);
        for (int32_t n : c.flags) Flag(n);
        data->Record()[kBilliardRecordAt + kBilliardRecordTutorialAt] = c.autoDone;
        Start();
        main->ruleCursor.position = 0;
        main->visitFlags = c.visitFlags;
        main->SetState(&CBilliardTaskMain::TutorialQuestion);
        for (int f = 0; f < 3; ++f) Frame();
        EXPECT_EQ(main->IsInState(&CBilliardTaskMain::TutorialQuestion), c.asks) << c.what;
        if (!c.asks) {
            EXPECT_EQ(scene->m_matchSettings.tutorial, c.tutorial) << c.what;
        }
        if (action != nullptr) action->DestroyNow();
        action = nullptr;
    }
}

TEST_F(BilliardMain, AWinAgainstTheCpuIsRecordedOnlyForOpponentsBelowTwenty) {
    struct Case {
        uint8_t opponent;
        int32_t winner;
        bool recorded;
    };
    constexpr Case kCases[] = {{5, 0, true}, {19, 0, true}, {20, 0, false}, {5, 1, false}};
    for (const Case& c : kCases) {
        for (int32_t n : kHallFlags) Flag(n, 0);
        Flag(103);
        std::memset(data->Record() + kBilliardRecordAt, 0, kBilliardRecordBytes);
        data->Record()[kBilliardRecordAt + kBilliardRecordVisitedAt] = 1;
        Start();
        Frame();
        BilliardMatchSettings& s = scene->m_matchSettings;
        s.versus = 1;
        s.isCpu[1] = 1;
        s.character[1] = c.opponent;
        s.ruleSet = 1;
        scene->visitStats[c.winner].wins = 1;
        main->match->m_outcome = {0, c.winner, 61, 0};
        main->SetState(&CBilliardTaskMain::ShowResult);
        Frame();
        EXPECT_EQ(main->result->m_start.seriesOver, 1) << "one win is past a wins target of 0";
        EXPECT_EQ(main->result->m_start.outcome.finalValue, 61);
        const uint8_t want = c.recorded ? 0x2 : 0;
        if (c.opponent < 20) {
            EXPECT_EQ(data->Record()[kBilliardRecordAt + 4 + c.opponent], want) << int(c.opponent);
        }
        EXPECT_EQ(IsSet(104), c.winner == 0) << "the human won the hostess visit";
        EXPECT_EQ(IsSet(105), c.winner != 0);
        if (action != nullptr) action->DestroyNow();
        action = nullptr;
    }
}

// A won game adds its bit to the opponent's record byte; the bits of other rule sets and of started games stay.
TEST_F(BilliardMain, AWinAddsItsBitToTheOpponentsRecordAndKeepsTheOthers) {
    for (int32_t n : kHallFlags) Flag(n, 0);
    Flag(103);
    std::memset(data->Record() + kBilliardRecordAt, 0, kBilliardRecordBytes);
    data->Record()[kBilliardRecordAt + kBilliardRecordVisitedAt] = 1;
    data->Record()[kBilliardRecordAt + 4 + 5] = 0x31;  // nine-ball won; nine-ball and rotation started
    Start();
    Frame();
    BilliardMatchSettings& s = scene->m_matchSettings;
    s.versus = 1;
    s.isCpu[1] = 1;
    s.character[1] = 5;
    s.ruleSet = 1;
    scene->visitStats[0].wins = 1;
    main->match->m_outcome = {0, 0, 61, 0};
    main->SetState(&CBilliardTaskMain::ShowResult);
    Frame();
    EXPECT_EQ(data->Record()[kBilliardRecordAt + 4 + 5], 0x33) << "rotation won added";
}

TEST_F(BilliardMain, AHostessVisitStartsAsNotWon) {
    Flag(103);
    Flag(104);
    Flag(106);
    Start();
    EXPECT_FALSE(IsSet(104));
    EXPECT_TRUE(IsSet(105));
    EXPECT_FALSE(IsSet(106));
}

}  // namespace

namespace {

// The hall with a live story state (every named flag its own flag, named counter 0 the talk answer) and a
// conversation action that takes talk requests, so that the questions can be answered.
class BilliardTalks : public BilliardMain {
protected:
    void SetUp() override {
        BilliardMain::SetUp();
        zelk_test::ScenarioStateDesc d;
        zelk_test::ScenarioStateDesc::Group g;
        g.name = "BILLIARD";
        for (int i = 0; i < 1400; ++i) g.flags.push_back("F" + std::to_string(i));
        d.groups.push_back(g);
        for (uint16_t i = 0; i < 1400; ++i) d.namedFlags.push_back({0, i});
        d.counters = {{"ANSWER", 0, 100}};
        d.namedCounters = {{0, 0}};
        image = zelk_test::write_scenario_state(d);
        ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
        talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        ASSERT_NE(talk, nullptr);
        talk->state = kCCCCStateReady;
        readyTalk = talk;
    }
    void TearDown() override {
        readyTalk = nullptr;
        if (talk != nullptr) talk->DestroyNow();
        BilliardMain::TearDown();
        CScenarioState::Destroy();
    }
    std::vector<uint8_t> image;
    CCCC* talk = nullptr;
};

TEST_F(BilliardTalks, TwoPadsWithOnlyOneConnectedAsksTheGreetingAgain) {
    Flag(622);  // two-player play
    Start();
    ASSERT_GT(RunUntil(&CBilliardTaskMain::GreetingAnswer), 0);
    EXPECT_EQ(talk->m_lastTalk.variant, mng_billiard::kTalkGreeting);
    EXPECT_EQ(talk->m_lastTalk.speaker, mng_billiard::kBilliardTalkSpeaker);
    CScenarioState::SetCounter(0, 2);  // "each player has a pad"
    ASSERT_GT(RunUntil(&CBilliardTaskMain::PadWarningDone, 5), 0) << "no second pad is connected";
    EXPECT_EQ(talk->m_lastTalk.variant, mng_billiard::kTalkPadPrompt);
    ASSERT_GT(RunUntil(&CBilliardTaskMain::GreetingAnswer, 5), 0) << "the greeting is asked again";
    CScenarioState::SetCounter(0, 1);  // one pad
    ASSERT_GT(RunUntil(&CBilliardTaskMain::WaitOnly, 5), 0) << "one pad to assign";
    EXPECT_EQ(scene->m_matchSettings.twoPads, 0);
}

TEST_F(BilliardTalks, AnotherGameReturnsToTheMenusAndIsDecidedByALagAgain) {
    Start();  // free play: the result asks by a talk whether another game is wanted
    ASSERT_GT(RunUntil(&CBilliardTaskMain::OpponentMenu), 0);
    main->SetState(&CBilliardTaskMain::OpponentChosen);  // the first opponent decided
    ASSERT_GT(RunUntil(&CBilliardTaskMain::RuleMenu), 0);
    main->SetState(&CBilliardTaskMain::CloseMenu);  // nine-ball decided
    ASSERT_GT(RunUntil(&CBilliardTaskMain::WaitMatch), 0);
    EXPECT_EQ(main->match->m_decideByLag, 1);
    EXPECT_EQ(main->decideByLag, 0);
    main->match->m_outcome = BilliardMatchOutcome{};
    main->match->SetStateNow(&CBilliardTaskMatch::EndGame);
    CScenarioState::SetCounter(0, 1);  // "another game"
    int frames = 0;
    for (; frames < 600 && !main->IsInState(&CBilliardTaskMain::OpponentMenu); ++frames) {
        ASSERT_FALSE(main->IsInState(nullptr)) << "the visit ended instead";
        Frame();
        mng_billiard::CBilliardTaskResult* result = main->result;
        if (result->IsInState(&mng_billiard::CBilliardTaskResult::WaitStatistics) ||
            (result->IsInState(&mng_billiard::CBilliardTaskResult::WaitCelebration) && result->m_frames > 180)) {
            scene->m_pads[0]->Record(mng_billiard::BilliardDecideMask(), 0.0f, 0.0f, 0.0f, 0.0f);
            result->Update();
        }
    }
    ASSERT_TRUE(main->IsInState(&CBilliardTaskMain::OpponentMenu)) << "back in the opponent menu";
    EXPECT_EQ(main->result->m_continue, 1);
    EXPECT_EQ(main->decideByLag, 1);
    EXPECT_EQ(main->firstPlayer, 0);
    EXPECT_EQ(main->opponentCursor.position, 0) << "the menu keeps its cursor";
    main->SetState(&CBilliardTaskMain::OpponentChosen);
    ASSERT_GT(RunUntil(&CBilliardTaskMain::RuleMenu), 0);
    main->SetState(&CBilliardTaskMain::CloseMenu);
    ASSERT_GT(RunUntil(&CBilliardTaskMain::WaitMatch), 0);
    EXPECT_EQ(main->match->m_starts, 2);
    EXPECT_EQ(main->match->m_decideByLag, 1) << "the second game is decided by a lag too";
    EXPECT_NE(talk->m_lastTalk.variant, mng_billiard::kTalkTutorial) << "the tutorial is not offered twice a visit";
    EXPECT_EQ(scene->m_matchSettings.tutorial, 0);
}

TEST_F(BilliardTalks, TheRuleSetOfAHostessVisitIsAskedByTalk) {
    Flag(103);
    Start();
    ASSERT_GT(RunUntil(&CBilliardTaskMain::RuleTalkAnswer), 0);
    EXPECT_EQ(talk->m_lastTalk.variant, mng_billiard::kTalkRuleSet);
    EXPECT_EQ(talk->m_lastTalk.number, mng_billiard::kBilliardTalkSet);
    CScenarioState::SetCounter(0, 4);  // the fourth answer: four-ball
    ASSERT_GT(RunUntil(&CBilliardTaskMain::FourBallAnswer, 10), 0);
    EXPECT_EQ(scene->m_matchSettings.ruleSet, 3);
    EXPECT_EQ(talk->m_lastTalk.variant, mng_billiard::kTalkFourBall);
    CScenarioState::SetCounter(0, 1);
    Frame();
    Frame();
    EXPECT_EQ(scene->m_matchSettings.fourBallAid[0], 1);
    EXPECT_EQ(scene->m_matchSettings.fourBallAid[1], 1);
}

}  // namespace

namespace {

TEST_F(BilliardHallTest, InTwoPlayerPlayThePauseScreensFollowTheShooter) {
    CBilliardScene scene(0);
    auto* pause = new CActionPauseMan(kPauseManagerId, 0, 0, kActionNoParent);
    auto* select = new CActionSelectPause(kSelectPauseActionId, 0, 0, kActionNoParent);  // takes the same modes
    struct Case {
        bool twoPlayer;
        int32_t shooter;
        uint8_t twoPads;
        int32_t mode, pad2;
    };
    // The second pad is not connected, so the second player shoots with the first one.
    const Case cases[] = {
        {true, 0, 1, 1, 0}, {true, 1, 1, 1, 0}, {true, 255, 1, 1, 1}, {true, 255, 0, 1, 0}, {false, 1, 1, 7, 7},
    };
    for (const Case& c : cases) {
        Flag(622, c.twoPlayer ? 1 : 0);
        scene.m_matchSettings.twoPads = c.twoPads;
        pause->m_mode = pause->m_subMode = 7;  // outside two-player play nothing is handed over
        mng_billiard::SetPauseOwner(c.shooter);
        EXPECT_EQ(pause->m_mode, c.mode) << c.shooter << " " << int(c.twoPads);
        EXPECT_EQ(pause->m_subMode, c.pad2) << c.shooter << " " << int(c.twoPads);
    }
    // The test's action manager forgets its actions without destroying them.
    select->DestroyNow();
    pause->DestroyNow();
}

}  // namespace

namespace {

TEST_F(BilliardHallTest, ThePrizeEffectOfTheViewStandsBeforeTheLookAtWhileAPrizeShotPlays) {
    CBilliardScene scene(0);
    ASSERT_NE(scene.m_camera, nullptr);
    mng_billiard::CBilliardCamera& camera = *scene.m_camera;
    for (int32_t i = 0; i < 3; ++i) camera.m_wantLookAt[i] = camera.m_wantEye[i] = 0.0f;
    camera.m_wantLookAt[0] = 1.0f;
    camera.m_wantEye[0] = 1.0f;
    camera.m_wantEye[1] = 2.0f;  // straight above the look-at
    CPtcInstance effects[2] = {{1, nullptr, nullptr, 0, 0}, {2, nullptr, nullptr, 0, 0}};
    for (int32_t i = 0; i < 2; ++i) scene.m_particles[i].reset(&effects[i]);
    struct Case {
        bool enabled, versus, prizeShot, recorded;
        int32_t view;
        int32_t visible[2];
        float height;  // of the shown effect above the look-at
    };
    const Case kCases[] = {
        {true, false, true, false, 0, {1, 0}, 0.176f},
        {true, false, true, false, 1, {0, 1}, 0.029f},
        {false, false, true, false, 1, {0, 0}, 0.0f},
        {true, true, true, false, 1, {0, 0}, 0.0f},   // no prize effects in versus play
        {true, false, false, false, 0, {0, 0}, 0.0f},
        {true, false, true, true, 0, {0, 0}, 0.0f},   // a recording plays
    };
    for (const Case& c : kCases) {
        Flag(kBilliardSceneClearedFlag, c.enabled ? 1 : 0);
        Flag(622, c.versus ? 1 : 0);
        scene.m_sceneFlags = uint8_t((c.prizeShot ? mng_billiard::kBilliardScenePrizeShot : 0) |
                                     (c.recorded ? mng_billiard::kBilliardSceneRecordedInput : 0));
        mng_billiard::UpdateBonusEffects(c.view);
        for (int32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(effects[i].m_visible, c.visible[i]) << c.view << i;
            EXPECT_FLOAT_EQ(effects[i].m_factor, 0.5f);
            if (c.visible[i] != 0) {
                EXPECT_FLOAT_EQ(effects[i].m_matrix[12], 1.0f);
                EXPECT_NEAR(effects[i].m_matrix[13], c.height, 1e-6f);
            }
        }
    }
    for (PtcLink& link : scene.m_particles) link.reset(nullptr);
}

}  // namespace

namespace {

// A figure that counts the frames its held objects were brought to its hands.
class HeldObjectProbe final : public Human {
public:
    void UpdateHeldObject() override { ++updates; }
    int updates = 0;
};

TEST_F(BilliardMain, TheLateUpdateBringsBothFiguresHeldObjectsToTheirHands) {
    Start();
    // Once the visit has made its figures, the test's stand in for them.
    for (int f = 0; f < 400 && scene->m_humans[0] == nullptr; ++f) Frame();
    ASSERT_NE(scene->m_humans[0], nullptr);
    HeldObjectProbe figures[2];
    Human* kept[2] = {scene->m_humans[0], scene->m_humans[1]};
    scene->m_humans[0] = &figures[0];
    scene->m_humans[1] = nullptr;  // a missing figure is passed over
    Frame();
    Frame();
    EXPECT_EQ(figures[0].updates, 2);
    scene->m_humans[1] = &figures[1];
    Frame();
    EXPECT_EQ(figures[1].updates, 1);
    scene->m_humans[0] = kept[0];
    scene->m_humans[1] = kept[1];
}

}  // namespace

namespace {

// The hall with a live story state whose named counter 12 counts the games won.
class BilliardGameCount : public BilliardMain {
protected:
    void SetUp() override {
        BilliardMain::SetUp();
        zelk_test::ScenarioStateDesc d;
        zelk_test::ScenarioStateDesc::Group g;
        g.name = "BILLIARD";
        for (int i = 0; i < 1400; ++i) g.flags.push_back("F" + std::to_string(i));
        d.groups.push_back(g);
        for (uint16_t i = 0; i < 1400; ++i) d.namedFlags.push_back({0, i});
        d.counters = {{"ANSWER", 0, 100}, {"GAMES", 0, 999}};
        for (uint16_t i = 0; i < 13; ++i) d.namedCounters.push_back({uint16_t(i == 12 ? 1 : 0), 0});
        image = zelk_test::write_scenario_state(d);
        ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
    }
    void TearDown() override {
        BilliardMain::TearDown();
        CScenarioState::Destroy();
    }
    std::vector<uint8_t> image;
};

// A nine-ball game won against the CPU counts once in the story, written with the story's reactions held
// off and switched back on after it; other games and lost games do not count.
TEST_F(BilliardGameCount, ANineBallWinAgainstTheCpuCountsOneGameWithTheReactionsSwitchedOnAfter) {
    struct Case {
        uint8_t ruleSet;
        int32_t winner;
        int32_t counted;
    };
    for (const Case& c : {Case{0, 0, 1}, Case{1, 0, 0}, Case{0, 1, 0}}) {
        CScenarioState::SetCounter(1, 0);
        Start();
        Frame();
        BilliardMatchSettings& s = scene->m_matchSettings;
        s.versus = 1;
        s.isCpu[1] = 1;
        s.character[1] = 5;
        s.ruleSet = c.ruleSet;
        main->match->m_outcome = {0, c.winner, 0, 0};
        CScenarioState::Get()->hooksEnabled = 0;  // as a story pass that left them off
        main->SetState(&CBilliardTaskMain::ShowResult);
        Frame();
        EXPECT_EQ(CScenarioState::GetNamedCounter(12), c.counted) << int(c.ruleSet) << " " << c.winner;
        if (c.counted != 0) { EXPECT_EQ(CScenarioState::Get()->hooksEnabled, 1u) << "switched on after the count"; }
        CScenarioState::Get()->hooksEnabled = 1;
        action->DestroyNow();
        action = nullptr;
    }
}

}  // namespace
