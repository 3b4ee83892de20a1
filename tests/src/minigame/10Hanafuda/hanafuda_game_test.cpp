/*
 * Runs the hanafuda mini-game through its action object and checks the rules of a match:
 * settlement, story goals, dealer choice, ways out, camera and drawing. A test usually writes a
 * state, step or score straight into the game, steps it with action->PostUpdate() or Frame(), and
 * reads the result from the game, the save data or the scenario flags. Several tests put a local
 * object behind a global pointer, such as the random generator, the render target or the current
 * mission, and put the pointer back before that object goes out of scope. Tests that replace the
 * action must also fetch the game pointer again, because the game is reached through the action.
 */
#include <gtest/gtest.h>

#include <memory>

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/minigame/10Hanafuda/hanafuda_agent.h"
#include "src/minigame/10Hanafuda/hanafuda_table.h"
#include "tests/src/minigame/10Hanafuda/hanafuda_game_fixture.h"
#include "src/minigame/10Hanafuda/hanafuda_card.h"
#include "src/minigame/10Hanafuda/hanafuda_game.h"
#include "src/minigame/10Hanafuda/mini10_hanafuda.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/render_target/render_target.h"
#include "src/save_data/save_data.h"
#include "src/mission/mt_random.h"
#include "src/util/pad_vibration.h"
#include "src/scene/scene_pass.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "engine/gs/matrix_stack_heap.h"
#include "tests/src/stage_parts/parts_fixture.h"
#include <string>
#include <vector>
#include "tests/support/recording_mission.h"

