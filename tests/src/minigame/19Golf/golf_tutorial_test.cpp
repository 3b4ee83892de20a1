// The tutorial: its talk requested with the step as the variant, and the demonstrations the round plays by
// itself, each step 31 frames after the last, back to the talk, the last one hitting the tee shot.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/src/minigame/19Golf/golf_frame_rate.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite_window.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_club.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/minigame/19Golf/golf_talk_event.h"
#include "src/msg/ccc.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "src/string_tbl/text_tables.h"
#include "src/wanderer/random15.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/cse_projects.h"

namespace {

using mng_golf::CGolfPlay;

// Drives the golf round's tutorial by setting a state handler and calling Update frame by frame,
// then reading the round, its golfer and its ball. The fixture builds a manager that holds the
// play object and puts a fresh save in the global pointer. Tests with several cases call TearDown
// and SetUp themselves, so each case begins with an untouched round. RunDemo steps a single
// demonstration until its handler gives way, and the last test chains talks and demonstrations
// together. Note that m_tutorialStep has two uses: it numbers the step while the tutorial runs,
// and once the shot is hit the value 1 marks that shot as the tutorial's.
class GolfTutorial : public ::testing::Test {
protected:
    // The listener gets its slot before the play object receives the listener. The play member is
    // a plain pointer to the object held in manager->m_play, kept for short access.
    void SetUp() override {
        listener.m_slot = &slot;
        manager = std::make_unique<mng_golf::CGolfManager>();
        manager->m_play = new CGolfPlay(&listener);
        play = manager->m_play;
        play->m_manager = manager.get();
        savedRandom = g_Random15State;
        savedSave = g_pSaveData;
        save.ResetGameData();
        g_pSaveData = &save;
    }
    // The manager goes first, while the test's save is still the global one. After that the play
    // pointer would dangle, so it is cleared. Everything SetUp changed is undone here, which lets
    // the tests call the pair again between cases.
    void TearDown() override {
        manager.reset();
        play = nullptr;
        g_pSaveData = savedSave;
        g_Random15State = savedRandom;
        for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
    }
    // Read through the golfer on each call, so it stays right after a case has rebuilt the round.
    mng_golf::CGolfBall* Ball() const { return play->m_golfer1->m_ball; }
    // Runs the state until it leaves (at most limit frames), calling `each` after every frame.
    template <class Each>
    int32_t RunDemo(CGolfPlay::Handler state, int32_t limit, Each each) {
        play->SetUpdateHandler(state, &CGolfPlay::PauseBlocked);
        for (int32_t i = 1; i <= limit; ++i) {
            // Taken afresh every frame, so the run ends on the first change of handler. The move
            // into UpdateTutorialDemo1Back is let through as the second half of the club
            // demonstration, and leaving that state ends the run. The callback comes before this
            // check, so it sees the last frame as well.
            const CGolfPlay::Handler before = play->m_updateHandler;
            play->Update();
            each(i);
            if (play->m_updateHandler != before && play->m_updateHandler != &CGolfPlay::UpdateTutorialDemo1Back) return i;
        }
        // The limit was reached; callers assert a result above 0.
        return -1;
    }

