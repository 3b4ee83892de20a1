/*
 * Plays golf strokes, holes and whole rounds one Update at a time and checks which handler takes
 * over, on which frame, and what ends up on the ball, the score card, the scenario flags and the
 * save data. The GolfStroke fixture builds a manager with a score and a play that share one
 * listener, and the tests write presses straight into that listener's pad slot. A test usually
 * sets the fields a state reads, installs the state with SetUpdateHandler and runs Update until
 * the handler changes. Table tests call TearDown and SetUp between rows, so that no row sees the
 * state of the one before. The last two tests do without the fixture and run the manager's
 * questions about players and pads against a conversation action and local input objects.
 */
#include <gtest/gtest.h>

#include "src/util/pad_vibration.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <functional>

#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/msg/ccc.h"
#include "tests/src/minigame/19Golf/golf_frame_rate.h"
#include "tests/support/bare_conversation.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/minigame/19Golf/golf_club.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_partner.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/minigame/19Golf/golf_score.h"
#include "src/minigame/19Golf/golf_talk_event.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"

namespace {

using mng_golf::CGolfManager;
using mng_golf::CGolfPlay;
using mng_golf::CGolfPlayer;
using mng_golf::GolfVec;

// The table is indexed by the hole number as the round counts it, with hole 1 at index 1. The
// fourth component is 0, so adding an offset such as {0, 0, 30, 0} gives a point exactly 30 from
// the cup.
GolfVec Cup(int32_t hole) {
    const mng_golf::GolfPoint c = mng_golf::kHoleCup[hole];
    return {c.x, c.y, c.z, 0};
}

// A round under a manager with a score card and a pad whose presses the test sets frame by frame.
class GolfStroke : public ::testing::Test {
protected:
    // The listener gets its slot before the score and the play receive the listener, and both get
    // their manager pointer before any Update. The random state and the save pointer are globals,
    // so they are saved here before a test can change them.
    void SetUp() override {
        listener.m_slot = &slot;
        listener.m_claim.axes = 0xFF;
        Press(false);
        manager = std::make_unique<CGolfManager>();
        manager->m_score = new mng_golf::CGolfScore(&listener);
        manager->m_score->m_manager = manager.get();
        // The score's screens have no layout here: only its input states run.
        manager->m_score->m_setUpDone = 1;
        // The fixture keeps a second pointer to the play in a member, since the tests reach almost
        // everything through it. It has to be renewed here because each SetUp builds a new play.
        manager->m_play = new CGolfPlay(&listener);
        play = manager->m_play;
        play->m_manager = manager.get();
        savedRandom = g_Random15State;
        savedSave = g_pSaveData;
        // Resetting the save on each SetUp makes the golf counters and records start fresh in
        // every row, which the exact counts expected below depend on.
        save.ResetGameData();
        g_pSaveData = &save;
    }
    // This also runs in the middle of table tests, so it must leave a state from which SetUp can
    // start again. The manager goes first, while g_pSaveData still points at the fixture's save.
    // The flags are global and would otherwise leak into the next row or test.
    void TearDown() override {
        manager.reset();
        play = nullptr;
        g_pSaveData = savedSave;
        g_Random15State = savedRandom;
        for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
        for (int32_t n : {469, 470, 483, 484, 485, 486, 1367, 1368, 1393, 1394}) CScenarioState::SetNamedFlag(n, 0);
    }
    // Sets the confirm bit as both newly pressed and held, and keeps it so until the next call:
    // several updates after one Press(true) each see a fresh press. The whole words are
    // overwritten, so Press(false) also clears any other button a test has set. The mask by 31
    // keeps the shift within the 32 bits.
    void Press(bool on) {
        const uint32_t mask = on ? 1u << (uint32_t(ConfirmButtonIndex) & 31) : 0;
        slot.m_state.pressed = mask;
        slot.m_state.held = mask;
    }
    // Frames of the state until the handler changes (at most limit).
    int32_t RunUntilLeaves(CGolfPlay::Handler state, int32_t limit) {
        // Counts from 1 and includes the update that changes the handler: a state that leaves on
        // its 61st update returns 61. The result is -1 if the state is still there after limit
        // updates.
        for (int32_t i = 1; i <= limit; ++i) {
            play->Update();
            if (play->m_updateHandler != state) return i;
        }
        return -1;
    }
    // Golfer and Ball look the objects up through play on each call, so they stay valid after a
    // row has rebuilt the round. A pointer taken before TearDown would not.
    CGolfPlayer* Golfer() const { return play->m_golfer1; }
    mng_golf::CGolfBall* Ball() const { return play->m_golfer1->m_ball; }