namespace {

using namespace mngHanafuda;
using hanafuda_test::HanafudaGame;

// The match result is the score difference times the stake. In the first row (5 - 2) * 40 = 120,
// so 1000 points become 1120 and the winnings go from 0 to 120. A loss of 12 * 40 = 480 leaves 520
// of 1000, but takes just the 300 that are there when no more is held.
TEST_F(HanafudaGame, TheSettlementPaysTheScoreDifferenceCountsWinsAndNeverTakesMoreThanIsHeld) {
    struct Case {
        const char* name;
        int32_t difficulty, stake, held, score0, score1;
        int32_t basicWins, advancedWins, winnings;
        int32_t wantHeld, wantBasic, wantAdvanced, wantWinnings, wantAdvancedNow, wantExpertNow;
    };
    // The opened-now marks belong to the step from four wins to five: a counter going from 5 to 6
    // leaves them at 0. With no points held, a win of 50 pays nothing into the points, yet still
    // counts as a win and adds 50 to the winnings. In the last row 99999990 + 50 would pass the
    // limit, so the winnings end at 99999999.
    const Case kCases[] = {
        {"fifth win opens advanced", 1, 40, 1000, 5, 2, 4, 0, 0, 1120, 5, 0, 120, 1, 0},
        {"sixth win shows nothing", 1, 40, 1000, 5, 2, 5, 0, 0, 1120, 6, 0, 120, 0, 0},
        {"win counter stops at 10", 0, 10, 1000, 3, 0, 10, 0, 0, 1030, 10, 0, 30, 0, 0},
        {"expert wins are not counted", 3, 100, 1000, 2, 1, 4, 4, 0, 1100, 4, 4, 100, 0, 0},
        {"fifth advanced win opens expert", 2, 70, 1000, 2, 1, 5, 4, 0, 1070, 5, 5, 70, 0, 1},
        {"loss beyond the points held", 1, 40, 300, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"loss within the points held", 1, 40, 1000, 0, 12, 0, 0, 0, 520, 0, 0, 0, 0, 0},
        {"drawn match", 1, 40, 1000, 4, 4, 4, 0, 0, 1000, 4, 0, 0, 0, 0},
        {"nothing paid with no points held", 0, 10, 0, 5, 0, 0, 0, 0, 0, 1, 0, 50, 0, 0},
        {"winnings stop at the cap", 0, 10, 1000, 5, 0, 0, 0, 99999990, 1050, 1, 0, 99999999, 0, 0},
    };
    for (const Case& c : kCases) {
        SetHeld(c.held);
        save->WriteS32(kHanafudaBasicWinsAt, c.basicWins);
        save->WriteS32(kHanafudaAdvancedWinsAt, c.advancedWins);
        save->WriteS32(kHanafudaWinningsAt, c.winnings);
        // One game object serves the whole table, so the balance and both marks go back to zero
        // for each row. Otherwise the 1 left by the first row could be read as the result of the
        // second, which expects 0.
        game->matchBalance = 0;
        game->advancedOpenedNow = game->expertOpenedNow = 0;
        EndMatch(c.difficulty, c.stake, c.score0, c.score1);
        action->PostUpdate();
        // EndMatch leaves the match one frame short of its settlement, so a single update pays out
        // and moves on to step 7.
        EXPECT_EQ(game->step, 7) << c.name;
        EXPECT_EQ(Held(), c.wantHeld) << c.name;
        EXPECT_EQ(KoiKoiBasicWins(), c.wantBasic) << c.name;
        EXPECT_EQ(KoiKoiAdvancedWins(), c.wantAdvanced) << c.name;
        EXPECT_EQ(KoiKoiWinnings(), c.wantWinnings) << c.name;
        EXPECT_EQ(game->advancedOpenedNow, c.wantAdvancedNow) << c.name;
        EXPECT_EQ(game->expertOpenedNow, c.wantExpertNow) << c.name;
        // The story balance keeps the whole result, whatever could be paid.
        EXPECT_EQ(game->matchBalance, (c.score0 - c.score1) * c.stake) << c.name;
        // The players are plain pointers deleted by hand here. Both are set to null straight away
        // so that nothing later reads or deletes a freed player.
        delete game->players[0];
        delete game->players[1];
        game->players[0] = game->players[1] = nullptr;
    }
}

TEST_F(HanafudaGame, AfterTheResultTheTableIsReshuffledThePlayersLeaveAndThePlayedFlagIsSet) {
    auto* selectPause = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(selectPause, nullptr);
    // Both menu fields start at 0, so the 1s read at the end must come from the game opening the
    // menu again.
    selectPause->m_menuKind = 0;
    selectPause->m_menuFlag = 0;
    SetHeld(1000);
    EndMatch(0, 10, 1, 0);
    Frame();  // the settlement
    for (int32_t f = 0; f < 100; ++f) Frame();
    EXPECT_EQ(game->state, kStateMatchResult) << "the result stays up until it is confirmed";
    Frame(Confirm());
    EXPECT_EQ(game->state, kStateRetry);
    EXPECT_EQ(game->players[0], nullptr);
    EXPECT_EQ(game->players[1], nullptr);
    // The reshuffle has to leave no card drawn and give a deal that is acceptable for the dealer
    // now set, since the check takes the dealer as its argument.
    EXPECT_EQ(game->deck->drawnCount, 0);
    EXPECT_TRUE(game->deck->IsDealAcceptable(game->dealer));
    EXPECT_EQ(CScenarioState::TestNamedFlag(965, 1), 1);
    EXPECT_EQ(selectPause->m_menuKind, 1) << "the select-button menu is open again";
    EXPECT_EQ(selectPause->m_menuFlag, 1);
}

// Flag 1379 asks for 500 points and flag 1380 for 1000, and both limits are inclusive: 1000 is
// met, 999 is missed. The answer goes into flag 1393 for met or 1394 for missed. With neither goal
// set, even 5000 points leave both answers at 0.
TEST_F(HanafudaGame, TheStoryGoalsAnswerMetOrMissedForTheAmountWon) {
    struct Case {
        int32_t goalFlag, amount;
        int32_t wantMet, wantMissed;
    };
    constexpr Case kCases[] = {
        {1380, 999, 0, 1}, {1380, 1000, 1, 0}, {1379, 500, 1, 0}, {1379, 499, 0, 1}, {0, 5000, 0, 0},
    };
    for (const Case& c : kCases) {
        // The scenario flags outlive a row, so goals and answers are all cleared first. Without
        // this the missed flag set by the 999 row would still be up when the 1000 row expects 0.
        for (int32_t n : {1379, 1380, 1393, 1394}) CScenarioState::SetNamedFlag(n, 0);
        if (c.goalFlag != 0) CScenarioState::SetNamedFlag(c.goalFlag, 1);
        game->SettleStoryGoals(c.amount);
        EXPECT_EQ(CScenarioState::TestNamedFlag(1393, 1), c.wantMet) << c.goalFlag << " " << c.amount;
        EXPECT_EQ(CScenarioState::TestNamedFlag(1394, 1), c.wantMissed) << c.goalFlag << " " << c.amount;
    }
}

TEST_F(HanafudaGame, AQuitFromTheSelectPauseTakesTheCpusPointsOnceAndEndsAfterTheFade) {
    auto* selectPause = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(selectPause, nullptr);
    CScenarioState::SetNamedFlag(1379, 1);
    SetHeld(50);
    game->state = 14;
    game->stakePerPoint = 10;
    // A balance of 900 would meet the 500-point goal of flag 1379. The missed answer expected
    // below therefore shows that quitting gives the balance up before the goal is judged.
    game->matchBalance = 900;
    game->players[1] = new CHanafudaAgent(1, 0, 0);
    game->players[1]->score = 7;
    selectPause->m_quitRequest = 1;
    action->PostUpdate();  // the request is taken
    EXPECT_EQ(game->state, kStateForcedEnd);
    EXPECT_EQ(game->forcedEnd, 1);
    action->PostUpdate();  // the forced end's first frame
    EXPECT_EQ(Held(), 0) << "70 owed, 50 held: 50 taken";
    EXPECT_EQ(game->matchBalance, 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1394, 1), 1);
    EXPECT_NE(g_ScreenFade.mode, 0);
    // The points are raised again after the first deduction so that a second one would be visible:
    // taking the 70 owed once more would bring these 40 down to 0.
    SetHeld(40);
    int32_t frames = 1;
    // The limit of 400 frames ends the loop even if the game never sets leaving; the expectation
    // after it then reports the failure.
    while (game->leaving == 0 && frames < 400) {
        action->PostUpdate();
        ++frames;
    }
    EXPECT_EQ(game->leaving, 1);
    EXPECT_EQ(game->timer, kLeaveFrames);
    EXPECT_EQ(Held(), 40) << "later quit requests are ignored";
}

