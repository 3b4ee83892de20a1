/*
 * Puts the darts game's sequences, cameras, cut-ins, scoreboard and prize roulette into chosen
 * states and checks how they move on, frame by frame. A sequence is driven in one of two ways.
 * Handed to a DartsManager as its m_sequence, it runs through RunUntil, which pumps the file loads
 * and updates the manager; kept as a local, it is stepped directly and the manager mainly supplies
 * its settings and board frame. Settings such as the game type, solo and opponent are written
 * before a GameSequence is built, while its own members are set afterwards to reach a state
 * without playing up to it. Input globals that a test replaces are put back at its end, because
 * they outlive it.
 */
#include "src/minigame/04Darts/darts_game.h"

#include <gtest/gtest.h>

#include "src/minigame/04Darts/darts_cse_01.h"
#include "src/stage/stage_action.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/minigame/04Darts/darts_game_fixture.h"

using namespace MGDarts;
using namespace darts_test;


// Follows one CPU dart through the states: 30 and 31 come before the launch, 33 is the flight, 34
// the landed dart, and 30 again the next dart. Each RunUntil call has its own frame budget, so a
// state that lasts too long fails just as one that is never reached does.
TEST_F(DartsGame, TheCpuAimsThrowsAndScoresThroughTheStateMachine) {
    DartsManager darts;
    darts.m_gameType = kGameCountUp;
    darts.m_solo = 0;
    darts.m_opponent = 2;
    // The sequence the manager came with is freed before its pointer is overwritten. The new one
    // then stays with the manager: the test keeps a reference to it but does not delete it.
    delete darts.m_sequence;
    auto* made = new GameSequence(&darts, kNextLeave);
    darts.m_sequence = made;
    GameSequence& game = *made;
    // With no budget given, RunUntil allows 2000 frames, since the screens first have to load
    // through the pumped file requests before the states can pass on to aiming.
    ASSERT_TRUE(RunUntil(darts, game, 29)) << game.GetState();  // screens set up, title shown, the player aims
    EXPECT_EQ(game.m_players, 2);
    EXPECT_EQ(game.m_innings, 3);
    // The CPU's turn.
    game.m_player = 1;
    // The player index is changed before state 30 is entered, so the turn that starts belongs to
    // side 1. That is why the dart, throw and score read below are those at index 1.
    game.SetState(30);
    ASSERT_TRUE(RunUntil(darts, game, 31, 2));
    // The budget is 60 + 86 + 2 = 148 frames from state 31 until the dart is in the air.
    ASSERT_TRUE(RunUntil(darts, game, 33, 60 + 86 + 2));
    ASSERT_TRUE(RunUntil(darts, game, 34, 80));
    EXPECT_EQ(game.m_darts[1][0].m_stuck, 1);
    // The scoreboard showed the hit page of the count-up dart.
    EXPECT_EQ(darts.m_scoreboard->m_currentPage, DartsLedBoard::HitPage(game.m_throws[1][0][0]));
    // The first dart makes up the whole score so far, so the total must equal number times
    // multiplier. A triple 20, for example, gives 60.
    EXPECT_EQ(game.m_scores[1], game.m_throws[1][0][0].number * game.m_throws[1][0][0].multiplier);
    ASSERT_TRUE(RunUntil(darts, game, 30, 2));  // the next CPU dart
    EXPECT_EQ(game.m_dart, 1);
}

// The manager reacts to the change, not to the presence, of an overlay window: objects are hidden
// on the frame the window appears and then left alone, and on the frame it goes the current
// state's title is shown again.
TEST_F(DartsGame, AnOverlayHidesTheCommonScreenOnceAndOnlyTheCurrentTitleComesBack) {
    DartsManager darts;
    darts.m_gameType = kGameCountUp;
    darts.m_solo = 0;
    darts.m_opponent = 2;
    delete darts.m_sequence;
    auto* made = new GameSequence(&darts, kNextLeave);
    darts.m_sequence = made;
    GameSequence& game = *made;
    ASSERT_TRUE(RunUntil(darts, game, 20)) << game.GetState();  // the title is up
    MGDartsCseCommon* common = darts.m_commonScreen;
    ASSERT_EQ(common->IsReady(), 1);
    EXPECT_FALSE(common->GetObj(28)->IsHidden());
    common->ShowObject(13, 0);  // a banner of another state
    int32_t window = 0;
    // Any non-null address will do as the window. The pointer has to be cleared before the local
    // variable goes out of scope, and clearing it is also what triggers the return of the title
    // further down.
    manager.m_overlayWindow = reinterpret_cast<CActionBase*>(&window);  // only its presence is read
    darts.Update();
    for (int32_t i = 0; i < kCommonObjects; ++i) EXPECT_TRUE(common->GetObj(i)->IsHidden()) << i;
    common->ShowObject(13, 0);
    darts.Update();
    EXPECT_FALSE(common->GetObj(13)->IsHidden());  // hidden once, not every frame
    common->ShowObject(13, 1);
    manager.m_overlayWindow = nullptr;
    darts.Update();
    // The state is checked first because the objects expected back belong to state 20. Had the
    // game moved on meanwhile, the title would rightly be missing.
    ASSERT_EQ(game.GetState(), 20);
    EXPECT_FALSE(common->GetObj(28)->IsHidden());  // count-up's title, on its one-player frames
    EXPECT_FALSE(common->GetObj(1)->IsHidden());
    EXPECT_TRUE(common->GetObj(13)->IsHidden());
}

// State 43 needs just one step to choose its way: against the CPU it goes straight to 45, and in
// the other two cases it goes to the hold in 44.
TEST_F(DartsGame, TheGameEndHoldIsSkippedOnlyAgainstTheCpu) {
    struct Case {
        const char* what;
        int32_t solo, twoPlayer;
        int32_t next;
    };
    const Case cases[] = {{"alone", 1, 0, 44}, {"against the CPU", 0, 0, 45}, {"two players", 0, 1, 44}};
    for (const Case& c : cases) {
        DartsManager darts;
        darts.m_solo = c.solo;
        darts.m_opponent = c.solo != 0 ? -1 : 1;
        GameSequence game(&darts, kNextLeave);
        // This flag alone tells the last two cases apart: both have solo 0 and opponent 1. It is
        // written to the game after construction, so no story flag is needed to get a two-player
        // game.
        game.m_twoPlayer = c.twoPlayer;
        game.SetState(43);
        game.Step();
        EXPECT_EQ(game.GetState(), c.next) << c.what;
    }
}

// Follows the rule talk through its states: 12 asks, 13 waits for the talk, 14 follows when it is
// over, and 16 is the way on. The named flag of the rule makes a later visit to 12 skip the talk.
TEST_F(DartsGame, AnUnexplainedRuleWaitsForTheTalkHostAndIsExplainedOnce) {
    CCCC* host = zelk_test::BareConversation([] { return CreateAction(kTalkHostActionId, nullptr); });
    ASSERT_NE(host, nullptr);
    host->state = kCCCCStateReady;
    // While the block count is above zero the host takes no talk. The asking state then tries
    // again on the next step instead of giving up, so the request count has to stay at 0 for all
    // five steps.
    host->talkBlockCount = 1;  // another talk holds the host
    DartsManager darts;
    darts.m_gameType = kGameZeroOne;
    darts.m_solo = 1;
    GameSequence game(&darts, kNextLeave);
    // The game looks its host up while it is being built, which is why the host is created and
    // made ready before the game.
    ASSERT_EQ(game.m_talkHost, host);
    game.SetState(12);
    for (int32_t i = 0; i < 5; ++i) game.Step();
    EXPECT_EQ(game.GetState(), 12);  // still to explain: it waits
    EXPECT_EQ(host->m_talkRequests, 0);
    host->talkBlockCount = 0;
    game.Step();
    EXPECT_EQ(game.GetState(), 13);
    EXPECT_EQ(host->m_talkRequests, 1);
    EXPECT_EQ(host->m_lastTalk.number, kRuleMessages[0]);
    CMsgPlay talk;
    // The game must see a talk player on the host before its absence can mean that the talk has
    // ended. Without this step a request that has not opened yet would look the same as a finished
    // one.
    host->talkPlayer = &talk;  // the talk opens and runs
    game.Step();
    EXPECT_EQ(game.GetState(), 13);
    host->talkPlayer = nullptr;
    // Two steps are needed here: the first notices that the talk player is gone and leaves 13 for
    // 14, the second goes from 14 to 16.
    game.Step();  // the talk is over
    game.Step();
    EXPECT_EQ(game.GetState(), 16);
    EXPECT_EQ(CScenarioState::TestNamedFlag(kRuleExplainedFlags[0], 1), 1);
    // Explained once: the next game goes straight on, even with the host held.
    host->talkBlockCount = 1;
    // The same game is sent back to the asking state with the host blocked. If the flag were
    // ignored, the game would wait in 12 as it did at the start; instead it reaches 16 and the
    // request count stays at 1.
    game.SetState(12);
    game.Step();
    EXPECT_EQ(game.GetState(), 16);
    EXPECT_EQ(host->m_talkRequests, 1);
}

// State 22 waits for the start scene held in m_child. Whether the scene is refused or ends at
// once, the state must free it, clear the title and go to 23, or the title would stay over the
// game.
TEST_F(DartsGame, AStartSceneThatNeverPlaysIsGivenUpAndStillClearsTheTitle) {
    struct Case {
        const char* what;
        bool refused;    // the heat-action manager refuses it: given up after the timeout
        int32_t frames;  // frames in state 22
    };
    const Case cases[] = {{"refused", true, kHactStartTimeout + 1}, {"no heat-action manager", false, 1}};
    for (const Case& c : cases) {
        DartsManager darts;
        darts.m_gameType = kGameCountUp;
        darts.m_solo = 0;
        darts.m_opponent = 2;
        delete darts.m_sequence;
        auto* made = new GameSequence(&darts, kNextLeave);
        darts.m_sequence = made;
        GameSequence& game = *made;
        // RunUntil checks the state before it updates, so it returns without a further frame once
        // 22 is reached. The frame counts of the table start from here.
        ASSERT_TRUE(RunUntil(darts, game, 22)) << c.what;
        MGDartsCseCommon* common = darts.m_commonScreen;
        ASSERT_EQ(common->IsReady(), 1);
        if (c.refused) {
            // The scene the game made is freed and a refused one put in its place. It is made with
            // new because the game owns m_child and drops it when it gives up, which the null
            // check below confirms.
            delete game.m_child;
            game.m_child = new RefusedScene();
        }
        common->PlayPopup(9, 1);  // a pop-up still up when the scene is asked for
        ASSERT_FALSE(common->GetObj(28)->IsHidden()) << c.what;  // count-up's title
        // Runs all frames but the last, during which nothing may change; the single update after
        // the checks must then leave the state. With a count of 1 the loop does not run at all and
        // the very first update moves on.
        for (int32_t i = 0; i < c.frames - 1; ++i) darts.Update();
        EXPECT_EQ(game.GetState(), 22) << c.what;
        EXPECT_FALSE(common->GetObj(28)->IsHidden()) << c.what;
        darts.Update();
        EXPECT_EQ(game.GetState(), 23) << c.what;
        EXPECT_EQ(game.m_child, nullptr) << c.what;
        // The title, its frames and the pop-ups are gone, as when the scene plays.
        for (int32_t object : {28, cseCommon::kOneTitleFrame, cseCommon::kOneSecondFrame, cseCommon::kPopups[9]})
            EXPECT_TRUE(common->GetObj(object)->IsHidden()) << c.what << " " << object;
    }
}