    CSIXAXISSlot slot;
    CSIXAXISListener listener;
    std::unique_ptr<CGolfManager> manager;
    CGolfPlay* play = nullptr;
    CSaveData save;
    CSaveData* savedSave = nullptr;
    uint32_t savedRandom = 0;
};

TEST_F(GolfStroke, ThePowerPressOnTheTopGivesFullPowerAndNoPressCancelsTwoFramesAfterTheTop) {
    // The gauge starts at 2/43 and moves 1/43 a frame, so after frame f it reads (2 + f)/43 on the
    // way up: 22/43 at frame 20 and 43/43 at frame 41. Then it falls: 42/43 at frame 42, 41/43 at
    // frame 43, and 40/43 at frame 44, where the swing is cancelled.
    const struct {
        int32_t pressFrame;  // 0: never; 41: the top frame
        CGolfPlay::Handler after;
        float power;         // of the gauge at the press; 1.0 at the top
        int32_t vibration;
    } cases[] = {
        {41, &CGolfPlay::UpdateSwingImpact, 1.0f, 3},
        {20, &CGolfPlay::UpdateSwingImpact, 22.0f / 43.0f, 0},
        {42, &CGolfPlay::UpdateSwingImpact, 42.0f / 43.0f, 0},
        // Two frames after the top the gauge stands exactly on the cancel line, which is not below it.
        {43, &CGolfPlay::UpdateSwingImpact, 41.0f / 43.0f, 0},
        {0, &CGolfPlay::UpdateSwingCancel, 0.0f, -1},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Golfer()->m_club = 5;
        // A club power of 100 makes the scaling easy to read: a press at 22/43 must leave about
        // 51.16 on the ball.
        const float clubPower = 100.0f;
        Ball()->m_power = clubPower;
        play->m_gauge = 2.0f / 43.0f;
        play->SetUpdateHandler(&CGolfPlay::UpdateSwing);
        int32_t frame = 0, top = 0;
        // The limit of 100 frames ends the loop if the swing never leaves its state; the handler
        // check below then fails instead of the test hanging.
        while (play->m_updateHandler == &CGolfPlay::UpdateSwing && frame < 100) {
            ++frame;
            // The press lasts for this one frame only, so the impact state that follows cannot
            // take it as its own press.
            Press(frame == c.pressFrame);
            play->Update();
            // Keeps the first frame on which the gauge is marked as falling. It stays 0 for the
            // press at frame 20, which leaves the swing before the top, and so that row is left
            // out of the check below.
            if (top == 0 && play->m_gaugeFalling != 0) top = frame;
        }
        Press(false);
        if (c.pressFrame == 0 || c.pressFrame >= 41) { EXPECT_EQ(top, 41) << "the gauge reaches the top after 41 frames"; }
        EXPECT_EQ(play->m_updateHandler, c.after) << c.pressFrame;
        EXPECT_NEAR(play->m_shotPower, c.power, 1e-6f) << c.pressFrame;
        EXPECT_EQ(play->m_vibration, c.vibration) << c.pressFrame;
        if (c.pressFrame == 0) {
            EXPECT_EQ(frame, 44) << "cancelled once the falling gauge is below the line";
            EXPECT_EQ(play->m_gaugeFalling, 0u);
        } else if (c.power < 1.0f) {
            EXPECT_NEAR(Ball()->m_power, clubPower * c.power, 1e-3f) << "the ball's power follows the gauge";
        } else {
            EXPECT_FLOAT_EQ(Ball()->m_power, clubPower) << "full power leaves the club's power";
        }
    }
}

TEST_F(GolfStroke, TheImpactPressIsJudgedAgainstTheBandInTheWrittenOrder) {
    // The rows fix the order of the tests. An impact above the band is early, one below the
    // negative band is late, and only then is closeness to zero looked at: 0.01 is exact in a band
    // of 0.2 but early in a band of 0. A late press turns the ball by 20 degrees per unit, so -0.5
    // gives -10, and multiplies the power by the shot power 0.8 and by 0.9.
    const struct {
        float impact;
        float band;
        CGolfPlay::Handler after;
        int32_t vibration;
        float turn;        // degrees the ball turned
        float powerScale;  // of the ball's power before the impact
    } cases[] = {
        {0.3f, 0.2f, &CGolfPlay::UpdateEarlyImpact, -1, 0.0f, 1.0f},
        {-0.5f, 0.2f, &CGolfPlay::UpdateBallFlight, 0, -10.0f, 0.8f * 0.9f},
        {0.01f, 0.2f, &CGolfPlay::UpdateBallFlight, 6, 0.0f, 1.0f},
        {-0.1f, 0.2f, &CGolfPlay::UpdateBallFlight, 3, 0.0f, 1.0f},
        // A band of 0: any press off zero is early or late; only exactly 0 is exact.
        {0.01f, 0.0f, &CGolfPlay::UpdateEarlyImpact, -1, 0.0f, 1.0f},
        {-0.01f, 0.0f, &CGolfPlay::UpdateBallFlight, 0, -0.2f, 0.8f * 0.9f},
        {0.0f, 0.0f, &CGolfPlay::UpdateBallFlight, 6, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Golfer()->m_club = 5;
        // A fixed seed makes each row draw the same random numbers on every run.
        g_Random15State = 1234;
        // A power press at 0.8 left 0.8 of the club's power on the ball.
        Ball()->m_power = 80.0f;
        play->m_shotPower = 0.8f;
        play->m_impactBand = c.band;
        play->m_impact = c.impact;
        play->m_impactTaken = 1;
        play->m_gaugeFalling = 1;
        // With the press already taken and the gauge below 4/43, the very next update judges the
        // shot, so a single Update is enough.
        play->m_gauge = -0.15f;
        // The turn is measured against the heading the ball had before the impact, as a new round
        // need not start at 0.
        const float heading = Ball()->m_heading;
        play->SetUpdateHandler(&CGolfPlay::UpdateSwingImpact);
        play->Update();
        EXPECT_EQ(play->m_updateHandler, c.after) << c.impact << " band " << c.band;
        EXPECT_EQ(play->m_vibration, c.vibration) << c.impact << " band " << c.band;
        EXPECT_NEAR(Ball()->m_heading - heading, c.turn, 1e-4f) << c.impact;
        EXPECT_NEAR(Ball()->m_power, 80.0f * c.powerScale, 1e-3f) << c.impact;
        // The two flags are combined with a bitwise or, so the result is 0 only if both were
        // cleared.
        EXPECT_EQ(play->m_gaugeFalling | play->m_impactTaken, 0u);
        if (c.after == &CGolfPlay::UpdateEarlyImpact) {
            // An early press puts the gauge back to where it was pressed and does not launch yet,
            // so the launch checks below do not apply to that row.
            EXPECT_FLOAT_EQ(play->m_gauge, c.impact);
            continue;
        }
        EXPECT_TRUE(Ball()->m_stateHandler == &mng_golf::CGolfBall::StepFlight) << "the ball was launched";
        // The replay starts from a copy of the launch velocity. If it were taken before the ball
        // was launched, the replay would fly differently from the shot.
        EXPECT_EQ(play->m_replayVel.x, Ball()->m_vel.x);
        EXPECT_EQ(play->m_replayVel.z, Ball()->m_vel.z);
        // An exact press is rounded to a perfect one: 0.01 went in and 0 is stored.
        if (c.vibration == 6) { EXPECT_EQ(play->m_impact, 0.0f); }
    }
}

TEST_F(GolfStroke, AnExactImpactRumblesThePadOfTheGolferInTurn) {
    // The rumble goes to slot 1 only if golfer 2 is in turn and has a pad of its own. Two players
    // who share one pad both feel it in slot 0.
    const struct {
        bool second;       // golfer 2 is in turn
        bool ownListener;  // player 2 holds a pad of its own
        int32_t slot;
    } cases[] = {
        {false, false, 0},
        {false, true, 0},
        {true, false, 0},
        {true, true, 1},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        // The vibration slots are global and survive TearDown, so they are cleared before the shot
        // and again after the checks.
        Brix::reset_pad_vibration();
        // Golfer 2 does not exist after SetUp. It is built without a listener and linked to the
        // play by hand; the second pad belongs to the play, as m_listener2.
        play->m_golfer2 = new CGolfPlayer(nullptr);
        play->m_golfer2->m_play = play;
        if (c.ownListener) play->m_listener2 = new CSIXAXISListener();
        play->m_currentGolfer = c.second ? play->m_golfer2 : play->m_golfer1;
        Golfer()->m_club = 5;
        Ball()->m_power = 80.0f;
        play->m_shotPower = 0.8f;
        play->m_impactBand = 0.2f;
        play->m_impact = 0.01f;
        play->m_impactTaken = 1;
        play->m_gaugeFalling = 1;
        play->m_gauge = -0.15f;
        play->SetUpdateHandler(&CGolfPlay::UpdateSwingImpact);
        play->Update();
        ASSERT_EQ(play->m_updateHandler, &CGolfPlay::UpdateBallFlight);
        // The loop variable hides the fixture's pad slot and is the number of a vibration slot.
        // Both slots are checked, so a rumble sent to the wrong pad as well is noticed. The 6 is
        // the same value that m_vibration takes on an exact impact.
        for (int32_t slot = 0; slot < 2; ++slot)
            EXPECT_EQ(Brix::vibration_state.slots[slot].state, slot == c.slot ? 6 : Brix::kVibrationIdle)
                << c.second << c.ownListener << " slot " << slot;
        EXPECT_EQ(Brix::vibration_state.slots[c.slot].precedence, 2);
        Brix::reset_pad_vibration();
    }
}

TEST_F(GolfStroke, AnEarlyPressTurnsTheBallByTwentyDegreesPerUnitAndLaunchesItTheNextFrame) {
    Golfer()->m_club = 5;
    Ball()->m_power = 80.0f;
    play->m_shotPower = 0.8f;
    play->m_impactBand = 0.2f;
    // An impact of 0.3 lies 0.1 above the band, but the turn is taken from the whole value: 0.3 x
    // 20 = 6 degrees.
    play->m_impact = 0.3f;
    play->m_impactTaken = 1;
    play->m_gaugeFalling = 1;
    play->m_gauge = -0.15f;
    const float heading = Ball()->m_heading;
    play->SetUpdateHandler(&CGolfPlay::UpdateSwingImpact);
    play->Update();
    ASSERT_EQ(play->m_updateHandler, &CGolfPlay::UpdateEarlyImpact);
    EXPECT_EQ(Ball()->m_heading, heading) << "nothing else happens in the judging frame";
    // The second update runs the early-impact state itself, which turns the ball, launches it and
    // fills in the replay values.
    play->Update();
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateBallFlight);
    EXPECT_NEAR(Ball()->m_heading - heading, 6.0f, 1e-4f);
    EXPECT_EQ(play->m_vibration, 0);
    EXPECT_FLOAT_EQ(Ball()->m_power, 80.0f) << "an early press keeps the power";
    EXPECT_TRUE(Ball()->m_stateHandler == &mng_golf::CGolfBall::StepFlight);
    // The replay must keep the heading after the turn, or it would show the shot going where it
    // was aimed instead of where it went.
    EXPECT_EQ(play->m_replayHeading, Ball()->m_heading);
    EXPECT_EQ(play->m_subFrames, 0u);
}

TEST_F(GolfStroke, ALatePressLeavesThePowerTimesThePowerTimesNineTenths) {
    // A power press at 0.8 and a late impact: 0.8 x 0.8 x 0.9 = 0.576 of the club's power.
    const float clubPower = mng_golf::GolfClubLaunchOf(0, 5).power;
    Golfer()->m_club = 5;
    Ball()->m_power = clubPower * 0.8f;
    play->m_shotPower = 0.8f;
    play->m_impact = -0.4f;
    play->m_impactTaken = 1;
    play->m_gaugeFalling = 1;
    play->m_gauge = -0.15f;
    play->SetUpdateHandler(&CGolfPlay::UpdateSwingImpact);
    play->Update();
    EXPECT_NEAR(Ball()->m_power / clubPower, 0.576f, 1e-5f);
}

TEST_F(GolfStroke, AfterTheImpactPressTheGaugeEndsOnceBelowFourFortyThirds) {
    Golfer()->m_club = 5;
    play->m_shotPower = 0.5f;
    play->m_impactBand = 0.2f;
    play->m_gaugeFalling = 1;
    // Starting at 7/43, the updates bring the gauge to 6/43, 5/43, 4/43 and 3/43. At 4/43 it is
    // not yet below the limit, so the shot is judged on the fourth update.
    play->m_gauge = 7.0f / 43.0f;
    play->SetUpdateHandler(&CGolfPlay::UpdateSwingImpact);
    Press(true);
    play->Update();  // 6/43: the press is taken
    // The button is released after one frame. The impact stored at 6/43 must stay as it is while
    // the gauge keeps falling.
    Press(false);
    EXPECT_NEAR(play->m_impact, 6.0f / 43.0f, 1e-6f);
    EXPECT_EQ(play->m_impactTaken, 1u);
    play->Update();  // 5/43
    play->Update();  // 4/43
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateSwingImpact);
    play->Update();  // 3/43: the gauge jumps to the bottom and the shot is judged
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateBallFlight);
}

TEST_F(GolfStroke, NoImpactPressIsAWhiffThatLaunchesNoPower) {
    Golfer()->m_club = 5;
    // A power other than 0 is needed here, since the test has to see that the whiff wipes it out.
    Ball()->m_power = 50.0f;
    play->m_shotPower = 0.5f;
    play->m_gaugeFalling = 1;
    play->m_gauge = 2.0f / 43.0f;
    play->SetUpdateHandler(&CGolfPlay::UpdateSwingImpact);
    // Only leaving within 20 frames is checked here, not the exact frame. RunUntilLeaves returns
    // -1 if the state never ends, so a result above 0 is enough.
    EXPECT_GT(RunUntilLeaves(&CGolfPlay::UpdateSwingImpact, 20), 0);
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateWhiff);
    EXPECT_EQ(Ball()->m_power, 0.0f);
    // The whiff still passes through the ball's flight, one update later, so it goes the same way
    // as a struck ball but with no power.
    play->Update();
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateBallFlight);
}

TEST_F(GolfStroke, APuttPressedAtOnceIsBoostedAndOneNeverPressedRunsOutAfter131Frames) {
    Golfer()->m_club = 13;
    // Both factors are set to 1 so that they drop out of the putt's power, and what remains is the
    // effect of the gauge and the boost.
    play->m_lieFactor = 1.0f;
    play->m_powerMode = 1.0f;
    play->m_gauge = 0.03f;
    play->SetUpdateHandler(&CGolfPlay::UpdatePutt);
    Press(true);
    play->Update();
    Press(false);
    const float putter = mng_golf::GolfClubLaunchOf(play->m_clubLevel, 13).power;
    // A press at a gauge of 0.03 gives 0.0804 of the putter's power, 2.68 times the reading, while
    // m_shotPower keeps the plain 0.03.
    EXPECT_NEAR(Ball()->m_power / putter, 0.0804f, 1e-6f);
    EXPECT_FLOAT_EQ(play->m_shotPower, 0.03f);
    // The limit of 60 is well under the 131 frames of a putt that is never pressed, so passing it
    // proves that the press cut the run short.
    EXPECT_GT(RunUntilLeaves(&CGolfPlay::UpdatePutt, 60), 0) << "a pressed putt ends early";
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdatePuttStroke);

    // The second half needs a new round, because the first putt has left its press, its power and
    // its gauge behind.
    TearDown();
    SetUp();
    Golfer()->m_club = 13;
    play->m_gauge = 0.03f;
    play->SetUpdateHandler(&CGolfPlay::UpdatePutt);
    EXPECT_EQ(RunUntilLeaves(&CGolfPlay::UpdatePutt, 200), 131);
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateSwingCancel);
}

// At half the frame rate every frame covers two of the putt gauge's steps.
TEST_F(GolfStroke, AnUnpressedPuttRunsOutInHalfTheFramesAtHalfTheFrameRate) {
    // The putt needs 131 steps of the gauge. At two steps a frame, 65 frames cover 130 of them and
    // the 66th covers the last, hence 66 and not 65.
    const struct {
        const char* what;
        int32_t fpsMode;
        bool slowDisplay;
        int32_t frames;
    } cases[] = {
        {"60-fps mode", 1, false, 131},
        {"30-fps mode", 0, false, 66},
        {"60-fps mode on a slow display", 1, true, 66},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        // The rate object is local to the loop body, so it lives for one row and is gone before
        // the next row chooses its own. It is created before the state starts, so that every frame
        // of the putt runs at the chosen rate.
        golf_test::GolfFrameRate rate(c.fpsMode, c.slowDisplay);
        Golfer()->m_club = 13;
        play->m_gauge = 0.03f;
        play->SetUpdateHandler(&CGolfPlay::UpdatePutt);
        EXPECT_EQ(RunUntilLeaves(&CGolfPlay::UpdatePutt, 200), c.frames) << c.what;
        EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateSwingCancel) << c.what;
    }
}