// Step 1 of the retry state is the leaving step. Its first frame judges the story goal, here with
// a balance of exactly the 1000 points flag 1380 asks for, and the same frame already counts
// towards the fade.
TEST_F(HanafudaGame, LeavingThroughTheRetryWindowAnswersTheStoryGoalWithTheMatchBalance) {
    CScenarioState::SetNamedFlag(1380, 1);
    game->state = kStateRetry;
    game->step = 1;
    game->matchBalance = 1000;
    action->PostUpdate();
    EXPECT_EQ(CScenarioState::TestNamedFlag(1393, 1), 1);
    // One frame has run already and this loop adds kLeaveFrames - 2, which makes kLeaveFrames - 1
    // in all. The next update is the one that completes the count and sets leaving.
    for (int32_t f = 1; f < kLeaveFrames - 1; ++f) action->PostUpdate();
    EXPECT_EQ(game->leaving, 0);
    action->PostUpdate();
    EXPECT_EQ(game->leaving, 1);
}

// The set-up moves on by one state per frame: ambience, loading, title. The request for the select
// menu lags a frame behind the title state, and it is withdrawn again in the first frame spent in
// the settings.
TEST_F(HanafudaGame, TheSetUpDealsAnAcceptableDeckAndTheSelectMenuIsAskedForOnlyOnTheTitle) {
    action->PostUpdate();
    EXPECT_EQ(game->state, kStateAmbience);
    EXPECT_TRUE(game->deck->IsDealAcceptable(game->dealer));
    EXPECT_EQ(game->sheetsLoaded, kHanafudaSheetCount);
    action->PostUpdate();
    EXPECT_EQ(game->state, kStateLoading);
    // Without a sound kit every sheet counts as ready: the title follows.
    action->PostUpdate();
    EXPECT_EQ(game->state, kStateTitle);
    EXPECT_EQ(action->IsSelectMenuRequested(), 0) << "the title has not been seen yet";
    action->PostUpdate();
    EXPECT_EQ(action->IsSelectMenuRequested(), 1);
    game->state = kStateSettings;
    action->PostUpdate();
    EXPECT_EQ(action->IsSelectMenuRequested(), 0);
}

}  // namespace