// The action passes the pause question on to whatever sequence its manager runs: the menu blocks
// pausing, while a game, as the next test shows, has no opinion. With no manager or no sequence
// the answer is also no opinion.
TEST_F(DartsGame, TheActionMakesItsManagerAndAsksTheCurrentSequence) {
    auto* action = dynamic_cast<CActionMini04Darts*>(CreateAction(kMini04DartsActionId, nullptr));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetKind(), kPauseNoOpinion);  // no manager yet
    // Creating the action does not yet create its manager. The first PostUpdate does so, and the
    // manager then picks its first sequence from the story flags.
    action->PostUpdate();
    ASSERT_NE(action->GetManager(), nullptr);
    // No story flag: the menu comes first and the first-visit flag is set.
    EXPECT_NE(dynamic_cast<MenuSequence*>(action->GetManager()->GetSequence()), nullptr);
    EXPECT_EQ(action->GetKind(), kPauseBlocked);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1002, 1), 1);
    action->DestroyNow();
}

// With flag 1358 set the manager skips the menu and builds a 701 game directly. The second half
// checks that a finished game is dropped within the same PostUpdate, so that pause and letterbox
// answers no longer come from it.
TEST_F(DartsGame, AStoryGameStartsAtOnceAndLeavingEndsTheMinigameInTheSameFrame) {
    CScenarioState::SetNamedFlag(1358, 1);
    auto* action = dynamic_cast<CActionMini04Darts*>(CreateAction(kMini04DartsActionId, nullptr));
    ASSERT_NE(action, nullptr);
    action->PostUpdate();
    auto* game = dynamic_cast<GameSequence*>(action->GetManager()->GetSequence());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->m_gameType, kGameZeroOne);
    EXPECT_EQ(game->StartScore(), 701);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1394, 1), 1);
    EXPECT_EQ(action->GetKind(), kPauseNoOpinion);
    // The award cut-in state hides the letterbox bars; the frame's state follows.
    game->SetState(40);
    // The cut-in is wanted just as the child that goes with state 40, so it gets no manager, no
    // figures and no landing point. The game takes ownership of it.
    game->m_child = new AwardSequence(nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, 1);
    zelk_test::CseProjects::Pump();
    // The common screen and the scoreboard load through file requests, so each gets a few rounds
    // of pumping and updating. The loops are bounded, so a load that does not complete cannot hang
    // the test.
    for (int32_t i = 0; i < 3 && action->GetManager()->m_commonScreen->IsReady() == 0; ++i) {
        zelk_test::CseProjects::Pump();
        action->GetManager()->m_commonScreen->Update();
    }
    for (int32_t i = 0; i < 4 && !action->GetManager()->m_scoreboard->IsReady(); ++i) {
        zelk_test::CseProjects::Pump();
        action->GetManager()->m_scoreboard->Update();
    }
    game->m_finished = 0;
    EXPECT_TRUE(action->HidesLetterbox());
    // Raising the finished mark by hand ends the game without playing it. The manager then reads
    // the leave code and has no sequence afterwards, although the action itself still exists until
    // DestroyNow.
    game->m_finished = 1;  // leave: next code 0
    action->PostUpdate();
    EXPECT_EQ(action->GetManager()->GetSequence(), nullptr);
    EXPECT_EQ(action->GetKind(), kPauseNoOpinion);
    EXPECT_FALSE(action->HidesLetterbox());
    action->DestroyNow();
}

// The rule index spreads cricket's three variants over the table: game 0 gives 0, cricket variants
// 0 to 2 give 1 to 3, and the later games give their number plus 2, so game 3 has index 5.
TEST_F(DartsGame, RulePicturesAreChosenByRuleIndex) {
    struct Case {
        int32_t game, variant;
        bool full;
        int32_t rule;
    };
    const Case cases[] = {{0, 0, false, 0}, {1, 0, false, 1}, {1, 1, false, 2}, {1, 2, false, 3},
                          {2, 0, false, 4}, {3, 0, false, 5}, {4, 0, false, 6}};
    for (const Case& c : cases) {
        // Building the sequence also opens the page viewer, which is then looked up by its action
        // id. The viewer must be checked while the sequence is alive, inside the loop.
        RuleSequence rules(c.game, c.variant, c.full);
        EXPECT_EQ(rules.GetRuleIndex(), c.rule) << c.game << "/" << c.variant;
        // The sheet sits on the screen: centred at (640, 360), each picture stretched over it.
        if (auto* viewer = dynamic_cast<CActionTurnPage*>(GetActionById(kTurnPageActionId))) {
            EXPECT_EQ(viewer->FitMode(), 0);
            // The spine lies at 1152 and the page top at 104, that is half a page width of 512 and
            // half a height of 256 away from the screen centre.
            EXPECT_FLOAT_EQ(viewer->SpineX(), 640.0f + 512.0f);
            EXPECT_FLOAT_EQ(viewer->PageTop(), 360.0f - 256.0f);
            EXPECT_NE(viewer->ButtonPicture(), nullptr) << "the button guide under the pages";
        } else {
            // A missing viewer is recorded as a failure without leaving the test, so the rule
            // indices of the remaining cases are still checked.
            ADD_FAILURE() << "no page viewer";
        }
    }
    EXPECT_STREQ(kDartsRulePictures[6].prefix, "data/2d/picture/rule_dasrt_countup_");
}

// A pull is judged by its peak when the stick snaps back: 0.55, 0.8 and 0.95 give levels 0, 1 and
// 2. A stronger throw launches sooner. The weakest lands 0.1 below the aim, the middle one exactly
// on it, and the strongest is scattered, which the table marks with a drop of -1.
TEST_F(DartsGame, ThePullGestureSetsThePowerAndItsWaitBeforeTheLaunch) {
    struct Case {
        float peak;
        int32_t level;
        int32_t wait;
        float drop;  // how far below the aim point the dart lands
    };
    const Case cases[] = {{0.55f, 0, 26, 0.1f}, {0.8f, 1, 20, 0.0f}, {0.95f, 2, 14, -1.0f}};
    for (const Case& c : cases) {
        DartsManager darts;
        GameSequence game(&darts, kNextLeave);
        CSIXAXISSlot slot;
        CSIXAXISListener listener;
        listener.m_slot = &slot;
        game.m_listeners[0] = game.m_listeners[1] = &listener;
        game.m_player = 0;
        game.SetState(28);
        game.Step();
        ASSERT_EQ(game.GetState(), 29);
        // Two samples at the peak followed by 0 make the flick. The third step sees the release
        // and fixes the power level, so the launch wait is counted from that step.
        const float samples[] = {c.peak, c.peak, 0.0f};
        for (float v : samples) {
            slot.m_state.right_y = v;
            game.Step();
        }
        EXPECT_EQ(game.m_powerLevel, c.level) << c.peak;
        // The release step counts as the first frame of the wait. For a wait of 26 the loop takes
        // 24 more steps, still in state 29, and the one after it is the 26th and leads to 32.
        for (int32_t k = 1; k < c.wait - 1; ++k) game.Step();
        EXPECT_EQ(game.GetState(), 29) << c.peak;
        game.Step();
        EXPECT_EQ(game.GetState(), 32) << c.peak;
        // The aim is copied after the wait and just before the launch, because the aim point can
        // still move while state 29 runs.
        const float aim[2] = {game.m_aimPoint[0], game.m_aimPoint[1]};
        game.Step();  // the launch
        EXPECT_EQ(game.GetState(), 33);
        if (c.drop >= 0.0f) {
            EXPECT_FLOAT_EQ(game.m_landing[0], aim[0]) << c.peak;
            EXPECT_FLOAT_EQ(game.m_landing[1], aim[1] - c.drop) << c.peak;
        } else {
            // The strongest throw lands 0.05 away from the aim in a direction the test does not
            // predict, so the distance is compared and not the two coordinates.
            EXPECT_NEAR(std::hypot(game.m_landing[0] - aim[0], game.m_landing[1] - aim[1]), 0.05f, 1e-4f);
        }
        EXPECT_EQ(game.CurrentDart().m_flying, 1);
        EXPECT_EQ(game.CurrentDart().m_flightFrames, kFlightFrames[c.level]);
        // The dart goes into the board with the thud of its power level, and only that one.
        darts.m_sound.ClearLog();
        // The log was emptied after the launch, so the cues counted below come from the flight and
        // the landing. The bound of 90 frames ends the loop even if the dart does not land.
        for (int32_t k = 0; k < 90 && game.GetState() == 33; ++k) game.Update();
        EXPECT_EQ(game.GetState(), 34) << c.peak;
        for (int32_t level = 0; level < 3; ++level)
            EXPECT_EQ(darts.m_sound.Count(MGDartsSound::kCue, int32_t(kHitCues[level])), level == c.level ? 1 : 0)
                << c.peak << " level " << level;
        listener.m_slot = nullptr;
    }
}

// Unlike a flick, which drops to 0 at once, the stick here sinks from 0.7 to 0.3 and stays there.
// The gesture must end without a throw and leave the game aiming, ready for a new pull.
TEST_F(DartsGame, AGestureThatFallsBackWithoutAFlickIsCancelled) {
    DartsManager darts;
    GameSequence game(&darts, kNextLeave);
    CSIXAXISSlot slot;
    CSIXAXISListener listener;
    listener.m_slot = &slot;
    game.m_listeners[0] = &listener;
    game.SetState(28);
    game.Step();
    slot.m_state.right_y = 0.7f;
    game.Step();
    EXPECT_EQ(game.m_gestureStarted, 1);
    // The figure's motion shows what became of the gesture: 5 while the pull is held, 10 once it
    // is cancelled, and 7 plus the power level for a throw, as the mouse test further down checks.
    EXPECT_EQ(game.ThrowFigure(0)->GetMotion(), 5);
    slot.m_state.right_y = 0.3f;  // the older 0.7 keeps the gesture alive until it leaves the samples
    for (int32_t i = 0; i < 6; ++i) game.Step();
    EXPECT_EQ(game.m_gestureStarted, 0);
    EXPECT_EQ(game.ThrowFigure(0)->GetMotion(), 10);
    EXPECT_EQ(game.GetState(), 29);
    listener.m_slot = nullptr;
}