    CSIXAXISSlot slot;
    CSIXAXISListener listener;
    std::unique_ptr<mng_golf::CGolfManager> manager;
    CGolfPlay* play = nullptr;
    CSaveData save;
    CSaveData* savedSave = nullptr;
    uint32_t savedRandom = 0;
};

TEST_F(GolfTutorial, TheTalkWaitsForAConversationAndRequestsTheStepsVariant) {
    // The step is passed on as the talk's variant, so 3 is expected again below.
    play->m_tutorialStep = 3;
    play->m_hudHoldFrames = 3;
    play->SetUpdateHandler(&CGolfPlay::UpdateTutorialTalk, &CGolfPlay::PauseBlocked);
    play->Update();
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateTutorialTalk) << "no conversation action: it waits";
    EXPECT_EQ(play->AnswerPause(), mng_golf::kGolfPauseBlocked);
    // The hold counter goes from 3 to 2 even though the talk is still waiting.
    EXPECT_EQ(play->m_hudHoldFrames, 2u);
    CActionManager actions;
    CActionManager* savedActions = g_pActionManager;
    g_pActionManager = &actions;
    // Created but not yet in the ready state, so the next update finds a conversation and still
    // may not ask it to talk.
    CCCC* ccc = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(ccc, nullptr);
    play->Update();
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateTutorialTalk) << "no talk can start yet";
    EXPECT_EQ(ccc->m_talkRequests, 0);
    ccc->state = kCCCCStateReady;
    play->Update();
    EXPECT_EQ(ccc->m_talkRequests, 1);
    EXPECT_EQ(ccc->m_lastTalk.speaker, 0x1260368);
    EXPECT_EQ(ccc->m_lastTalk.partner, 0x1260368);
    EXPECT_EQ(ccc->m_lastTalk.variant, 3);
    EXPECT_EQ(ccc->m_lastTalk.number, 17);
    EXPECT_EQ(ccc->m_lastTalk.flag, 1);
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateTutorialStep);
    // The request changes the pause handler along with the update handler: blocked while waiting
    // for the conversation, allowed from here on.
    EXPECT_EQ(play->AnswerPause(), mng_golf::kGolfPauseAllowed) << "the pause may open while the talk runs";
    EXPECT_EQ(play->m_drawHandler, &CGolfPlay::DrawPlay);
    // The manager is local to this test, so its actions are destroyed and the global is put back
    // before it goes out of scope.
    actions.DestroyAll();
    g_pActionManager = savedActions;
}

TEST_F(GolfTutorial, TheHudIsHiddenWhileTheTalkWaitsAndTheQuestionIsUp) {
    zelk_test::CseProjects projects({{"pjs_golf_tutorial_hud_test", zelk_test::simple_csb(46)}});
    CCSEObjAll layout("pjs_golf_tutorial_hud_test", 0);
    ASSERT_TRUE(zelk_test::CseProjects::Build(layout, 1));
    play->m_layout = &layout;
    // One update state and one draw state, called directly through the same kind of member
    // pointer; each has to hide the HUD by itself.
    for (CGolfPlay::Handler state : {&CGolfPlay::UpdateTutorialTalk, &CGolfPlay::DrawTutorialQuestion}) {
        // Shown again before each state, so the count of 46 comes from the state under test and
        // not from the one before.
        for (int32_t i = 0; i < 46; ++i) layout.GetObj(i)->SetHidden(0);
        // Frame 0 is the offer's first frame, on which the question is not drawn yet; the HUD must
        // already be gone.
        play->m_stateFrames = 0;
        play->SetUpdateHandler(&CGolfPlay::UpdateTutorialTalk, &CGolfPlay::PauseBlocked);
        (play->*state)();
        int32_t hidden = 0;
        for (int32_t i = 0; i < 46; ++i) hidden += layout.GetObj(i)->IsHidden() ? 1 : 0;
        EXPECT_EQ(hidden, 46);
    }
    // The layout is a local that dies before TearDown runs, so the round must not keep a pointer
    // to it.
    play->m_layout = nullptr;
}

TEST_F(GolfTutorial, TheAimSwingsPast25DegreesAndComesBackToExactly3) {
    const struct {
        float start;
        int32_t turnsRight;  // frames of phase 0; -1 only checks it is more than one
    } cases[] = {{0.0f, -1}, {30.0f, 1}};
    // The phase is m_demoCounter: 0 turns the aim up past 25 degrees, 1 brings it back. From 30
    // the aim is already past the limit, yet phase 0 still makes one turn before it looks, so the
    // turn back begins on frame 1.
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Ball()->SetHeading(c.start);
        play->m_demoCounter = 0;
        // Begins at the start heading, so the first frame cannot lower the maximum.
        float top = c.start;
        int32_t turnedBack = 0;  // the frame phase 1 began
        const int32_t frames = RunDemo(&CGolfPlay::UpdateTutorialDemo0, 2000, [&](int32_t frame) {
            top = std::max(top, Ball()->m_heading);
            if (turnedBack == 0 && play->m_demoCounter == 1) turnedBack = frame;
            EXPECT_EQ(play->AnswerPause(), mng_golf::kGolfPauseBlocked);
        });
        ASSERT_GT(frames, 0) << c.start;
        if (c.turnsRight > 0)
            EXPECT_EQ(turnedBack, c.turnsRight) << "phase 0 ends after one turn from " << c.start;
        else
            EXPECT_GT(turnedBack, 1);
        EXPECT_GT(top, 25.0f);
        // Compared exactly: the aim must land on 3 with no remainder of a turning step left over.
        EXPECT_EQ(Ball()->m_heading, 3.0f) << c.start;
        EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateTutorialTalk);
        // The counter goes back to 0, the value from which this test also starts its
        // demonstration.
        EXPECT_EQ(play->m_demoCounter, 0u);
        EXPECT_EQ(play->m_aimRate, 0.0f);
    }
}