namespace {

TEST_F(HanafudaGame, ThePauseMenuIsBlockedOnTheTitleScreensAndFreeAtTheTable) {
    auto* pause = dynamic_cast<CActionPauseMan*>(CreateAction(kPauseManagerId, nullptr));
    ASSERT_NE(pause, nullptr);
    struct Case {
        int32_t state;
        uint8_t wantBlocked;
    };
    // The last row returns to a blocked state after four free ones, so the game has to put the
    // block back as well as lift it. Each row also loses one frame of the wait, from 5 to 4, which
    // shows that the frame really was a waiting one.
    constexpr Case kCases[] = {{4, 1}, {5, 1}, {6, 1}, {7, 0}, {8, 0}, {14, 0}, {26, 0}, {2, 1}};
    for (const Case& c : kCases) {
        game->state = c.state;
        game->wait = 5;  // the change is noticed even in a frame that waits
        action->PostUpdate();
        EXPECT_EQ(pause->m_menuBlocked, c.wantBlocked) << c.state;
        EXPECT_EQ(game->wait, 4u);
    }
}

// Creating the action sets the ping-pong request to 1 and destroying it restores the value found
// at creation. The fixture's own action is destroyed first, so that the local target is touched
// just by the action made in the loop.
TEST_F(HanafudaGame, TheGameRendersPingPongWhileItLivesAndPutsTheRequestBack) {
    action->DestroyNow();
    CRenderTarget targets;
    CRenderTarget* saved = g_pRenderTarget;
    g_pRenderTarget = &targets;
    // Both starting values are needed: with 0 the request must be dropped again, with 1 it must
    // stay up, so simply clearing it on destruction would fail the second round.
    for (uint32_t before : {0u, 1u}) {
        targets.m_pingPongRequest = before;
        auto* again = dynamic_cast<CActionMini10Hanafuda*>(CreateAction(kHanafudaActionId, nullptr));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(targets.m_pingPongRequest, 1u);
        again->DestroyNow();
        EXPECT_EQ(targets.m_pingPongRequest, before);
    }
    // The global pointer must leave the local target before the function returns, or it would
    // point at a destroyed object.
    g_pRenderTarget = saved;
}

}  // namespace