TEST_F(GolfStroke, AFreeSwingKeepsItsHeadingAndABlockedOneTurnsToTheNearerSide) {
    // The function is handed a test that says whether a turn by n is blocked, and returns the turn
    // to apply. The result has the opposite sign to the free side: free only from +23 gives -24,
    // free only from -23 gives +24. In the second row the minus side is free from -5 and the plus
    // side only from +8, so the nearer minus side wins. With every direction blocked the heading
    // stays, just as when nothing is blocked.
    const struct {
        const char* name;
        std::function<bool(float)> blocked;
        float turn;
    } cases[] = {
        {"free", [](float) { return false; }, 0.0f},
        {"plus 0-7, minus 0-4", [](float n) { return (n >= 0 && n <= 7) || (n <= 0 && n >= -4); }, 6.0f},
        {"only 0", [](float n) { return n == 0.0f; }, 1.0f},
        {"only plus from 23", [](float n) { return n < 23; }, -24.0f},
        {"only minus from 23", [](float n) { return n > -23; }, 24.0f},
        {"all", [](float) { return true; }, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mng_golf::GolfFreeAimTurn([&](float n) { return c.blocked(n) ? 1 : 0; }), c.turn) << c.name;
}

TEST_F(GolfStroke, TheResultIsRecordedOnceTheDecisionIsTakenFromFrame31OrAtFrame61) {
    // The first 30 frames ignore the button. A press held from frame 30 is therefore taken on
    // frame 31, the same as one that begins on 31, and without a press the state leaves by itself
    // on frame 61.
    const struct {
        int32_t pressFrom;  // 0: no press
        int32_t leaves;
    } cases[] = {{0, 61}, {30, 31}, {31, 31}, {45, 45}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        play->m_mode = 2;
        play->SetUpdateHandler(&CGolfPlay::UpdateShotResult);
        int32_t frame = 0;
        while (play->m_updateHandler == &CGolfPlay::UpdateShotResult && frame < 100) {
            ++frame;
            // The press is renewed on each frame from pressFrom on, so a press that comes too
            // early is still there when the state begins to listen.
            Press(c.pressFrom != 0 && frame >= c.pressFrom);
            play->Update();
        }
        EXPECT_EQ(frame, c.leaves) << c.pressFrom;
        EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateSelect) << "practice asks what comes next";
    }
}

TEST_F(GolfStroke, AHoledBallRecordsItsDistanceAndTheGoodHoleCounters) {
    using mng_golf::GolfSaveBlock;
    // The distance is 120 on the course and is recorded as 120 x 0.9144 = 109.728, while -1 means
    // that no distance was recorded. Club 13 counts as a putt and the other clubs as chip-ins. The
    // counters follow the strokes against par: 2 on a par 4 is an eagle, 2 on a par 5 an
    // albatross. A single stroke on a par 3 is also two under par, but it counts as a hole in one
    // alone.
    const struct {
        int32_t hole;
        int32_t stroke;
        int32_t club;
        int32_t mode;
        float chipIn;
        float putt;
        int32_t counts[4];  // hole in one, albatross, eagle, birdie
    } cases[] = {
        {1, 2, 5, 0, 109.728f, -1.0f, {0, 0, 1, 0}},  // par 4: an eagle chipped in from 120
        {1, 4, 5, 0, 109.728f, -1.0f, {0, 0, 0, 0}},  // par: only the distance
        {1, 5, 5, 0, -1.0f, -1.0f, {0, 0, 0, 0}},     // over par: nothing
        {1, 3, 13, 0, -1.0f, 109.728f, {0, 0, 0, 1}}, // a birdie putt
        {1, 3, 12, 0, 109.728f, -1.0f, {0, 0, 0, 1}}, // the last club before the putter chips in
        {2, 1, 5, 0, 109.728f, -1.0f, {1, 0, 0, 0}},  // par 3: a hole in one is no eagle
        {5, 2, 5, 0, 109.728f, -1.0f, {0, 1, 0, 0}},  // par 5: an albatross
        {2, 1, 5, 4, -1.0f, -1.0f, {0, 0, 0, 0}},     // outside the competition no count
    };
    // The order has to match the columns of counts above, because the loop at the end pairs them
    // by index.
    const uint32_t at[4] = {mng_golf::kGolfHoleInOneAt, mng_golf::kGolfAlbatrossAt, mng_golf::kGolfEagleAt,
                            mng_golf::kGolfBirdieAt};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        manager->m_hole = uint32_t(c.hole);
        play->m_mode = c.mode;
        Golfer()->m_stroke = c.stroke;
        Golfer()->m_club = c.club;
        // The hole state marks the ball as holed, which is why the result leads to the end of the
        // hole and not to another shot.
        Ball()->m_holeState = 1;
        Ball()->m_pos = Cup(c.hole);
        Ball()->m_groundKind = 30;  // not a fairway: no drive record
        // The recorded distance runs from the address position to the ball. Since the ball lies at
        // the cup and the offset is along one axis only, it is exactly 120.
        play->m_addressPos = Cup(c.hole) + GolfVec{0, 0, 120, 0};
        play->SetUpdateHandler(&CGolfPlay::UpdateShotResult);
        EXPECT_EQ(RunUntilLeaves(&CGolfPlay::UpdateShotResult, 100), 61);
        EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateHoleOver);
        EXPECT_NEAR(manager->m_score->m_longestChipIn, c.chipIn, 1e-3f) << c.hole << "/" << c.stroke;
        EXPECT_NEAR(manager->m_score->m_longestPutt, c.putt, 1e-3f) << c.hole << "/" << c.stroke;
        GolfSaveBlock block = mng_golf::GetGolfSaveBlock();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(block.Counter(at[i]), c.counts[i]) << c.hole << "/" << c.stroke << " " << i;
    }
}

TEST_F(GolfStroke, ABirdieCountOf999Stays999) {
    mng_golf::GolfSaveBlock block = mng_golf::GetGolfSaveBlock();
    // One call more than the limit: the counting helper itself must already stop at 999. After
    // that a real birdie, 3 strokes on the par 4 of hole 1, goes through the round and must not
    // raise the count either.
    for (int i = 0; i < 1000; ++i) block.CountHole(mng_golf::kGolfBirdieAt);
    ASSERT_EQ(block.Counter(mng_golf::kGolfBirdieAt), 999);
    manager->m_hole = 1;
    Golfer()->m_stroke = 3;
    Ball()->m_holeState = 1;
    Ball()->m_pos = Cup(1);
    play->m_addressPos = Cup(1) + GolfVec{0, 0, 5, 0};
    play->SetUpdateHandler(&CGolfPlay::UpdateShotResult);
    RunUntilLeaves(&CGolfPlay::UpdateShotResult, 100);
    EXPECT_EQ(block.Counter(mng_golf::kGolfBirdieAt), 999);
}

TEST_F(GolfStroke, AShortHoledPuttSkipsTheReplay) {
    // The replay is skipped only if both conditions hold, a putter and a short distance. The limit
    // lies between 9.5 and 10.5; from 9.5 a club other than the putter still gets its replay.
    const struct {
        float from;
        int32_t club;
        int32_t replays;
    } cases[] = {{9.5f, 13, 0}, {10.5f, 13, 1}, {9.5f, 5, 1}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        manager->m_hole = 1;
        Golfer()->m_club = c.club;
        Ball()->m_holeState = 1;
        Ball()->m_pos = Cup(1);
        play->m_addressPos = Cup(1) + GolfVec{c.from, 0, 0, 0};
        // BallAtRest is called directly instead of waiting for a flight to end. It has to notice
        // the holed ball, mark the golfer as done and choose the update and draw handlers as a
        // matching pair.
        play->BallAtRest();
        EXPECT_EQ(Golfer()->m_holeDone, 1);
        EXPECT_EQ(play->m_updateHandler,
                  c.replays == 1 ? CGolfPlay::Handler(&CGolfPlay::UpdateReplayBackswing) : &CGolfPlay::UpdateShotResult)
            << c.from << " club " << c.club;
        EXPECT_EQ(play->m_drawHandler, c.replays == 1 ? CGolfPlay::Handler(&CGolfPlay::DrawReplay) : &CGolfPlay::DrawHoleOut);
    }
}

TEST_F(GolfStroke, TheTwelfthStrokeOfAParFourGivesTheHoleUpAtThirteenAndAParFiveAtFourteen) {
    // A hole is given up at par plus nine. On a par 4 the limit is 13, so it is reached once 12
    // strokes are played without holing; on a par 5 it is 14, reached after 13.
    const struct {
        int32_t hole;
        int32_t stroke;
        int32_t givenUp;
        int32_t recorded;
    } cases[] = {{1, 11, 0, 0}, {1, 12, 1, 13}, {5, 13, 1, 14}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        manager->m_hole = uint32_t(c.hole);
        play->m_mode = 0;
        Golfer()->m_stroke = c.stroke;
        // The ball lies 30 from the cup, so the hole is not finished and the stroke count alone
        // decides.
        Ball()->m_pos = Cup(c.hole) + GolfVec{0, 0, 30, 0};
        EXPECT_EQ(play->CheckStrokeLimit(0), c.givenUp) << c.stroke;
        if (c.givenUp == 0) continue;
        EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateGiveUp);
        play->Update();
        EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateGiveUp) << "waits for the decision";
        Press(true);
        play->Update();
        EXPECT_EQ(Golfer()->m_stroke, c.recorded);
        EXPECT_EQ(manager->m_updateHandler, &CGolfManager::UpdateCard);
        // The card stores strokes against par, not the strokes themselves: 13 on a par 4 and 14 on
        // a par 5 both read 9.
        EXPECT_EQ(manager->m_score->GetHoleEntryA(c.hole), 9) << "recorded at par plus 9";
        EXPECT_EQ(manager->m_hole, uint32_t(c.hole + 1));
    }
}

TEST_F(GolfStroke, TheNearestPinGameEndsAfterItsTenthShot) {
    const struct {
        int32_t stroke;
        int32_t ended;
    } cases[] = {{9, 0}, {10, 1}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        play->m_mode = 1;
        // Play and manager each hold a mode of their own, and this path goes through both, so the
        // two must agree.
        manager->m_mode = 1;
        manager->m_hole = 2;
        Golfer()->m_stroke = c.stroke;
        play->SetUpdateHandler(&CGolfPlay::UpdatePracticeResult);
        play->Update();
        EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdatePracticeResult) << "waits for the decision";
        Press(true);
        play->Update();
        // The golfers are held only when the game is over. After the ninth shot the counter goes
        // on to 10 and the play returns to the address state without a score card.
        EXPECT_EQ(manager->m_golfersHeld, c.ended);
        if (c.ended != 0) {
            EXPECT_EQ(manager->m_updateHandler, &CGolfManager::UpdateCard);
            EXPECT_EQ(manager->m_score->m_drawHandler, &mng_golf::CGolfScore::DrawChallengeResult);
            EXPECT_EQ(play->m_ringFrames, 50u);
        } else {
            EXPECT_EQ(Golfer()->m_stroke, 10);
            EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateAddress) << "the tenth shot is set up";
            EXPECT_EQ(play->m_ringFrames, 1u);
        }
    }
}

