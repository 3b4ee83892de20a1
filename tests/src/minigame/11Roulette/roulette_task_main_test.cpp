/*
 * Runs visits to the roulette table through the test fixture and checks how the main task leads
 * them: it holds the other tasks back until the files arrive, sets the table up, starts the game,
 * then fades out and reports the mission's end. The tests advance it frame by frame and play the
 * part of the loader or the player by writing fields of the scene, the board and the game. Create
 * has to come before the files arrive, and both before the game can be waited for. Flags and
 * globals such as the current scene pass outlive a visit, so they are cleared or put back.
 */
#include "src/minigame/11Roulette/roulette_task_main.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/system/debug_output.h"
#include "src/action/action_pause.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/hud/press_notice.h"
#include "src/scene/scene_pass.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/11Roulette/roulette_board.h"
#include "src/minigame/11Roulette/roulette_cse.h"
#include "tests/src/minigame/11Roulette/roulette_fixture.h"

namespace {

using namespace mng_roulette;
using roulette_test::LocusImage;
using roulette_test::RouletteTest;

using RouletteMain = RouletteTest;

// Skips the main task whatever its own count is, because it has to keep running to notice the
// files. A list holding nothing else gives true.
bool OthersSuspended(const CBilliardTaskList* tasks, const CRouletteTaskMain* main) {
    for (uint64_t i = 0; i < tasks->Count(); ++i)
        if (tasks->At(i) != main && tasks->At(i)->m_suspendCount == 0) return false;
    return true;
}

// Counts the main task as well, so one leftover suspend anywhere in the list gives false.
bool NoneSuspended(const CBilliardTaskList* tasks) {
    for (uint64_t i = 0; i < tasks->Count(); ++i)
        if (tasks->At(i)->m_suspendCount != 0) return false;
    return true;
}

TEST_F(RouletteMain, AVisitWaitsForItsFilesSetsTheTableUpRunsTheGameAndEndsTheMission) {
    Flag(kRouletteGoal1000Flag);
    Flag(kRouletteGoalMetFlag);
    // Taken before Create, because the count is also the index at which the table's request lands:
    // requests holds the push, requests + 1 the request that takes it back.
    const int32_t requests = manager.m_speedRequestCount;
    const zelk_test::CseProjects projects{{{kRouletteLayoutNames[0], zelk_test::simple_csb(7)},
                                           {kRouletteLayoutNames[1], zelk_test::simple_csb(8)}}};
    ASSERT_NE(Create(), nullptr);
    EXPECT_EQ(manager.m_speedRequestCount, requests + 1) << "the table pushes its request";
    EXPECT_EQ(manager.m_speedRequests[requests], 1) << "the table runs at the normal speed";
    Frame();
    EXPECT_TRUE(main->IsInState(&CRouletteTaskMain::WaitSceneReady));
    EXPECT_TRUE(OthersSuspended(scene->taskList, main)) << "nothing of the table runs before its files";
    // Files still on their way: the wait holds.
    scene->locus->loaded = false;
    // The pack has arrived while the ball path has not, so the wait must look at both. 200 frames
    // exceed the 120 of the closing fade, so a visit given up by mistake would have finished by
    // then.
    scene->archive->result = 1;
    for (int f = 0; f < 200; ++f) Frame();
    EXPECT_TRUE(main->IsInState(&CRouletteTaskMain::WaitSceneReady)) << "a slow load is waited for";
    EXPECT_EQ(mission.finishes, 0);
    EXPECT_FALSE(IsSet(kRouletteVisitedFlag));

    // The limit of five keeps a layout that never gets ready from hanging the test. The history
    // entries are still null afterwards, as the set-up makes them and not the loading.
    for (int i = 0; i < 5 && !scene->cse->AreLayoutsReady(); ++i) zelk_test::CseProjects::Pump();
    for (const CSEObj* entry : scene->cse->historyNumber.entries) EXPECT_EQ(entry, nullptr);
    ArriveGoodFiles();
    Frame();  // ready: the set-up runs in the same frame
    EXPECT_TRUE(main->IsInState(&CRouletteTaskMain::CheckFirstVisit));
    EXPECT_TRUE(NoneSuspended(scene->taskList));
    EXPECT_EQ(main->game->simulationsStarted, 1) << "the first simulation spin starts with the set-up";
    // Keeps the pointers themselves, so that entries made a second time when the game starts would
    // show up as different ones.
    CSEObj* history[kRouletteHistoryEntries];
    for (int32_t i = 0; i < kRouletteHistoryEntries; ++i) {
        history[i] = scene->cse->historyNumber.entries[i];
        EXPECT_NE(history[i], nullptr) << "the set-up creates the history, entry " << i;
    }
    EXPECT_TRUE(IsSet(kRouletteVisitedFlag));
    EXPECT_TRUE(IsSet(kRouletteGoalOpenFlag)) << "a pending goal is open from the set-up on";
    EXPECT_FALSE(IsSet(kRouletteGoalMetFlag));

    EXPECT_EQ(RunUntil(&CRouletteTaskMain::WaitGameEnd), 2) << "first-visit check, then the game starts";
    for (int32_t i = 0; i < kRouletteHistoryEntries; ++i)
        EXPECT_EQ(scene->cse->historyNumber.entries[i], history[i]) << "made once, entry " << i;
    EXPECT_FALSE(main->game->IsIdle()) << "the game's job runs";
    for (int f = 0; f < 100; ++f) Frame();
    EXPECT_TRUE(main->IsInState(&CRouletteTaskMain::WaitGameEnd)) << "the main task waits on the game";
    EXPECT_EQ(mission.finishes, 0);

    // Replaces a played game: WaitGameEnd goes on as soon as the game reports idle, and one frame
    // later the fade has begun.
    main->game->m_idle = 1;  // the player has taken the farewell
    Frame();
    EXPECT_TRUE(main->IsInState(&CRouletteTaskMain::Finish));
    EXPECT_EQ(g_ScreenFade.mode, 2) << "a fade to black";
    EXPECT_FLOAT_EQ(g_ScreenFade.target, 1.0f);
    EXPECT_EQ(RunToFinish(), 121) << "the mission ends once the 120-frame fade has run";
    EXPECT_TRUE(mission.lastSuccess);
    EXPECT_TRUE(IsSet(kRouletteGoalOpenFlag)) << "no chips won: the goal stays open";
    for (int f = 0; f < 10; ++f) Frame();
    EXPECT_EQ(mission.finishes, 1) << "the main task stays idle until the action goes";
    Destroy();
    EXPECT_EQ(manager.m_speedRequestCount, requests + 2) << "and its clearing request when it goes";
    EXPECT_EQ(manager.m_speedRequests[requests], 1);
    EXPECT_EQ(manager.m_speedRequests[requests + 1], kSpeedPop) << "the going takes its own request back off";
}

// The goals are answered with what the visit won net: paid back minus bet.
TEST_F(RouletteMain, AWinGoalIsMetOnlyByTheChipsItAsksFor) {
    // With a goal set, exactly one of met and open is true after the visit; without a goal both
    // stay false.
    struct Case {
        int32_t goalFlag;  // 0: no goal
        int32_t bet, payout;
        bool met, open;
    };
    // 1500 - 500 = 1000 just meets the first goal, 1499 - 500 = 999 misses it by one chip, and
    // 2000 - 1 = 1999 misses the second, so the stake is really taken off. The last row wins 5000
    // with no goal and must leave both flags clear.
    const Case cases[] = {
        {kRouletteGoal1000Flag, 500, 1500, true, false},  {kRouletteGoal1000Flag, 500, 1499, false, true},
        {kRouletteGoal1000Flag, 0, 0, false, true},       {kRouletteGoal2000Flag, 0, 2000, true, false},
        {kRouletteGoal2000Flag, 1, 2000, false, true},    {kRouletteGoal2000Flag, 0, 1000, false, true},
        {0, 0, 5000, false, false},
    };
    for (const Case& c : cases) {
        // Flags survive a visit, so a goal met in the row before would otherwise be read as this
        // row's result.
        for (int32_t n : RouletteTest::kTableFlags) Flag(n, 0);
        if (c.goalFlag != 0) Flag(c.goalFlag);
        mission.finishes = 0;
        ASSERT_NE(Create(), nullptr);
        ArriveGoodFiles();
        ASSERT_GT(RunUntil(&CRouletteTaskMain::WaitGameEnd), 0);
        // Both totals go in before the game turns idle, since the net win is judged between that
        // moment and the mission's end.
        scene->totalBet = c.bet;
        scene->totalPayout = c.payout;
        main->game->m_idle = 1;
        ASSERT_GT(RunToFinish(), 0);
        EXPECT_EQ(IsSet(kRouletteGoalMetFlag), c.met) << c.goalFlag << " " << c.payout - c.bet;
        EXPECT_EQ(IsSet(kRouletteGoalOpenFlag), c.open) << c.goalFlag << " " << c.payout - c.bet;
        Destroy();
    }
}

TEST_F(RouletteMain, TheFirstVisitSetsThePauseFlagsOnce) {
    auto* pause = new CActionPauseMan(kPauseManagerId, 0, 0, kActionNoParent);
    // The flags are not cleared between the two visits: the first leaves
    // kRouletteFirstVisitDoneFlag set, and the second must then leave the pause flags at the 0
    // written here.
    for (int visit = 0; visit < 2; ++visit) {
        pause->m_pauseFlags = 0;
        ASSERT_NE(Create(), nullptr);
        ArriveGoodFiles();
        ASSERT_GT(RunUntil(&CRouletteTaskMain::WaitGameEnd), 0);
        // Inside a mission the pause manager keeps the first visit's word 6 without its bit 2 and with bit 0.
        if (visit == 0) {
            // 6 is binary 110; without bit 2 it is 2, and with bit 0 it becomes 3.
            EXPECT_EQ(pause->m_pauseFlags, 3u) << "the first visit sets them";
        }
        else EXPECT_EQ(pause->m_pauseFlags, 0u) << "a later visit leaves them alone";
        EXPECT_TRUE(IsSet(kRouletteFirstVisitDoneFlag));
        Destroy();
    }
    pause->DestroyNow();
}

// A visit whose pack or ball path arrives without what the table needs ends through the mission's end
// instead of waiting for ever, and says why on the debug output; nothing of the table is started.
TEST_F(RouletteMain, AFailedLoadEndsTheVisitThroughTheMissionEndAndSaysWhy) {
    // A locus without a value means that no ball path arrives, an empty vector that a file of zero
    // bytes does; both are reported in the same words.
    struct Case {
        const char* what;
        int32_t packResult;
        std::optional<std::vector<uint8_t>> locus;
        const char* told;
    };
    std::vector<Case> cases;
    cases.push_back({"pack failed", 0, LocusImage(3000), "failed (result 0); the visit ends"});
    cases.push_back({"no ball path", 1, std::nullopt, "brought no ball path; the visit ends"});
    cases.push_back({"2999 records", 1, LocusImage(2999), "holds 2999 records of the 3000 a throw plays; the visit ends"});
    // The image claims 3000 records but holds 2999. The message names the number held, so the
    // claim alone is not enough to start a throw.
    cases.push_back({"3000 records said, 2999 held", 1, LocusImage(3000, 2999),
                     "holds 2999 records of the 3000 a throw plays; the visit ends"});
    cases.push_back({"empty file", 1, std::vector<uint8_t>{}, "brought no ball path; the visit ends"});
    // The message goes to the debug output, which is switched on for the capture and set back to
    // this value right after it.
    const uint32_t savedDebug = vqd::g_library_context->debug_flag;
    for (Case& c : cases) {
        for (int32_t n : RouletteTest::kTableFlags) Flag(n, 0);
        mission.finishes = 0;
        ASSERT_NE(Create(), nullptr);
        vqd::debug_set_enabled(1);
        testing::internal::CaptureStderr();
        ArriveFiles(c.packResult, c.locus ? &*c.locus : nullptr);
        // The limit of 200 leaves room for the frames that notice the failure and the 120 of the
        // fade.
        const int frames = RunToFinish(200);
        const std::string told = testing::internal::GetCapturedStderr();
        vqd::debug_set_enabled(savedDebug);
        EXPECT_GT(frames, 120) << c.what << ": the visit fades out and ends";
        EXPECT_EQ(mission.finishes, 1) << c.what;
        const std::string line = std::string("CRouletteScene: ");
        EXPECT_NE(told.find(line), std::string::npos) << c.what << ": " << told;
        EXPECT_NE(told.find(c.told), std::string::npos) << c.what << ": " << told;
        // The same first and last position means one occurrence; the checks above have ruled out
        // that both are npos.
        EXPECT_EQ(told.find(line), told.rfind(line)) << c.what << ": said once";
        EXPECT_EQ(main->game->simulationsStarted, 0) << c.what;
        EXPECT_TRUE(main->game->IsIdle()) << c.what << ": the game never starts";
        EXPECT_TRUE(OthersSuspended(scene->taskList, main)) << c.what;
        EXPECT_FALSE(IsSet(kRouletteVisitedFlag)) << c.what;
        Destroy();
    }
}

// No files arrive here: the board exists from Create on, so the pause question is answered from
// ruleMenuOpen even during the load.
TEST_F(RouletteMain, ThePauseIsBlockedOnlyWhileTheRuleMenuIsOpen) {
    ASSERT_NE(Create(), nullptr);
    EXPECT_EQ(action->GetKind(), kRoulettePauseAllowed);
    EXPECT_TRUE(action->CanPause());
    ASSERT_NE(main->game->board, nullptr);
    main->game->board->ruleMenuOpen = 1;
    EXPECT_EQ(action->GetKind(), kRoulettePauseBlocked);
    EXPECT_FALSE(action->CanPause());
}

// While the cursor is on the board the prompt offers the item button, unless the round's outcome is forced
// or the table is in event mode.
TEST_F(RouletteMain, TheItemPromptFollowsTheBoard) {
    struct Case {
        int32_t betting, eventFlag, forced;
        int32_t commands, word3;
    };
    // An event or a forced outcome still leaves one command, but with 0 in word 3 where the item
    // button would be. With no betting nothing is submitted at all.
    const Case cases[] = {{1, 0, 0, 1, kRouletteItemPrompt}, {1, 1, 0, 1, 0}, {1, 0, 2, 1, 0}, {0, 0, 0, 0, 0}};
    ASSERT_NE(Create(), nullptr);
    ArriveGoodFiles();
    ASSERT_GT(RunUntil(&CRouletteTaskMain::WaitGameEnd), 0);  // a state that stays put
    for (const Case& c : cases) {
        Flag(kRouletteEventFlag, c.eventFlag);
        scene->bettingActive = c.betting;
        scene->options[kRouletteOptionForcedOutcome] = uint8_t(c.forced);
        // Emptied just before the frame, so that the count covers this row's commands alone.
        ClearSubmittedSpriteCommands();
        Frame();
        const auto& commands = GetSubmittedSpriteCommands();
        ASSERT_EQ(int32_t(commands.size()), c.commands) << c.betting << c.eventFlag << c.forced;
        if (c.commands != 0) {
            EXPECT_EQ(commands[0].words[3], c.word3) << c.eventFlag << c.forced;
        }
    }
    ClearSubmittedSpriteCommands();
}

TEST_F(RouletteMain, TheSetUpLightsTheTable) {
    // Has to exist before the set-up runs, which writes its light values into the manager that
    // GetLightManager returns.
    auto* lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    ASSERT_EQ(GetLightManager(), lights);
    ASSERT_NE(Create(), nullptr);
    ArriveGoodFiles();
    ASSERT_GT(RunUntil(&CRouletteTaskMain::CheckFirstVisit), 0);
    // The x axis tilted by -0.7139983 about z, then turned by 45 degrees about the vertical.
    const float tx = std::cos(-0.7139983f), ty = std::sin(-0.7139983f), h = std::sqrt(0.5f);
    EXPECT_NEAR(lights->shadowDirection[0], tx * h, 1e-6f);
    EXPECT_NEAR(lights->shadowDirection[1], ty, 1e-6f);
    EXPECT_NEAR(lights->shadowDirection[2], -tx * h, 1e-6f);
    EXPECT_FLOAT_EQ(lights->shadowParamA, 0.15f);
    EXPECT_FLOAT_EQ(lights->shadowDensity[1], 0.455f);
    float dir[4] = {}, dir2[4] = {};
    lights->GetDirLightDir(1, 0, dir, dir2);
    EXPECT_FLOAT_EQ(dir[0], 0.0f);
    EXPECT_FLOAT_EQ(dir[1], -1.0f);
    EXPECT_FLOAT_EQ(dir[2], 0.0f);
    EXPECT_FLOAT_EQ(lights->GetDirLightIntensity(1, 0), 1.15f);
    Destroy();
    lights->DestroyNow();
}

}  // namespace

