/*
 * Steps a golf round frame by frame and checks the time after the strike: when the flight view
 * starts, when a held button may skip it, how long a holed or drowned ball is watched, and one
 * whole stroke from address to address. A round's state is its current update and draw handler, so
 * tests enter a state by setting a handler and recognise a change by comparing it. The button is
 * written straight into the controller slot and stays down until released.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "port/button_assignment.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/minigame/19Golf/golf_score.h"
#include "src/msg/scenario_state.h"
#include "src/sixaxis_slot.h"
#include "tests/src/minigame/19Golf/golf_ground_fixture.h"

namespace {

using mng_golf::CGolfBall;
using mng_golf::CGolfManager;
using mng_golf::CGolfPlay;
using mng_golf::GolfVec;

// A round whose ball is in the air for as long as the test wants: its state step does nothing.
class GolfFlight : public golf_test::GolfGround {
protected:
    // The listener gets its slot before the score and the round are created with its address. No
    // ground is added here; tests that need some add their own plane.
    void SetUp() override {
        golf_test::GolfGround::SetUp();
        listener.m_slot = &slot;
        Press(false);
        manager = std::make_unique<CGolfManager>();
        manager->m_score = new mng_golf::CGolfScore(&listener);
        manager->m_play = new CGolfPlay(&listener);
        play = manager->m_play;
        play->m_manager = manager.get();
        manager->m_hole = 1;
    }
    // The manager goes first, while the listener its round reads is still connected, and the plain
    // pointer to the round is dropped with it. The hole-area flags are global and are cleared for
    // the next test.
    void TearDown() override {
        manager.reset();
        play = nullptr;
        listener.m_slot = nullptr;
        for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
        golf_test::GolfGround::TearDown();
    }
    // Sets the same bit in both the pressed and the held word. Nothing clears it between frames,
    // so the round sees a fresh press on every update until Press(false).
    void Press(bool on) {
        const uint32_t mask = on ? 1u << (uint32_t(ConfirmButtonIndex) & 31) : 0;
        slot.m_state.pressed = mask;
        slot.m_state.held = mask;
    }
    CGolfBall* Ball() const { return play->m_golfer1->m_ball; }
    // Puts the round straight into the flight after a shot from ground kind 37. The ball's state
    // step is replaced by one that does not move it, so the ball does not come to rest by itself
    // and only the frame count matters. The draw handler starts as DrawPlay so that the change to
    // DrawFlight can be seen.
    void Fly(int32_t club, float impact) {
        play->m_golfer1->m_club = club;
        play->m_impact = impact;
        play->m_lie = 37;
        Ball()->m_stateHandler = &CGolfBall::PulseGuideAlpha;
        play->SetDrawHandler(&CGolfPlay::DrawPlay);
        play->SetUpdateHandler(&CGolfPlay::UpdateBallFlight);
    }

    CSIXAXISSlot slot;
    CSIXAXISListener listener;
    std::unique_ptr<CGolfManager> manager;
    CGolfPlay* play = nullptr;
};

// An exact impact keeps the first view for 90 frames and one of 0.1 for 60. The skip opens one
// frame after the change, at 91 and 61. The putter, club 13, is in the flight view from frame 1
// and does not skip within the 120 frames tried.
TEST_F(GolfFlight, TheCameraWatchesNinetySixtyOrThirtyFramesAndTheSkipComesOnlyAfterItAndNeverForPutts) {
    const struct {
        int32_t club;
        float impact;
        int32_t chaseFrame;  // first frame drawn as the flight (1: from the start)
        int32_t skipFrame;   // first frame a held decision skips to rest (0: never)
    } cases[] = {{5, 0.0f, 90, 91}, {5, 0.1f, 60, 61}, {13, 0.0f, 1, 0}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Fly(c.club, c.impact);
        // Stays 0 if the change does not come within the loop, so a missing change fails as a
        // wrong frame number.
        int32_t chase = 0;
        for (int32_t frame = 1; frame <= 100 && chase == 0; ++frame) {
            play->Update();
            if (play->m_drawHandler == &CGolfPlay::DrawFlight) chase = frame;
        }
        EXPECT_EQ(chase, c.chaseFrame) << c.club << " impact " << c.impact;

        TearDown();
        SetUp();
        Fly(c.club, c.impact);
        // The button is down from the first frame, so the delay measured is the round's own and
        // not that of the press.
        Press(true);
        int32_t skip = 0;
        for (int32_t frame = 1; frame <= 120 && skip == 0; ++frame) {
            play->Update();
            // A non-zero m_subFrames is the sign that the round has begun to skip ahead to the
            // ball's rest.
            if (play->m_subFrames != 0) skip = frame;
        }
        EXPECT_EQ(skip, c.skipFrame) << c.club << " impact " << c.impact;
    }
}

TEST_F(GolfFlight, AHoledBallOrOneInWaterIsJudgedAfterSixteenFrames) {
    const struct {
        int32_t holed;
        int32_t water;
        CGolfPlay::Handler next;
    } cases[] = {{1, 0, &CGolfPlay::UpdateReplayBackswing}, {0, 1, &CGolfPlay::UpdateWaterDrop}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Fly(5, 0.1f);
        Ball()->m_holeState = c.holed;
        Ball()->m_inWater = c.water;
        Ball()->m_pos = {0, 0, 0, 0};
        play->m_addressPos = {0, 0, 100, 0};
        play->Update();
        // Taken after the first update, when the camera has been placed for the resting ball, and
        // compared with the target once the wait is over.
        const GolfVec target = play->m_camera->m_target;
        // The update above counts as the first frame, so the loop adds 15 more to reach 16. The
        // limit of 100 ends the loop if the round never judges the ball.
        int32_t frames = 1;
        while (play->m_updateHandler == &CGolfPlay::UpdateBallFlight && frames < 100) {
            ++frames;
            play->Update();
        }
        EXPECT_EQ(frames, 16) << c.holed;
        EXPECT_EQ(play->m_updateHandler, c.next);
        EXPECT_EQ(play->m_camera->m_target.x, target.x) << "the camera stays where it is once the ball rests";
    }
}

// The point found takes x and z from the start of the line and its height from the ground: from
// (5, 3, 0) over a plane at 0 it is (5, 0, 0). Ground kind 40 is not playable and gives zero. So
// does the last row, whose ends are only about 0.42 apart, under the limit of 0.5.
TEST_F(GolfFlight, TheFirstPlayablePointWalksTheLineAndIsZeroForCloseOrUnplayableGround) {
    const struct {
        int32_t kind;
        GolfVec from, to;
        bool found;
    } cases[] = {
        {37, {5, 3, 0, 0}, {5, 7, 20, 0}, true},
        {38, {0, 0, 0, 0}, {10, 0, 0, 0}, true},
        {40, {0, 0, 0, 0}, {10, 0, 0, 0}, false},
        {37, {0, 0, 0, 0}, {0.3f, 0, 0.3f, 0}, false},  // closer than 0.5
    };
    for (const auto& c : cases) {
        // Empties the collision world between rows; otherwise the planes of earlier rows would lie
        // at the same height as the new one.
        TearDown();
        SetUp();
        AddPlane(c.kind, 0.0f);
        const GolfVec p = CGolfPlay::FirstPlayablePoint(c.from, c.to);
        if (c.found) {
            EXPECT_NEAR(p.x, c.from.x, 1e-3f) << c.kind;
            EXPECT_NEAR(p.z, c.from.z, 1e-3f) << c.kind;
            EXPECT_NEAR(p.y, 0.0f, 1e-3f) << c.kind;
        } else {
            EXPECT_EQ(p.x, 0.0f) << c.kind;
            EXPECT_EQ(p.y, 0.0f) << c.kind;
            EXPECT_EQ(p.z, 0.0f) << c.kind;
        }
    }
}

}  // namespace

namespace {

// The whole stroke on a wide fairway: address, the three presses, the flight to rest, the result and the
// next stroke at the ball.
TEST_F(GolfFlight, AStrokeFromTheTeeRunsFromTheAddressToTheNextStrokeAtTheBall) {
    // The plane has to reach far enough for the whole drive, since the ball must come to rest on
    // it.
    AddPlane(37, 0.0f, 0.0f, 1500.0f);
    manager->m_mode = 0;
    play->m_mode = 0;
    CScenarioState::SetNamedFlag(615, 1);  // the tutorial was offered before
    play->SetupHole();
    play->Update();  // no stage to wait for
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateHoleCamera);
    // No camera manager: the hole opens without its fly-over once the camera file is in, and holds a moment.
    for (int i = 0; i < 200 && play->m_updateHandler != &CGolfPlay::UpdateAddress; ++i) play->Update();
    // Reset before the assertion, which leaves the test when it fails and would let the global
    // flag reach other tests.
    CScenarioState::SetNamedFlag(615, 0);
    ASSERT_EQ(play->m_updateHandler, &CGolfPlay::UpdateAddress);
    for (int i = 0; i < 21; ++i) play->Update();
    Press(true);
    play->Update();
    // Released at once, because a button still down would count as the next press in the swing
    // state.
    Press(false);
    ASSERT_EQ(play->m_updateHandler, &CGolfPlay::UpdateSwing);
    // Lets the gauge climb before the second press fixes the power.
    for (int i = 0; i < 30; ++i) play->Update();
    Press(true);
    play->Update();  // power
    Press(false);
    ASSERT_EQ(play->m_updateHandler, &CGolfPlay::UpdateSwingImpact);
    const GolfVec tee = Ball()->m_pos;
    int32_t frames = 0;
    while (play->m_updateHandler == &CGolfPlay::UpdateSwingImpact && frames < 200) {
        ++frames;
        // Presses only while the gauge is falling, within 0.02 of zero and no impact has been
        // taken, which gives a nearly exact hit. The falling condition keeps the press from coming
        // on the way up.
        Press(std::fabs(play->m_gauge) < 0.02f && play->m_gaugeFalling != 0 && play->m_impactTaken == 0);
        play->Update();
    }
    Press(false);
    ASSERT_EQ(play->m_updateHandler, &CGolfPlay::UpdateBallFlight);
    frames = 0;
    // The flight runs on real ball physics here, so its length is not fixed; 3000 frames is only a
    // bound.
    while (play->m_updateHandler == &CGolfPlay::UpdateBallFlight && frames < 3000) {
        ++frames;
        play->Update();
    }
    ASSERT_EQ(play->m_updateHandler, &CGolfPlay::UpdateShotResult) << "the ball rests in play";
    EXPECT_GT(Length3(Ball()->m_pos - tee), 20.0f) << "the ball went somewhere";
    EXPECT_EQ(play->m_golfer1->m_stroke, 1);
    // The result stays up for a while before the next address, and 61 updates are enough to pass
    // it.
    for (int i = 0; i < 61; ++i) play->Update();
    EXPECT_EQ(play->m_updateHandler, &CGolfPlay::UpdateAddress);
    EXPECT_EQ(play->m_golfer1->m_stroke, 2) << "the next stroke";
    EXPECT_GT(manager->m_score->m_longestDrive, 20.0f) << "a drive that rests on the fairway is recorded";
}

}  // namespace

#include "src/action/action_manager.h"
#include "src/ptc/ptc_manager.h"
#include "tests/support/ptc_test_bodies.h"

namespace {

// Fills slots 0 and 3 and leaves 1 and 2 empty, so the release has to cope with both. Unlike the
// tests above it uses no fixture and brings its own action manager.
TEST(GolfShotEffects, TheBallAtRestKillsTheShotsEffectsAndLetsGoOfThemWithOrWithoutParticles) {
    CActionManager actions;
    CActionManager* saved = g_pActionManager;
    // The global is switched before the particle manager is created, as that is an action, and put
    // back at the very end.
    g_pActionManager = &actions;
    auto* ptc = new CActionPtcMan(kActionIdPtcMan, 21, 0, -1);
    zelk_test::add_ptc_bodies(*ptc, {4242});
    {
        CGolfPlay play(nullptr);
        play.m_effectRefs[0].reset(ptc->Play(4242));
        play.m_effectRefs[3].reset(ptc->Play(4242));
        ASSERT_TRUE(play.m_effectRefs[0]);
        // Counted with both effects running, so a drop of exactly 2 shows that they were ended and
        // not just forgotten by the round.
        const size_t live = ptc->LiveCount();
        play.m_golfer1->m_ball->m_pos = {0, 0, 0, 0};
        play.BallAtRest();
        for (const PtcLink& link : play.m_effectRefs) EXPECT_FALSE(link);
        EXPECT_EQ(ptc->LiveCount(), live - 2) << "both effects were killed";
        EXPECT_EQ(play.m_updateHandler, &CGolfPlay::UpdateShotResult) << "a ball in play shows its result";
    }
    // The round's scope has closed by now, so its links are gone before the particle manager they
    // refer to is destroyed.
    actions.DestroyAll();
    {
        // Without the particle manager nothing is released and nothing fails.
        CGolfPlay play(nullptr);
        play.ReleaseShotEffects();
        EXPECT_FALSE(play.m_effectRefs[0]);
    }
    g_pActionManager = saved;
}

}  // namespace