// What the shot before left behind: a shown aim-blocked cursor, a launch snapshot and a result pose.
void LeaveLastShotBehind(CGolfPlay* play) {
    // Each value differs from the 0 that a new shot must have, so a field that the setup forgets
    // to clear shows up in the check.
    play->m_cursorAlpha = 1.3f;
    play->m_replayVel = {1, 2, 3, 0};
    play->m_replaySpinAxis = {0, 1, 0, 0};
    play->m_replayAimDir = {0, 0, 1, 0};
    play->m_replayNormal = {0, 1, 0, 0};
    play->m_replayLoft = 12.0f;
    play->m_replayHeading = 45.0f;
    play->m_resultScene = 3;
}

void ExpectNothingOfTheLastShot(const CGolfPlay* play, const char* what) {
    EXPECT_EQ(play->m_cursorAlpha, 0.0f) << what << ": the aim-blocked cursor starts hidden";
    // The fourth component is compared too, so a reset that covers only x, y and z would not pass.
    for (const GolfVec& v : {play->m_replayVel, play->m_replaySpinAxis, play->m_replayAimDir, play->m_replayNormal})
        EXPECT_TRUE(v.x == 0 && v.y == 0 && v.z == 0 && v.w == 0) << what;
    EXPECT_EQ(play->m_replayLoft, 0.0f) << what;
    EXPECT_EQ(play->m_replayHeading, 0.0f) << what;
    EXPECT_EQ(play->m_resultScene, 0) << what;
}

TEST_F(GolfStroke, TheNextNearestPinShotAndTheNextHoleStartWithNothingOfTheShotBefore) {
    play->m_mode = 1;
    manager->m_mode = 1;
    manager->m_hole = 2;
    Golfer()->m_stroke = 3;
    LeaveLastShotBehind(play);
    play->SetUpdateHandler(&CGolfPlay::UpdatePracticeResult);
    Press(true);
    play->Update();
    ASSERT_EQ(play->m_updateHandler, &CGolfPlay::UpdateAddress) << "the fourth shot is set up";
    ExpectNothingOfTheLastShot(play, "nearest-the-pin shot");

    // Going on to the next hole takes another path, through the manager, so it gets a new round
    // and the same leftovers.
    TearDown();
    SetUp();
    manager->m_hole = 3;
    LeaveLastShotBehind(play);
    manager->m_updateHandler = &CGolfManager::UpdateNextHole;
    // The change of hole takes up to 61 updates. The loop ends as soon as the manager leaves the
    // state, so the play is not moved on from the freshly set-up hole before it is checked.
    for (int32_t i = 0; i < 61 && manager->m_updateHandler == &CGolfManager::UpdateNextHole; ++i) manager->Update();
    ASSERT_EQ(play->m_updateHandler, &CGolfPlay::UpdateWaitStage) << "the hole is set up";
    ExpectNothingOfTheLastShot(play, "next hole");
}

// Two golfers of a two-player match on hole 1, their balls at the given distances from the cup.
class GolfTwoPlayer : public GolfStroke {
protected:
    // The base SetUp must run first, as it creates the manager and the play that the second golfer
    // is attached to. Club 5 is no putter, so no putting rule comes into play.
    void SetUp() override {
        GolfStroke::SetUp();
        manager->m_hole = 1;
        manager->m_mode = 6;
        play->m_mode = 6;
        play->m_golfer2 = new CGolfPlayer(nullptr);
        play->m_golfer2->m_play = play;
        for (CGolfPlayer* g : {play->m_golfer1, play->m_golfer2}) {
            g->m_hole = 1;
            g->m_club = 5;
        }
    }
    // The ball is moved along one axis from the cup, so distance is the exact distance that the
    // turn rule compares.
    void Place(CGolfPlayer* g, float distance, int32_t stroke) {
        g->m_ball->m_pos = Cup(1) + GolfVec{0, 0, distance, 0};
        g->m_stroke = stroke;
    }
};

TEST_F(GolfTwoPlayer, TheBallFartherFromTheCupPlaysAndAnEarlyOutOfBoundsKeepsOrPassesTheTurn) {
    // Golfer 1 has just played. At equal distances the turn passes to golfer 2, and at 41 against
    // 40 golfer 1 plays again. In the fifth row golfer 2 is farther away, yet the lost ball keeps
    // golfer 1 in turn because the count rises from 3 to 4. With the count rising from 2 to 3, as
    // in the second row, a lost ball does not keep the turn.
    const struct {
        float d1, d2;
        int32_t stroke1;  // before NextShot raises golfer 1's count
        int32_t stroke2;
        int32_t lost1;
        int32_t plays;    // 0 golfer 1, 1 golfer 2
    } cases[] = {
        {40, 40, 2, 3, 0, 1},
        {40, 40, 2, 3, 1, 1},
        {41, 40, 2, 3, 1, 0},
        {41, 40, 2, 3, 0, 0},
        {30, 40, 3, 3, 1, 0},  // counter 4 keeps the turn whatever the distances
        {40, 40, 0, 1, 0, 1},  // tee shots alternate
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Place(play->m_golfer1, c.d1, c.stroke1);
        Place(play->m_golfer2, c.d2, c.stroke2);
        play->m_golfer1->m_ball->m_lost = c.lost1;
        play->m_currentGolfer = play->m_golfer1;
        // The turn is settled inside this one call, which also raises golfer 1's count; no Update
        // is needed to see who plays next.
        play->NextShot(0);
        EXPECT_EQ(play->m_currentGolfer, c.plays == 0 ? play->m_golfer1 : play->m_golfer2)
            << c.d1 << "/" << c.d2 << " lost " << c.lost1 << " stroke " << c.stroke1;
        EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateTurnStart);
        EXPECT_EQ(play->m_drawHandler, &CGolfPlay::DrawTurnBanner);
    }
}

TEST_F(GolfTwoPlayer, TheHonourOnEqualCountersFollowsEachPathsOwnRule) {
    // The hole over: fewer strokes take the honour, equal counters keep it.
    const struct {
        int32_t s1, s2;
        int32_t honourBefore;
        int32_t honourAfter;
    } holeOver[] = {{5, 4, 0, 1}, {4, 5, 1, 0}, {4, 4, 1, 1}, {4, 4, 0, 0}};
    for (const auto& c : holeOver) {
        TearDown();
        SetUp();
        Place(play->m_golfer1, 0, c.s1);
        Place(play->m_golfer2, 0, c.s2);
        play->m_golfer1->m_holeDone = play->m_golfer2->m_holeDone = 1;
        play->m_honourGolfer = c.honourBefore == 0 ? play->m_golfer1 : play->m_golfer2;
        play->SetUpdateHandler(&CGolfPlay::UpdateHoleOver);
        Press(true);
        // The state ignores the button for its first 30 frames, so the press set before the call
        // takes effect only later; 40 frames leave room for that.
        RunUntilLeaves(&CGolfPlay::UpdateHoleOver, 40);
        EXPECT_EQ(play->m_honourGolfer, c.honourAfter == 0 ? play->m_golfer1 : play->m_golfer2) << c.s1 << "/" << c.s2;
        EXPECT_EQ(manager->m_updateHandler, &CGolfManager::UpdateCard) << "the hole is recorded";
    }
    // The next shot with both holed out and the give-up: equal counters hand the honour to golfer 1.
    TearDown();
    SetUp();
    Place(play->m_golfer1, 0, 3);
    Place(play->m_golfer2, 0, 4);
    play->m_golfer1->m_holeDone = play->m_golfer2->m_holeDone = 1;
    // Golfer 2 holds the honour beforehand, so the check can tell handing it to golfer 1 from
    // leaving it where it was.
    play->m_honourGolfer = play->m_golfer2;
    play->NextShot(0);  // golfer 1 in turn: its counter rises to 4
    EXPECT_EQ(play->m_honourGolfer, play->m_golfer1);

    TearDown();
    SetUp();
    manager->m_hole = 2;  // par 3: a give-up counts 12
    // Golfer 1 has already holed out with 12, the same number that the give-up writes for golfer
    // 2. The counters are therefore equal when the honour is decided.
    Place(play->m_golfer1, 0, 12);
    play->m_golfer1->m_holeDone = 1;
    Place(play->m_golfer2, 30, 12);
    play->m_currentGolfer = play->m_honourGolfer = play->m_golfer2;
    play->SetUpdateHandler(&CGolfPlay::UpdateGiveUp);
    Press(true);
    play->Update();
    EXPECT_EQ(play->m_golfer2->m_stroke, 12);
    EXPECT_EQ(play->m_honourGolfer, play->m_golfer1);
}

TEST_F(GolfStroke, TheVersusOpponentPlaysFirstOnlyFromFartherAndTheDoublesPartnerUnlessTheTurnIsKept) {
    // In mode 4 the opponent must be strictly farther from the cup: 30.01 against 30 gives her the
    // turn, an equal 30 does not. In mode 8 the partner takes the next shot whatever the distance,
    // unless the call asks to keep the turn. In both modes a golfer whose update handler is Idle
    // is passed over.
    const struct {
        int32_t mode;
        float mine, hers;
        int32_t keepTurn;
        int32_t partnerPlaying;
        CGolfPlay::Handler next;
    } cases[] = {
        {4, 30.0f, 30.0f, 0, 1, &CGolfPlay::UpdateAddress},
        {4, 30.0f, 30.01f, 0, 1, &CGolfPlay::UpdatePartnerTurn},
        {4, 30.0f, 60.0f, 0, 0, &CGolfPlay::UpdateAddress},  // an idle opponent never takes the turn
        {8, 30.0f, 0.0f, 0, 1, &CGolfPlay::UpdateRivalTurn},
        {8, 30.0f, 0.0f, 1, 1, &CGolfPlay::UpdateAddress},
        {8, 30.0f, 0.0f, 0, 0, &CGolfPlay::UpdateAddress},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        manager->m_hole = 1;
        play->m_mode = c.mode;
        Golfer()->m_hole = 1;
        Golfer()->m_stroke = 2;
        Ball()->m_pos = Cup(1) + GolfVec{0, 0, c.mine, 0};
        if (c.mode == 4) {
            play->m_opponent = new mng_golf::CGolfPartner();
            if (c.partnerPlaying == 0) play->m_opponent->m_updateHandler = &mng_golf::CGolfPartner::Idle;
            // Her offset runs along x and the player's along z, so the rule has to compare real
            // distances to the cup and not a single coordinate.
            play->m_opponent->m_ball->m_pos = Cup(1) + GolfVec{c.hers, 0, 0, 0};
        } else {
            play->m_teammate = new mng_golf::CGolfCooperator();
            if (c.partnerPlaying == 0) play->m_teammate->m_updateHandler = &mng_golf::CGolfPartner::Idle;
        }
        play->NextShot(c.keepTurn);
        EXPECT_EQ(play->m_updateHandler, c.next) << c.mode << " " << c.hers << " keep " << c.keepTurn;
        EXPECT_EQ(Golfer()->m_stroke, 3);
        if (c.next == &CGolfPlay::UpdateRivalTurn) { EXPECT_EQ(play->m_teammate->m_strokes, 2) << "one behind the player"; }
    }
}