// Needs no fixture, since a dart can be picked up without a figure and flown by its own Update
// alone. The landing mark must be up for a single frame, or whatever reacts to it would do so more
// than once.
TEST(DartsFlight, ADartFliesItsArcLandsOnceAndQuiversToRest) {
    DartsDart dart;
    dart.Reset();
    dart.PickUp(nullptr);
    const float target[4] = {1.0f, 0.0f, -2.0f, 1.0f};
    dart.Launch(target, 1);  // medium: 20 frames
    ASSERT_EQ(dart.m_flightFrames, 20);
    EXPECT_FLOAT_EQ(dart.m_start[1], -kDartTipOffset);  // behind the hand along its y axis
    float peak = -1.0f;
    int32_t landed = 0;
    // The first update shows frame 0, still at the start, so of the 20-frame flight frame 10 is
    // the middle and frame 20 the end. The other 20 updates give a second landing the chance to
    // show up in the sum.
    for (int32_t frame = 0; frame <= 40; ++frame) {
        dart.Update();
        if (frame == 10) peak = dart.m_position[1];
        landed += dart.m_landedNow;
        if (frame == 20) {
            // The last flight frame reaches the target.
            EXPECT_NEAR(dart.m_position[0], 1.0f, 1e-5f);
            EXPECT_NEAR(dart.m_position[2], -2.0f, 1e-5f);
        }
    }
    // Half-way the arc stands h squared times the coefficient above the line.
    EXPECT_NEAR(peak, -kDartTipOffset + (0.0f + kDartTipOffset) * 0.5f + kArcHeight * 100.0f, 1e-5f);
    // m_landedNow is added up over all 41 updates, so a sum of 1 proves both that the dart landed
    // and that the mark did not stay up.
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(dart.m_stuck, 1);
    EXPECT_EQ(dart.m_flying, 0);
    // Long after landing the quiver has died out: the dart holds still.
    DartsMatrix before = dart.m_world;
    dart.Update();
    // The whole matrix is compared, so a remaining turn would be noticed as well as a remaining
    // shift.
    for (int32_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(dart.m_world.m[i], before.m[i]) << i;
}

// Walks the menu from the opponent choice to the game choice with the pad. Cursor 0 of the first
// choice is playing alone and cursor n is opponent n - 1, so confirming cursor 2 stores opponent 1
// in the manager.
TEST_F(DartsGame, TheMenuWrapsItsCursorAndWritesTheChosenGame) {
    DartsManager darts;
    DartsTestPad pad(&darts);
    // The button indices are cut to their low five bits to get a place in the 32-bit mask of
    // pressed buttons: an index of 5, say, would give 0x20.
    const uint32_t confirm = 1u << (ConfirmButtonIndex & 31);
    const uint32_t cancel = 1u << (CancelButtonIndex & 31);
    {
        MenuSequence menu(&darts);
        pad.Press(0);
        menu.Update();
        EXPECT_EQ(menu.m_state, 2);
        EXPECT_EQ(menu.m_cursor, 1);  // against opponent 0
        struct Step {
            uint32_t bits;
            int32_t cursor;
        };
        // The four entries wrap at both ends: from 1 the cursor goes left to 0, left again to 3,
        // right back to 0 and right to 1.
        const Step steps[] = {{kPadMenuLeft, 0}, {kPadMenuLeft, 3}, {kPadMenuRight, 0}, {kPadMenuRight, 1}};
        for (const Step& s : steps) {
            pad.Press(s.bits);
            menu.Update();
            EXPECT_EQ(menu.m_cursor, s.cursor);
        }
        pad.Press(cancel);  // cancel on the first choice does nothing
        menu.Update();
        EXPECT_EQ(menu.m_state, 2);
        pad.Press(kPadMenuRight);
        menu.Update();  // opponent 1
        pad.Press(confirm);
        menu.Update();
        // m_players holds the chosen cursor, not a count of people: 2 here stands for the second
        // opponent.
        EXPECT_EQ(menu.m_players, 2);
        EXPECT_EQ(menu.m_state, 3);
        // The frame with no button pressed lets state 3 go on to the game choice. The cursor is
        // then moved twice from the first entry, and count-up is confirmed as entry 2.
        pad.Press(0);
        menu.Update();  // the game choice, on "01"
        pad.Press(kPadMenuRight);
        menu.Update();
        pad.Press(kPadMenuRight);
        menu.Update();  // count-up
        pad.Press(confirm);
        menu.Update();
        EXPECT_EQ(menu.m_state, 9);
        menu.Update();
        EXPECT_EQ(menu.IsFinished(), 1);
        EXPECT_EQ(menu.GetNextSequence(), kNextGame);
    }
    // The menu is gone by now; its choice lives on in the manager's fields, which is where the
    // next game sequence takes it from.
    EXPECT_EQ(darts.m_gameType, kGameCountUp);
    EXPECT_EQ(darts.m_solo, 0);
    EXPECT_EQ(darts.m_opponent, 1);
}

// The menu is dropped straight into a state and clicked once at a pixel. A left click on an entry
// moves the cursor there and confirms it; off the entries it confirms the present cursor, and a
// right click steps back. With the pad as the active device the click is ignored.
TEST_F(DartsGame, MenuClicksChooseTheEntryUnderThePointerConfirmAndCancel) {
    DartsManager darts;
    DartsTestPad pad(&darts);
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    InputMouse mouse;
    InputMouse* savedMouse = g_pInputMouse.load();
    g_pInputMouse.store(&mouse);
    constexpr uint32_t kMove = 0x10001, kConfirm = 0x10003, kStart = 0x10004, kBack = 0x10000;
    struct Case {
        const char* what;
        int32_t device;  // the active input device
        int32_t state, cursor;
        int32_t x, y, button;
        int32_t state_after, cursor_after;
        std::vector<uint32_t> cues;
    };
    // The x values are written as row start plus entry pitch. The opponents are 105 pixels apart
    // from 402, so 402 + 104 = 506 falls into the gap before the second one at 507. The 01
    // variants are 164 apart and the cricket variants 190 apart, both from 400: x = 897 is entry 3
    // of the former.
    const Case cases[] = {
        {"second opponent entry", 1, 2, 1, 402 + 105 + 50, 260, 0, 3, 2, {kMove, kConfirm}},
        {"third opponent entry, right edge", 1, 2, 1, 402 + 210 + 102, 239, 0, 3, 3, {kMove, kConfirm}},
        {"the alone entry", 1, 2, 2, 800, 280, 0, 3, 0, {kMove, kConfirm}},
        {"between two entries: confirms the cursor", 1, 2, 2, 402 + 104, 260, 0, 3, 2, {kConfirm}},
        {"right click on the first choice", 1, 2, 1, 450, 260, 1, 2, 1, {}},
        {"count-up", 1, 4, 0, 700, 330, 0, 9, 2, {kMove, kStart}},
        {"cricket", 1, 4, 0, 550, 330, 0, 7, 0, {kMove, kConfirm}},
        {"right click on the game choice", 1, 4, 1, 550, 330, 1, 1, 1, {kBack}},
        {"901", 1, 5, 0, 400 + 3 * 164 + 5, 390, 0, 9, 3, {kMove, kStart}},
        {"hidden cricket", 1, 7, 0, 400 + 2 * 190 + 5, 390, 0, 9, 2, {kMove, kStart}},
        {"right click on the cricket variants", 1, 7, 1, 600, 390, 1, 3, 1, {kBack}},
        {"the pad is the active device", 0, 4, 0, 700, 330, 0, 4, 0, {}},
    };
    for (const Case& c : cases) {
        keyboard.SetActiveDevice(c.device);
        MenuSequence menu(&darts);
        menu.m_state = c.state;
        menu.m_cursor = c.cursor;
        // Setting the state by hand bypasses the step that would fill in the number of entries, so
        // it is given here: four in states 2 and 5, three in the others used.
        menu.m_cursorCount = c.state == 2 ? 4 : c.state == 5 ? 4 : 3;
        mouse.m_cursorX = c.x;
        mouse.m_cursorY = c.y;
        // All cases share one mouse, so the click of the case before has to be wiped; otherwise a
        // right click case would be followed by one with both buttons clicked.
        for (int32_t& click : mouse.m_clicks) click = 0;
        mouse.m_clicks[c.button] = 1;
        darts.m_sound.ClearLog();
        menu.Update();
        EXPECT_EQ(menu.m_state, c.state_after) << c.what;
        EXPECT_EQ(menu.m_cursor, c.cursor_after) << c.what;
        std::vector<uint32_t> cues;
        // Only cue entries are taken from the sound log, in their order. A move must be heard
        // before the confirmation, and a click on the entry already under the cursor has no move
        // cue.
        for (int32_t i = 0; i < darts.m_sound.LogCount(); ++i)
            if (darts.m_sound.LogAt(i).op == MGDartsSound::kCue) cues.push_back(uint32_t(darts.m_sound.LogAt(i).a));
        EXPECT_EQ(cues, c.cues) << c.what;
        // The choices are checked just where the click confirmed something, because stepping back
        // stores no new choice to compare.
        if (c.state == 2 && c.state_after == 3) { EXPECT_EQ(menu.m_players, c.cursor_after) << c.what; }
        if (c.state == 5) { EXPECT_EQ(menu.m_zeroOneVariant, c.cursor_after) << c.what; }
        if (c.state == 7 && c.state_after == 9) { EXPECT_EQ(menu.m_cricketVariant, c.cursor_after) << c.what; }
    }
    for (int32_t& click : mouse.m_clicks) click = 0;
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
}

// The game owns one particle, placed anew before the eye at each frame's end. It needs both the
// camera effect and the named flag; either one alone leaves it hidden.
TEST_F(DartsGame, TheScreenParticleHangsBeforeTheEyeAndShowsOnlyWithTheCameraEffectAndItsFlag) {
    auto* ptc = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
    zelk_test::add_ptc_bodies(*ptc, {kDartsScreenParticle});
    auto* cameras = new CActionCameraManager(kCameraManagerActionId, 10, 2, kActionNoParent);
    auto* camera = new CCameraStatic();
    // The view runs from z = 3 towards z = -7, so 0.25 in front of the eye means z = 2.75, with x
    // and y unchanged. Those are the three matrix entries checked below.
    const float eye[4] = {1.0f, 2.0f, 3.0f, 1.0f}, target[4] = {1.0f, 2.0f, -7.0f, 1.0f};
    camera->SetEye(eye);
    camera->SetTarget(target);
    camera->SetFovDegrees(60.0f);  // sin of half the view is 0.5: the particle hangs 0.25 in front of the eye
    cameras->SetCurrentCamera(int32_t(cameras->AddCamera(camera)));
    DartsManager darts;
    // Counted after the manager has been built, so the one added particle can be put down to the
    // game alone, and the same number must be reached again when the game is destroyed.
    const size_t before = ptc->LiveCount();
    {
        GameSequence game(&darts, kNextLeave);
        ASSERT_EQ(ptc->LiveCount(), before + 1);
        CPtcInstance* particle = game.m_screenParticle.get();
        ASSERT_NE(particle, nullptr);
        EXPECT_EQ(particle->m_effectId, uint32_t(kDartsScreenParticle));
        EXPECT_EQ(particle->m_visible, 0);  // hidden until the aiming camera effect wants it
        struct Case {
            int32_t effect, flag, visible;
        };
        const Case cases[] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
        for (const Case& c : cases) {
            game.m_cameraEffectOn = c.effect;
            CScenarioState::SetNamedFlag(kDartsScreenParticleFlag, c.flag);
            // Factor and factor flag are set to other values before each case, so finding 0.5 and
            // 1 afterwards proves that this frame's tail wrote them and not an earlier one.
            particle->SetFactor(1.0f, 0);
            game.FrameTail();
            EXPECT_EQ(particle->m_visible, c.visible) << c.effect << c.flag;
            EXPECT_FLOAT_EQ(particle->m_factor, 0.5f);
            EXPECT_EQ(particle->m_factorFlag, 1);
            EXPECT_NEAR(particle->m_matrix[12], 1.0f, 1e-5f);
            EXPECT_NEAR(particle->m_matrix[13], 2.0f, 1e-5f);
            EXPECT_NEAR(particle->m_matrix[14], 2.75f, 1e-4f);
        }
    }
    EXPECT_EQ(ptc->LiveCount(), before);  // the game took its particle with it
}

// The two-player set-up: one shared pad, two pads, or too few pads for two.
TEST_F(DartsGame, TheTwoPlayerSetUpGivesEachPersonAPadAndRaisesTheSharedFlagOnlyWhileAssigning) {
    // No talk host exists in this test, so a question is over as soon as it is asked and the
    // answer counter decides the way. Answer 1 leads to the shared pad in 6. Answer 2 leads to 2
    // with enough pads and to 8 with too few, from where the question comes round again in 0.
    DartsStoryState story;
    ASSERT_TRUE(story.live);
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    InputDeviceStatus status;
    InputDeviceStatus* savedStatus = g_pInputDeviceStatus;
    g_pInputDeviceStatus = &status;
    struct Case {
        const char* what;
        int32_t answer, pads;
        std::vector<int32_t> states;  // the states after each step from state 1, assignments finishing at once
        int32_t secondPad;            // the second-pad flag while assigning
        std::vector<int32_t> assigned;  // the player slots given a pad, in order
    };
    const Case cases[] = {
        {"one shared pad", 1, 1, {6, 7, 10}, 0, {0}},
        {"two pads", 2, 2, {2, 3, 4, 5, 10}, 1, {0, 1}},
        {"too few pads for two", 2, 1, {8, 9, 0}, 0, {}},
    };
    DartsManager darts;
    for (const Case& c : cases) {
        // Flag 623 makes the new game a two-player one. It is set again for each case, before the
        // construction that reads it.
        CScenarioState::SetNamedFlag(623, 1);
        status.m_connectedDeviceCount = c.pads;
        status.m_twoPlayerMode = 0;
        // The two pad entries get values other than -1, so that the -1 expected when the
        // assignment begins shows a real reset.
        keyboard.m_playerPadState[0] = 3;
        keyboard.m_playerPadState[1] = 4;
        {
            GameSequence game(&darts, kNextLeave);
            ASSERT_EQ(game.m_twoPlayer, 1) << c.what;
            EXPECT_EQ(game.GetState(), 0) << c.what;
            game.Step();  // asks how many controllers
            ASSERT_EQ(game.GetState(), 1) << c.what;
            story.Answer(c.answer);
            std::vector<int32_t> states, assigned;
            for (size_t i = 0; i < c.states.size(); ++i) {
                game.Step();
                states.push_back(game.GetState());
                if (game.GetState() == 2 || game.GetState() == 6) {
                    EXPECT_EQ(keyboard.m_playerPadState[0], -1) << c.what;
                    EXPECT_EQ(keyboard.m_playerPadState[1], -1) << c.what;
                    EXPECT_EQ(keyboard.m_padSetupRunning, 1) << c.what;
                    EXPECT_EQ(keyboard.m_twoPlayerGame, c.secondPad) << c.what;
                }
                // When an assignment is running, an extra step first proves that the state waits
                // for it. Only then is it ended by hand, and the next turn of the loop may see the
                // state move on. The extra step is not added to the list of states.
                if (keyboard.m_padAssignRunning != 0) {
                    // The assigning step waits until a pad has been taken.
                    assigned.push_back(keyboard.m_assigningPlayer);
                    const int32_t waiting = game.GetState();
                    game.Step();
                    EXPECT_EQ(game.GetState(), waiting) << c.what;
                    keyboard.EndPadAssign();
                }
            }
            EXPECT_EQ(states, c.states) << c.what;
            EXPECT_EQ(assigned, c.assigned) << c.what;
            if (c.secondPad != 0) { EXPECT_EQ(game.m_listeners[1], game.m_ownListener) << c.what; }
            if (states.back() == 10) {
                EXPECT_EQ(keyboard.m_padSetupRunning, 0) << c.what;
                EXPECT_EQ(status.m_twoPlayerMode, 1) << c.what;
                EXPECT_EQ(GetTalkParamA(), 0) << c.what;
                EXPECT_EQ(GetTalkParamB(), 0) << c.what;
            }
        }
        // The game leaves the input layer as it found it before the set-up.
        EXPECT_EQ(keyboard.m_padSetupRunning, 0) << c.what;
        EXPECT_EQ(keyboard.m_twoPlayerGame, 0) << c.what;
        EXPECT_EQ(keyboard.m_playerPadState[0], -1) << c.what;
        EXPECT_EQ(status.m_twoPlayerMode, 0) << c.what;
    }
    g_pInputDeviceStatus = savedStatus;
    g_pInputKeyboard.store(savedKeyboard);
}


TEST_F(DartsGame, TheGameDrawsEachShownDartsMeshAtItsWorldMatrix) {
    bool ownStacks = false;
    // The matrix stacks are global. They are made here if there are none, and the flag makes sure
    // that they are destroyed at the end by whoever made them.
    if (vqd::gs_current_matrix_stack() == nullptr) {
        ASSERT_EQ(vqd::gs_create_matrix_stacks(16), 0);
        ownStacks = true;
    }
    {
        zelk_test::recording_context rc;
        DartsManager darts;
        GameSequence game(&darts, kNextLeave);
        NotingMesh mesh;
        DartsDart& thrown = game.m_darts[0][0];
        thrown.m_mesh = &mesh;
        thrown.PickUp(nullptr);
        const float target[4] = {0.5f, 1.5f, -2.0f, 1.0f};
        thrown.Launch(target, 2);
        // A dart of the strongest level is flown for 30 updates before the drawing, so the matrix
        // compared is that of a thrown dart and not the one it was picked up with.
        for (int32_t i = 0; i < 30; ++i) thrown.Update();
        game.m_darts[1][2].m_mesh = &mesh;  // not shown: never drawn
        const uint32_t depth = vqd::gs_current_matrix_stack()->depth;
        game.Draw3D();
        // The mesh has two parts and is shared by two darts. Exactly one pass over the parts shows
        // that the dart not picked up was left out.
        EXPECT_EQ(mesh.parts, (std::vector<uint32_t>{0, 1}));
        ASSERT_EQ(mesh.worlds.size(), 2u);
        for (int32_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(mesh.worlds[0][i], thrown.m_world.m[i]) << i;
        // The stack depth must be the same as before the drawing: a push without its pop would
        // shift the matrices of whatever is drawn next.
        EXPECT_EQ(vqd::gs_current_matrix_stack()->depth, depth);
    }
    if (ownStacks) vqd::gs_destroy_matrix_stacks();
}

// Modes give their eye and target either relative to the board, to be moved by the board frame, or
// directly in the world. A number that is no mode falls back to the view of mode 0, so a wrong
// value still yields a usable camera.
TEST_F(DartsGame, TheCameraPlacesEachModeInTheBoardFrameOrTheWorld) {
    DartsManager darts;
    auto* camera = new MGDartsCamera();
    // The owner is set by hand because this camera is made outside the manager. Its placement
    // reads the board frame from there, so Compute needs it first.
    camera->m_owner = &darts;
    struct Case {
        int32_t mode;
        bool inFrame;
        float eye[3], target[3], fov;
    };
    const Case cases[] = {
        {0, true, {0.0f, 0.0f, 2.73f}, {0.0f, 0.0f, 0.0f}, 50.0f},
        {1, false, {2.641f, 1.721f, -3.77f}, {3.632f, 1.733f, -2.942f}, 50.0f},
        {3, true, {0.089f, 0.419f, 0.561f}, {0.007f, 0.542f, 0.117f}, 50.0f},
        {5, true, {1.404f, -0.619f, 0.477f}, {-0.55f, -0.925f, 3.382f}, 50.0f},
        {6, false, {2.641f, 1.72f, -3.769f}, {0.0f, 0.409f, 0.0f}, 33.118f},
        {7, true, {0.0f, 0.0f, 2.73f}, {0.0f, 0.0f, 0.0f}, 50.0f},   // not a mode: the menu view
        {-1, true, {0.0f, 0.0f, 2.73f}, {0.0f, 0.0f, 0.0f}, 50.0f},
    };
    for (const Case& c : cases) {
        camera->SetMode(c.mode);
        float eye[4], target[4], fov = 0.0f;
        camera->Compute(eye, target, &fov);
        float wantEye[4] = {c.eye[0], c.eye[1], c.eye[2], 1.0f}, wantTarget[4] = {c.target[0], c.target[1], c.target[2], 1.0f};
        if (c.inFrame) {
            const float e[4] = {c.eye[0], c.eye[1], c.eye[2], 1.0f}, t[4] = {c.target[0], c.target[1], c.target[2], 1.0f};
            darts.m_boardFrame.Transform(e, wantEye);
            darts.m_boardFrame.Transform(t, wantTarget);
        }
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(eye[i], wantEye[i], 1e-5f) << c.mode << " " << i;
            EXPECT_NEAR(target[i], wantTarget[i], 1e-5f) << c.mode << " " << i;
        }
        EXPECT_FLOAT_EQ(fov, c.fov) << c.mode;
        // Update applies the same placement.
        camera->Update();
        EXPECT_NEAR(camera->GetEye()[0], wantEye[0], 1e-5f) << c.mode;
        EXPECT_NEAR(camera->GetTarget()[2], wantTarget[2], 1e-5f) << c.mode;
        EXPECT_NEAR(camera->GetFovDegrees(), c.fov, 1e-3f) << c.mode;
    }
    delete camera;
}

// The offset of the aim from the sway centre is 0.25 - 0.05 = 0.2, and 40 percent of it, 0.08, is
// where the camera looks. The eye itself does not follow the aim.
TEST_F(DartsGame, TheAimingCameraLooksFortyPercentOfTheAimOffsetFromTheBoardCentre) {
    DartsManager darts;
    auto* camera = new MGDartsCamera();
    camera->m_owner = &darts;
    camera->SetMode(kCameraAiming);
    darts.m_aimCentre[0] = 0.05f;
    darts.m_aimPoint[0] = 0.25f;  // far to the right of the sway centre
    darts.m_aimPoint[1] = darts.m_aimCentre[1] = 0.0f;
    float eye[4], target[4], fov = 0.0f;
    camera->Compute(eye, target, &fov);
    const float local[4] = {0.08f, 0.0f, 0.0f, 1.0f}, eyeLocal[4] = {0.0f, 0.0f, 5.08f, 1.0f};
    float want[4], wantEye[4];
    darts.m_boardFrame.Transform(local, want);
    darts.m_boardFrame.Transform(eyeLocal, wantEye);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(target[i], want[i], 1e-5f) << i;
        EXPECT_NEAR(eye[i], wantEye[i], 1e-5f) << i;
    }
    EXPECT_FLOAT_EQ(fov, 5.2032518f);
    delete camera;
}

