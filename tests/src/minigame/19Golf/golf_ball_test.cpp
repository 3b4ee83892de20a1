/*
 * Checks how the golf ball reacts to ground, cup, spin and aim by writing its public fields and
 * reading them back after one call or a whole shot. Contact tests hand a FlatContact directly to
 * SweptContact, OverlapContact or RestTest, so the outcome depends on that contact and the preset
 * fields. Flight tests let StepFlight, SimulateToRest or Update move the ball, over planes laid
 * with AddPlane where ground is needed. A full shot runs ResetBall, SetClub, PrepareShot and
 * SimulateToRest in that order. Several tests put the hole far off to keep the cup handling out of
 * the result.
 */
#include "src/minigame/19Golf/golf_ball.h"

#include <gtest/gtest.h>

#include <cmath>

#include "src/minigame/19Golf/golf_course.h"
#include "tests/src/action/action_fixture.h"
#include "tests/src/minigame/19Golf/golf_frame_rate.h"
#include "tests/src/minigame/19Golf/golf_ground_fixture.h"

namespace {

using mng_golf::CGolfBall;
using mng_golf::GolfVec;
using golf_test::FlatContact;

class GolfBall : public golf_test::GolfGround {
protected:
    void TearDown() override { GolfGround::TearDown(); }
};

// The same ground kind can differ between players: kind 37 has friction 0.015 for player 0 and
// 0.017 for player 1. The landing value is compared as a whole flag word, not as a mask.
struct GroundCase {
    int32_t kind;
    int32_t player;
    float restitution, friction;
    int32_t unplayable;
    uint32_t landing;
};
constexpr GroundCase kGroundCases[] = {
    {36, 0, 0.3f, 0.006f, 0, 0x21000000u},  {37, 0, 0.3f, 0.015f, 0, 0x41000000u},
    {37, 1, 0.28f, 0.017f, 0, 0x41000000u}, {38, 1, 0.17f, 0.018f, 0, 0x10800000u},
    {39, 0, 0.01f, 0.03f, 0, 0x08800000u},  {39, 1, 0.01f, 0.016f, 0, 0x08800000u},
    {40, 1, 0.0f, 0.08f, 1, 0x80800000u},   {45, 1, 0.28f, 0.017f, 0, 0x01400000u},
    {6, 0, 0.4f, 0.003f, 0, 0x02800000u},   {8, 1, 0.3f, 0.006f, 0, 0x04800000u},
    {41, 0, 0.35f, 0.02f, 1, 0x80800000u},  {78, 0, 0.3f, 0.02f, 1, 0x80800000u},
    {80, 1, 0.4f, 0.003f, 1, 0x80800000u},
    // Kinds without values of their own keep the current ground's.
    {3, 0, 0.5f, 0.5f, 1, 0x80800000u},     {77, 1, 0.5f, 0.5f, 1, 0x80800000u},
    {12, 0, 0.5f, 0.5f, 1, 0x80800000u},
};

TEST_F(GolfBall, EachGroundKindSetsItsBounceItsLieAndItsLandingFlags) {
    for (const GroundCase& c : kGroundCases) {
        CGolfBall ball(c.player);
        // A kind that sets nothing has to read back these 0.5 presets, and the all-ones flag word
        // exposes a kind that only adds bits instead of replacing the word.
        ball.m_restitution = 0.5f;
        ball.m_friction = 0.5f;
        ball.m_landingFlags = 0xFFFFFFFFu;
        ball.SetGroundParams(c.kind);
        ball.SetLandingFlags(c.kind);
        EXPECT_FLOAT_EQ(ball.m_restitution, c.restitution) << c.kind << " player " << c.player;
        EXPECT_FLOAT_EQ(ball.m_friction, c.friction) << c.kind << " player " << c.player;
        EXPECT_EQ(CGolfBall::IsUnplayableGround(c.kind), c.unplayable) << c.kind;
        EXPECT_EQ(ball.m_landingFlags, c.landing) << c.kind;
    }
}

// The factor is 1 minus a multiple of the friction, 30 for player 0 and 16 for player 1 in these
// rows. Kind 39 applies a further 0.1: 0.1 x (1 - 30 x 0.03) = 0.01, which leaves 0.002 of an
// incoming 0.2.
struct BounceCase {
    int32_t player;
    int32_t kind;
    float horizontalFactor;  // of the incoming horizontal speed
};
constexpr BounceCase kBounceCases[] = {
    {0, 37, 0.55f},                  // 1 - 30 x 0.015
    {1, 37, 1.0f - 16.0f * 0.017f},  // the player's ball loses speed by its own friction
    {0, 38, 1.0f - 30.0f * 0.02f},
    {0, 39, 0.1f * (1.0f - 30.0f * 0.03f)},
};

TEST_F(GolfBall, ASweptBounceKeepsTheHorizontalSpeedTheGroundAllows) {
    for (const BounceCase& c : kBounceCases) {
        CGolfBall ball(c.player);
        ball.m_loft = 20;
        ball.m_pos = {0, 0.5f, 0, 0};
        // The hole is about 70 away, out of reach of the cup check that a contact also makes.
        ball.m_holePos = {50, 0, 50, 0};
        ball.m_vel = {0.2f, -0.1f, 0.1f, 0};
        EXPECT_FALSE(ball.SweptContact(FlatContact(c.kind)));
        EXPECT_NEAR(ball.m_vel.x, 0.2f * c.horizontalFactor, 1e-5f) << c.kind << " player " << c.player;
        EXPECT_NEAR(ball.m_vel.z, 0.1f * c.horizontalFactor, 1e-5f) << c.kind << " player " << c.player;
        EXPECT_GT(ball.m_vel.y, 0.0f) << "the ball bounces up";
        EXPECT_EQ(ball.m_groundKind, c.kind);
        EXPECT_EQ(ball.m_contactCount, 1);
    }
}

TEST_F(GolfBall, AShotIntoWaterEndsTheSimulationAtOnceAndTheBallIsNotDrawn) {
    AddPlane(mng_golf::GroundWater, 0.0f);
    CGolfBall ball(1);
    ball.ResetBall();
    ball.m_pos = {0, 0.3f, 0, 0};
    ball.m_holePos = {100, 0, 100, 0};
    ball.SetClub(300, 20, 1.0f);
    ball.PrepareShot();
    // Water is an outcome of its own: m_inWater is set while m_lost stays 0, so the two fields
    // have to be read separately.
    ball.SimulateToRest();
    EXPECT_EQ(ball.m_inWater, 1);
    EXPECT_EQ(ball.m_groundKind, mng_golf::GroundWater);
    EXPECT_EQ(ball.m_lost, 0);
    EXPECT_EQ(ball.m_simulating, 0);
    ball.HideBallIfSunk();
    EXPECT_EQ(ball.m_entity->m_geometry->m_visible, 0);
}

TEST_F(GolfBall, AShotOnTheFairwayComesToRestOnAPlayableLie) {
    AddPlane(mng_golf::GroundFairway, 0.0f);
    CGolfBall ball(1);
    ball.ResetBall();
    ball.m_pos = {0, mng_golf::kBallRadius, 0, 0};
    // The hole lies off to the side, yet the ball is expected to stay within 0.5 of x = 0, because
    // the heading and not the hole sets the direction of the shot.
    ball.m_holePos = {100, 0, -300, 0};
    ball.SetClub(1500, 20, 1.0f);
    ball.PrepareShot();
    ball.SimulateToRest();
    EXPECT_TRUE(ball.IsAtRest());
    EXPECT_EQ(ball.m_lost, 0);
    EXPECT_EQ(ball.m_groundKind, mng_golf::GroundFairway);
    EXPECT_NEAR(ball.m_pos.y, mng_golf::kBallRadius, 0.01f);
    EXPECT_LT(ball.m_pos.z, -20.0f) << "the ball flew forward along the heading";
    EXPECT_NEAR(ball.m_pos.x, 0.0f, 0.5f);
}

TEST_F(GolfBall, ASlowBallInsideTheCupZoneNeverStartsItsRestCount) {
    CGolfBall ball(1);
    ball.m_holePos = {0, -0.1f, 0, 0};  // the cup point 0.18 above lies 0.058 over the ball's centre
    ball.m_pos = {0, mng_golf::kBallRadius, 0, 0};
    // At 0.001 the ball is slower than the 0.003 handed to RestTest, so its speed is no obstacle
    // to resting. Being in the cup zone keeps the counter at 40, and the call also takes
    // m_cupState from 1 to 0.
    ball.m_vel = {0.001f, 0, 0, 0};
    ball.m_cupState = 1;
    ball.m_restCounter = 40;
    ball.StartFlight();
    EXPECT_FALSE(ball.RestTest(FlatContact(mng_golf::GroundGreen), 50, 0.003f));
    EXPECT_EQ(ball.m_cupState, 0);
    EXPECT_FLOAT_EQ(ball.m_restCounter, 40);
    EXPECT_FALSE(ball.IsAtRest());
}

TEST_F(GolfBall, ABallComingToRestWithinTheCupZoneIsSnappedIntoTheCup) {
    AddPlane(mng_golf::GroundGreen, 0.0f);
    struct Case {
        // The x of the contact point, not of the ball: the ball stands at 0.2 in both rows, so the
        // contact point decides between holed and resting on the green.
        float contactX;
        bool holed;
    } cases[] = {{0.05f, true}, {0.3f, false}};
    for (const Case& c : cases) {
        CGolfBall ball(1);
        ball.m_holePos = {0, -0.1f, 0, 0};  // the cup point lies at 0.08
        ball.m_pos = {0.2f, mng_golf::kBallRadius, 0, 0};
        ball.m_vel = {0.001f, 0, 0, 0};
        // The count already equals the 50 passed to RestTest, so a single call completes the rest.
        ball.m_restCounter = 50;
        // Starting with m_lost set shows that coming to rest judges the lie anew.
        ball.m_lost = 1;
        ball.StartFlight();
        mng_golf::GolfContact contact = FlatContact(mng_golf::GroundGreen, c.contactX);
        contact.position.y = 0.02f;  // touching the green: the settle pushes the ball out
        EXPECT_TRUE(ball.RestTest(contact, 50, 0.003f));
        EXPECT_TRUE(ball.IsAtRest());
        EXPECT_EQ(ball.m_vel.x, 0.0f);
        EXPECT_EQ(ball.m_holeState, c.holed ? 1 : 0) << c.contactX;
        EXPECT_EQ(ball.m_lost, 0) << "the green is a playable lie";
        if (c.holed) {
            // The expected height is that of m_holePos itself, -0.1, and not the 0.08 of the cup
            // point.
            EXPECT_EQ(ball.m_pos.y, -0.1f) << "snapped onto the cup";
        } else {
            EXPECT_GT(ball.m_pos.y, mng_golf::kBallRadius) << "pushed out of the green";
            EXPECT_LT(ball.m_pos.y, mng_golf::kBallRadius + 0.01f);
        }
    }
}

TEST_F(GolfBall, AContactOverTheCupHolesTheBallEvenWhenItBouncesOut) {
    CGolfBall ball(1);
    ball.m_holePos = {0, 0, 0, 0};
    ball.m_pos = {0, 0.05f, 0, 0};
    ball.m_vel = {0.05f, -0.05f, 0, 0};
    // Starting at 2 rather than 0 shows that the contact writes 1 over an earlier state as well.
    ball.m_holeState = 2;
    ball.SweptContact(FlatContact(mng_golf::GroundGreen));
    EXPECT_EQ(ball.m_holeState, 1);
}

TEST_F(GolfBall, ABallLeavingTheCupZoneWithoutDroppingIsALipOut) {
    CGolfBall ball(1);
    ball.m_holePos = {0, 0, 0, 0};
    ball.m_pos = {0.3f, 5.0f, 0, 0};
    ball.m_vel = {0.01f, 0, 0, 0};
    // The state still says 1 although the ball is already 0.3 to the side and 5 up, so a single
    // step has to notice the exit.
    ball.m_cupState = 1;
    ball.StartFlight();
    ball.StepFlight();
    EXPECT_EQ(ball.m_cupState, 2);
    EXPECT_EQ(ball.m_holeState, 0);
}

TEST_F(GolfBall, ALipOutTakenByThePlayFlowLetsOnlyTheOverlapTestStopTheBall) {
    // Pass-through ground tells the two tests apart: a swept contact also drops the friction to 0.01.
    AddPlane(77, 0.0f);
    // State 3 is the lip-out already taken, 0 the ordinary case. In both, a fall of 0.5 a tick
    // from 0.03 crosses the plane, so the pass-through is recorded either way and the friction
    // alone tells which test found the ground.
    for (int32_t cupState : {0, 3}) {
        CGolfBall ball(1);
        ball.m_holePos = {50, 0, 50, 0};
        ball.m_pos = {0, 0.03f, 0, 0};
        ball.m_vel = {0, -0.5f, 0, 0};
        ball.m_cupState = cupState;
        ball.StartFlight();
        ball.StepFlight();
        EXPECT_EQ(ball.m_passThroughDone, 1) << cupState;
        EXPECT_EQ(ball.m_groundKind, 77) << cupState;
        EXPECT_EQ(ball.m_friction == 0.01f, cupState == 0) << "swept contacts count unless the lip-out was taken";
    }
}

// The limit is 4 minus the margin on either side of the centre: margin 1 allows three steps, from
// 0 to 3, and margin 4 allows none.
struct NudgeCase {
    int32_t margin;
    int32_t steps;  // nudges that move before the limit
};
constexpr NudgeCase kNudgeCases[] = {{0, 4}, {1, 3}, {3, 1}, {4, 0}};

TEST_F(GolfBall, ImpactOffsetNudgesStopAtTheMarginsLimitOnEveryAxis) {
    using Nudge = int32_t (CGolfBall::*)(int32_t);
    // The checks below depend on this order: even entries move up and odd ones down, the first two
    // on x and the last two on y.
    const Nudge nudges[4] = {&CGolfBall::NudgeImpactXPlus, &CGolfBall::NudgeImpactXMinus,
                             &CGolfBall::NudgeImpactYPlus, &CGolfBall::NudgeImpactYMinus};
    for (const NudgeCase& c : kNudgeCases)
        for (int32_t d = 0; d < 4; ++d) {
            // A new ball for each direction starts from the centre, so the number of steps taken
            // equals the offset reached.
            CGolfBall ball(1);
            for (int32_t i = 0; i < c.steps; ++i) EXPECT_EQ((ball.*nudges[d])(c.margin), 1) << c.margin << " " << d;
            const GolfVec before = ball.m_impactOffset;
            const GolfVec aim = ball.m_aimDir;
            EXPECT_EQ((ball.*nudges[d])(c.margin), 0) << c.margin << " " << d;
            EXPECT_EQ(ball.m_impactOffset.x, before.x);
            EXPECT_EQ(ball.m_impactOffset.y, before.y);
            EXPECT_EQ(ball.m_aimDir.z, aim.z) << "a refused nudge leaves the aim";
            const float reached = d == 0 || d == 2 ? float(c.steps) : -float(c.steps);
            EXPECT_EQ(d < 2 ? ball.m_impactOffset.x : ball.m_impactOffset.y, reached) << c.margin << " " << d;
        }
}

TEST_F(GolfBall, ClearingTheOffsetReturnsBothAxesToTheCentre) {
    CGolfBall ball(1);
    ball.ResetBall();
    // One axis is negative and the other positive, so clearing has to work from both sides of the
    // centre.
    ball.SetImpactOffset(GolfVec{-3, 2, 0, 0}, 0);
    EXPECT_EQ(ball.m_impactOffset.x, -3.0f);
    EXPECT_EQ(ball.m_impactOffset.y, 2.0f);
    ball.ClearImpactOffset();
    EXPECT_EQ(ball.m_impactOffset.x, 0.0f);
    EXPECT_EQ(ball.m_impactOffset.y, 0.0f);
}

// Offset and loft both have to qualify: offset -3 runs back with loft 20 but not with 12, and
// offset -2 does not run back even with loft 30.
struct SpinCase {
    float offsetY;
    float loft;
    bool spinsBack;
};
constexpr SpinCase kSpinCases[] = {{-3, 20, true}, {-4, 30, true}, {-3, 12, false}, {-1, 30, false}, {-2, 30, false}};

TEST_F(GolfBall, StrongBackSpinOnALoftedClubRunsASlowBallBackOnce) {
    for (const SpinCase& c : kSpinCases) {
        CGolfBall ball(1);
        ball.m_loft = c.loft;
        ball.m_holePos = {50, 0, 50, 0};
        ball.m_impactOffset.y = c.offsetY;
        ball.m_pos = {0, mng_golf::kBallRadius, 0, 0};
        ball.m_vel = {0.02f, 0, 0, 0};
        ball.OverlapContact(FlatContact(mng_golf::GroundGreen));
        EXPECT_EQ(ball.m_vel.x < 0.0f, c.spinsBack) << c.offsetY << " loft " << c.loft << " vx " << ball.m_vel.x;
        // The first contact uses up the spin in the rows that do not run back as well, so a later
        // contact cannot start it.
        EXPECT_EQ(ball.m_contactCount, mng_golf::kSpinSpent) << "the spin is spent";
        // The next contact no longer spins the ball.
        const float vx = ball.m_vel.x;
        // The sign is compared and not the speed, which the second contact may still change.
        ball.OverlapContact(FlatContact(mng_golf::GroundGreen));
        EXPECT_EQ(ball.m_vel.x < 0.0f, vx < 0.0f) << c.offsetY << " loft " << c.loft;
    }
}

TEST_F(GolfBall, APlayersPuttFollowsTheGreenOneMetreAheadAndOtherGroundLeavesTheAim) {
    struct Case {
        int32_t kind;
        int32_t player;
        bool follows;
    } cases[] = {{mng_golf::GroundGreen, 1, true}, {mng_golf::GroundFairway, 1, false}, {mng_golf::GroundGreen, 0, false}};
    for (const Case& c : cases) {
        // Each case needs its plane alone in the world, or the ground found ahead could belong to
        // an earlier case.
        ctt::empty_collision_world();
        // With a slope of 0.1 the ground one metre ahead lies 0.1 lower, so the followed aim is
        // (0, -0.1, -1) made unit length, about -0.0995 in y and -0.995 in z.
        AddPlane(c.kind, 0.0f, 0.1f);  // falls toward -z
        CGolfBall ball(c.player);
        ball.ResetBall();
        ball.SetClub(510, 0, 1.0f);
        ball.m_pos = {0, mng_golf::kBallRadius, 0, 0};
        // The ball's own lie is the green in all three cases, so the plane's kind and the player
        // make the difference.
        ball.m_groundKind = mng_golf::GroundGreen;
        const GolfVec aim = ball.m_aimDir;
        ball.PrepareShot();
        if (c.follows) {
            EXPECT_LT(ball.m_aimDir.y, -0.05f) << "the putt runs down the slope";
            EXPECT_NEAR(ball.m_aimDir.z, -0.99f, 0.01f);
        } else {
            EXPECT_FLOAT_EQ(ball.m_aimDir.y, aim.y) << c.kind << " player " << c.player;
            EXPECT_FLOAT_EQ(ball.m_aimDir.z, aim.z) << c.kind << " player " << c.player;
        }
    }
}

TEST_F(GolfBall, PassThroughGroundSlowsTheBallOnceBetweenResetsNotOnceAShot) {
    for (int32_t kind : {77, 79}) {
        CGolfBall ball(1);
        ball.ResetBall();
        ball.m_pos = {0, 1, 0, 0};
        ball.m_holePos = {50, 0, 50, 0};
        ball.m_vel = {0.1f, -0.1f, 0, 0};
        ball.SweptContact(FlatContact(kind));
        // A swept contact keeps 0.3 of the horizontal speed, while the overlap contact at the end
        // of the loop keeps 0.7, taking 0.1 to 0.07.
        EXPECT_NEAR(ball.m_vel.x, 0.03f, 1e-6f) << kind;
        EXPECT_FLOAT_EQ(ball.m_friction, 0.01f);
        ball.PrepareShot();  // a new shot keeps the damping spent
        ball.m_vel = {0.1f, -0.1f, 0, 0};
        ball.SweptContact(FlatContact(kind));
        EXPECT_NEAR(ball.m_vel.x, 0.1f, 1e-6f) << kind;
        // ResetBall arms the damping again; without it the overlap contact would leave 0.1, as the
        // second swept contact did.
        ball.ResetBall();
        ball.m_vel = {0.1f, -0.1f, 0, 0};
        ball.OverlapContact(FlatContact(kind));
        EXPECT_NEAR(ball.m_vel.x, 0.07f, 1e-6f) << kind;
    }
}

TEST_F(GolfBall, HeadingWrapsPastAFullTurnAndSettingTheSameHeadingChangesNothing) {
    CGolfBall ball(1);
    ball.ResetBall();
    ball.Turn(370);
    EXPECT_FLOAT_EQ(ball.m_heading, 10.0f);
    const GolfVec aim = ball.m_aimDir;
    // The aim is raised by 20 degrees here, so x is 0.1736 x -0.9397, about -0.163: a positive
    // heading turns the aim toward -x.
    EXPECT_NEAR(aim.x, std::sin(mng_golf::DegToRad(10)) * -std::cos(mng_golf::DegToRad(20)), 1e-4f);
    ball.SetHeading(10);
    EXPECT_FLOAT_EQ(ball.m_aimDir.x, aim.x);
    EXPECT_FLOAT_EQ(ball.m_aimDir.z, aim.z);
    // 10 - 380 is -370, and the wrap adds one full turn to give -10. A negative heading keeps its
    // sign and does not become 350.
    ball.Turn(-380);
    EXPECT_FLOAT_EQ(ball.m_heading, -10.0f);
}

// The flight runs inside the action manager's frame: a frame covers a whole tick of flight in the 30-fps
// display mode or on a slow display, and half a tick in the 60-fps mode.
TEST_F(GolfBall, HalfRateFramesRunTwiceTheFlight) {
    // The ball moves 0.5 a tick, so half a tick gives 0.25 and a whole one 0.5. The last row shows
    // that a slow display outweighs the 60-fps mode.
    const struct {
        const char* what;
        int32_t fpsMode;
        bool slowDisplay;
        float travelled;
    } cases[] = {
        {"60-fps mode", 1, false, 0.25f},
        {"30-fps mode", 0, false, 0.5f},
        {"60-fps mode on a slow display", 1, true, 0.5f},
    };
    for (const auto& c : cases) {
        golf_test::GolfFrameRate rate(c.fpsMode, c.slowDisplay);
        CGolfBall ball(1);
        ball.m_holePos = {50, 0, 50, 0};
        ball.m_pos = {0, 10, 0, 0};
        ball.m_vel = {0.5f, 0, 0, 0};
        ball.StartFlight();
        auto* golf = new ProbeAction(1, 0);
        golf->onUpdate = [&] { ball.Update(); };
        rate.Manager()->RunFrame();
        EXPECT_NEAR(ball.m_pos.x, c.travelled, 0.01f) << c.what;
        // The probe's lambda holds a reference to ball, so the probe has to be gone before ball
        // leaves scope at the end of the pass.
        golf->DestroyNow();
        rate.Manager()->FlushDestroyQueue();
    }
}

}  // namespace