// The partner golfer hands the turn back through ReturnFromPartnerTurn; the hand-back is driven here as her
// end of turn drives it.
TEST_F(GolfStroke, BackFromThePartnersTurnTheDoublesPuttOnTheFirstAndLastHoleStartsHerTalkOnce) {
    // The talk needs mode 8, the putter and hole 1 or 9. Hole 1 leads to kind 0 and hole 9 to kind
    // 11, and each kind has its own done mark: the third row has kind 0 played already, and hole 9
    // still starts its own talk.
    const struct {
        int32_t mode;
        uint32_t hole;
        int32_t club;
        int32_t donePlayed;  // a kind whose talk has played already, -1 none
        int32_t kind;        // the talk started, -1 none
        int32_t storyFlag;
    } cases[] = {
        {8, 1, 13, -1, 0, 1121},
        {8, 9, 13, -1, 11, 1132},
        {8, 9, 13, 0, 11, 1132},
        {8, 1, 13, 0, -1, 0},
        {8, 1, 5, -1, -1, 0},
        {8, 3, 13, -1, -1, 0},
        {4, 1, 13, -1, -1, 0},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        auto* talk = new mng_golf::CGolfTalkEvent(&listener);
        manager->m_talkEvent = talk;
        if (c.donePlayed >= 0) talk->m_done[c.donePlayed] = 1;
        manager->m_hole = c.hole;
        play->m_mode = c.mode;
        // The wind values are chosen so that the checks below can see them arrive in the talk
        // event.
        play->m_wind = {1.5f, 0, -2.0f, 0};
        Golfer()->m_club = c.club;
        if (c.mode == 8) {
            play->m_teammate = new mng_golf::CGolfCooperator();
            play->m_teammate->m_character = 6;
        }
        play->ReturnFromPartnerTurn();
        // The difference of the two addresses is the index of the row, used to tell the rows apart
        // in failure messages.
        const size_t row = size_t(&c - cases);
        if (c.kind < 0) {
            EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateAddress) << row;
            EXPECT_EQ(play->m_drawHandler, &CGolfPlay::DrawPlay) << row;
            EXPECT_EQ(play->AnswerPause(), mng_golf::kGolfPauseAllowed) << row;
            continue;
        }
        EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateTalkEvent) << row;
        EXPECT_EQ(play->AnswerPause(), mng_golf::kGolfPauseBlocked) << row;
        EXPECT_EQ(talk->m_kind, c.kind) << row;
        EXPECT_EQ(talk->m_storyFlag, c.storyFlag) << row;
        EXPECT_EQ(talk->m_partner, 6) << "the doubles partner's character";
        EXPECT_EQ(talk->m_wind.x, 1.5f);
        EXPECT_EQ(talk->m_wind.z, -2.0f);
        EXPECT_EQ(play->m_stateFrames, 2u);
        // The round waits in the talk until the event is over, then the golfer is back at the ball.
        CActionManager actions;
        // The talk needs a live action manager, so a local one stands in as the global for the
        // rest of the row. The round set up by the fixture does not have one.
        CActionManager* savedActions = g_pActionManager;
        g_pActionManager = &actions;
        CCCC* conversation = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        ASSERT_NE(conversation, nullptr);
        // The conversation must be in its ready state before the round runs on, since the event
        // starts its talk through it.
        conversation->state = kCCCCStateReady;
        const int32_t frames = RunUntilLeaves(&CGolfPlay::UpdateTalkEvent, 400);
        EXPECT_GT(frames, 100) << "a fade out, the talk and a fade in: " << row;
        EXPECT_EQ(conversation->m_lastTalk.speaker, mng_golf::GolfTalkTable[6][c.kind]) << row;
        EXPECT_EQ(CScenarioState::TestNamedFlag(c.storyFlag, 1), 1) << row;
        // The story flags are not in the fixture's TearDown list, so the row clears its own.
        CScenarioState::SetNamedFlag(c.storyFlag, 0);
        // The actions are destroyed while their manager is still the global one; only then is the
        // old pointer put back and the screen fade, also global state, reset.
        actions.DestroyAll();
        g_pActionManager = savedActions;
        ScreenFadeReset();
        EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateAddress) << row;
        EXPECT_EQ(play->AnswerPause(), mng_golf::kGolfPauseAllowed) << row;
        EXPECT_EQ(talk->IsDone(c.kind), 1) << row;
        // The same hand-back under the same conditions now goes straight to the address state,
        // because the done mark of this kind is set.
        play->ReturnFromPartnerTurn();
        EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateAddress) << "each talk plays once: " << row;
    }
}

// Counts the opponent's steps in place of playing them.
class CountedOpponent final : public mng_golf::CGolfPartner {
public:
    // The counter belongs to the test and is only borrowed here, so it must still exist whenever
    // Update runs.
    explicit CountedOpponent(int32_t* steps) : m_steps(steps) {}
    // The base Update is deliberately not called. The opponent's own handler therefore never
    // changes, and she counts as still playing for as long as the test runs.
    void Update() override { ++*m_steps; }
    int32_t* m_steps;
};

TEST_F(GolfStroke, AVersusHoleOverWithTheOpponentStillPlayingStepsHerOnceMoreAsHerTurnBegins) {
    const struct {
        int32_t playing;
        int32_t stepsInLastFrame;  // the start of her turn only: between turns she is refreshed, not stepped
        CGolfPlay::Handler next;
    } cases[] = {{1, 1, &CGolfPlay::UpdatePartnerTurn}, {0, 0, &CGolfPlay::UpdateHoleOver}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        manager->m_mode = 4;
        play->m_mode = 4;
        manager->m_hole = 1;
        int32_t steps = 0;
        auto* opponent = new CountedOpponent(&steps);
        if (c.playing == 0) opponent->m_updateHandler = &mng_golf::CGolfPartner::Idle;
        play->m_opponent = opponent;
        play->SetUpdateHandler(&CGolfPlay::UpdateHoleOver);
        Press(true);
        // The press is already set and seen on each of these 30 frames, so staying in the state
        // proves that it is being ignored.
        for (int32_t i = 0; i < 30; ++i) play->Update();
        ASSERT_EQ(play->m_updateHandler, &CGolfPlay::UpdateHoleOver) << "the first 30 frames ignore the decision";
        // Only the steps of the 31st frame matter, so those made so far are subtracted.
        const int32_t before = steps;
        play->Update();
        EXPECT_EQ(steps - before, c.stepsInLastFrame) << c.playing;
        if (c.playing != 0) { EXPECT_EQ(play->m_updateHandler, c.next); }
    }
}

// Like Cup, this takes the hole number as the index and leaves the fourth component at 0.
GolfVec Tee(int32_t hole) {
    const mng_golf::GolfPoint t = mng_golf::kHoleTee[hole];
    return {t.x, t.y, t.z, 0};
}

// The player's hole of the doubles game ends (holed, or given up at par plus nine): the partner tees off the
// next doubles hole, which skips holes 2, 5 and 8; hole 9 ends the round on the doubles final card.
TEST_F(GolfStroke, TheDoublesPlayersHoleEndHandsTheNextHoleToThePartnerOrEndsTheRoundAfterHoleNine) {
    // The player plays holes 1, 4 and 7 in these rows and the partner goes on to 3, 6 and 9. After
    // hole 9 there is no next hole, whether it was holed or given up.
    const struct {
        int32_t hole;
        bool givenUp;
        int32_t next;  // 0: the round ends
    } cases[] = {{1, false, 3}, {4, true, 6}, {7, false, 9}, {9, false, 0}, {9, true, 0}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        manager->m_mode = 8;
        play->m_mode = 8;
        manager->m_hole = uint32_t(c.hole);
        Golfer()->m_hole = uint32_t(c.hole);
        // The partner is given the player's ball instead of one of her own. That is why the checks
        // below look at Ball() to see where she tees off.
        auto* partner = new mng_golf::CGolfCooperator(mng_golf::kPartnerKindCooperator, &listener, Ball(), 0);
        partner->m_updateHandler = &mng_golf::CGolfPartner::Idle;
        play->m_teammate = partner;
        if (c.givenUp) {
            // One stroke below par plus nine, which is where CheckStrokeLimit gives the hole up.
            Golfer()->m_stroke = mng_golf::kHolePar[c.hole] + 8;
            Ball()->m_pos = Cup(c.hole) + GolfVec{0, 0, 30, 0};
            ASSERT_EQ(play->CheckStrokeLimit(0), 1);
            Press(true);
            play->Update();
        } else {
            Golfer()->m_stroke = mng_golf::kHolePar[c.hole];
            play->SetUpdateHandler(&CGolfPlay::UpdateHoleOver);
            Press(true);
            // 30 frames in which the press is ignored and one that takes it.
            for (int32_t i = 0; i < 31; ++i) play->Update();
        }
        const std::string what = std::to_string(c.hole) + (c.givenUp ? " given up" : " holed");
        EXPECT_EQ(manager->m_score->GetHoleEntryA(c.hole), c.givenUp ? 9 : 0) << what << ": the player's hole is recorded";
        if (c.next == 0) {
            EXPECT_EQ(play->m_updateHandler, &CGolfPlay::HandlerNone) << what;
            EXPECT_EQ(play->m_drawHandler, &CGolfPlay::HandlerNone) << what;
            EXPECT_EQ(manager->m_updateHandler, &CGolfManager::UpdateCard) << what;
            EXPECT_EQ(manager->m_golfersHeld, 1) << what;
            // The hole number stays at 9 when the round ends, so nothing looks up a tenth hole.
            EXPECT_EQ(manager->m_hole, 9u) << what;
            EXPECT_EQ(play->m_rivalHoleStarted, 0) << what;
            continue;
        }
        EXPECT_EQ(manager->m_hole, uint32_t(c.next)) << what;
        EXPECT_EQ(play->m_rivalHoleStarted, 1) << what;
        EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateRivalTurn) << what;
        EXPECT_EQ(play->m_drawHandler, &CGolfPlay::DrawRivalTurn) << what;
        EXPECT_EQ(partner->m_hole, uint32_t(c.next)) << what;
        EXPECT_EQ(partner->m_target.x, Cup(c.next).x) << what;
        EXPECT_EQ(partner->m_target.z, Cup(c.next).z) << what;
        EXPECT_EQ(Ball()->m_pos.x, Tee(c.next).x) << what << ": the partner plays from the new hole's tee";
        EXPECT_EQ(Ball()->m_pos.z, Tee(c.next).z) << what;
        EXPECT_EQ(partner->m_updateHandler, &mng_golf::CGolfPartner::UpdatePrepareShot) << what;
    }
}