// Pushing a mode keeps the old one on a small stack and starts the blend from 0, whatever it was
// before. The award view then goes in a straight line from its first placement to its second: at
// 0.5 the eye's x is half of 0.163, which is 0.0815.
TEST_F(DartsGame, TheAwardCameraIsPushedBlendedAndPoppedAndFillsTheViewFocus) {
    DartsManager darts;
    auto* camera = new MGDartsCamera();
    camera->m_owner = &darts;
    camera->SetMode(kCameraAiming);
    camera->m_blend = 0.7f;
    camera->PushMode(kCameraAward);
    EXPECT_EQ(camera->GetMode(), kCameraAward);
    EXPECT_EQ(camera->m_modeDepth, 1);
    EXPECT_EQ(camera->m_blend, 0.0f);
    struct Case {
        float blend;
        float eye[3], target[3];
    };
    const Case cases[] = {{0.0f, {0.0f, 0.0f, 0.65f}, {0.0f, 0.0f, 0.0f}},
                          {1.0f, {0.163f, 0.177f, 0.493f}, {0.021f, 0.486f, 0.187f}},
                          {0.5f, {0.0815f, 0.0885f, 0.5715f}, {0.0105f, 0.243f, 0.0935f}}};
    for (const Case& c : cases) {
        camera->m_blend = c.blend;
        float eye[4], target[4], fov = 0.0f;
        camera->Compute(eye, target, &fov);
        const float e[4] = {c.eye[0], c.eye[1], c.eye[2], 1.0f}, t[4] = {c.target[0], c.target[1], c.target[2], 1.0f};
        float wantEye[4], wantTarget[4];
        darts.m_boardFrame.Transform(e, wantEye);
        darts.m_boardFrame.Transform(t, wantTarget);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(eye[i], wantEye[i], 1e-5f) << c.blend;
            EXPECT_NEAR(target[i], wantTarget[i], 1e-5f) << c.blend;
        }
    }
    // Update also writes the focus of the view into the action manager, at index 1. It is a fixed
    // point of the board frame, so it is compared after the same transformation.
    camera->Update();
    const float p[4] = {0.053f, -0.31f, 2.439f, 1.0f};
    float want[4];
    darts.m_boardFrame.Transform(p, want);
    for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(manager.m_viewFocus.points[1][i], want[i], 1e-5f);
    EXPECT_EQ(manager.m_viewFocus.direction[1], 1.0f);
    camera->PopMode();
    EXPECT_EQ(camera->GetMode(), kCameraAiming);
    EXPECT_EQ(camera->m_modeDepth, 0);
    camera->PopMode();  // nothing pushed: the mode stays
    EXPECT_EQ(camera->GetMode(), kCameraAiming);
    // One push more than the stack can hold: the depth has to stop at the limit, so the surplus
    // push writes nothing past the end.
    for (int32_t i = 0; i < kDartsCameraModeStack + 1; ++i) camera->PushMode(kCameraAward);
    EXPECT_EQ(camera->m_modeDepth, kDartsCameraModeStack);
    delete camera;
}

