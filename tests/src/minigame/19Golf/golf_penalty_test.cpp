// After a shot has stopped, on planes of ground kinds: the penalty's wait, the water drop on the line back,
// the replay of a holed shot and the practice window with its three choices.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "port/button_assignment.h"
#include "src/action/screen_fade.h"
#include "src/cse/sprite_window.h"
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
using Penalty = CGolfPlay::Handler;

// A flat tile of one ground kind over [x0, x1] x [z0, z1] at height 0.
std::vector<uint8_t> GroundTile(int32_t kind, float x0, float x1, float z0, float z1) {
    // Corners 0 and 1 lie on the x0 side, 2 and 3 on the x1 side. Both triangles share the edge
    // 1-2 and are wound so that their normals point up (+y), which holds only while x0 < x1 and z0
    // < z1.
    const std::vector<std::array<float, 3>> v = {{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z0}, {x1, 0, z1}};
    zelk_test::KctdSet set = zelk_test::kctd_single_leaf(v, {{0, 1, 2}, {2, 1, 3}}, {});
    // The ground kind sits above the low byte of the attribute, so kind 37 is stored as 0x2500 and
    // kind 40 as 0x2800.
    for (zelk_test::KctdPolygon& t : set.triangles) t.attribute = uint32_t(kind) << 8;
    return zelk_test::write_kctd(set);
}

// Builds a manager, score and play by hand and drives CGolfPlay one Update at a time, with button
// input written straight into a slot. Table tests call TearDown and SetUp themselves for a fresh
// game per case, on top of the pair gtest runs, so the two must stay repeatable in that order.
class GolfPenalty : public golf_test::GolfGround {
protected:
    void SetUp() override {
        golf_test::GolfGround::SetUp();
        // The listener gets its slot, with no button down, before the score and the play are
        // constructed with that listener.
        listener.m_slot = &slot;
        Press(false);
        manager = std::make_unique<CGolfManager>();
        manager->m_score = new mng_golf::CGolfScore(&listener);
        manager->m_play = new CGolfPlay(&listener);
        // A plain alias of manager->m_play. It goes stale with the manager, so TearDown nulls it
        // and SetUp takes it again.
        play = manager->m_play;
        play->m_manager = manager.get();
        // Hole 1 is the index the tests use for kHoleCup and kHolePar, so their expectations
        // depend on this line.
        manager->m_hole = 1;
        ScreenFadeReset();
    }
    // The manager goes first, while the listener still has its slot and the ground fixture is
    // still up. The scenario flags and the screen fade are global and outlive the manager, so they
    // are put back by hand or they would leak into the next case.
    void TearDown() override {
        manager.reset();
        play = nullptr;
        listener.m_slot = nullptr;
        for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
        ScreenFadeReset();
        golf_test::GolfGround::TearDown();
    }
    void Press(bool on) {
        // The mask to 31 keeps the shift within 32 bits. Both words are overwritten whole, so
        // Press(false) releases direction bits as well, but it leaves the frame counters alone.
        const uint32_t mask = on ? 1u << (uint32_t(ConfirmButtonIndex) & 31) : 0;
        slot.m_state.pressed = mask;
        slot.m_state.held = mask;
    }
    // Up (bit 28) or down (bit 29): pressed this frame, or held long enough to repeat.
    void Direction(uint32_t bit, bool fresh) {
        // Both counters are zeroed first, so a direction left from an earlier case cannot count as
        // still held. A fresh press then reads as pressed with 1 frame, a repeating one as held
        // only, with 32 frames.
        slot.m_state.frames[28] = slot.m_state.frames[29] = 0;
        slot.m_state.pressed = fresh ? 1u << bit : 0;
        slot.m_state.held = 1u << bit;
        slot.m_state.frames[bit] = fresh ? 1 : 32;
    }
    // Returns the number of the update, counted from 1, in which the handler stopped being the
    // given state, or -1 if it never did within the limit. A state that lasts 40 updates and
    // leaves on the next gives 41. At least one Update runs even if the play is already in another
    // state.
    int32_t RunWhile(Penalty state, int32_t limit) {
        for (int32_t i = 1; i <= limit; ++i) {
            play->Update();
            if (play->m_updateHandler != state) return i;
        }
        return -1;
    }
    // Looked up on each call, because a TearDown and SetUp inside a test replaces the play, and a
    // kept ball pointer would dangle.
    CGolfBall* Ball() const { return play->m_golfer1->m_ball; }