namespace {

// The first frame of a first visit sets flag 606 and raises the pause flags. The state then holds
// while the manager's game mode is 3 and moves on once it is 0. On the second visit the mode is 3
// again, yet the state changes in one frame, because the flag is already set and there is nothing
// to wait for.
TEST_F(HanafudaGame, TheFirstVisitWaitsOutTheExplanationOnceAndLaterVisitsGoStraightToTheDealerChoice) {
    auto* pause = dynamic_cast<CActionPauseMan*>(CreateAction(kPauseManagerId, nullptr));
    ASSERT_NE(pause, nullptr);
    game->state = kStateFirstVisit;
    action->PostUpdate();
    EXPECT_EQ(CScenarioState::TestNamedFlag(606, 1), 1);
    EXPECT_NE(GetActionPauseFlags(pause), 0u);
    manager.m_gameMode = 3;
    action->PostUpdate();
    action->PostUpdate();
    EXPECT_EQ(game->state, kStateFirstVisit) << "the explanation is up";
    manager.m_gameMode = 0;
    action->PostUpdate();
    EXPECT_EQ(game->state, kStateDealerChoice);
    // The next visit finds the flag set.
    game->state = kStateFirstVisit;
    manager.m_gameMode = 3;
    action->PostUpdate();
    EXPECT_EQ(game->state, kStateDealerChoice);
    manager.m_gameMode = 0;
}

TEST_F(HanafudaGame, ACaptureLandingShakesThePadOnlyOnTheHumansTurn) {
    for (int32_t player : {0, 1}) {
        // The vibration state is global. Without the reset, the value left in slot 0 by the
        // human's landing would still be there when the CPU's turn expects an idle slot.
        Brix::reset_pad_vibration();
        game->state = 14;
        game->currentPlayer = player;
        CCard& card = game->deck->cards[20];
        const float pile[4] = {0.2f, 0.0f, 0.1f, 0.0f};
        card.MoveTo(pile, 1.0f, 0, 0, 2, 1);
        for (int32_t f = 0; f < 3; ++f) action->PostUpdate();
        EXPECT_TRUE(card.IsIdle());
        EXPECT_EQ(card.arrivalSound, 0);
        EXPECT_EQ(Brix::vibration_state.slots[0].state, player == 0 ? 6 : Brix::kVibrationIdle) << player;
    }
    Brix::reset_pad_vibration();
}

TEST_F(HanafudaGame, WhileTheQuitIsTakenTheCardsFinishTheirMovesAtOnce) {
    auto* selectPause = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(selectPause, nullptr);
    game->state = 14;
    const float far[4] = {0.3f, 0.0f, -0.2f, 0.0f};
    game->deck->cards[0].MoveTo(far, 0.01f, 100, 0, 0, 1);
    selectPause->m_quitRequest = 1;
    action->PostUpdate();
    // Together with the frame that takes the request, the card gets four frames. It must then rest
    // at its target x of 0.3, so a quit cannot leave cards in mid-air while the fade runs.
    for (int32_t f = 0; f < 3; ++f) action->PostUpdate();
    EXPECT_TRUE(game->deck->AreAllIdle());
    EXPECT_NEAR(game->deck->cards[0].position[0], 0.3f, 1e-6f);
}

}  // namespace

namespace {

// The action's draw in each scene pass, read from the stage-part draw trace.
class HanafudaGameDraw : public HanafudaGame {
protected:
    // The matrix stacks, the parts world and its meshes have to exist before the base fixture sets
    // the game up, because the game later binds card models from that world. The trace is
    // installed last, so nothing drawn earlier is recorded.
    void SetUp() override {
        ASSERT_EQ(vqd::gs_create_matrix_stacks(vqd::kMatrixStackDefaultCapacity), 0);
        world = std::make_unique<parts_test::PartsWorld>();
        world->AddMesh(900, parts_test::PartsTestMesh::WithMaterials({0x1}));
        world->AddMesh(11, parts_test::PartsTestMesh::WithMaterials({0x1}));  // card 0 only
        HanafudaGame::SetUp();
        SetStagePartsDrawTrace(&HanafudaGameDraw::Record, this);
    }
    // The trace goes first because it holds a pointer to this fixture. The game is torn down
    // before the world whose models it has bound, and the scene pass, a global, goes back to 0 for
    // later tests.
    void TearDown() override {
        SetStagePartsDrawTrace(nullptr, nullptr);
        HanafudaGame::TearDown();
        world.reset();
        SceneCameras.currentPass = 0;
        vqd::gs_destroy_matrix_stacks();
    }
    // The trace takes a plain function pointer, so this is static and finds the fixture through
    // the user argument. World events are kept without their value, blend and items with it, and
    // other events are dropped, which keeps the expected lists short.
    static void Record(void* user, const char* event, int32_t value) {
        auto* self = static_cast<HanafudaGameDraw*>(user);
        const std::string e(event);
        if (e == "world") self->events.push_back(e);
        if (e == "blend" || e == "items") self->events.push_back(e + " " + std::to_string(value));
    }
    std::vector<std::string> DrawPass(int32_t pass) {
        events.clear();
        SceneCameras.currentPass = pass;
        action->Draw();
        return events;
    }
    std::unique_ptr<parts_test::PartsWorld> world;
    std::vector<std::string> events;
};

// A drawn model shows up in the trace as a "world" and "items 0" pair, so the number of pairs
// tells how many models a pass drew. Pass 0 has the stack and the shadows of dealt cards, pass 10
// the card faces, and pass 22 has no stage parts at all.
TEST_F(HanafudaGameDraw, TheTablePassDrawsTheDeckAndShadowsAndTheCardPassTheFacesAndThePlayedCard) {
    action->PostUpdate();  // set-up binds the stage's card models
    using Events = std::vector<std::string>;
    EXPECT_EQ(DrawPass(0), (Events{"world", "items 0"})) << "the undealt stack; no card dealt yet";
    ASSERT_NE(game->deck->DrawNext(), nullptr);
    EXPECT_EQ(DrawPass(0), (Events{"world", "items 0", "world", "items 0"})) << "the dealt card's shadow follows";
    EXPECT_EQ(DrawPass(10), (Events{"world", "items 0"})) << "only card 0 has a model";
    game->playedCard = &game->deck->cards[0];
    // The played card is drawn a second time after the faces, between blend 2 and blend 0. The
    // closing event matters: without it, whatever is drawn next would inherit the played card's
    // blending.
    EXPECT_EQ(DrawPass(10), (Events{"world", "items 0", "blend 2", "world", "items 0", "blend 0"}));
    EXPECT_EQ(DrawPass(22), Events{});
}

}  // namespace