// The versus player's hole ends with the opponent idle: on holes 1 and 2 her turn starts on the next hole, on
// hole 3 the match ends on the versus card.
TEST_F(GolfStroke, AVersusHoleEndWithTheOpponentIdleStartsHerTurnOrEndsTheMatchAfterHoleThree) {
    // A match has three holes. Ending hole 1 or 2 raises the hole number and starts the opponent's
    // turn; ending hole 3 leaves the number at 3.
    const struct {
        int32_t hole;
        bool givenUp;
        bool ends;
    } cases[] = {{1, false, false}, {2, true, false}, {3, false, true}, {3, true, true}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        manager->m_mode = 4;
        play->m_mode = 4;
        manager->m_hole = uint32_t(c.hole);
        Golfer()->m_hole = uint32_t(c.hole);
        play->m_opponent = new mng_golf::CGolfPartner();
        mng_golf::CGolfPartner* opponent = play->m_opponent;
        opponent->m_updateHandler = &mng_golf::CGolfPartner::Idle;
        // Her count starts above 0, so the check further down can see that a new hole sets it back
        // to 0.
        opponent->m_strokes = mng_golf::kHolePar[c.hole] + 1;
        if (c.givenUp) {
            Golfer()->m_stroke = mng_golf::kHolePar[c.hole] + 8;
            Ball()->m_pos = Cup(c.hole) + GolfVec{0, 0, 30, 0};
            ASSERT_EQ(play->CheckStrokeLimit(0), 1);
            Press(true);
            play->Update();
        } else {
            Golfer()->m_stroke = mng_golf::kHolePar[c.hole];
            play->SetUpdateHandler(&CGolfPlay::UpdateHoleOver);
            Press(true);
            for (int32_t i = 0; i < 31; ++i) play->Update();
        }
        const std::string what = std::to_string(c.hole) + (c.givenUp ? " given up" : " holed");
        if (c.ends) {
            EXPECT_EQ(play->m_updateHandler, &CGolfPlay::HandlerNone) << what;
            EXPECT_EQ(play->m_drawHandler, &CGolfPlay::HandlerNone) << what;
            EXPECT_EQ(manager->m_updateHandler, &CGolfManager::UpdateCard) << what;
            EXPECT_EQ(manager->m_score->m_drawHandler, &mng_golf::CGolfScore::DrawVersusHole) << what;
            EXPECT_EQ(manager->m_hole, 3u) << what;
            // At the end of the match she must stay idle; a new handler here would mean that a
            // turn was started for her after the last hole.
            EXPECT_EQ(opponent->m_updateHandler, &mng_golf::CGolfPartner::Idle) << what;
            continue;
        }
        EXPECT_EQ(manager->m_hole, uint32_t(c.hole + 1)) << what;
        EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdatePartnerTurn) << what;
        EXPECT_EQ(play->m_drawHandler, &CGolfPlay::DrawPartnerTurn) << what;
        EXPECT_EQ(opponent->m_updateHandler, &mng_golf::CGolfPartner::UpdatePrepareShot) << what;
        EXPECT_EQ(opponent->m_hole, uint32_t(c.hole + 1)) << what;
        EXPECT_EQ(opponent->m_strokes, 0) << what;
        EXPECT_EQ(opponent->m_ball->m_pos.z, Tee(c.hole + 1).z) << what << ": she tees off the next hole";
    }
}

TEST_F(GolfStroke, ARetakenStrokeAfterAPenaltyReturnsTheCounter) {
    // Either penalty, a lost ball or one in the water, takes the counter from 4 back to 3. A retry
    // without a penalty leaves it at 4.
    const struct {
        int32_t lost, water, after;
    } cases[] = {{1, 0, 3}, {0, 1, 3}, {0, 0, 4}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        manager->m_hole = 1;
        Golfer()->m_stroke = 4;
        Ball()->m_lost = c.lost;
        Ball()->m_inWater = c.water;
        play->m_addressPos = Cup(1) + GolfVec{0, 0, 50, 0};
        play->RetryShot();
        EXPECT_EQ(Golfer()->m_stroke, c.after);
        EXPECT_EQ(Ball()->m_pos.z, play->m_addressPos.z) << "the ball is back where it was played from";
        EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateAddress);
    }
}

TEST_F(GolfStroke, TheScatterNudgesEachAxisByItsRangeAndFollowsAKeptOffsetBeyondThree) {
    // A kept offset of 0 may be pushed either way. From 4 the nudges go outward and are held at 4.
    // From exactly 3 they come back: 3 less 2 to 4 gives 1 to -1. From -3 they go on outward, to
    // between -5 and -7, and are held at -4.
    const struct {
        uint32_t lo, hi;
        float keptX;
        int32_t minX, maxX;  // the new x offset
        int32_t minY, maxY;  // the new |y| offset
    } cases[] = {
        {4, 10, 0, -4, 4, 2, 4},   // 2 to 4 nudges, either way
        {2, 4, 0, -2, 2, 1, 2},    // 1 or 2
        {4, 10, 4, 4, 4, 2, 4},    // beyond 3: further out, held at the limit
        {4, 10, 3, -1, 1, 2, 4},   // exactly 3 is not beyond: back toward the middle
        {4, 10, -3, -4, -4, 2, 4},
    };
    for (const auto& c : cases)
        for (uint32_t seed = 0; seed < 40; ++seed) {
            TearDown();
            SetUp();
            // Forty spread-out seeds stand in for the random draws, as the rows give ranges and
            // not single results.
            g_Random15State = seed * 977u;
            Ball()->m_impactOffset = {c.keptX, 0, 0, 0};
            // The golfer keeps a copy of its own of the impact offset. It has to match the ball's
            // before the scatter, which starts from the kept value.
            Golfer()->StoreImpactOffset();
            play->ScatterImpact(c.lo, c.hi);
            const GolfVec o = Ball()->m_impactOffset;
            EXPECT_GE(o.x, float(c.minX)) << c.lo << "," << c.hi << " kept " << c.keptX << " seed " << seed;
            EXPECT_LE(o.x, float(c.maxX)) << c.lo << "," << c.hi << " kept " << c.keptX << " seed " << seed;
            // A lower bound on the size of x holds only for a start at 0. Coming back from 3,
            // three nudges land exactly on 0.
            if (c.keptX == 0) { EXPECT_GE(std::fabs(o.x), float(c.minY)) << seed; }
            EXPECT_GE(std::fabs(o.y), float(c.minY)) << seed;
            EXPECT_LE(std::fabs(o.y), float(c.maxY)) << seed;
            EXPECT_EQ(Golfer()->m_impactOffset.x, o.x) << "the golfer keeps the new offset";
            EXPECT_EQ(Golfer()->m_impactOffset.y, o.y);
        }
}

TEST_F(GolfStroke, TheTutorialStepStartsItsDemonstrationAndPastTheLastOnlyCountsOn) {
    // Steps 0 to 6 each have a demonstration and a starting gauge, of which five are tried here.
    // Step 7 lies past the last one: the handler stays, yet the counter still moves on to 8.
    const struct {
        uint16_t step;
        CGolfPlay::Handler next;
        float gauge;
    } cases[] = {
        {0, &CGolfPlay::UpdateTutorialDemo0, 0.0f},   {3, &CGolfPlay::UpdateTutorialDemo3, 0.0f},
        {4, &CGolfPlay::UpdateTutorialDemo4, 2.0f / 43.0f}, {5, &CGolfPlay::UpdateTutorialDemo5, 2.0f / 43.0f},
        {6, &CGolfPlay::UpdateTutorialDemo6, 0.98f},  {7, &CGolfPlay::UpdateTutorialStep, 0.0f},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        play->m_tutorialStep = c.step;
        play->m_gauge = 0;
        // The second argument is the state's answer to a pause request. It must still say blocked
        // after the update, so the demonstration states may not open the pause menu either.
        play->SetUpdateHandler(&CGolfPlay::UpdateTutorialStep, &CGolfPlay::PauseBlocked);
        play->Update();
        EXPECT_EQ(play->m_updateHandler, c.next) << c.step;
        EXPECT_EQ(play->AnswerPause(), mng_golf::kGolfPauseBlocked) << c.step;
        EXPECT_FLOAT_EQ(play->m_gauge, c.gauge) << c.step;
        EXPECT_EQ(play->m_tutorialStep, c.step + 1) << c.step;
    }
}

// Adds nothing to the fixture; it only groups the tests about the flow of a round under a name of
// their own.
class GolfRoundFlow : public GolfStroke {};

TEST_F(GolfRoundFlow, TheDoublesSkipHolesTwoFiveAndEightAndTheMatchEndsAfterHoleThree) {
    // Mode 8 goes from 1 to 3, 4 to 6 and 7 to 9, while mode 0 takes the holes one by one. On a
    // last hole, 9 in mode 0 and 3 in mode 6, the number stays and the card's handler changes to
    // the final one.
    const struct {
        int32_t mode;
        uint32_t hole;
        uint32_t next;
        int32_t held;
        mng_golf::CGolfScore::Handler updateCard;
    } cases[] = {
        {8, 1, 3, 0, &mng_golf::CGolfScore::UpdateDoublesCard},
        {8, 4, 6, 0, &mng_golf::CGolfScore::UpdateDoublesCard},
        {8, 7, 9, 0, &mng_golf::CGolfScore::UpdateDoublesCard},
        {0, 8, 9, 0, &mng_golf::CGolfScore::UpdateCompetitionCard},
        {0, 9, 9, 1, &mng_golf::CGolfScore::UpdateCompetitionFinal},
        {6, 3, 3, 0, &mng_golf::CGolfScore::UpdateTwoPlayerFinal},
        {6, 2, 3, 0, &mng_golf::CGolfScore::UpdateTwoPlayerCard},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        manager->m_mode = c.mode;
        play->m_mode = c.mode;
        // This installs the card handlers for the mode just set, so it comes after the mode.
        // FinishHole replaces them on a last hole.
        manager->SelectModeCard();
        manager->m_hole = c.hole;
        manager->FinishHole();
        EXPECT_EQ(manager->m_hole, c.next) << c.mode << " hole " << c.hole;
        EXPECT_EQ(manager->m_golfersHeld, c.held) << c.mode << " hole " << c.hole;
        EXPECT_EQ(manager->m_score->m_updateHandler, c.updateCard) << c.mode << " hole " << c.hole;
        EXPECT_EQ(manager->m_cardDelay, 1u);
        EXPECT_EQ(manager->m_updateHandler, &CGolfManager::UpdateCard);
    }
}