    CSIXAXISSlot slot;
    CSIXAXISListener listener;
    std::unique_ptr<CGolfManager> manager;
    CGolfPlay* play = nullptr;
};

TEST_F(GolfPenalty, APenaltyWaitsFortyOneFramesOrAConfirmPressThenCountsItsStroke) {
    const struct {
        Penalty state;
        int32_t pressOn;  // 0: no press
        int32_t leavesOn;
    } cases[] = {
        {&CGolfPlay::UpdateOutOfBounds, 0, 41},
        {&CGolfPlay::UpdateOutOfBounds, 5, 5},
        {&CGolfPlay::UpdateWaterDrop, 0, 41},
        {&CGolfPlay::UpdateWaterDrop, 1, 1},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        AddPlane(37, 0.0f);
        play->m_addressPos = {0, 0, 0, 0};
        Ball()->m_pos = {0, 0, -60, 0};
        // Exactly one of the two flags is set, matching the handler under test: lost for out of
        // bounds, in water for the drop.
        Ball()->m_lost = c.state == Penalty(&CGolfPlay::UpdateOutOfBounds) ? 1 : 0;
        Ball()->m_inWater = 1 - Ball()->m_lost;
        play->m_golfer1->m_stroke = 1;
        play->SetUpdateHandler(c.state);
        int32_t left = -1;
        // Stepped by hand instead of with RunWhile because the press must fall on one exact frame.
        // Frames count from 1, so a pressOn of 0 never matches, and left stays -1 if the state
        // outlasts 60 frames.
        for (int32_t frame = 1; frame <= 60 && left < 0; ++frame) {
            Press(frame == c.pressOn);
            play->Update();
            if (play->m_updateHandler != c.state) left = frame;
        }
        Press(false);
        EXPECT_EQ(left, c.leavesOn) << c.pressOn;
        EXPECT_EQ(play->m_golfer1->m_stroke, 3) << "the penalty stroke, then the next stroke";
        EXPECT_EQ(play->m_updateHandler, Penalty(&CGolfPlay::UpdateAddress));
        EXPECT_EQ(Ball()->m_lost, 0);
    }
}

TEST_F(GolfPenalty, TheBallOutOfBoundsGoesBackWhereItWasPlayedFrom) {
    AddPlane(37, 0.0f);
    // The address differs from the ball in both x and z, so a ball that was not moved, or moved
    // along one axis only, fails the checks.
    play->m_addressPos = {5, 0, 7, 0};
    play->m_lie = 38;
    Ball()->m_pos = {0, 0, -60, 0};
    Ball()->m_lost = 1;
    play->SetUpdateHandler(&CGolfPlay::UpdateOutOfBounds);
    RunWhile(&CGolfPlay::UpdateOutOfBounds, 60);
    EXPECT_FLOAT_EQ(Ball()->m_pos.x, 5.0f);
    EXPECT_FLOAT_EQ(Ball()->m_pos.z, 7.0f);
}