namespace {

TEST_F(HanafudaGame, StartingAMatchSeatsTheCpuForItsLevelAndTakesStakeAndRoundsFromTheSettings) {
    struct Case {
        int32_t difficulty, stakeChoice, roundsChoice, basicWins, doubleAtSeven;
        uint32_t wantMask;
        int32_t wantStake, wantRounds, wantDouble;
    };
    // The stake depends on both the level and the choice, for example 60 for level 1 with choice
    // 1, while the rounds are (choice + 1) * 3. In the last row difficulty 9 falls back to 3,
    // stake choice 7 to 1 and rounds choice -2 to 0, giving a stake of 200 and 3 rounds.
    constexpr Case kCases[] = {
        {0, 0, 0, 0, 0, 0x16000000, 10, 3, 1},    // the option is not open: it keeps its value
        {1, 1, 1, 5, 0, 0x1E000000, 60, 6, 0},    // open: taken from the screen
        {2, 0, 2, 5, 1, 0x3E000000, 70, 9, 1},
        {3, 1, 3, 5, 1, 0xFE000000, 200, 12, 1},
        {3, 0, 3, 0, 0, 0xFE000000, 100, 12, 1},
        {9, 7, -2, 0, 0, 0xFE000000, 200, 3, 1},  // out of range: the nearest entries
    };
    for (const Case& c : kCases) {
        save->WriteS32(kHanafudaBasicWinsAt, c.basicWins);
        // The option is preset to 1 so that ignoring the screen can be told from reading it. With
        // the screen at 0, a player with no basic wins keeps the 1, while one with five wins gets
        // the 0.
        game->doubleAtSeven = 1;
        HanafudaSettings settings;
        settings.difficulty = c.difficulty;
        settings.stakeChoice = c.stakeChoice;
        settings.roundsChoice = c.roundsChoice;
        settings.doubleAtSeven = c.doubleAtSeven;
        settings.sakeCombinations = 0;
        game->StartMatch(settings);
        ASSERT_NE(game->players[0], nullptr);
        ASSERT_NE(game->players[1], nullptr);
        EXPECT_EQ(game->players[1]->ruleMask, c.wantMask) << c.difficulty;
        EXPECT_EQ(game->stakePerPoint, c.wantStake) << c.difficulty << " " << c.stakeChoice;
        EXPECT_EQ(game->rounds, c.wantRounds) << c.roundsChoice;
        EXPECT_EQ(game->doubleAtSeven, c.wantDouble) << c.basicWins;
        EXPECT_EQ(game->sakeCombinations, 0);
        EXPECT_EQ(game->state, kStateFirstVisit);
    }
}

}  // namespace