// A relative row is moved by the board frame and turned with the board; the others keep the point
// from the table. The prize board gives 0 + 0x8000, which as a signed 16-bit angle reads -0x8000.
TEST_F(DartsGame, HeatActionScenesArePlacedOnTheBoardFrameTheyAreAskedFrom) {
    DartsManager darts;
    struct Case {
        const char* what;
        bool prizeBoard;
        int32_t row;
        float point[3];
        int32_t angle;
    };
    // At the darts board the relative rows turn by the board angle 0xC000 (+ 0x8000, cut to 16 bits).
    const Case cases[] = {{"start scene at the darts board", false, 0, {0.0f, -1.73f, 4.34f}, 0x4000},
                          {"hostess start at the prize board", true, 4, {0.0f, -1.73f, 4.34f}, -0x8000},
                          {"reward scene", false, 5, {0.0f, 0.0f, 0.0f}, 0},
                          {"reward scene of hostess row 9", true, 10, {0.0f, 0.0f, 0.0f}, 0}};
    for (const Case& c : cases) {
        // The frame is put back before each case, because the prize board cases replace it and the
        // one after them would otherwise be placed at the wrong board.
        darts.ResetBoardFrame();
        if (c.prizeBoard) {
            darts.m_boardFrame = DartsMatrix::Translation(1.5f, 1.7301f, -5.3f);
            darts.m_boardAngle = 0;
        }
        float position[4], want[4];
        // The angle starts at 7, a value no case expects, so a placement that left it unwritten
        // would be noticed.
        int32_t angle = 7;
        HactSequence::Placement(&darts, c.row, position, &angle);
        const float p[4] = {c.point[0], c.point[1], c.point[2], 1.0f};
        if (kDartsHactRowTable[c.row].relative)
            darts.m_boardFrame.Transform(p, want);
        else
            for (int32_t i = 0; i < 4; ++i) want[i] = p[i];
        for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(position[i], want[i], 1e-5f) << c.what;
        EXPECT_EQ(angle, c.angle) << c.what;
    }
    EXPECT_STREQ(kDartsHactRowTable[HactRewardRow(4)].name, "MGM_21940");
    EXPECT_STREQ(kDartsHactRowTable[HactRewardRow(7)].name, "MGM_21943");
    EXPECT_STREQ(kDartsHactRowTable[HactRowOfFigure(23)].name, "MGM_21191");
    EXPECT_STREQ(kDartsHactRowTable[HactRowOfFigure(15)].name, "MGM_21200");
}

TEST_F(DartsGame, AHeatActionSceneThatCannotBeAskedForEndsAtItsFirstUpdate) {
    // No heat-action manager, or a row outside the table: nothing to wait for.
    for (int32_t row : {0, -1, kDartsHactRows}) {
        HactSequence scene(nullptr, row);
        EXPECT_EQ(scene.IsFinished(), 0);
        scene.Update();
        EXPECT_EQ(scene.IsFinished(), 1) << row;
        EXPECT_EQ(scene.IsStarted(), 0) << row;
    }
}

// The opponent's flag follows from the scene index by adding 999: 4 gives 1003 and 9 gives 1008.
// The flag has to be up before the talk, which uses it to name her, and flag 438 is taken down on
// the way.
TEST_F(DartsGame, TheFirstPrizeTalkNamesTheOpponentBeforeTheRoulette) {
    struct Case {
        int32_t hactIndex, flag;
    };
    const Case cases[] = {{4, 1003}, {5, 1004}, {9, 1008}};
    for (const Case& c : cases) {
        for (int32_t n = 1003; n <= 1008; ++n) CScenarioState::SetNamedFlag(n, 0);
        CScenarioState::SetNamedFlag(438, 1);
        DartsManager darts;
        GameSequence game(&darts, kNextLeave);
        game.m_hactIndex = c.hactIndex;
        // Cleared a second time after the game is built, so a flag found up later was raised by
        // the steps and not during construction or by the case before.
        for (int32_t n = 1003; n <= 1008; ++n) CScenarioState::SetNamedFlag(n, 0);
        game.SetState(49);
        // The state before the talk holds for a fade of about 60 frames, so up to 62 steps are
        // allowed to get from 49 to 51.
        for (int32_t i = 0; i < 62 && game.GetState() != 51; ++i) game.Step();
        EXPECT_EQ(game.GetState(), 51) << c.hactIndex;
        EXPECT_EQ(CScenarioState::TestNamedFlag(c.flag, 1), 1) << c.hactIndex;
        EXPECT_EQ(CScenarioState::TestNamedFlag(438, 1), 0) << c.hactIndex;
        game.Step();  // no partner entity to wait for: fade in
        game.Step();  // no talk host: nothing to wait for
        EXPECT_EQ(game.GetState(), 53);
    }
}

TEST_F(DartsGame, TheRouletteDartLandsInsideTheWheelAndWinsThePrizeWhereItWentIn) {
    DartsManager darts;
    GameSequence game(&darts, kNextLeave);
    // State 53 shows the first thrower and hides the second, so both figures have to exist. They
    // are made only where the game has none, which avoids losing one it already owns.
    for (int32_t p = 0; p < 2; ++p)
        if (game.m_throwFigure[p] == nullptr) game.m_throwFigure[p] = new DartsFigure(10 + p);
    game.m_scores[0] = 0;
    game.m_scores[1] = 150;
    // The turn is left at the second player's last dart on purpose: the roulette has to start over
    // at player 0 and dart 0, whoever threw last.
    game.m_player = 1;
    game.m_dart = 2;
    game.SetState(53);
    game.Step();
    EXPECT_EQ(game.GetState(), 28);
    EXPECT_EQ(game.m_rouletteMode, 1);
    EXPECT_EQ(game.m_rouletteSpin, 1);
    EXPECT_EQ(game.m_player, 0);
    EXPECT_EQ(game.m_dart, 0);
    EXPECT_EQ(darts.m_boardAngle, 0);
    EXPECT_FLOAT_EQ(darts.m_boardFrame.m[12], 1.5f);
    EXPECT_FLOAT_EQ(darts.m_boardFrame.m[14], -5.3f);
    EXPECT_EQ(game.m_throwFigure[0]->IsVisible(), 1);
    EXPECT_EQ(game.m_throwFigure[1]->IsVisible(), 0);
    // The wheel held still so the wheel's frame is the board's; the aim lies far outside the wheel.
    game.m_rouletteSpin = 0;
    game.m_rouletteSpeed = 0;
    game.m_rouletteAngle = 0;
    game.m_aimPoint[0] = 0.0f;
    // The aim is 0.4 below the centre, beyond the landing radius. It must be pulled in along its
    // own direction, so x stays 0 and y becomes minus the radius; a dart beside the wheel would
    // win no prize.
    game.m_aimPoint[1] = -0.4f;
    game.CurrentDart().PickUp(game.m_throwFigure[0]);
    game.SetState(54);
    game.Step();
    EXPECT_EQ(game.GetState(), 55);
    EXPECT_NEAR(game.m_landing[0], 0.0f, 1e-6f);
    EXPECT_NEAR(game.m_landing[1], -kRouletteLandingRadius, 1e-6f);
    // Here the game is stepped and the dart is updated by hand straight after, so that both
    // advance by the same frame until the dart sticks.
    for (int32_t i = 0; i < 40 && game.GetState() == 55; ++i) {
        game.Step();
        game.CurrentDart().Update();
    }
    EXPECT_EQ(game.GetState(), 56);
    EXPECT_EQ(game.m_prize, RoulettePrizeAt(game.m_rouletteKind, 0.0f, -kRouletteLandingRadius));
    EXPECT_EQ(game.m_throwFigure[0]->IsVisible(), 0);
}

// Prize 0 goes to the reward scene in 60 and the others go to 58. Two steps are enough from 56,
// because without a talk host the prize talk has nothing to wait for.
TEST_F(DartsGame, OnlyTheTopPrizeLeadsToTheRewardSceneAndTheSceneEndsTheRoulette) {
    struct Case {
        int32_t prize, next;
    };
    for (const Case& c : {Case{0, 60}, Case{1, 58}, Case{4, 58}}) {
        DartsManager darts;
        GameSequence game(&darts, kNextLeave);
        game.m_prize = c.prize;
        game.SetState(56);
        game.Step();
        game.Step();
        EXPECT_EQ(game.GetState(), c.next) << c.prize;
    }
    DartsManager darts;
    GameSequence game(&darts, kNextLeave);
    game.m_rouletteMode = 1;
    // Roulette mode and board angle are set as state 53 would leave them. The end of the reward
    // scene has to undo both, so that the next game finds the darts board again.
    darts.m_boardAngle = 0;
    game.SetState(60);
    game.Step();
    ASSERT_NE(dynamic_cast<HactSequence*>(game.m_child), nullptr);
    EXPECT_EQ(static_cast<HactSequence*>(game.m_child)->m_row, kHactRowRewardDefault);
    game.Step();  // no heat-action manager: the scene ends, and with it the roulette
    EXPECT_EQ(game.GetState(), 69);
    EXPECT_EQ(game.m_child, nullptr);
    EXPECT_EQ(game.m_rouletteMode, 0);
    EXPECT_EQ(darts.m_boardAngle, kDartsBoardAngle);
}

// The cut-in borrows the camera, the movie player and the thrower's figure. It counts its own
// frames for launch, hit and finish, then waits until the movie player is idle, and its
// destruction gives everything back.
TEST_F(DartsGame, TheAwardCutInReplaysTheDartUnderItsCameraAndMovieAndPutsBothBack) {
    DartsManager darts;
    auto* camera = new MGDartsCamera();
    camera->m_owner = &darts;
    camera->SetMode(kCameraAiming);
    darts.m_camera = camera;
    darts.m_sound.ClearLog();
    DartsFigure thrower(0);
    const float landing[4] = {0.02f, -0.03f, 0.0f, 1.0f};
    {
        AwardSequence cutIn(&darts, kAwardTon80, &thrower, nullptr, landing, 0x2770005, nullptr, 3);
        EXPECT_EQ(camera->GetMode(), kCameraAward);
        EXPECT_EQ(cutIn.m_ownsFigure, 0);
        EXPECT_EQ(darts.m_moviePlayer.m_mode, DartsAwardMoviePlayer::kPlaying);
        ASSERT_NE(darts.m_moviePlayer.GetMovie(), nullptr);
        EXPECT_NE(std::string(darts.m_moviePlayer.GetMovie()->GetFileName()).find("darts/T80"), std::string::npos)
            << darts.m_moviePlayer.GetMovie()->GetFileName();
        // The figure is hidden first to show that the cut-in's first update makes it visible and
        // starts its motion. At the end it must be hidden again.
        thrower.SetVisible(0);
        cutIn.Update();
        EXPECT_EQ(thrower.IsVisible(), 1);
        EXPECT_EQ(thrower.GetMotion(), 2);
        while (cutIn.m_frame <= kAwardLaunchFrame) cutIn.Update();
        // The loop runs while the frame is not beyond the launch frame, so the launch frame itself
        // has been worked through when the dart is checked. No cue may have sounded yet.
        EXPECT_EQ(cutIn.m_thrown, 1);
        float want[4];
        darts.BoardToWorld(landing[0], landing[1], want);
        for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(cutIn.m_dart.m_target[i], want[i], 1e-5f);
        EXPECT_EQ(darts.m_sound.Count(MGDartsSound::kCue), 0);
        while (cutIn.m_frame <= kAwardHitFrame) cutIn.Update();
        EXPECT_EQ(darts.m_sound.Count(MGDartsSound::kCue, 0x2770005), 1);
        EXPECT_EQ(darts.m_sound.Count(MGDartsSound::kCue, int32_t(kAwardHitCue)), 1);
        // The blend stays 0 until the finish frame and then reaches 1 over 20 frames.
        while (cutIn.m_frame < kAwardFinishFrame) cutIn.Update();
        EXPECT_EQ(camera->m_blend, 0.0f);
        EXPECT_EQ(cutIn.IsFinished(), 0);
        // The movie plays until its finish is asked for; it is then stopped and released.
        darts.m_moviePlayer.GetMovie()->m_state = kMovieStatePlaying;
        // An update of the player alone does not stop a playing movie; the cut-in has to ask for
        // it at its finish frame.
        darts.m_moviePlayer.Update();
        EXPECT_EQ(darts.m_moviePlayer.m_mode, DartsAwardMoviePlayer::kPlaying);
        cutIn.Update();  // frame 150
        EXPECT_EQ(darts.m_moviePlayer.m_mode, DartsAwardMoviePlayer::kFinishRequested);
        EXPECT_EQ(cutIn.IsFinished(), 0);
        // Ending the movie takes two updates of the player: the request becomes finishing, and
        // finishing becomes idle. Until then the cut-in is not finished, which keeps the movie
        // from being cut off while still in use.
        darts.m_moviePlayer.Update();
        EXPECT_EQ(darts.m_moviePlayer.m_mode, DartsAwardMoviePlayer::kFinishing);
        darts.m_moviePlayer.Update();
        EXPECT_EQ(darts.m_moviePlayer.m_mode, DartsAwardMoviePlayer::kIdle);
        cutIn.Update();
        EXPECT_EQ(cutIn.IsFinished(), 1);
        EXPECT_FLOAT_EQ(camera->m_blend, 1.0f / 20.0f);
    }
    EXPECT_EQ(camera->GetMode(), kCameraAiming);
    EXPECT_EQ(thrower.IsVisible(), 0);
    EXPECT_EQ(darts.m_moviePlayer.m_active, 0);
    // The manager outlives the camera here, so its pointer is cleared before the camera is
    // deleted.
    darts.m_camera = nullptr;
    delete camera;
}