TEST_F(GolfTutorial, TheClubWalksUpToFiveAndDownToOneOneStepEvery31Frames) {
    // From 0 the club climbs to 5 and returns to 1. From 5 only the way down remains, and from 6
    // the demonstration ends without touching the club.
    const struct {
        int32_t start;
        std::vector<int32_t> clubs;  // the clubs stepped through
    } cases[] = {
        {0, {1, 2, 3, 4, 5, 4, 3, 2, 1}},
        {3, {4, 5, 4, 3, 2, 1}},
        {5, {4, 3, 2, 1}},
        {6, {}},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        play->m_golfer1->m_club = c.start;
        std::vector<int32_t> seen;
        std::vector<int32_t> at;
        int32_t last = c.start;
        const int32_t frames = RunDemo(&CGolfPlay::UpdateTutorialDemo1, 1000, [&](int32_t frame) {
            // Records a club only on the frame it changes, together with the frame number, so
            // order and timing can be checked separately.
            if (play->m_golfer1->m_club != last) {
                last = play->m_golfer1->m_club;
                seen.push_back(last);
                at.push_back(frame);
                EXPECT_EQ(play->m_clubChanged, 1u);
                const mng_golf::GolfClubLaunch launch = mng_golf::GolfClubLaunchOf(play->m_clubLevel, last);
                // The loft is worked out again from the club level and the new club, so a change
                // that reached the golfer but not the ball would show.
                EXPECT_FLOAT_EQ(Ball()->m_loft, launch.loft) << "the ball takes the club";
            }
        });
        ASSERT_GT(frames, 0) << c.start;
        EXPECT_EQ(seen, c.clubs) << c.start;
        for (size_t i = 0; i < at.size(); ++i) {
            // A step on the frame the counter exceeds 30; the turn at club 5 spends one frame.
            const int32_t gap = i == 0 ? at[0] : at[i] - at[i - 1];
            const bool afterTurn = i > 0 ? seen[i - 1] == 5 : c.start == 5;
            // From club 0 the steps fall on frames 31, 62, 93, 124 and 155. The turn at 5 costs
            // one extra frame, so club 4 comes at 187 and club 3 at 218. Starting at 5 the turn
            // comes first, so the first step is on frame 32.
            EXPECT_EQ(gap, afterTurn ? 32 : 31) << c.start << " step " << i;
        }
        EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateTutorialTalk);
        EXPECT_EQ(play->AnswerPause(), mng_golf::kGolfPauseBlocked);
    }
}