namespace {

TEST_F(HanafudaGame, TheDealerChoiceOffersTwoCardsOfDifferentMonthsAndTheLowerMonthDeals) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        // Each seed gives a different but repeatable order of cards. The generator lives on the
        // stack of this loop pass, so the global pointer is put back before the pass ends.
        CMtRandom random;
        random.Seed(seed);
        CMtRandom* saved = g_pMtRandom;
        g_pMtRandom = &random;
        for (int32_t chosen : {0, 1}) {
            game->deck->Shuffle(kDeckPosition);
            game->state = kStateDealerChoice;
            // Clearing stepStarted makes the next update count as the state's first frame, which
            // is when the two cards are drawn. The shuffle before it returns the cards drawn in
            // the previous pass.
            game->stepStarted = 0;
            action->PostUpdate();
            CCard* first = game->dealerCards[0];
            CCard* second = game->dealerCards[1];
            ASSERT_NE(first, nullptr);
            ASSERT_NE(second, nullptr);
            EXPECT_NE(first->month, second->month) << seed;
            for (int32_t f = 0; f < 3; ++f) action->PostUpdate();
            EXPECT_FLOAT_EQ(first->position[0], -0.035f);
            EXPECT_FLOAT_EQ(second->position[0], 0.025f);
            EXPECT_EQ(first->flip, kFaceDownFlip);
            game->ChooseDealerCard(chosen);
            CCard* mine = chosen == 0 ? first : second;
            CCard* theirs = chosen == 0 ? second : first;
            EXPECT_EQ(game->state, kStateDealerShown);
            // Player 0 deals when the chosen card has the lower month. A tie would have no answer,
            // which is why the two cards must differ in month.
            EXPECT_EQ(game->dealer, mine->month < theirs->month ? 0 : 1) << seed;
            EXPECT_EQ(game->currentPlayer, game->dealer);
            for (int32_t f = 0; f < 100 && !game->deck->AreAllIdle(); ++f) action->PostUpdate();
            EXPECT_EQ(first->flip, 0);
            EXPECT_EQ(second->flip, 0);
        }
        g_pMtRandom = saved;
    }
}

}  // namespace

namespace {

TEST_F(HanafudaGame, TheChosenDealerIsShownForThreeSecondsBeforeTheRoundStarts) {
    game->deck->Shuffle(kDeckPosition);
    game->state = kStateDealerChoice;
    action->PostUpdate();
    game->ChooseDealerCard(0);
    // The loop runs kDealerShownFrames - 1 updates, all of which must stay in the state; the
    // update after it makes the change. The notice is checked in between, because the change
    // clears shownItems to 0.
    for (int32_t f = 1; f < kDealerShownFrames; ++f) {
        action->PostUpdate();
        ASSERT_EQ(game->state, kStateDealerShown) << f;
    }
    EXPECT_NE(game->shownItems & 0x20000, 0u) << "the dealer notice shows once the cards have turned";
    action->PostUpdate();
    EXPECT_EQ(game->state, kStateRoundStart);
    EXPECT_EQ(game->shownItems, 0u);
    EXPECT_EQ(game->timer, 0);
}

}  // namespace