// The award cut-in shuts the pause menus only on a mission that asks for it (attribute bit 27); both menus
// open again when the cut-in ends, whatever the mission.
TEST_F(DartsGame, TheAwardCutInShutsThePauseMenusOnlyAsTheMissionAsksAndOpensThemAfter) {
    auto* pause = new CActionPauseMan(kPauseManagerId, 0, 0, kActionNoParent);
    auto* select = new CActionSelectPause(kSelectPauseActionId, 0, 0, kActionNoParent);
    // The mission attributes are a global word. A destructor puts it back even when an ASSERT
    // leaves the test early, which a plain assignment at the end would miss.
    struct AttributeScope {
        uint32_t saved = MissionAttributeStandIn;
        ~AttributeScope() { MissionAttributeStandIn = saved; }
    } scope;
    struct Case {
        const char* what;
        uint32_t attributes;
        uint8_t blockedDuring;
    };
    const Case cases[] = {{"a mission with attribute bit 27", 1u << 27, 1}, {"a mission without it", 0u, 0}};
    for (const Case& c : cases) {
        MissionAttributeStandIn = c.attributes;
        // Both menus are opened before each case in their own terms: the pause manager with
        // blocked 0, the select pause with kind 1. Shutting them therefore shows as 1 and 0.
        pause->SetMenuBlocked(0);
        select->m_menuKind = 1;
        DartsManager darts;
        DartsTestPad pad;
        GameSequence game(&darts, kNextLeave);
        // The pad has no manager behind it and its listener goes straight to the game. It is
        // declared before the game so that it lives longer, and is taken out again at the end of
        // the case.
        game.m_listeners[0] = &pad.listener;
        game.m_player = 0;
        game.m_award = kAwardTon80;
        game.SetState(39);
        game.Step();
        ASSERT_NE(dynamic_cast<AwardSequence*>(game.m_child), nullptr) << c.what;
        EXPECT_EQ(pause->m_menuBlocked, c.blockedDuring) << c.what;
        EXPECT_EQ(select->m_menuKind, c.blockedDuring != 0 ? 0 : 1) << c.what;
        // Confirm ends the cut-in early, so the menus are also shown to open again on this way
        // out, and not just after the cut-in has run its length.
        pad.Press(1u << (ConfirmButtonIndex & 31));  // the player skips the cut-in
        for (int32_t i = 0; i < 5 && game.GetState() == 40; ++i) game.Step();
        EXPECT_EQ(game.GetState(), 34) << c.what;
        EXPECT_EQ(game.m_child, nullptr) << c.what;
        EXPECT_EQ(pause->m_menuBlocked, 0) << c.what;
        EXPECT_EQ(select->m_menuKind, 1) << c.what;
        game.m_listeners[0] = nullptr;
    }
}

// While aiming, pad bit 8 opens the rule pictures and pad bit 4 the score detail, except where they are not
// offered.
TEST_F(DartsGame, AimingOpensTheRulePicturesOrTheScoreDetailOnlyWhereTheyAreOffered) {
    DartsManager darts;
    DartsTestPad pad;
    constexpr uint32_t kRules = 0x100, kDetail = 0x10;
    struct Case {
        const char* what;
        int32_t game, roulette, twoPlayer;
        uint32_t button;
        int32_t state;
    };
    const Case cases[] = {
        {"rule pictures", kGameCountUp, 0, 0, kRules, 64},
        {"score detail", kGameCricket, 0, 0, kDetail, 66},
        {"score detail in a two-player game", kGameZeroOne, 0, 1, kDetail, 29},
        {"rule pictures in a two-player game", kGameZeroOne, 0, 1, kRules, 64},
        {"rule pictures in bull hunter", kGameBullHunter, 0, 0, kRules, 29},
        {"rule pictures at the prize roulette", kGameCountUp, 1, 0, kRules, 29},
        {"score detail at the prize roulette", kGameCountUp, 1, 0, kDetail, 29},
    };
    for (const Case& c : cases) {
        darts.m_gameType = c.game;
        darts.m_solo = 1;
        // A new game is built for every case, since the buttons change its state. Two-player and
        // roulette are then set directly on it, just before the one aiming step that reads the
        // button.
        GameSequence game(&darts, kNextLeave);
        game.m_listeners[0] = &pad.listener;
        game.m_twoPlayer = c.twoPlayer;
        game.m_rouletteMode = c.roulette;
        game.SetState(29);
        pad.Press(c.button);
        game.Step();
        EXPECT_EQ(game.GetState(), c.state) << c.what;
        // The rule view mark goes up for the score detail as well as for the rule pictures, so it
        // must be 0 exactly where the game is still aiming.
        EXPECT_EQ(game.m_inRuleView, c.state == 29 ? 0 : 1) << c.what;
        // The roulette mode was raised by hand with no roulette set up behind it, so it is lowered
        // before the game is destroyed.
        game.m_rouletteMode = 0;
        pad.Press(0);
        game.m_listeners[0] = nullptr;
    }
}

// The opponent number is 0 in both cases, so it cannot tell them apart: the story flag makes her
// hostess 4, with a heat-action index and a model name. The bar opponent has neither.
TEST_F(DartsGame, AHostessOpponentPutsHerModelIntoTheHeatActionNameSlot) {
    auto* heat = new CActionHActManager(112, 0, 0, kActionNoParent);
    ASSERT_EQ(GetHActManager(), heat);
    DartsManager darts;
    struct Case {
        const char* what;
        int32_t storyFlag;  // -1: the menu's game against opponent 0
        const char* slot;   // null: the name slot is left alone
    };
    const Case cases[] = {
        {"story game against the default hostess", 463, DartsFigure::GetModelName(4)},
        {"menu game against the first bar opponent", -1, nullptr},
    };
    for (const Case& c : cases) {
        // The marker text shows whether the slot was written at all. It is set before the game is
        // built, because the name goes in during construction.
        heat->SetNameSlot("untouched", 1);
        if (c.storyFlag >= 0) CScenarioState::SetNamedFlag(c.storyFlag, 1);
        darts.m_gameType = kGameZeroOne;
        darts.m_solo = 0;
        darts.m_opponent = 0;
        GameSequence game(&darts, kNextLeave);
        EXPECT_STREQ(heat->GetNameSlot(1), c.slot != nullptr ? c.slot : "untouched") << c.what;
        EXPECT_EQ(game.m_hactIndex, c.slot != nullptr ? 4 : kNoHact) << c.what;
    }
}

TEST_F(DartsGame, TheOpponentsNamePlateShowsTheNameOfHerTextGroup) {
    struct Case {
        const char* what;
        int32_t storyFlag;  // -1: the menu's game
        int32_t menuOpponent;
        const char* name;
    };
    const Case cases[] = {
        {"story game against the default hostess", 463, 0, HostessStageNameTagTexts[0]},
        {"menu game against the second bar opponent", -1, 1, DartsOpponentNameText2},
    };
    for (const Case& c : cases) {
        DartsManager darts;
        darts.m_gameType = kGameZeroOne;
        darts.m_solo = 0;
        darts.m_opponent = c.menuOpponent;
        delete darts.m_sequence;
        // Raised after the manager is built and just before the game, so no earlier sequence can
        // use it up. As the game clears it, the menu case that follows is not taken for a story
        // game.
        if (c.storyFlag >= 0) CScenarioState::SetNamedFlag(c.storyFlag, 1);  // the game takes (and clears) it
        auto* made = new GameSequence(&darts, kNextLeave);
        darts.m_sequence = made;
        ASSERT_TRUE(RunUntil(darts, *made, 19)) << c.what << ": " << made->GetState();
        ASSERT_NE(made->m_screen, nullptr);
        ASSERT_STRNE(c.name, "");
        EXPECT_STREQ(made->m_screen->GetPlayerName(1), c.name) << c.what;
    }
}

// Before a thrower's start scene the heat-action manager's name slot 0 takes that thrower's own model.
TEST_F(DartsGame, TheStartSceneNamesTheThrowersModelInTheFirstHeatActionSlot) {
    // The scene manager has to exist before the game gets to state 21, since that is where the
    // model name is handed over. Both throwers use slot 0; the hostess name of the test above goes
    // to slot 1.
    auto* heat = new CActionHActManager(112, 0, 0, kActionNoParent);
    ASSERT_EQ(GetHActManager(), heat);
    struct Case {
        const char* what;
        int32_t solo, player, kind;
    };
    const Case cases[] = {{"alone, the third protagonist", 1, 0, 2},
                          {"against an opponent, the second thrower in the alternate dress", 0, 1, 23}};
    for (const Case& c : cases) {
        DartsManager darts;
        darts.m_gameType = kGameZeroOne;
        darts.m_solo = c.solo;
        darts.m_opponent = 0;
        GameSequence game(&darts, kNextLeave);
        // The game's own figure for this side is freed and replaced, so the kind is known. Both
        // the slot name and the scene's row must follow from the figure, not from the player
        // number: kind 23 has its own row.
        delete game.m_hactFigure[c.player];
        game.m_hactFigure[c.player] = new DartsFigure(c.kind);
        heat->SetNameSlot("untouched", 0);
        game.m_player = c.player;
        game.SetState(21);
        game.Step();
        EXPECT_EQ(game.GetState(), 22) << c.what;
        EXPECT_STREQ(heat->GetNameSlot(0), DartsFigure::GetModelName(c.kind)) << c.what;
        ASSERT_NE(dynamic_cast<HactSequence*>(game.m_child), nullptr) << c.what;
        EXPECT_EQ(static_cast<HactSequence*>(game.m_child)->m_row, HactRowOfFigure(c.kind)) << c.what;
    }
}

TEST_F(DartsGame, TheAwardTestReplaysABullAsTheTenthThreeInABed) {
    DartsManager darts;
    // The number passed is one of the codes that GetNextSequence returns, so this is the same
    // switch the manager makes when a sequence ends. The cut-in's own next code leads back to the
    // selection.
    ASSERT_TRUE(darts.SwitchSequence(kNextAwardTest));
    auto* award = dynamic_cast<AwardSequence*>(darts.GetSequence());
    ASSERT_NE(award, nullptr);
    EXPECT_EQ(award->m_award, kAwardThreeInABed);
    EXPECT_EQ(award->m_hitCue, 0x277001Cu);
    EXPECT_EQ(award->m_count, 10);  // drawn with the count mesh of ten and more
    EXPECT_EQ(award->GetNextSequence(), kNextSelect);
}