TEST_F(GolfTutorial, TheHalfShotIsSwitchedOnAndOffOrOnlyOffWhenAlreadyOn) {
    const struct {
        float startMode;
        // From full power the half shot goes on at frame 31 and off at 62. When it is on already,
        // the single step at 31 switches it off.
        std::vector<int32_t> stepFrames;
    } cases[] = {{1.0f, {31, 62}}, {0.5f, {31}}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        play->m_powerMode = c.startMode;
        play->m_lieFactor = 0.7f;  // the demonstration leaves the lie out
        // The bare power of the club, read before the run so that the expected values do not come
        // from the ball itself.
        const float power = mng_golf::GolfClubLaunchOf(play->m_clubLevel, play->m_golfer1->m_club).power;
        std::vector<int32_t> steps;
        float mode = c.startMode;
        const int32_t frames = RunDemo(&CGolfPlay::UpdateTutorialDemo2, 200, [&](int32_t frame) {
            // Only a frame that changes the mode is recorded and has its power checked.
            if (play->m_powerMode == mode) return;
            mode = play->m_powerMode;
            steps.push_back(frame);
            // Full is 0.99 of the club's power and half is 0.5 * 1.18 = 0.59 of it. If the lie of
            // 0.7 were counted, full would be 0.693 and the check would fail.
            EXPECT_FLOAT_EQ(Ball()->m_power, mode > 0.8f ? power * 0.99f : power * 0.5f * 1.18f) << frame;
        });
        ASSERT_GT(frames, 0);
        EXPECT_EQ(steps, c.stepFrames) << c.startMode;
        EXPECT_EQ(play->m_powerMode, 1.0f);
        EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateTutorialTalk);
    }
}

TEST_F(GolfTutorial, TheSpinKindShowsOnlyOnEachNudgeFrameAndTheOffsetIsCentredAtTheEnd) {
    std::vector<uint32_t> kinds;
    std::vector<int32_t> frames;
    const int32_t end = RunDemo(&CGolfPlay::UpdateTutorialDemo3, 400, [&](int32_t frame) {
        // Frames without a kind are skipped. A kind that stayed on for a second frame would add an
        // entry and break both lists.
        if (play->m_spinKind == 0) return;
        kinds.push_back(play->m_spinKind);
        frames.push_back(frame);
    });
    ASSERT_GT(end, 0);
    // Each of the four kinds is nudged twice in a row, in the order 1, 3, 2, 4.
    EXPECT_EQ(kinds, (std::vector<uint32_t>{1, 1, 3, 3, 2, 2, 4, 4}));
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], int32_t(31 * (i + 1)));
    // The eighth nudge falls on frame 248 and the state is left on 249, without another wait of 31
    // frames.
    EXPECT_EQ(end, 31 * 8 + 1) << "the eighth nudge is followed at once by the end";
    // The nudges move the impact point; it must be back at the centre so that the demonstration
    // leaves no spin for the next shot.
    EXPECT_EQ(Ball()->m_impactOffset.x, 0.0f);
    EXPECT_EQ(Ball()->m_impactOffset.y, 0.0f);
    EXPECT_EQ(play->m_stateFrames, 0u);
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateTutorialTalk);
}

TEST_F(GolfTutorial, FullPowerIsTakenAtTheEndOfTheBackswing) {
    // RunDemo enters the demonstration directly and skips UpdateTutorialStep, so the gauge's
    // starting value has to be set here.
    play->m_gauge = 2.0f / 43.0f;
    play->m_lieFactor = 0.8f;
    play->m_powerMode = 1.0f;
    ASSERT_GT(RunDemo(&CGolfPlay::UpdateTutorialDemo5, 400, [](int32_t) {}), 0);
    const float power = mng_golf::GolfClubLaunchOf(play->m_clubLevel, play->m_golfer1->m_club).power;
    EXPECT_EQ(play->m_gauge, 1.0f);
    EXPECT_EQ(play->m_shotPower, 1.0f);
    EXPECT_EQ(play->m_maxPowerFlag, 1u);
    EXPECT_EQ(play->m_vibration, 3);
    // Unlike the half-shot demonstration, this one does count the lie: 0.8 * 0.99 gives 0.792 of
    // the club's power.
    EXPECT_FLOAT_EQ(Ball()->m_power, power * (0.8f * 1.0f * 1.0f * 0.99f));
    EXPECT_EQ(play->m_motionFrames, 0u);
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateTutorialTalk);
    // A new shot starts without the flag.
    play->ResetShotState();
    // The flag outlives the demonstration and is cleared by the reset, so it cannot carry over to
    // a later shot.
    EXPECT_EQ(play->m_maxPowerFlag, 0u);
}