// The search walks from the ball toward the address in steps of 1. With water up to 4.5, x = 1 to
// 4 are wet and 5, 6, 7, 8, 9, 10 are dry, so the sixth dry hit is 10. When no such point is
// found, or the address is nearer than one step, the ball returns to the address itself.
TEST_F(GolfPenalty, ABallInWaterIsDroppedAtTheSixthDryHitOnTheLineBackOrPlayedAgainFromTheAddress) {
    const struct {
        const char* what;
        float waterEnd;     // water over [-50, waterEnd], fairway beyond (none when 0)
        float addressX;
        float dropX;        // where the ball ends up
        int32_t kind;
    } cases[] = {
        {"four steps of water, then dry ground", 4.5f, 30, 10, 37},
        {"played from less than 1 away", 4.5f, 0.8f, 0.8f, 38},
        {"water all the way back", 0, 30, 30, 38},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        // A waterEnd of 0 stretches the water to x = 100 and leaves out the fairway tile, so the
        // line back to 30 has no dry point.
        add_set(GroundTile(40, -50, c.waterEnd != 0 ? c.waterEnd : 100, -20, 20));
        if (c.waterEnd != 0) add_set(GroundTile(37, c.waterEnd, 100, -20, 20));
        play->m_addressPos = {c.addressX, 0, 0, 0};
        // Neither tile has kind 38, so finding it on the ball afterwards shows that the lie was
        // restored from here and not read from the ground under the address.
        play->m_lie = 38;
        Ball()->m_pos = {0, 0, 0, 0};
        Ball()->m_inWater = 1;
        play->SetUpdateHandler(&CGolfPlay::UpdateWaterDrop);
        // A press in the first frame cuts the wait short, so a single Update carries out the whole
        // drop.
        Press(true);
        play->Update();
        Press(false);
        EXPECT_NEAR(Ball()->m_pos.x, c.dropX, 1e-3f) << c.what;
        EXPECT_NEAR(Ball()->m_pos.z, 0.0f, 1e-3f) << c.what;
        EXPECT_EQ(Ball()->m_groundKind, c.kind) << c.what;
        EXPECT_EQ(play->m_golfer1->m_stroke, 3) << c.what;
    }
}

TEST_F(GolfPenalty, AHoledShotIsReplayedThreeTimesFromTheSideAndAPuttOnceThenTheBallGoesIn) {
    const struct {
        int32_t club;
        int32_t rewinds;  // swings seen again after the first
    } cases[] = {{5, 2}, {13, 0}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        AddPlane(37, 0.0f);
        const GolfVec cup{mng_golf::kHoleCup[1].x, mng_golf::kHoleCup[1].y, mng_golf::kHoleCup[1].z, 0};
        play->m_golfer1->m_club = c.club;
        Ball()->m_holeState = 1;
        Ball()->m_pos = cup;
        // The ball is in the cup and the address 10.5 away, so the position check after BallAtRest
        // shows that the replay moved the ball back.
        play->m_addressPos = cup + GolfVec{10.5f, 0, 0, 0};
        play->m_shotPower = 0.8f;
        // The aim has length 2 on purpose of the check: the camera points expected below are 4 and
        // 10 out, so the aim's length must not scale them.
        play->m_replayAimDir = {0, 0, -2, 0};  // the shot went along -z
        play->BallAtRest();
        ASSERT_EQ(play->m_updateHandler, Penalty(&CGolfPlay::UpdateReplayBackswing)) << c.club;
        EXPECT_FLOAT_EQ(Ball()->m_pos.x, play->m_addressPos.x) << "the replay starts where the shot was played";
        EXPECT_EQ(RunWhile(&CGolfPlay::UpdateReplayBackswing, 100), 59) << "58 frames up to the top";
        // A rewind shows as the gauge rising again. Every look takes 26 frames to its impact (25 falls, then
        // the impact): the first from the top of the backswing, each later one from 0.965, the gauge falling
        // already in the frame of the impact before it.
        // The second and third looks: the camera looks from the ball at a point out to the side of the
        // shot's line, 4 out and 2 up (the aim turned 50 degrees from -z toward +x), then 10 out and 4 up
        // (turned 30 degrees).
        const GolfVec ball = play->m_addressPos;
        // Turning -z by an angle a toward +x gives (sin a, 0, -cos a). For 50 degrees and 4 out
        // that is about (3.06, -2.57) in x and z, for 30 degrees and 10 out (5, -8.66).
        const float s50 = std::sin(50.0f * 3.14159265f / 180.0f), c50 = std::cos(50.0f * 3.14159265f / 180.0f);
        const float s30 = 0.5f, c30 = std::cos(30.0f * 3.14159265f / 180.0f);
        // Indexed by the pass number. The first entry is only a filler, since the camera of pass 0
        // is not checked.
        const GolfVec looks[3] = {{}, ball + GolfVec{4 * s50, 2, -4 * c50, 0}, ball + GolfVec{10 * s30, 4, -10 * c30, 0}};
        // Starts with frame 0 so that neighbouring entries differ by the length of one look. Club
        // 5 ends with 0, 26, 52, 78 and the putt with 0, 26, which is why the rewind count is the
        // size less one, taken before the last push.
        std::vector<int32_t> rewindFrames{0};
        int32_t frames = 0;
        while (play->m_updateHandler == Penalty(&CGolfPlay::UpdateReplayImpact) && frames < 200) {
            // Both values are read before Update, which can change them. In the frame of an
            // impact, pass is therefore still the look that is ending, and the camera is expected
            // at that look's point.
            const float before = play->m_gauge;
            const uint32_t pass = play->m_stateFrames;
            play->Update();
            ++frames;
            if (c.club < 13 && (pass == 1 || pass == 2)) {
                const mng_golf::CGolfCamera* cam = play->m_camera;
                EXPECT_NEAR(Length3(cam->m_target - looks[pass]), 0.0f, 1e-3f) << "pass " << pass << " frame " << frames;
                EXPECT_NEAR(Length3(cam->m_eye - ball), 0.0f, 1e-3f) << "pass " << pass << " frame " << frames;
                EXPECT_EQ(cam->m_placed, 0) << pass;
            }
            // Within a look the gauge only falls, so a rise can only be a rewind.
            if (play->m_gauge > before) {
                rewindFrames.push_back(frames);
                EXPECT_NEAR(play->m_gauge, 0.965f, 1e-5f) << c.club << " rewind " << rewindFrames.size() - 1;
            }
        }
        EXPECT_EQ(int32_t(rewindFrames.size()) - 1, c.rewinds) << c.club;
        rewindFrames.push_back(frames);  // the last impact starts the flight
        for (size_t i = 1; i < rewindFrames.size(); ++i)
            EXPECT_EQ(rewindFrames[i] - rewindFrames[i - 1], 26) << c.club << " look " << i;
        ASSERT_EQ(play->m_updateHandler, Penalty(&CGolfPlay::UpdateReplayFlight));
        // The hole state is cleared along with stopping the ball, so the 1 checked at the end has
        // to come from the replay's own ending and not from the value set at the start.
        Ball()->m_stateHandler = &CGolfBall::PrepareShot;  // the ball has come to rest in the cup
        Ball()->m_holeState = 0;
        EXPECT_EQ(RunWhile(&CGolfPlay::UpdateReplayFlight, 100), 16) << "15 frames after it stops";
        EXPECT_EQ(play->m_updateHandler, Penalty(&CGolfPlay::UpdateShotResult));
        EXPECT_EQ(play->m_drawHandler, Penalty(&CGolfPlay::DrawHoleOut));
        EXPECT_EQ(Ball()->m_holeState, 1);
    }
}