namespace {

TEST_F(HanafudaGame, TheSetUpLooksStraightDownOnTheTableWithATwentyDegreeView) {
    // Constructing the manager registers it in the global pointer, as the next line asserts. The
    // game's first frame writes to the current camera, so one has to be in place before that frame
    // runs.
    std::unique_ptr<CActionCameraManager> cameras(new CActionCameraManager(kCameraManagerActionId, 10, 2, kActionNoParent));
    ASSERT_EQ(g_pActionCameraManager, cameras.get());
    auto* camera = new CCameraStatic;
    g_pActionCameraManager->SetCurrentCamera(int32_t(g_pActionCameraManager->AddCamera(camera)));
    ASSERT_EQ(g_pActionCameraManager->GetCurrentCamera(), camera);
    Frame();
    ASSERT_EQ(game->state, kStateAmbience);
    // The eye is 1.0 above the target with the same x and z, so the view runs straight down the y
    // axis. An up vector along y would be parallel to the view and leave the rotation undefined,
    // hence the one along negative z.
    const float wantEye[3] = {0.0f, 1.0f, 0.05f};
    const float wantTarget[3] = {0.0f, 0.0f, 0.05f};
    const float wantUp[3] = {0.0f, 0.0f, -1.0f};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(camera->GetEye()[i], wantEye[i]) << i;
        EXPECT_FLOAT_EQ(camera->GetTarget()[i], wantTarget[i]) << i;
        EXPECT_FLOAT_EQ(camera->m_up[i], wantUp[i]) << i;
    }
    EXPECT_NEAR(camera->GetFov(), 20.0f * 3.14159265f / 180.0f, 1e-6f);
}

// Both ways out are counted from the first frame of the fade. For kLeaveFrames - 1 frames the
// mission hears nothing, the next frame finishes it with success, and 30 further frames must not
// finish it a second time.
TEST_F(HanafudaGame, BothWaysOutTellTheCurrentMissionToFinishOnceWhenTheFadeHasRun) {
    struct Case {
        const char* name;
        bool throughSelectPause;
    };
    constexpr Case kCases[] = {{"quit in the retry window", false}, {"quit from the select-button pause", true}};
    for (const Case& c : kCases) {
        zelk_test::RecordingMission mission;
        CurrentMissionStandIn = &mission;
        CActionSelectPause* selectPause = nullptr;
        if (c.throughSelectPause) {
            selectPause = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
            ASSERT_NE(selectPause, nullptr);
            game->state = 14;
            selectPause->m_quitRequest = 1;
            Frame();  // the request is taken
            ASSERT_EQ(game->state, kStateForcedEnd) << c.name;
        } else {
            // The retry window as a match end opens it; the player moves to quit and confirms it.
            for (int32_t f = 0; f < 10 && game->state != kStateTitle; ++f) Frame();
            ASSERT_EQ(game->state, kStateTitle) << c.name;
            game->state = kStateRetry;
            game->step = 0;
            // The cursor needs a press followed by a frame without buttons, so that the confirm
            // after it arrives as a fresh press. The confirmed choice then takes some frames
            // before the step changes, which the bounded loop below waits out.
            Frame(kPadMenuDown);
            Frame();
            ASSERT_EQ(game->retryCursor, 1) << c.name;
            Frame(Confirm());
            for (int32_t f = 0; f < 40 && game->step == 0; ++f) Frame();
            ASSERT_EQ(game->state, kStateRetry) << c.name;
            ASSERT_EQ(game->step, 1) << c.name << ": quit leads to the leaving step";
            ASSERT_EQ(game->leaving, 0) << c.name << ": the fade starts with the step's first frame";
        }
        for (int32_t f = 1; f < kLeaveFrames; ++f) Frame();
        EXPECT_EQ(mission.finishes, 0) << c.name << ": the fade is still running";
        Frame();
        EXPECT_EQ(mission.finishes, 1) << c.name;
        EXPECT_TRUE(mission.lastSuccess) << c.name;
        for (int32_t f = 0; f < 30; ++f) Frame();
        EXPECT_EQ(mission.finishes, 1) << c.name << ": told once";
        // The recording mission is local to this pass of the loop, so the global pointer is
        // cleared before it is destroyed.
        CurrentMissionStandIn = nullptr;
        // The next case starts a fresh visit.
        if (selectPause != nullptr) selectPause->DestroyNow();
        action->DestroyNow();
        action = dynamic_cast<CActionMini10Hanafuda*>(CreateAction(kHanafudaActionId, nullptr));
        ASSERT_NE(action, nullptr);
        // The game belongs to the action just created. The old pointer refers to the game of the
        // destroyed action and must not be used again.
        game = action->game;
    }
}

}  // namespace