TEST_F(GolfTutorial, TheImpactComesOnThe30thFrameOrThe16thAtHalfRateAndHitsTheShot) {
    const struct {
        uint32_t halfRate;
        int32_t frame;
    } cases[] = {{0, 30}, {1, 16}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        // The argument is the reverse of halfRate: the case with 1 passes 0. The object is made
        // inside the loop, so each case has its own rate.
        golf_test::GolfFrameRate rate(c.halfRate != 0 ? 0 : 1);  // half rate: the 30-fps display mode
        play->m_gauge = 0.98f;
        // Any value other than 1 would do, so that the 1 read after the impact is known to have
        // been written by it.
        play->m_tutorialStep = 7;
        play->SetUpdateHandler(&CGolfPlay::UpdateTutorialDemo6, &CGolfPlay::PauseBlocked);
        int32_t frames = 0;
        while (play->m_updateHandler == &CGolfPlay::UpdateTutorialDemo6 && frames < 100) {
            play->Update();
            ++frames;
        }
        // The frame that leaves the state is counted too. At half rate the impact comes on frame
        // 16, one later than half of 30.
        EXPECT_EQ(frames, c.frame) << c.halfRate;
        EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateBallFlight);
        EXPECT_EQ(play->AnswerPause(), mng_golf::kGolfPauseAllowed);
        EXPECT_EQ(play->m_gauge, 0.0f);
        // Gauge and impact are both back at 0 by the time the ball is in flight.
        EXPECT_EQ(play->m_impact, 0.0f);
        EXPECT_EQ(play->m_vibration, 6);
        EXPECT_EQ(play->m_tutorialStep, 1) << "the shot is the tutorial's";
        EXPECT_EQ(Ball()->m_stateHandler, &mng_golf::CGolfBall::StepFlight) << "the ball is in flight";
    }
}

// The tutorial's shot is taken back when it ends out of bounds, in the water or at rest on the course; holed,
// it stands. Either way no later shot of the round is taken back.
TEST_F(GolfTutorial, TheTutorialShotIsTakenBackUnlessHoledAndTheFlagIsClearedEveryWay) {
    // Three ways to lose the shot and one to keep it. The handler and the ball's three flags
    // together describe how the flight ended.
    const struct {
        const char* what;
        CGolfPlay::Handler state;
        int32_t holed, lost, water;
        bool retaken;
    } cases[] = {
        {"at rest on the course", &CGolfPlay::UpdateShotResult, 0, 0, 0, true},
        {"out of bounds", &CGolfPlay::UpdateOutOfBounds, 0, 1, 0, true},
        {"in the water", &CGolfPlay::UpdateWaterDrop, 0, 0, 1, true},
        {"holed", &CGolfPlay::UpdateShotResult, 1, 0, 0, false},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        manager->m_hole = 1;
        play->m_mode = 0;
        mng_golf::CGolfBall* ball = Ball();
        // The address position is where the shot was played from. The ball is then moved 150 along
        // z, so that being put back can be seen.
        play->m_addressPos = ball->m_pos;
        ball->m_pos = ball->m_pos + mng_golf::GolfVec{0, 0, -150.0f, 0};
        ball->m_holeState = c.holed;
        ball->m_lost = c.lost;
        ball->m_inWater = c.water;
        const int32_t stroke = play->m_golfer1->m_stroke;
        // Marks the shot just played as the tutorial's; without this mark it would be an ordinary
        // shot.
        play->m_tutorialStep = 1;
        play->m_stateFrames = 100;  // past the wait of each state
        play->SetUpdateHandler(c.state);
        play->Update();
        // Checked before the two outcomes part. A mark left behind would have the next shot of the
        // round taken back as well.
        EXPECT_EQ(play->m_tutorialStep, 0) << c.what;
        if (c.retaken) {
            EXPECT_EQ(play->m_golfer1->m_stroke, stroke) << "the tutorial's shot counts no stroke: " << c.what;
            // z is enough, because the ball was moved along that axis alone.
            EXPECT_EQ(ball->m_pos.z, play->m_addressPos.z) << "played again from where it was played: " << c.what;
        } else {
            // A holed tutorial shot is not replayed; the round goes on to the end of the hole.
            EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateHoleOver) << c.what;
        }
    }
}