TEST_F(GolfRoundFlow, TheMenuCardWaitsTwoFramesTheHoleCardOneAndTheFinalVersusCardNone) {
    // The table holds pointers to the manager's methods, so each way of opening a card runs
    // through the same checks.
    const struct {
        void (CGolfManager::*open)();
        uint32_t delay;
    } cases[] = {{&CGolfManager::OpenScoreCard, 2}, {&CGolfManager::FinishHole, 1}, {&CGolfManager::EndRoundAfterHole, 0},
                 {&CGolfManager::EndRound, 0}, {&CGolfManager::EndNearestPin, 1}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        (manager.get()->*c.open)();
        EXPECT_EQ(manager->m_cardDelay, c.delay);
        EXPECT_EQ(manager->m_drawHandler, &CGolfManager::DrawCard);
        int32_t hides = 0;
        // Runs exactly as many updates as the delay says. A delay of 0 runs none, and the counter
        // must then be 0 already.
        for (uint32_t i = 0; i < c.delay; ++i) {
            manager->Update();
            ++hides;
        }
        EXPECT_EQ(manager->m_cardDelay, 0u) << hides;
    }
}

TEST_F(GolfRoundFlow, TheHoleCardFadesToTheNextHoleAndTheMenuCardResumesAtTheBall) {
    manager->m_mode = 0;
    play->m_mode = 0;
    manager->m_hole = 1;
    manager->SelectModeCard();  // the competition's card, as the game start installs it
    manager->FinishHole();
    manager->Update();  // the card's delay frame
    // These updates pass without a press; the one after them is the first on which the card
    // accepts confirm.
    for (int i = 0; i < 30; ++i) manager->Update();  // confirm is not taken in the card's first 30 frames
    Press(true);
    manager->Update();
    Press(false);
    EXPECT_EQ(manager->m_updateHandler, &CGolfManager::UpdateNextHole);
    // The change to the next hole takes 61 updates: the state is still in place after 60, and the
    // next one hands over to the round.
    for (int i = 0; i < 60; ++i) manager->Update();
    EXPECT_EQ(manager->m_updateHandler, &CGolfManager::UpdateNextHole);
    manager->Update();
    EXPECT_EQ(manager->m_updateHandler, &CGolfManager::UpdateRound);
    EXPECT_EQ(manager->m_drawHandler, &CGolfManager::DrawRound);
    EXPECT_EQ(manager->m_score->m_drawHandler, &mng_golf::CGolfScore::DrawCompetitionCard);
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateWaitStage) << "hole 2 is set up";
    EXPECT_EQ(Golfer()->m_hole, 2u);

    manager->OpenScoreCard();
    EXPECT_EQ(manager->m_score->m_updateHandler, &mng_golf::CGolfScore::UpdateInPlayCard);
    slot.m_state.pressed = slot.m_state.held = 0x4;  // Square closes the card opened during play
    // The frame counters are indexed by bit number, so bit 2 of the mask 0x4 goes with frames[2].
    // A count of 1 marks the button as just pressed.
    slot.m_state.frames[2] = 1;
    // The button is down during both delay frames as well, and must not close the card until the
    // third update.
    manager->Update();
    manager->Update();
    EXPECT_EQ(manager->m_updateHandler, &CGolfManager::UpdateCard) << "two delay frames";
    manager->Update();
    EXPECT_EQ(manager->m_updateHandler, &CGolfManager::UpdateResume);
    slot.m_state.frames[2] = 0;
    Press(false);
    manager->Update();
    EXPECT_EQ(manager->m_updateHandler, &CGolfManager::UpdateRound);
    EXPECT_EQ(manager->m_hole, 2u) << "the menu card records no hole";
}

TEST_F(GolfRoundFlow, AVersusEndedByTheOpponentIsRecordedAsAMatchWithTheFinalVersusCard) {
    manager->m_mode = 4;
    play->m_mode = 4;
    manager->m_hole = 3;
    play->m_opponent = new mng_golf::CGolfPartner();
    // The opponent's 6 strokes and the player's 3 on this par 4 must be stored against par, as 2
    // and -1, each on its own side of the card.
    play->m_opponent->m_strokes = 6;
    Golfer()->m_stroke = 3;
    play->EndVersusFromPartner();
    EXPECT_EQ(manager->m_score->GetHoleEntryA(3), -1);
    EXPECT_EQ(manager->m_score->GetHoleEntryB(3), 2) << "the opponent's side of the match";
    EXPECT_EQ(manager->m_score->m_updateHandler, &mng_golf::CGolfScore::UpdateVersusFinal);
    EXPECT_EQ(manager->m_score->m_drawHandler, &mng_golf::CGolfScore::DrawVersusHole);
    EXPECT_EQ(manager->m_cardDelay, 0u);
    EXPECT_EQ(manager->m_golfersHeld, 1);
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::HandlerNone);
}

TEST_F(GolfRoundFlow, TheFinalCardTakesConfirmAfterThirtyFramesReportsTheOutcomeAndQuitsOnTheDecision) {
    manager->m_mode = 0;
    play->m_mode = 0;
    manager->m_hole = 9;
    // One computer golfer far ahead, the others far behind: the player ends second.
    for (int32_t entry = 1; entry < 9; ++entry) manager->m_score->m_standings[entry].total = entry == 1 ? -20 : 20;
    manager->FinishHole();
    ASSERT_EQ(manager->m_score->m_updateHandler, &mng_golf::CGolfScore::UpdateCompetitionFinal);
    ASSERT_EQ(manager->m_score->PlayerRank(), 2);
    manager->Update();  // the delay frame
    for (int i = 0; i < 30; ++i) manager->Update();
    Press(true);
    manager->Update();
    Press(false);
    EXPECT_EQ(manager->m_score->m_updateHandler, &mng_golf::CGolfScore::EnterCompetitionResult);
    // Thirty updates are one short of the pause, so the outcome must still be missing here and
    // appear on the next one.
    for (int i = 0; i < 30; ++i) manager->Update();
    EXPECT_EQ(play->m_resultScene, 0) << "a 31-frame pause before the outcome";
    manager->Update();
    EXPECT_EQ(play->m_resultScene, 1);
    EXPECT_EQ(manager->m_score->m_drawHandler, &mng_golf::CGolfScore::DrawCompetitionResult);
    EXPECT_FLOAT_EQ(play->m_camera->m_distance, 4.0f) << "the golfer is shown at the cup";
    Press(true);
    manager->Update();
    EXPECT_EQ(manager->m_updateHandler, &CGolfManager::UpdateFinish);
    Press(false);
    // The finish takes 121 updates before anything is written, so the flags can be read only after
    // all of them.
    for (int i = 0; i < 121; ++i) manager->Update();
    EXPECT_EQ(CScenarioState::TestNamedFlag(484, 1), 1) << "the second place's flag";
    EXPECT_EQ(CScenarioState::TestNamedFlag(483, 1), 0);
}

TEST_F(GolfRoundFlow, TheStoryChallengesAreWonByTheTotalOrThePoints) {
    // The total wins at 2 and loses at 3; the points win at 500 and lose at 499.5, which the cast
    // below cuts to 499.
    const struct {
        int32_t storyFlag;
        int32_t mode;
        int32_t total;
        float points;
        int32_t won, lost;  // flags 1393 and 1394 after the game
    } cases[] = {
        {1367, 0, 3, 0, 0, 1}, {1367, 0, 2, 0, 1, 0}, {1368, 1, 0, 500, 1, 0}, {1368, 1, 0, 499.5f, 0, 1},
        {1368, 0, 0, 900, 0, 1},  // the nearest-pin challenge counts only in its own mode
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        CScenarioState::SetNamedFlag(c.storyFlag, 1);
        // Flag 1394 is up from the start, so a win has to clear it as well as raise 1393, and a
        // loss leaves it standing.
        CScenarioState::SetNamedFlag(1394, 1);  // set when the challenge began
        manager->m_mode = c.mode;
        manager->m_score->RecordHole(1, c.total, c.mode);
        manager->m_score->m_lastShot = 0;
        // The points are written straight to the first entry, with m_lastShot at 0 to match, as if
        // one shot had been scored.
        manager->m_score->m_holeScore[0] = int32_t(c.points);
        manager->QuitRound();
        for (int i = 0; i < 121; ++i) manager->Update();
        EXPECT_EQ(CScenarioState::TestNamedFlag(1393, 1), c.won) << c.storyFlag << " " << c.total << " " << c.points;
        EXPECT_EQ(CScenarioState::TestNamedFlag(1394, 1), c.lost) << c.storyFlag << " " << c.total << " " << c.points;
    }
}

TEST_F(GolfRoundFlow, TheMenuButtonAtTheBallOpensTheScoreCardExceptInPractice) {
    const struct {
        int32_t mode;
        int32_t opened;
    } cases[] = {{0, 1}, {4, 1}, {2, 0}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        manager->m_mode = c.mode;
        play->m_mode = c.mode;
        manager->m_updateHandler = &CGolfManager::UpdateRound;
        slot.m_state.pressed = slot.m_state.held = 0x4;
        // The first frame of a press is what opens the menu, so the frame count is set along with
        // the button mask.
        slot.m_state.frames[2] = 1;  // just pressed
        manager->Update();
        // The slot belongs to the fixture and outlives TearDown and SetUp. SetUp clears the
        // pressed and held bits but not this count, so it is put back by hand.
        slot.m_state.frames[2] = 0;
        EXPECT_EQ(manager->m_menuOpen, c.opened) << c.mode;
        EXPECT_EQ(manager->m_updateHandler == &CGolfManager::UpdateCard, c.opened != 0) << c.mode;
        if (c.opened != 0) { EXPECT_EQ(manager->m_cardDelay, 2u); }
    }
}

TEST_F(GolfRoundFlow, TheCompetitionTotalSetsTheFinishFlagsAndTheBestTotal) {
    // Flag 469 is raised for a total of 0 or less and flag 470 for -5 or less: -4 sets only the
    // first and 1 sets neither. Lower totals are better.
    const struct {
        int32_t total;
        int32_t under, fiveUnder;
        int32_t best;
    } cases[] = {{-5, 1, 1, -5}, {-4, 1, 0, -4}, {0, 1, 0, 0}, {1, 0, 0, 1}, {-31, 1, 1, -27}, {-30, 1, 1, -30}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        manager->m_mode = 0;
        manager->m_score->RecordHole(1, c.total, 0);
        manager->QuitRound();
        EXPECT_EQ(manager->m_updateHandler, &CGolfManager::UpdateFinish);
        // Nothing is written until the 121st update, so flag 486 must still be down after these
        // 120.
        for (int i = 0; i < 120; ++i) manager->Update();
        EXPECT_EQ(CScenarioState::TestNamedFlag(486, 1), 0) << "nothing is recorded before frame 121";
        manager->Update();
        EXPECT_EQ(CScenarioState::TestNamedFlag(486, 1), 1);
        EXPECT_EQ(CScenarioState::TestNamedFlag(469, 1), c.under) << c.total;
        EXPECT_EQ(CScenarioState::TestNamedFlag(470, 1), c.fiveUnder) << c.total;
        EXPECT_EQ(mng_golf::GetGolfSaveBlock().BestScore(), c.best) << c.total;
    }
}