// The three choices are 0 to 2. Up from 0 stays at 0 while held but goes to 2 on a fresh press,
// and down from 2 mirrors it. Away from the ends both kinds of input move one step.
TEST_F(GolfPenalty, InThePracticeWindowAHeldDirectionStopsAtTheEndsAndAFreshPressWraps) {
    const struct {
        uint32_t from;
        uint32_t bit;  // 28 up, 29 down
        bool fresh;
        uint32_t to;
    } cases[] = {
        {0, 28, false, 0}, {0, 28, true, 2}, {2, 29, false, 2}, {2, 29, true, 0},
        {1, 28, false, 0}, {1, 29, false, 2}, {2, 28, true, 1},
    };
    for (const auto& c : cases) {
        play->m_windowChoice = c.from;
        // The cases share one fixture, so the choice and the frame count are set again before the
        // window is entered anew.
        play->m_stateFrames = 0;
        play->SetUpdateHandler(&CGolfPlay::UpdateSelect, &CGolfPlay::PauseBlocked);
        Direction(c.bit, c.fresh);
        play->Update();
        EXPECT_EQ(play->m_windowChoice, c.to) << c.from << " bit " << c.bit << " fresh " << c.fresh;
        EXPECT_EQ(play->m_selectWindow->m_cursor, int32_t(c.to));
    }
    slot.m_state.frames[28] = slot.m_state.frames[29] = 0;
}