// The mesh index is the count minus 2, held at 8: a count of 2 draws mesh 0, 9 draws mesh 7, and
// 10 and 14 both draw mesh 8. A count of 1 draws none.
TEST_F(DartsGame, TheAwardCountMeshFollowsTheCount) {
    bool ownStacks = false;
    if (vqd::gs_current_matrix_stack() == nullptr) {
        ASSERT_EQ(vqd::gs_create_matrix_stacks(16), 0);
        ownStacks = true;
    }
    {
        zelk_test::recording_context rc;
        DartsManager darts;
        NotingMesh meshes[9];
        for (int32_t i = 0; i < 9; ++i) darts.m_awardCountMeshes[i] = &meshes[i];
        struct Case {
            int32_t count, mesh;
        };
        for (const Case& c : {Case{1, -1}, Case{2, 0}, Case{9, 7}, Case{10, 8}, Case{14, 8}}) {
            // The meshes are shared by all cases, so their notes are emptied first; a mesh drawn
            // for the count before would otherwise be reported again.
            for (NotingMesh& m : meshes) m.parts.clear();
            AwardSequence cutIn(&darts, kAwardHatTrick, nullptr, nullptr, nullptr, 0, nullptr, c.count);
            cutIn.Draw3D();
            for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(!meshes[i].parts.empty(), i == c.mesh) << c.count << " " << i;
            // No figure was passed in, so the cut-in makes one and owns it. In the replay test
            // above it was given the thrower and did not.
            EXPECT_EQ(cutIn.m_ownsFigure, 1);
        }
    }
    if (ownStacks) vqd::gs_destroy_matrix_stacks();
}

// The player gives up the running movie before it looks at the new number. So even a refused
// number leaves it idle and inactive, not playing on with the old movie.
TEST_F(DartsGame, TheMoviePlayerReleasesTheOldMovieAndRefusesNumbersOutsideItsTable) {
    auto* stage = new CActionStage(7, 12, 4, kActionNoParent);
    DartsAwardMoviePlayer player;
    ASSERT_NE(player.GetMovie(), nullptr);
    player.Play(3, 1, 0);
    EXPECT_EQ(player.m_active, 1);
    EXPECT_STREQ(DartsAwardMoviePlayer::GetLabel(3), "HAT_TRICK");
    // The value 77 is a mark on the stage's mesh part. Finding 0 after the next Play proves that
    // releasing the first movie reset the part, although the second movie does not go onto the
    // stage.
    stage->SetMeshPartVisible(0, 77);  // the machine's screen shows the first movie
    player.Play(5, 0, 2);  // the old one is released first
    EXPECT_EQ(stage->GetMeshPartValue(0), 0) << "the stage got its own look back with the first movie's release";
    EXPECT_NE(std::string(player.GetMovie()->GetFileName()).find("darts/WHO"), std::string::npos)
        << player.GetMovie()->GetFileName();
    EXPECT_EQ(player.m_active, 1);
    EXPECT_EQ(player.m_onStage, 0);
    EXPECT_EQ(player.m_meshPart, 2);
    // The number 8 is outside the table, and so is -1 for the label, which comes back as an empty
    // text and not as a null pointer.
    player.Play(8, 1, 0);
    EXPECT_EQ(player.m_active, 0);
    EXPECT_EQ(player.m_mode, DartsAwardMoviePlayer::kIdle);
    EXPECT_STREQ(DartsAwardMoviePlayer::GetLabel(-1), "");
}

// The wheel goes on turning after the hit, so the dart has to be carried along with it and the
// prize has to be read from its place on the wheel, not from its place on the board.
TEST_F(DartsGame, TheRouletteDartStaysWhereItHitTheSpinningWheelAndWinsThatSector) {
    bool ownStacks = false;
    if (vqd::gs_current_matrix_stack() == nullptr) {
        ASSERT_EQ(vqd::gs_create_matrix_stacks(16), 0);
        ownStacks = true;
    }
    {
        zelk_test::recording_context rc;
        struct Case {
            float aim[2];
            int32_t angle;
        };
        const Case cases[] = {{{0.0f, -0.12f}, 0}, {{0.1f, 0.08f}, 0x2400}, {{-0.15f, 0.02f}, -0x5A00}};
        for (const Case& c : cases) {
            DartsManager darts;
            NotingMesh wheels[kRouletteKinds];
            for (int32_t k = 0; k < kRouletteKinds; ++k) darts.m_rouletteMeshes[k] = &wheels[k];
            GameSequence game(&darts, kNextLeave);
            for (int32_t p = 0; p < 2; ++p)
                if (game.m_throwFigure[p] == nullptr) game.m_throwFigure[p] = new DartsFigure(10 + p);
            game.SetState(53);
            game.Update();
            ASSERT_EQ(game.GetState(), 28);
            // Taken after state 53 has run, because the kind of wheel is settled by then and tells
            // which of the meshes will be drawn.
            NotingMesh& wheel = wheels[game.m_rouletteKind];
            // The wheel at full speed when the dart leaves the hand.
            game.m_rouletteSpeed = 512;
            // Angles are 16-bit with 0x10000 for a full turn: 0x2400 is about 50.6 degrees and
            // -0x5A00 about -126.6. The hit must be right for a wheel that does not start at rest
            // position.
            game.m_rouletteAngle = c.angle;
            game.m_aimPoint[0] = c.aim[0];
            game.m_aimPoint[1] = c.aim[1];
            game.CurrentDart().PickUp(game.m_throwFigure[0]);
            game.SetState(54);
            // Where the dart's tip is on the wheel as drawn, in the still wheel's board coordinates.
            const auto onWheel = [&](float out[4]) {
                wheel.worlds.clear();
                game.Draw3D();
                ASSERT_FALSE(wheel.worlds.empty());
                DartsMatrix drawn;
                std::memcpy(drawn.m, wheel.worlds.back().data(), sizeof drawn.m);
                const float tipLocal[4] = {0.0f, -kDartTipOffset, 0.0f, 1.0f};
                float tip[4], mesh[4];
                // The tip goes from the dart into the world, through the inverse of the drawn
                // wheel matrix into the mesh, and by a quarter turn into the board's axes. If the
                // dart turns with the wheel, the result stays the same in every frame.
                game.CurrentDart().m_world.Transform(tipLocal, tip);
                drawn.Inverse().Transform(tip, mesh);
                DartsMatrix::RotationY(0x4000).Transform(mesh, out);
            };
            int32_t frames = 0;
            // Both conditions are needed: the state changes to 55 when the dart is launched, and
            // the position on the wheel means something only once the dart is stuck.
            while (game.GetState() != 55 || game.CurrentDart().m_stuck == 0) {
                game.Update();
                ASSERT_LT(++frames, 60);
            }
            float hit[4];
            onWheel(hit);
            // The turning wheel changes the direction of the hit but not its distance from the
            // hub, so the distance must equal that of the aim: 0.12 in the first case.
            EXPECT_NEAR(std::sqrt(hit[0] * hit[0] + hit[1] * hit[1]),
                        std::sqrt(c.aim[0] * c.aim[0] + c.aim[1] * c.aim[1]), 1e-4f);
            // The wheel slows down to a stop with the dart in it.
            int32_t turns = 0;
            while (game.GetState() == 55) {
                const int32_t before = game.m_rouletteAngle;
                game.Update();
                // Counts the frames in which the angle changed. Without more than 10 of them the
                // wheel would hardly have moved and the comparison of positions would prove
                // little.
                turns += game.m_rouletteAngle != before;
                float now[4];
                onWheel(now);
                for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(now[i], hit[i], 1e-4f) << c.angle << " " << i;
                ASSERT_LT(++frames, 100);
            }
            EXPECT_GT(turns, 10);
            EXPECT_EQ(game.m_prize, RoulettePrizeAt(game.m_rouletteKind, hit[0], hit[1])) << c.angle;
        }
    }
    if (ownStacks) vqd::gs_destroy_matrix_stacks();
}

// With the stick, a pull that falls back runs out by itself; with the mouse, the held button keeps
// it alive however slowly the mouse climbs. The way from the press decides the power at release:
// 25 frames of 10 pixels make 250 and level 1, 340 pixels make level 2, and 100 are too few.
TEST_F(DartsGame, AHeldMouseButtonKeepsTheGestureUntilItIsLetGo) {
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    keyboard.SetActiveDevice(kInputDeviceKeyboardMouse);
    InputMouse mouse;
    InputMouse* savedMouse = g_pInputMouse.load();
    g_pInputMouse.store(&mouse);
    struct Case {
        const char* what;
        int32_t pixelsPerFrame, frames;  // the mouse climbs slowly while the button is held
        int32_t level;                   // -1: let go without a flick
    };
    const Case cases[] = {{"a slow pull of 250 pixels", 10, 25, 1},
                          {"a pull of 340 pixels", 17, 20, 2},
                          {"a pull of 100 pixels", 5, 20, -1}};
    for (const Case& c : cases) {
        DartsManager darts;
        GameSequence game(&darts, kNextLeave);
        CSIXAXISSlot slot;
        CSIXAXISListener listener;
        listener.m_slot = &slot;
        game.m_listeners[0] = game.m_listeners[1] = &listener;
        mouse.m_cursorX = 640;
        mouse.m_cursorY = 600;
        // The button is up while the dart is taken in hand, so that the press below is a new one
        // and its cursor height is where the pull begins.
        mouse.m_buttons[0] = 0;
        game.SetState(28);
        game.Step();
        ASSERT_EQ(game.GetState(), 29);
        mouse.m_buttons[0] = 1;
        for (int32_t f = 0; f < c.frames; ++f) {
            mouse.m_cursorY -= c.pixelsPerFrame;
            game.Step();
            EXPECT_EQ(game.m_gestureStarted, 1) << c.what << " frame " << f;
            EXPECT_EQ(game.m_throwStarted, 1) << c.what << " frame " << f;
            EXPECT_EQ(game.ThrowFigure(0)->GetMotion(), 5) << c.what << " frame " << f;
        }
        mouse.m_buttons[0] = 0;
        game.Step();
        if (c.level >= 0) {
            EXPECT_EQ(game.m_powerLevel, c.level) << c.what;
            EXPECT_EQ(game.ThrowFigure(0)->GetMotion(), 7 + c.level) << c.what;
            // The launch may take up to the wait of its level. The loop ends as soon as aiming is
            // left, so the state after it is the launch state and not a later one.
            for (int32_t k = 0; k < kHumanLaunchWait[c.level] && game.GetState() == 29; ++k) game.Step();
            EXPECT_EQ(game.GetState(), 32) << c.what;
        } else {
            EXPECT_EQ(game.m_gestureStarted, 0) << c.what;
            EXPECT_EQ(game.m_throwStarted, 0) << c.what;
            EXPECT_EQ(game.ThrowFigure(0)->GetMotion(), 10) << c.what;
            for (int32_t k = 0; k < 5; ++k) game.Step();  // the button stays up: nothing starts again
            EXPECT_EQ(game.m_gestureStarted, 0) << c.what;
            EXPECT_EQ(game.ThrowFigure(0)->GetMotion(), 10) << c.what;
            EXPECT_EQ(game.GetState(), 29) << c.what;
        }
        listener.m_slot = nullptr;
    }
    mouse.m_buttons[0] = 0;
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
}