TEST_F(GolfRoundFlow, TheFirstNearestPinGameRecordsEvenZeroPointsAndLaterOnesOnlyMore) {
    // The block is fetched once and read again after each game, so it has to be a view of the live
    // save data, not a snapshot. It is fetched before the loop because these games share one save.
    mng_golf::GolfSaveBlock block = mng_golf::GetGolfSaveBlock();
    ASSERT_EQ(block.BestPoints(), mng_golf::kGolfNoBestPoints);
    // The games build on each other without a new SetUp. The first stores 0 because there is no
    // record yet, 120.5 is cut to 120, 80 does not beat it, and 12000 is held at 9999.
    const struct {
        float points;
        int32_t stored;
    } games[] = {{0.0f, 0}, {120.5f, 120}, {80.0f, 120}, {12000.0f, 9999}};
    for (const auto& g : games) {
        manager->m_mode = 1;
        manager->m_score->m_lastShot = 0;
        manager->m_score->m_holeScore[0] = int32_t(g.points);
        manager->QuitRound();
        for (int i = 0; i < 121; ++i) manager->Update();
        EXPECT_EQ(block.BestPoints(), g.stored) << g.points;
    }
}

// A record only equalled stays with the protagonist who set it; beating it hands it over.
TEST_F(GolfRoundFlow, AnEqualledRecordKeepsItsHolder) {
    const int32_t me = GetCurrentProtagonist();
    // The old holder is 3, so the current protagonist must be someone else, or a change of holder
    // could not be seen.
    ASSERT_NE(me, 3);
    // The first row only equals the total, the drive and the points, so holder 3 stays. The second
    // beats each by a little: -3 is lower than -2, 250.5 farther than 250, and 301 more than 300.
    const struct {
        int32_t total;
        float drive;
        int32_t points;
        int32_t holder;
    } cases[] = {{-2, 250.0f, 300, 3}, {-3, 250.5f, 301, me}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        // The records are written after SetUp, which resets the save; written before it, they
        // would be lost.
        mng_golf::GolfSaveBlock block = mng_golf::GetGolfSaveBlock();
        block.SetBestScore(-2, 3);
        block.SetDistanceRecord(mng_golf::kGolfLongestDrive, 250.0f, 3);
        block.SetBestPoints(300, 3);
        manager->m_mode = 0;
        manager->m_score->RecordHole(1, c.total, 0);
        manager->m_score->m_longestDrive = c.drive;
        manager->QuitRound();
        for (int i = 0; i < 121; ++i) manager->Update();
        EXPECT_EQ(block.BestScore(), c.total);
        EXPECT_EQ(block.BestScoreHolder(), c.holder) << c.total;
        EXPECT_FLOAT_EQ(block.DistanceRecord(mng_golf::kGolfLongestDrive), c.drive);
        EXPECT_EQ(block.DistanceHolder(mng_golf::kGolfLongestDrive), c.holder) << c.drive;

        // The points belong to the other mode, so the same manager is quit a second time in mode
        // 1. The hole scores are zeroed first, so that the points in entry 0 are the only ones.
        manager->m_mode = 1;
        manager->m_score->m_lastShot = 0;
        for (int32_t& v : manager->m_score->m_holeScore) v = 0;
        manager->m_score->m_holeScore[0] = c.points;
        manager->QuitRound();
        for (int i = 0; i < 121; ++i) manager->Update();
        EXPECT_EQ(block.BestPoints(), c.points);
        EXPECT_EQ(block.BestPointsHolder(), c.holder) << c.points;
    }
}

TEST_F(GolfRoundFlow, TheDistanceRecordsAreStoredClampedWhenTheyBeatTheSavedOnes) {
    mng_golf::GolfSaveBlock block = mng_golf::GetGolfSaveBlock();
    block.SetDistanceRecord(mng_golf::kGolfLongestPutt, 20.0f, 1);
    manager->m_mode = 0;
    // One record for each outcome: 1200 is held at 999.9, a putt of 10 does not beat the saved 20
    // and leaves its holder alone, and 30.5 is stored as it is.
    manager->m_score->m_longestDrive = 1200.0f;
    manager->m_score->m_longestPutt = 10.0f;
    manager->m_score->m_longestChipIn = 30.5f;
    manager->QuitRound();
    for (int i = 0; i < 121; ++i) manager->Update();
    EXPECT_FLOAT_EQ(block.DistanceRecord(mng_golf::kGolfLongestDrive), 999.9f);
    EXPECT_FLOAT_EQ(block.DistanceRecord(mng_golf::kGolfLongestPutt), 20.0f);
    EXPECT_EQ(block.DistanceHolder(mng_golf::kGolfLongestPutt), 1);
    EXPECT_FLOAT_EQ(block.DistanceRecord(mng_golf::kGolfLongestChipIn), 30.5f);
}

}  // namespace

#include "src/action/action_manager.h"
#include "src/msg/ccc.h"
#include "tests/support/bare_conversation.h"
#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"

namespace {

TEST(GolfPlayerSetup, TwoPlayersWithFewerThanTwoPadsAreAskedAgainAndOnePlayerClaimsAPad) {
    CActionManager actions;
    CActionManager* savedActions = g_pActionManager;
    g_pActionManager = &actions;
    // The manager asks its questions through the conversation action, so one must exist in the
    // local action manager before the first update.
    CCCC* talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(talk, nullptr);
    talk->state = kCCCCStateReady;  // idle and able to start a talk
    // Counter 0 is where the answer to the question is read from. It is global, so its value is
    // kept and put back at the end.
    const int32_t savedAnswer = CScenarioState::GetCounter(0);
    {
        // The manager lives in an inner block, so it is gone before the conversation and the
        // action manager are taken down.
        auto manager = std::make_unique<CGolfManager>();
        manager->m_updateHandler = &CGolfManager::UpdateAskPlayers;
        manager->Update();
        ASSERT_EQ(manager->m_updateHandler, &CGolfManager::UpdateReadAnswer) << "the question is asked";
        EXPECT_EQ(talk->pendingTalk, 0);
        CScenarioState::SetCounter(0, 2);  // two players, but no second pad is connected
        manager->Update();
        EXPECT_EQ(manager->m_updateHandler, &CGolfManager::UpdateAskAgain);
        manager->Update();
        EXPECT_EQ(talk->pendingTalk, 1) << "the second question";
        EXPECT_EQ(manager->m_updateHandler, &CGolfManager::UpdateWaitAskAgain);
        // The first update ends the wait for the second question and the next one asks the first
        // again.
        manager->Update();
        manager->Update();
        EXPECT_EQ(talk->pendingTalk, 0) << "then the first again";
        CScenarioState::SetCounter(0, 1);
        manager->Update();
        EXPECT_EQ(manager->m_updateHandler, &CGolfManager::UpdateClaimPad1);
        EXPECT_EQ(manager->m_players, 1);
        manager->Update();
        EXPECT_EQ(talk->pendingTalk, 1) << "player 1 is asked to press a button";
        EXPECT_EQ(manager->m_updateHandler, &CGolfManager::UpdateClaimPad1) << "until the talk window shows";
    }
    CScenarioState::SetCounter(0, savedAnswer);
    talk->DestroyNow();
    // The queue is emptied while the local action manager is still the global one. It goes out of
    // scope right after, so the old pointer must be back by then.
    actions.FlushDestroyQueue();
    g_pActionManager = savedActions;
}

// A round for one or two players raises the input layer's two-player state as the match starts; the game
// leaves it cleared, so that a pad lost afterwards is handled as in one-player play.
TEST(GolfPlayerSetup, TheMatchRaisesTheTwoPlayerPadStateAndTheGameLeavesItCleared) {
    CActionManager actions;
    CActionManager* savedActions = g_pActionManager;
    g_pActionManager = &actions;
    CCCC* talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(talk, nullptr);
    talk->state = kCCCCStateReady;
    // The keyboard and the status are local objects that take the place of the globals, so both
    // old pointers are kept and restored before these go out of scope.
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    InputDeviceStatus status;
    InputDeviceStatus* savedStatus = g_pInputDeviceStatus;
    g_pInputDeviceStatus = &status;
    // With two devices connected, the answer 2 goes on to claiming pads instead of being asked
    // again.
    status.m_connectedDeviceCount = 2;
    const int32_t savedAnswer = CScenarioState::GetCounter(0);
    const struct {
        int32_t answer;
        uint8_t secondPad;  // the second-pad flag while the match runs
    } cases[] = {{1, 0}, {2, 1}};
    for (const auto& c : cases) {
        {
            auto manager = std::make_unique<CGolfManager>();
            CScenarioState::SetCounter(0, c.answer);
            manager->m_updateHandler = &CGolfManager::UpdateReadAnswer;
            manager->Update();
            ASSERT_EQ(manager->m_updateHandler, &CGolfManager::UpdateClaimPad1) << c.answer;
            // The players have claimed their pads.
            keyboard.m_playerPadState[0] = 0;
            // A value of -1 means that the player has no pad. With one player the second entry
            // stays at -1, and the second-pad flag must then stay down during the match.
            keyboard.m_playerPadState[1] = c.answer == 2 ? 1 : -1;
            keyboard.m_padAssignRunning = 0;
            // Jumps over the talks that claim the pads, since their result has just been written
            // by hand.
            manager->m_updateHandler = &CGolfManager::UpdateStartMatch;
            manager->Update();
            ASSERT_EQ(manager->m_updateHandler, &CGolfManager::UpdateNextHole) << c.answer;
            EXPECT_EQ(status.m_twoPlayerMode, 1) << c.answer;
            EXPECT_EQ(keyboard.m_twoPlayerGame, c.secondPad) << c.answer;
        }
        // The manager was destroyed at the end of the block above, so these checks show what it
        // leaves behind, and they run before the next row writes the pads again.
        EXPECT_EQ(status.m_twoPlayerMode, 0) << c.answer << ": the two-player controller flag";
        EXPECT_EQ(keyboard.m_twoPlayerGame, 0) << c.answer << ": the second-pad flag";
        EXPECT_EQ(keyboard.m_playerPadState[0], -1) << c.answer;
        EXPECT_EQ(keyboard.m_playerPadState[1], -1) << c.answer;
        EXPECT_EQ(keyboard.m_padSetupRunning, 0) << c.answer;
    }
    CScenarioState::SetCounter(0, savedAnswer);
    g_pInputDeviceStatus = savedStatus;
    g_pInputKeyboard.store(savedKeyboard);
    talk->DestroyNow();
    actions.FlushDestroyQueue();
    g_pActionManager = savedActions;
    // The start of the match goes through the change to the next hole, and the screen fade is
    // global, so it is reset for the tests that follow.
    ScreenFadeReset();
}

}  // namespace