TEST_F(GolfPenalty, ThePracticeChoicePlaysOnRestartsTheHoleTriesAgainOrQuits) {
    const struct {
        uint32_t choice;
        int32_t holed;
        Penalty after;
    } cases[] = {
        {0, 1, &CGolfPlay::UpdateNextHoleFade},
        {0, 0, &CGolfPlay::UpdateAddress},
        {1, 1, &CGolfPlay::UpdateAddress},
        {2, 0, &CGolfPlay::UpdateSelectDecided},  // the manager ends the game
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        AddPlane(37, 0.0f);
        play->m_mode = 2;
        // Any hole but the first would show a reset to 1, and the check for 4 at the end also
        // rules out an advance to 5.
        manager->m_hole = 4;
        Ball()->m_holeState = c.holed;
        play->m_windowChoice = c.choice;
        play->SetUpdateHandler(&CGolfPlay::UpdateSelect, &CGolfPlay::PauseBlocked);
        // The button stays down from the first frame, so the result of 21 shows that the 20
        // earlier presses were ignored and not stored up.
        Press(true);
        EXPECT_EQ(RunWhile(&CGolfPlay::UpdateSelect, 100), 21) << "a press is taken from the 21st frame";
        Press(false);
        EXPECT_EQ(play->m_selectWindow->m_blink, 20);
        // Quitting leaves the play in this state for all 30 updates, hence -1; it is the manager's
        // handler that changes. The other choices move on at the 21st update.
        EXPECT_EQ(RunWhile(&CGolfPlay::UpdateSelectDecided, 30), c.choice == 2 ? -1 : 21) << c.choice;
        EXPECT_EQ(play->m_updateHandler, c.after) << c.choice << " holed " << c.holed;
        if (c.choice == 2) { EXPECT_EQ(manager->m_updateHandler, &CGolfManager::UpdateFinish); }
        if (c.after == Penalty(&CGolfPlay::UpdateNextHoleFade)) {
            EXPECT_FLOAT_EQ(g_ScreenFade.target, 1.0f) << "to black";
            EXPECT_EQ(g_ScreenFade.remaining, 60);
            // The play moves on after 31 updates, well short of the 60 the fade was given.
            EXPECT_EQ(RunWhile(&CGolfPlay::UpdateNextHoleFade, 40), 31);
            EXPECT_EQ(play->m_updateHandler, Penalty(&CGolfPlay::UpdateWaitStage));
            EXPECT_EQ(manager->m_hole, 4u) << "practice starts the same hole again";
        }
    }
}

// Outside practice the penalty and the next stroke are counted together and the flag is cleared at
// once. Here only the penalty is counted, 2 to 3, and the flag stays up while the window is open;
// trying again uses it to bring the count back to 2.
TEST_F(GolfPenalty, InPracticeTheLostBallKeepsItsFlagSoThatTryingAgainTakesThePenaltyBack) {
    AddPlane(37, 0.0f);
    play->m_mode = 2;
    play->m_golfer1->m_stroke = 2;
    Ball()->m_lost = 1;
    play->SetUpdateHandler(&CGolfPlay::UpdateOutOfBounds);
    Press(true);
    play->Update();
    Press(false);
    EXPECT_EQ(play->m_updateHandler, Penalty(&CGolfPlay::UpdateSelect));
    EXPECT_EQ(play->AnswerPause(), mng_golf::kGolfPauseBlocked);
    EXPECT_EQ(play->m_drawHandler, Penalty(&CGolfPlay::DrawSelect));
    EXPECT_EQ(Ball()->m_lost, 1);
    EXPECT_EQ(play->m_golfer1->m_stroke, 3);
    play->m_windowChoice = 1;
    // Skips the window's opening frames in which a press is ignored, so the next Update takes the
    // choice.
    play->m_stateFrames = 21;
    Press(true);
    play->Update();
    Press(false);
    RunWhile(&CGolfPlay::UpdateSelectDecided, 30);
    EXPECT_EQ(play->m_golfer1->m_stroke, 2) << "the same stroke again, without the penalty";
    EXPECT_EQ(play->m_updateHandler, Penalty(&CGolfPlay::UpdateAddress));
}