// State 41 prepares the display and 42 shows the three darts one after the other, each for 20
// frames. A dart that did not count gets the page without marks, even though its record holds
// three.
TEST_F(DartsGame, TheMarksAwardShowsEachDartsMarksOnTheScoreboardUpToThree) {
    DartsManager darts;
    GameSequence game(&darts, kNextLeave);
    game.m_gameType = kGameCricket;
    game.m_player = 0;
    game.m_inning = 2;
    struct Case {
        int32_t marks, counted;
        const char* page;
    };
    // A first triple on a hidden target counts four marks; the board shows three.
    const Case cases[] = {{4, 1, "LED_CRI_P1_COUNT_3.txt"}, {2, 1, "LED_CRI_P1_COUNT_2.txt"},
                          {3, 0, "LED_CRI_P1_COUNT_NONE.txt"}};
    for (int32_t d = 0; d < 3; ++d) {
        DartsThrow& t = game.m_throws[0][2][d];
        t.number = 18;
        // In cricket the multiplier field carries the marks, so it can exceed 3. The page number
        // has to be held at 3, as there is no page for more.
        t.multiplier = cases[d].marks;
        t.counted = cases[d].counted;
    }
    game.SetState(41);
    game.Step();
    ASSERT_EQ(game.GetState(), 42);
    for (int32_t d = 0; d < 3; ++d) {
        // Emptied before each dart, so the log must hold exactly one page. The step that shows it
        // and the 19 after it make up the dart's 20 frames.
        darts.m_scoreboard->m_pageLog.clear();
        game.Step();
        EXPECT_EQ(darts.m_scoreboard->m_pageLog, std::vector<int32_t>{LedPageIndex(cases[d].page)}) << d;
        for (int32_t f = 0; f < 19; ++f) game.Step();
    }
}

// The screen must keep a copy of the result. If it kept a reference to the game's or the caller's,
// the numbers on it would change when those are altered, which is done here for both.
TEST_F(DartsGame, TheResultScreenHoldsTheGamesResultAfterTheGameHasShownIt) {
    struct Case {
        const char* what;
        int32_t gameType;
    };
    for (const Case& c : {Case{"01", kGameZeroOne}, Case{"count-up", kGameCountUp}}) {
        DartsManager darts;
        GameSequence game(&darts, kNextLeave);
        game.m_gameType = c.gameType;
        // Exactly one of the two screens is made, and the base pointer serves for loading and
        // showing. The result can be read back only through the derived types, so the lambda picks
        // the one that exists.
        MGDartsCse01* zeroOne = c.gameType == kGameZeroOne ? new MGDartsCse01(0) : nullptr;
        MGDartsCseCountUp* countUp = zeroOne == nullptr ? new MGDartsCseCountUp(0) : nullptr;
        MGDartsCse* screen = zeroOne != nullptr ? static_cast<MGDartsCse*>(zeroOne) : countUp;
        const auto held = [&] { return zeroOne != nullptr ? zeroOne->ShownResult() : countUp->ShownResult(); };
        for (int32_t i = 0; i < 5 && screen->IsReady() == 0; ++i) {
            zelk_test::CseProjects::Pump();
            screen->Update();
        }
        ASSERT_EQ(screen->IsReady(), 1) << c.what;
        // The screen is swapped in once it is ready, and the game owns it from here on; the old
        // one has to be freed first.
        delete game.m_screen;
        game.m_screen = screen;
        game.m_scores[0] = 321;
        game.m_scores[1] = 87;
        game.m_standing = 1;
        game.m_awardCounts[0][3] = 2;
        game.SetState(45);
        game.Step();
        ASSERT_EQ(game.GetState(), 46) << c.what;
        // Taken after the game has shown its result and before the fields are changed, so it holds
        // what the screen was given.
        const DartsGameResult want = game.GetResult();
        // The game's own result changes on; the screen keeps what it was shown.
        game.m_scores[0] = 0;
        game.m_standing = 0;
        for (int32_t f = 0; f < 3; ++f) game.Update();
        ASSERT_NE(held(), nullptr) << c.what;
        EXPECT_EQ(held()->winner, want.winner) << c.what;
        EXPECT_EQ(held()->score[0], 321) << c.what;
        EXPECT_EQ(held()->score[1], want.score[1]) << c.what;
        EXPECT_EQ(held()->awards[0][3], 2) << c.what;
        // A result shown from a value the caller then changes stays as it was shown.
        DartsGameResult shown = want;
        screen->ShowResult(shown);
        shown.score[0] = 5;
        shown.winner = 0;
        EXPECT_EQ(held()->score[0], 321) << c.what;
        EXPECT_EQ(held()->winner, want.winner) << c.what;
    }
}

namespace {

// Awards are a feat of a whole turn: a game won by the first or second dart leaves the darts not thrown as
// empty records, and those two darts alone never make an award.
TEST_F(DartsGame, AwardsAreLookedForOnlyAfterTheThirdDartOfATurn) {
    // The first two records hold a triple 20 and a triple 17, 60 + 51 = 111 points, which is a low
    // ton even without a third dart. Such a turn would therefore be counted too early if the dart
    // index were not looked at.
    struct Case {
        const char* what;
        int32_t dart, won;
        int32_t award;
    };
    const Case cases[] = {
        {"a win on the second dart", 1, 1, -1},
        {"a win on the first dart", 0, 1, -1},
        {"the third dart of a turn", 2, 0, kAwardLowTon},
        {"a win on the third dart", 2, 1, kAwardLowTon},
    };
    for (const Case& c : cases) {
        DartsManager darts;
        GameSequence game(&darts, kNextLeave);
        game.m_gameType = kGameZeroOne;
        game.m_player = 0;
        game.m_inning = 0;
        game.m_throws[0][0][0] = DartsThrow{};
        game.m_throws[0][0][0].number = 20;
        game.m_throws[0][0][0].multiplier = 3;
        game.m_throws[0][0][1] = DartsThrow{};
        game.m_throws[0][0][1].number = 17;
        game.m_throws[0][0][1].multiplier = 3;
        game.m_dart = c.dart;
        game.m_gameWon = c.won;
        game.SetState(33);
        // With no dart in the air and the timer run out, state 33 takes the turn as landed on its
        // first step, so no flight has to be played and the records written above are what is
        // judged.
        game.m_dartFlying = 0;
        game.m_flightTimer = 60;  // the dart has landed and the flight is over
        game.Step();
        const int32_t counted = c.award >= 0 ? 1 : 0;
        // The player's award count is checked next to the chosen award, since a count raised for
        // an unfinished turn would turn up later in the result.
        EXPECT_EQ(game.m_awardCounts[0][kAwardLowTon], counted) << c.what;
        EXPECT_EQ(game.m_awardCounts[0][kAwardHighTon], 0) << c.what;
        if (c.award < 0) {
            EXPECT_EQ(game.GetState(), 34) << c.what;
            EXPECT_EQ(game.m_award, -1) << c.what;
        } else {
            EXPECT_EQ(game.m_award, c.award) << c.what;
        }
    }
}

}  // namespace

namespace {

// A new sway centre on every dart keeps the player's offset; the stick or the mouse then spans from the centre
// to the reach on each side, the target stays within the reach of the board centre and the aim eases a tenth
// of the way a frame.
TEST_F(DartsGame, TheAimFollowsTheStickOrMouseAroundTheSwayCentreWithinTheReach) {
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    InputMouse mouse;
    InputMouse* savedMouse = g_pInputMouse.load();
    g_pInputMouse.store(&mouse);
    // The dart taken in hand draws twice from the shared generator; the third draw from 0 gives the centre.
    uint32_t draw = 0;
    // Repeats the generator's step: 0 gives 127, then 10922, then 10993. The 15-bit number is
    // doubled to cover the 16-bit circle, so the angle is 21986, about 120.8 degrees, and the
    // centre is about (0.0687, -0.0409).
    for (int32_t n = 0; n < 3; ++n) draw = (draw * 85u + 127u) & 0x7FFFu;
    const int32_t angle = int32_t(draw) * 2;
    const float centre[2] = {0.08f * vqd::angle16_sin(angle), 0.08f * vqd::angle16_cos(angle)};
    struct Case {
        const char* what;
        bool mouse;
        float x, y;       // stick axes (y down) or mouse pixels
        float target[2];  // the point the offset spans to, before it is held within the reach
    };
    // Each side is spanned separately from the centre to the reach. Half down lies midway between
    // -0.0409 and -0.22, at about -0.1305. The mouse at 540 is halfway from the middle, 360, to
    // the bottom, 720, and so has the same target.
    const Case cases[] = {
        {"stick at rest", false, 0.0f, 0.0f, {centre[0], centre[1]}},
        {"stick full right", false, 1.0f, 0.0f, {0.22f, centre[1]}},
        {"stick full left", false, -1.0f, 0.0f, {-0.22f, centre[1]}},
        {"stick full up", false, 0.0f, -1.0f, {centre[0], 0.22f}},
        {"stick half down", false, 0.0f, 0.5f, {centre[0], centre[1] - 0.5f * (centre[1] + 0.22f)}},
        {"stick to the upper right corner", false, 1.0f, -1.0f, {0.22f, 0.22f}},
        {"mouse at the right edge", true, 1280.0f, 360.0f, {0.22f, centre[1]}},
        {"mouse a quarter down", true, 640.0f, 540.0f, {centre[0], centre[1] - 0.5f * (centre[1] + 0.22f)}},
    };
    for (const Case& c : cases) {
        keyboard.SetActiveDevice(c.mouse ? kInputDeviceKeyboardMouse : 0);
        mouse.m_buttons[0] = 0;
        mouse.m_cursorX = c.mouse ? int32_t(c.x) : 640;
        mouse.m_cursorY = c.mouse ? int32_t(c.y) : 360;
        DartsManager darts;
        GameSequence game(&darts, kNextLeave);
        game.m_gameType = kGameCountUp;
        DartsTestPad pad;
        game.m_listeners[0] = &pad.listener;
        game.m_player = 0;
        // The old centre and aim are 0.04 and 0.05 apart. After the centre has moved, the aim must
        // have moved with it by the same amount, or it would jump with every dart.
        game.m_swayCentre[0] = 0.01f;
        game.m_swayCentre[1] = -0.02f;
        game.m_aimPoint[0] = 0.05f;
        game.m_aimPoint[1] = 0.03f;
        // Reset after the manager and the game are built, so that any draw they made does not
        // shift the sequence the expected centre is worked out from.
        g_Random15State = 0;
        game.SetState(28);
        game.Step();
        ASSERT_EQ(game.GetState(), 29) << c.what;
        EXPECT_FLOAT_EQ(game.m_swayCentre[0], centre[0]) << c.what;
        EXPECT_FLOAT_EQ(game.m_swayCentre[1], centre[1]) << c.what;
        EXPECT_NEAR(game.m_aimPoint[0] - centre[0], 0.04f, 1e-6f) << c.what << ": the offset from the centre stays";
        EXPECT_NEAR(game.m_aimPoint[1] - centre[1], 0.05f, 1e-6f) << c.what;
        pad.slot.m_state.left_x = c.mouse ? 0.0f : c.x;
        pad.slot.m_state.left_y = c.mouse ? 0.0f : c.y;
        float target[2] = {c.target[0], c.target[1]};
        const float r = std::sqrt(target[0] * target[0] + target[1] * target[1]);
        // The target is held within a circle, not a square: the corner (0.22, 0.22) is about 0.311
        // from the board centre and is scaled back to about 0.156 on both axes.
        if (r > 0.22f) target[0] *= 0.22f / r, target[1] *= 0.22f / r;
        const float before[2] = {game.m_aimPoint[0], game.m_aimPoint[1]};
        game.Step();
        ASSERT_EQ(game.GetState(), 29) << c.what;
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_NEAR(game.m_aimPoint[i], before[i] + 0.1f * (target[i] - before[i]), 1e-5f) << c.what << " axis " << i;
        // A tenth of the remaining way per frame leaves 0.9 to the power of 200 of it, less than a
        // billionth, so the aim must have settled on the target well within the tolerance.
        for (int32_t f = 0; f < 200; ++f) game.Step();
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_NEAR(game.m_aimPoint[i], target[i], 1e-4f) << c.what << " settles, axis " << i;
    }
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
}

}  // namespace