TEST_F(GolfTutorial, TheOfferShowsTheQuestionAndAnswersOfTheTextListsOrTheirBuiltInsWhereASlotIsEmpty) {
    const struct {
        const char* question;
        const char* yes;
        const char* no;
        const char* shownQuestion;
        const char* shownYes;
        const char* shownNo;
    } cases[] = {
        {"Play the tutorial?", "Yes", "No", "Play the tutorial?", "Yes", "No"},
        {"", "", "", "チュートリアルを行いますか？", "はい", "いいえ"},
    };
    // This font counts its prints and keeps the recent ones, which is how the test reads what was
    // drawn.
    CFont font;
    CFont* savedFont = g_pFont;
    g_pFont = &font;
    // The text slots are globals shared with the test below, which expects the built-in wording,
    // so they are saved here and put back at the end.
    const char* saved[3] = {GolfTutorialQuestionText, YesNoTexts[0], YesNoTexts[1]};
    for (const auto& c : cases) {
        GolfTutorialQuestionText = c.question;
        YesNoTexts[0] = c.yes;
        YesNoTexts[1] = c.no;
        // Cleared for each case, so the count of three covers one draw: the question and its two
        // answers.
        font.m_prints = 0;
        // The offer's draw state, on its second frame.
        play->SetDrawHandler(&CGolfPlay::DrawTutorialQuestion);
        play->m_stateFrames = 1;
        play->Draw();
        ASSERT_EQ(font.m_prints, 3) << c.question;
        // The font's record holds at most 31 bytes of a text, so the expected text is cut to the
        // same length. In UTF-8 the Japanese question takes 42 bytes, and the cut falls after the
        // first byte of its eleventh character.
        EXPECT_EQ(std::string(font.m_recent[0].text), std::string(c.shownQuestion).substr(0, 31));
        EXPECT_STREQ(play->m_selectWindow->m_items[0].text, c.shownYes);
        EXPECT_STREQ(play->m_selectWindow->m_items[1].text, c.shownNo);
    }
    GolfTutorialQuestionText = saved[0];
    YesNoTexts[0] = saved[1];
    YesNoTexts[1] = saved[2];
    g_pFont = savedFont;
}

TEST_F(GolfTutorial, TheQuestionIsDrawnFromTheSecondFrameOfTheOfferAboveItsTwoAnswers) {
    CFont font;
    CFont* savedFont = g_pFont;
    g_pFont = &font;
    ASSERT_NE(play->m_selectWindow, nullptr);
    ASSERT_NE(play->m_popupWindow, nullptr);
    play->m_stateFrames = 0;
    play->DrawTutorialQuestion();
    EXPECT_EQ(font.m_prints, 0) << "nothing on the offer's first frame";
    // On frame 0 not even the window's items have been filled in, so there is nothing to select
    // yet.
    EXPECT_FALSE(play->m_selectWindow->m_items[0].used);
    play->m_stateFrames = 1;
    play->DrawTutorialQuestion();
    // The question first, at the popup's place, then the window's two answers.
    ASSERT_EQ(font.m_prints, 3);
    EXPECT_EQ(std::string(font.m_recent[0].text), std::string("チュートリアルを行いますか？").substr(0, 31));
    EXPECT_EQ(font.m_recent[0].y, 537);
    EXPECT_STREQ(font.m_recent[1].text, "はい");
    EXPECT_STREQ(font.m_recent[2].text, "いいえ");
    const CSpriteSelectWindow& w = *play->m_selectWindow;
    EXPECT_EQ(w.m_x, 640.0f);
    EXPECT_EQ(w.m_y, 325.0f);
    EXPECT_EQ(w.m_width, 550.0f);
    EXPECT_EQ(w.m_height, 116.0f);
    EXPECT_STREQ(w.m_items[0].text, "はい");
    EXPECT_STREQ(w.m_items[1].text, "いいえ");
    EXPECT_STREQ(w.m_items[2].text, "");
    // The second answer sits 20 below the window's starting line.
    EXPECT_EQ(w.m_items[1].y, 20.0f);
    EXPECT_EQ(w.m_items[0].colourIndex, 4);
    // The chosen answer is drawn in white and the other one in grey.
    EXPECT_EQ(w.m_selectedColour, 0xFFFFFFFFu);
    EXPECT_EQ(w.m_otherColour, 0xFF888888u);
    g_pFont = savedFont;
}