// A tutorial shot in practice that is lost or goes into the water opens the practice window; the next shot
// that stops on the course is the player's own and keeps its result.
TEST_F(GolfPenalty, InPracticeALostTutorialShotLeavesTheNextShotItsResultAndThePracticeWindow) {
    const struct {
        const char* what;
        int32_t lost, water;
    } cases[] = {{"out of bounds", 1, 0}, {"in the water", 0, 1}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        AddPlane(37, 0.0f);
        play->m_mode = 2;
        play->m_golfer1->m_stroke = 1;
        play->m_addressPos = {0, 0, 0, 0};
        Ball()->m_pos = {0, 0, -60, 0};
        Ball()->m_lost = c.lost;
        Ball()->m_inWater = c.water;
        Ball()->m_stateHandler = &CGolfBall::PrepareShot;
        play->m_tutorialStep = 1;  // the demonstration's tee shot
        play->m_subFrames = 1;     // the ball has stopped; the flight state winds down
        play->SetUpdateHandler(&CGolfPlay::UpdateBallFlight);
        RunWhile(&CGolfPlay::UpdateBallFlight, 100);
        // The handler is passed by value, so this waits out whichever penalty the flight led to.
        // Both last 41 frames without a press.
        ASSERT_EQ(RunWhile(play->m_updateHandler, 100), 41) << c.what;
        ASSERT_EQ(play->m_updateHandler, Penalty(&CGolfPlay::UpdateSelect)) << c.what;

        // The player's own shot: played from the course, stopping 80 further on.
        Ball()->m_lost = Ball()->m_inWater = 0;
        play->m_addressPos = {0, 0, -30, 0};
        Ball()->m_pos = {0, 0, -110, 0};
        Ball()->m_groundKind = 37;
        Ball()->m_stateHandler = &CGolfBall::PrepareShot;
        // The penalty and the window have advanced the counters, so they are set back to what a
        // flight with a stopped ball starts from.
        play->m_stateFrames = 0;
        play->m_subFrames = 1;
        play->SetUpdateHandler(&CGolfPlay::UpdateBallFlight);
        RunWhile(&CGolfPlay::UpdateBallFlight, 100);
        ASSERT_EQ(play->m_updateHandler, Penalty(&CGolfPlay::UpdateShotResult)) << c.what;
        RunWhile(&CGolfPlay::UpdateShotResult, 100);
        EXPECT_EQ(play->m_updateHandler, Penalty(&CGolfPlay::UpdateSelect)) << c.what;
        EXPECT_EQ(play->m_drawHandler, Penalty(&CGolfPlay::DrawSelect)) << c.what;
        EXPECT_FLOAT_EQ(Ball()->m_pos.z, -110.0f) << "the shot is not taken back: " << c.what;
    }
}

}  // namespace

namespace {

// The starting stroke follows hole 1's par, but the expected 12 and 13 are fixed numbers, so a
// change to that par means changing them too. From the same start, practice ends one stroke lower
// than mode 0.
TEST_F(GolfPenalty, APenaltyPastTheStrokeLimitGivesTheHoleUpAndInPracticeSetsTheNextShotUpFirst) {
    const struct {
        int32_t mode;
        Penalty state;
        int32_t stroke;  // after
    } cases[] = {
        {2, &CGolfPlay::UpdateOutOfBounds, 12},
        {2, &CGolfPlay::UpdateWaterDrop, 12},
        {0, &CGolfPlay::UpdateOutOfBounds, 13},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        AddPlane(37, 0.0f);
        play->m_mode = c.mode;
        play->m_golfer1->m_stroke = mng_golf::kHolePar[1] + 7;
        play->m_addressPos = {0, 0, 0, 0};
        // Only 0.5 from the address, less than one step of the water drop's search, so that case
        // also plays from the address.
        Ball()->m_pos = {0, 0, 0.5f, 0};
        Ball()->m_lost = c.state == Penalty(&CGolfPlay::UpdateOutOfBounds) ? 1 : 0;
        Ball()->m_inWater = 1 - Ball()->m_lost;
        play->SetUpdateHandler(c.state);
        Press(true);
        play->Update();
        Press(false);
        // One Update with the button down goes from the penalty straight to giving up, in practice
        // as well, where a penalty below the limit opens the choice window instead.
        EXPECT_EQ(play->m_updateHandler, Penalty(&CGolfPlay::UpdateGiveUp)) << c.mode;
        EXPECT_EQ(play->m_drawHandler, Penalty(&CGolfPlay::DrawHoleOut));
        EXPECT_EQ(play->m_golfer1->m_stroke, c.stroke) << c.mode;
    }
}

}  // namespace