namespace {

using namespace mng_roulette;
using RouletteFrame = roulette_test::RouletteTest;

TEST_F(RouletteFrame, TheActionButtonPromptIsTheTablesWhileItRuns) {
    // Made before the table, so that Create finds a button to change. After Destroy its kind is 0
    // again and the prompt does not outlast the visit.
    auto* button = dynamic_cast<CActionButton*>(CreateAction(kButtonActionId, nullptr));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(Create(), nullptr);
    EXPECT_EQ(button->GetKind(), kRouletteActionButtonKind);
    EXPECT_EQ(button->GetParameter(), kRouletteActionButtonParam);
    Destroy();
    EXPECT_EQ(button->GetKind(), 0);
    button->DestroyNow();
}

// A task that logs its draws.
class DrawProbe final : public CRouletteTask<DrawProbe> {
public:
    // Binds a draw for scene pass 1 and one for pass 22; the other passes have none and so log
    // nothing.
    explicit DrawProbe(std::vector<int32_t>* log) : m_log(log) {
        Bind(mng_billiard::kBindDraw1, &DrawProbe::Draw1);
        Bind(mng_billiard::kBindDraw22, &DrawProbe::Draw22);
    }
    void Draw1() { m_log->push_back(1); }
    void Draw22() { m_log->push_back(22); }
    // Borrowed from the test, so it must be alive whenever the probe is drawn.
    std::vector<int32_t>* m_log;
};

TEST_F(RouletteFrame, TasksHeldBackWhileTheFilesLoadStillDrawInTheScenePassBeingDrawn) {
    ASSERT_NE(Create(), nullptr);
    std::vector<int32_t> log;
    auto* probe = new DrawProbe(&log);
    ASSERT_TRUE(scene->taskList->Add(probe));
    scene->locus->loaded = false;  // still loading
    Frame();
    // Checked first, since a probe that was not held back would draw anyway and prove nothing.
    ASSERT_NE(probe->m_suspendCount, 0);
    const int32_t savedPass = SceneCameras.currentPass;
    // Pass 3 has no draw bound to it and must leave no entry between 1 and 22.
    for (int32_t pass : {1, 3, 22}) {
        SceneCameras.currentPass = pass;
        action->Draw();
    }
    SceneCameras.currentPass = savedPass;
    EXPECT_EQ(log, (std::vector<int32_t>{1, 22}));
}

// The screens' texts are drawn once a frame, in scene pass 22 only, also while the table still loads.
TEST_F(RouletteFrame, TheScreensTextsAreDrawnInScenePass22Only) {
    const zelk_test::CseProjects projects{{{kRouletteLayoutNames[0], zelk_test::simple_csb(7)},
                                           {kRouletteLayoutNames[1], zelk_test::simple_csb(8)}}};
    CFont font;
    // The global points at a local font, so the table is destroyed while the font still exists,
    // and the pointer is cleared before the font goes out of scope.
    g_pFont = &font;
    ASSERT_NE(Create(), nullptr);
    scene->locus->loaded = false;  // still loading: every other task is held back
    for (int i = 0; i < 5 && !scene->cse->AreLayoutsReady(); ++i) zelk_test::CseProjects::Pump();
    ASSERT_TRUE(scene->cse->AreLayoutsReady());
    Frame();
    const int32_t savedPass = SceneCameras.currentPass;
    for (int32_t pass = 0; pass < 32; ++pass) {
        // The counter runs on from pass to pass, so each pass is judged by the difference.
        const int32_t before = font.m_prints;
        SceneCameras.currentPass = pass;
        action->Draw();
        // The total bet, the chips held and the last stake.
        EXPECT_EQ(font.m_prints - before, pass == 22 ? 3 : 0) << "pass " << pass;
    }
    SceneCameras.currentPass = savedPass;
    Destroy();
    g_pFont = nullptr;
}

}  // namespace