// The accepted tutorial from its first talk to the tee shot: seven talks, each ended by the conversation,
// and the seven demonstrations in their order.
TEST_F(GolfTutorial, TheAcceptedTutorialPlaysSevenTalksAndDemonstrationsAndHitsTheTeeShot) {
    CActionManager actions;
    CActionManager* savedActions = g_pActionManager;
    g_pActionManager = &actions;
    CCCC* ccc = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(ccc, nullptr);
    // Ready from the start, so the first update can already ask for the first talk.
    ccc->state = kCCCCStateReady;
    play->m_tutorialStep = 0;
    play->SetUpdateHandler(&CGolfPlay::UpdateTutorialTalk, &CGolfPlay::PauseBlocked);
    std::vector<CGolfPlay::Handler> visited;
    std::vector<int32_t> variants;
    // The frame limit keeps a tutorial that gets stuck from hanging the test; the comparison of
    // the visited states then fails.
    for (int32_t frame = 0; frame < 5000 && play->m_updateHandler != &CGolfPlay::UpdateBallFlight; ++frame) {
        // Read before the update, so a higher count afterwards means that this frame asked for a
        // talk, and the variant is noted once for each request.
        const int32_t requests = ccc->m_talkRequests;
        play->Update();
        if (ccc->m_talkRequests != requests) variants.push_back(ccc->m_lastTalk.variant);
        // The talk plays and ends while the round waits for it.
        if (play->m_updateHandler == &CGolfPlay::UpdateTutorialStep) ccc->ResetRequest();
        // A state is noted only when it differs from the last one, so a demonstration of many
        // frames gives one entry. The opening talk state is missing from the list because the
        // first update already leaves it.
        if (visited.empty() || visited.back() != play->m_updateHandler) visited.push_back(play->m_updateHandler);
    }
    // Each round goes talk, step, demonstration. The club demonstration adds its way back, and the
    // seventh ends in the ball's flight: 22 entries in all.
    const std::vector<CGolfPlay::Handler> want = {
        &CGolfPlay::UpdateTutorialStep, &CGolfPlay::UpdateTutorialDemo0, &CGolfPlay::UpdateTutorialTalk,
        &CGolfPlay::UpdateTutorialStep, &CGolfPlay::UpdateTutorialDemo1, &CGolfPlay::UpdateTutorialDemo1Back,
        &CGolfPlay::UpdateTutorialTalk, &CGolfPlay::UpdateTutorialStep, &CGolfPlay::UpdateTutorialDemo2,
        &CGolfPlay::UpdateTutorialTalk, &CGolfPlay::UpdateTutorialStep, &CGolfPlay::UpdateTutorialDemo3,
        &CGolfPlay::UpdateTutorialTalk, &CGolfPlay::UpdateTutorialStep, &CGolfPlay::UpdateTutorialDemo4,
        &CGolfPlay::UpdateTutorialTalk, &CGolfPlay::UpdateTutorialStep, &CGolfPlay::UpdateTutorialDemo5,
        &CGolfPlay::UpdateTutorialTalk, &CGolfPlay::UpdateTutorialStep, &CGolfPlay::UpdateTutorialDemo6,
        &CGolfPlay::UpdateBallFlight,
    };
    // Compared as a whole inside EXPECT_TRUE, with the number of states as the hint on failure:
    // fewer than 22 means that the chain stopped early.
    EXPECT_TRUE(visited == want) << "states visited: " << visited.size();
    EXPECT_EQ(variants, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    // After variant 6 the step reads 1, the mark by which the shot's result is later taken back.
    EXPECT_EQ(play->m_tutorialStep, 1);
    // The conversation goes while its manager is still the global one, and the old manager returns
    // before the local one leaves scope.
    actions.DestroyAll();
    g_pActionManager = savedActions;
}

}  // namespace
