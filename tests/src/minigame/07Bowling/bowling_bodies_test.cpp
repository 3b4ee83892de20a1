/*
 * Checks the bowling physics bodies from the bottom up: the shared rigid-body state and impulse
 * maths first, then the ball's throw and hook, the pins' fall and cue rules, and last the link
 * between a body's pose and its drawn model. Most tests build a body or set on the stack, put it
 * in a known pose, run one operation and compare fields with values that can be worked out by
 * hand. Sets that create their balls or pins are told to destroy them before the test ends. The
 * sound manager and the matrix stack outlive a single test, so tests that change them put them
 * back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/minigame/07Bowling/bowling_ball.h"
#include "src/minigame/07Bowling/bowling_lane.h"
#include "src/minigame/07Bowling/bowling_pin.h"
#include "src/minigame/07Bowling/bowling_sound.h"
#include "tests/src/minigame/07Bowling/bowling_stage_scene.h"
#include "tests/support/bowling_sound_recorder.h"

namespace {

using namespace mng_bowling;

constexpr float kPi = 3.14159265f;

TEST(BowlingBodies, RestoreAfterSaveReturnsTheSavedStateExactly) {
    CObject body(kBowlingMaterialPin);
    body.SetPosition({1.25f, 0.5f, -3.0f, 0});
    body.SetVelocity({3.0f, -1.0f, 0.25f, 0});
    body.SetAngularVelocity({0.5f, 2.0f, -1.5f, 0});
    body.SetOrientation(QuatNormalise({0.1f, 0.2f, 0.3f, 0.9f}));
    const Float4 p = body.position, v = body.velocity, w = body.angularVelocity, q = body.orientation;
    body.ClearSavedState();
    body.SaveState();
    for (int i = 0; i < 50; ++i) {
        body.ApplyGravity();
        body.Integrate(0.01f);
    }
    // Proves the fifty steps really moved the body, so the restore below has something to undo. At
    // 3.0 per second for 50 steps of 0.01, x goes from 1.25 to about 2.75.
    ASSERT_NE(body.position.x, p.x);
    body.RestoreState();
    const Float4 got[4] = {body.position, body.velocity, body.angularVelocity, body.orientation};
    const Float4 want[4] = {p, v, w, q};
    // The comparison is exact because a restore copies values and has no rounding to excuse. The
    // printed index tells which part differs: 0 position, 1 velocity, 2 angular velocity, 3
    // orientation.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got[i].x, want[i].x) << i;
        EXPECT_EQ(got[i].y, want[i].y) << i;
        EXPECT_EQ(got[i].z, want[i].z) << i;
        EXPECT_EQ(got[i].w, want[i].w) << i;
    }
}

TEST(BowlingBodies, MaterialTableAndImmovableBodies) {
    struct Case {
        int index;
        float mass, restitution, dynamicFriction, stick, staticFriction;
    };
    // Row 3 uses the largest finite float as its mass, so dividing by it gives practically zero
    // without needing a special case for infinity.
    const Case cases[] = {
        {0, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f},
        {1, 1.588f, 0.8f, 0.15f, 0.25f, 0.1f},
        {2, 5.4f, 0.75f, 0.05f, 0.1f, 0.1f},
        {3, 3.4028235e+38f, 0.4f, 0.1f, 0.2f, 0.25f},
    };
    for (const Case& c : cases) {
        CObject b(c.index);
        EXPECT_EQ(b.GetMass(), c.mass) << c.index;
        EXPECT_EQ(b.GetRestitution(), c.restitution) << c.index;
        EXPECT_EQ(b.GetDynamicFriction(), c.dynamicFriction) << c.index;
        EXPECT_EQ(b.GetStickFactor(), c.stick) << c.index;
        EXPECT_EQ(b.GetStaticFriction(), c.staticFriction) << c.index;
        EXPECT_EQ(b.IsActive(), 0);
    }
    CObject fixed(kBowlingMaterialFixed);
    fixed.ApplyImpulse({0, 0, 0, 0}, {100, 0, 0, 0});
    // An impulse of 100 divided by a mass of 3.4e38 is about 2.9e-37, ten times under this bound.
    // An inverse mass of exactly zero would pass as well.
    EXPECT_LT(std::fabs(fixed.velocity.x), 3e-36f);
}

TEST(BowlingBodies, IntegrateTurnsAboutTheAngularVelocityOnlyAboveTheThreshold) {
    CObject slow(kBowlingMaterialMarks);
    // Just below the turning threshold. The x check is the telling one: a half angle of 2.5e-5
    // would show up in x, while its cosine still rounds to 1.0f in w.
    slow.SetAngularVelocity({5e-5f, 0, 0, 0});
    slow.Integrate(1.0f);
    EXPECT_EQ(slow.orientation.w, 1.0f);
    EXPECT_EQ(slow.orientation.x, 0.0f);
    CObject turning(kBowlingMaterialMarks);
    turning.SetVelocity({1, 2, 3, 0});
    turning.SetAngularVelocity({0, kPi, 0, 0});
    turning.Integrate(0.5f);  // a quarter turn about y
    EXPECT_FLOAT_EQ(turning.position.z, 1.5f);
    const Float4 x = QuatRotate(turning.orientation, {1, 0, 0, 0});
    EXPECT_NEAR(x.x, 0.0f, 1e-6f);
    // A positive turn about y carries +x to -z, so the sign here fixes the handedness of the
    // rotation.
    EXPECT_NEAR(x.z, -1.0f, 1e-6f);
}

TEST(BowlingBodies, ImpulseAtAnOffsetSpinsTheBody) {
    CObject b(kBowlingMaterialMarks);
    b.UpdateWorldInertia();
    b.ApplyImpulse({0, 1, 0, 0}, {1, 0, 0, 0});
    EXPECT_FLOAT_EQ(b.velocity.x, 1.0f);
    EXPECT_FLOAT_EQ(b.angularVelocity.z, -1.0f);  // r x J = (0,1,0) x (1,0,0)
    // The denominator is the inverse mass plus the turning share along the impulse: 1 + 1 = 2. It
    // agrees with the point velocity below, where the body's own 1 and the spin's (0,0,-1) x
    // (0,1,0) = (1,0,0) add up to 2, the change a unit impulse makes at that point.
    EXPECT_FLOAT_EQ(b.GetImpulseDenominator({0, 1, 0, 0}, {1, 0, 0, 0}), 2.0f);
    const Float4 pv = b.GetPointVelocity({0, 1, 0, 0});
    EXPECT_FLOAT_EQ(pv.x, 2.0f);
}

TEST(BowlingBall, ThrowSettersAndHook) {
    CBowlingBowl ball(1);
    ball.SetMassAndRadius(5.4f, 0.11f);
    // Solid sphere inertia, two fifths of m r squared: 0.4 * 5.4 * 0.0121 is about 0.0261.
    EXPECT_FLOAT_EQ(ball.localInertia.m[0][0], 0.4f * 5.4f * 0.11f * 0.11f);
    EXPECT_FLOAT_EQ(ball.localInverseInertia.m[1][1], 1.0f / (0.4f * 5.4f * 0.11f * 0.11f));
    EXPECT_FLOAT_EQ(ball.sphere.Radius(), 0.11f);
    ball.SetVelocityVector({3, 0, 4, 0});
    ball.SetAngularVelocity({1, 1, 1, 0});
    // The speed setting runs from 0 to 1 and gives 5 to 8 at its ends. It keeps the direction
    // already set, here (0.6, 0, 0.8), and clears the spin, so direction must come before speed
    // and spin after it.
    ball.SetThrowSpeed(1.0f);
    EXPECT_FLOAT_EQ(ball.velocity.x, 8.0f * 0.6f);
    EXPECT_FLOAT_EQ(ball.velocity.z, 8.0f * 0.8f);
    EXPECT_EQ(ball.angularVelocity.y, 0.0f);
    ball.SetThrowSpeed(0.0f);
    EXPECT_FLOAT_EQ(Length3(ball.velocity), 5.0f);

    ball.SetSpin(0.0f);
    EXPECT_EQ(ball.hookFactor, 0.0f);
    ball.flags |= kBallFlagHookPending;
    ball.SetAngularVelocity({2, 0, 0, 0});
    // The pending flag is used up by one Integrate even when the hook factor is zero, and the spin
    // then stays as it was.
    ball.Integrate(0.01f);
    EXPECT_EQ(ball.angularVelocity.x, 2.0f);
    EXPECT_EQ(ball.flags & kBallFlagHookPending, 0u);

    ball.SetSpin(0.5f);
    EXPECT_EQ(ball.hookFactor, -0.5f);
    EXPECT_FLOAT_EQ(ball.angularVelocity.x, -0.5f * 25.132742f);
    const float before = ball.angularVelocity.x;
    ball.flags |= kBallFlagHookPending;
    ball.Integrate(0.01f);
    // The step uses the size of the spin, so the hook factor alone decides the sign: -12.566 - 0.5
    // * 0.01 * 12.566 is about -12.629.
    EXPECT_FLOAT_EQ(ball.angularVelocity.x, before + -0.5f * 0.01f * std::fabs(before));
    EXPECT_EQ(ball.sphere.position.x, ball.position.x);

    ball.SetThrowDirection(0.0f);
    EXPECT_FLOAT_EQ(ball.aimGuide.direction.x, 1.0f);
    ball.flags = 7;
    ball.SetActive(1);
    ball.Deactivate();
    EXPECT_EQ(ball.flags, 0u);
    EXPECT_EQ(ball.IsActive(), 0);
    EXPECT_EQ(ball.IsGeometryShown(), 0);
}

TEST(BowlingBall, InPlayListRefusesDuplicatesAndAnEleventhValue) {
    CBowlingBallSet set;
    ASSERT_EQ(set.CreateBalls(), 1);
    set.PutInPlay(set.balls[0]);
    set.PutInPlay(set.balls[0]);
    EXPECT_EQ(set.inPlay.Count(), 1u);
    EXPECT_EQ(set.balls[0]->IsActive(), 1);
    EXPECT_EQ(set.inPlay.PushBack(set.balls[0]), 0);

    // Holds pointers only, with room for ten. Nine balls from the set and one extra fill it, so
    // the next push returns 0 and changes nothing.
    shtl::List<CBowlingBowl, 10> list;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(list.PushBack(set.balls[i]), 1);
    CBowlingBowl extra1(1), extra2(1);
    EXPECT_EQ(list.PushBack(&extra1), 1);
    EXPECT_EQ(list.PushBack(&extra2), 0);
    EXPECT_EQ(list.Count(), 10u);
    list.Remove(set.balls[4]);
    EXPECT_EQ(list.Count(), 9u);
    // Removal closes the gap and keeps the order: balls[5] moves from slot 5 to 4, which frees
    // slot 9 for the next push.
    EXPECT_EQ(list.At(4), set.balls[5]);
    EXPECT_EQ(list.PushBack(&extra2), 1);
    EXPECT_EQ(list.At(9), &extra2);

    set.PutInPlay(set.balls[1]);
    set.PutInPlay(set.balls[2]);
    set.balls[1]->Deactivate();
    set.PruneInactive();
    ASSERT_EQ(set.inPlay.Count(), 2u);
    EXPECT_EQ(set.inPlay.At(0), set.balls[0]);
    EXPECT_EQ(set.inPlay.At(1), set.balls[2]);
    set.DestroyBalls();
    EXPECT_EQ(set.balls[0], nullptr);
}

// A pin standing upright at base point p, turned by deg degrees about the lane axis x.
void Tilt(CBowlingPin& pin, float deg) {
    // Degrees to half the angle in radians, as a quaternion needs: 33 degrees gives 0.288. The
    // bounds and shapes are derived from the pose, so a pin must be positioned before it is
    // tilted.
    const float half = deg * kPi / 360.0f;
    pin.SetOrientation({std::sin(half), 0, 0, std::cos(half)});
    pin.UpdateBounds();
    pin.UpdateShapes();
}

CCollision::CQuad Deck() {
    CCollision::CQuad q;
    // A 2 by 2 square at height 0 centred on the origin, with its corners given in order round the
    // edge.
    CCollision::InitQuadFull(q, {-1, 0, -1, 0}, {-1, 0, 1, 0}, {1, 0, 1, 0}, {1, 0, -1, 0});
    return q;
}

TEST(BowlingPins, TiltedThirtyThreeDegreesStandsAndThirtyFourIsDown) {
    CBowlingPinSet set;
    set.CreatePins(1);
    set.SetStandingMask(3);
    // Both pins stand on the deck, so tilt alone decides. Their up components are cos 33 = 0.839
    // and cos 34 = 0.829, and the limit lies between them.
    for (CBowlingPin* p : set.pins) p->SetPosition({0, 0, 0, 0});
    Tilt(*set.pins[0], 33.0f);
    Tilt(*set.pins[1], 34.0f);
    EXPECT_EQ(set.CountFallen(), 1);
    EXPECT_EQ(set.UpdateFallenMask(Deck()), 1);
    EXPECT_EQ(set.standingMask, 1u);
    set.DestroyPins();
}

TEST(BowlingPins, PinOffTheDeckIsDownOnlyForTheMaskUpdate) {
    CBowlingPinSet set;
    set.CreatePins(1);
    set.SetStandingMask(1);
    EXPECT_EQ(set.pins[0]->IsActive(), 1);
    set.pins[0]->SetPosition({3, 0, 0, 0});
    Tilt(*set.pins[0], 0.0f);
    // Counting looks at tilt alone and leaves the mask as it is; only the mask update also tests
    // the deck, which ends at x = 1 while this pin is at x = 3.
    EXPECT_EQ(set.CountFallen(), 0);
    EXPECT_EQ(set.standingMask, 1u);
    EXPECT_EQ(set.UpdateFallenMask(Deck()), 1);
    EXPECT_EQ(set.standingMask, 0u);
    EXPECT_EQ(set.UpdateFallenMask(Deck()), 0);  // empty mask
    set.DestroyPins();
}

TEST(BowlingPins, ShapesFollowTheBody) {
    CBowlingPin pin(0, 0);
    pin.SetPosition({2, 0, 1, 0});
    // SetPosition takes the base point, but position holds the centre of mass, 0.148796 higher on
    // an upright pin.
    EXPECT_FLOAT_EQ(pin.position.y, 0.148796f);
    Tilt(pin, 0.0f);
    EXPECT_NEAR(pin.axis.a.y, 0.0f, 1e-6f);
    EXPECT_NEAR(pin.axis.b.y, 0.381f, 1e-6f);
    EXPECT_NEAR(pin.bounds.position.y, 0.19f, 1e-6f);
    EXPECT_NEAR(pin.spheres[11].position.y, 0.381f * 0.910995f, 1e-6f);
    EXPECT_NEAR(pin.spheres[0].position.x, 2.0f - 0.016f, 1e-6f);
    EXPECT_NEAR(pin.spheres[3].position.z, 1.0f - 0.016f, 1e-6f);
    // Lying along -z (turned 90 degrees about x): the top points along +z... or -z by the turn's sense.
    Tilt(pin, 90.0f);
    EXPECT_NEAR(pin.UpComponent(), 0.0f, 1e-5f);
}

TEST(BowlingPins, IntegrateClampsTheSpinAndMarksRest) {
    CBowlingPin pin(0, 0);
    pin.Integrate(0.001f);
    EXPECT_TRUE(pin.pinFlags & kPinFlagAtRest);
    pin.SetAngularVelocity({20, 0, 0, 0});
    pin.Integrate(0.001f);
    EXPECT_FALSE(pin.pinFlags & kPinFlagAtRest);
    // The limit applies to the length of the spin vector: 20 is cut to 9.424778.
    EXPECT_NEAR(Length3(pin.angularVelocity), 9.424778f, 1e-5f);
}

TEST(BowlingPins, HitCueByThePinsInTheBallsPathOncePerThrow) {
    zelk_test::BowlingSound sound;
    CBowlingSoundManager::Set(&sound.manager);
    struct Case {
        int pinsInPath;
        int cue;
    };
    // Up to three pins in the path give cue 10, exactly four give 11, and five or more give 12. An
    // empty path still gives 10 once a pin has been touched.
    const Case cases[] = {{0, 10}, {3, 10}, {4, 11}, {5, 12}, {7, 12}};
    for (const Case& c : cases) {
        CBowlingPinSet set;
        set.CreatePins(1);
        set.SetStandingMask(1023);
        set.ActivateStandingPins();
        for (int i = 0; i < 10; ++i)  // in the path: along x ahead of the ball; the rest far to the side
            set.pins[i]->SetPosition({1.0f + 0.3f * i, 0, i < c.pinsInPath ? 0.0f : 3.0f, 0});
        CBowlingBowl ball(1);
        ball.SetMassAndRadius(5.4f, 0.11f);
        ball.SetPosition({0, 0.11f, 0, 0});
        ball.firstPinContactVelocity = {6, 1, 0, 0};
        EXPECT_EQ(set.PlayPinHitCue(&ball), -1) << "no pin touched yet";
        ball.flags |= kBallFlagPinTouched;
        EXPECT_EQ(set.PlayPinHitCue(&ball), c.cue) << c.pinsInPath;
        // The cue plays once, then -1 comes back until ResetCueFlag arms it again.
        EXPECT_EQ(set.PlayPinHitCue(&ball), -1);
        set.ResetCueFlag();
        EXPECT_EQ(set.PlayPinHitCue(&ball), c.cue);
        set.DestroyPins();
    }
    EXPECT_EQ(sound.played.front(), 10);
    // The recorder is local to this test, so its manager must be unset before it goes out of
    // scope.
    CBowlingSoundManager::Set(nullptr);
}

TEST(BowlingPins, MaskOperations) {
    zelk_test::BowlingStageScene scene;  // the pins show their models
    CBowlingPinSet set;
    set.CreatePins(0);
    EXPECT_EQ(set.pinCount, 10);
    EXPECT_EQ(set.pins[9]->index, 9);
    set.SetStandingMask(0b101);
    // Setting the mask 0b101 chooses pins 0 and 2 but puts none in play; ActivateStandingPins does
    // that.
    EXPECT_EQ(set.inPlay.Count(), 0u);
    EXPECT_EQ(set.pins[1]->IsActive(), 0);
    set.ActivateStandingPins();
    EXPECT_EQ(set.inPlay.Count(), 2u);
    // Dropping bit 2 by hand makes pin 2 count as fallen, so hiding switches it off and the prune
    // then takes it out of play.
    set.standingMask = 1;
    set.HideFallenPins();
    EXPECT_EQ(set.pins[2]->IsActive(), 0);
    EXPECT_EQ(set.pins[2]->IsGeometryShown(), 0);
    EXPECT_EQ(set.pins[0]->IsGeometryShown(), 1);
    set.PruneInactive();
    EXPECT_EQ(set.inPlay.Count(), 1u);
    set.DestroyPins();
}

}  // namespace

namespace {

using namespace mng_bowling;

// Column-major 4x4 matrix times a point: the translation sits in elements 12 to 14 and the input's
// w is taken as 1.
Float4 Transform(const float* m, Float4 p) {
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14], 0};
}

TEST(BowlingDraw, TheModelMatrixPutsTheCentreOfMassAtThePositionAndDrawsOnce) {
    zelk_test::BowlingStageScene scene;
    CBowlingPin pin(0, 0);
    pin.SetPosition({1, 0, 2, 0});
    const float half = 0.3f;
    pin.SetOrientation({std::sin(half), 0, 0, std::cos(half)});
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    ASSERT_NE(stack, nullptr);
    const uint32_t depth = stack->depth;
    pin.Draw();
    // Draw must pop whatever it pushes, or later draws on this thread would start from the wrong
    // matrix.
    EXPECT_EQ(stack->depth, depth);
    const CStagePartsBowlingGeometry& g = *pin.GetGeometry();
    const Float4 com = Transform(g.world, pin.centreOfMassOffset);
    EXPECT_NEAR(com.x, pin.position.x, 1e-5f);
    EXPECT_NEAR(com.y, pin.position.y, 1e-5f);
    EXPECT_NEAR(com.z, pin.position.z, 1e-5f);
    // The pin's top is found in two ways, through the drawn matrix and through UpdateShapes, so
    // the visible model and the collision shape must agree.
    const Float4 top = Transform(g.world, pin.axis.localTop);
    pin.UpdateShapes();
    EXPECT_NEAR(top.y, pin.axis.b.y, 1e-5f);
    EXPECT_NEAR(top.z, pin.axis.b.z, 1e-5f);
}

// The lane's frame draw places each body's model where the body is: the geometry's centre, which the lit
// passes bind the nearest stage lights for, follows the ball, the pins and the rake down the lane.
TEST(BowlingDraw, TheLanesFrameDrawPutsEachModelsCentreAtItsBody) {
    zelk_test::BowlingStageScene scene;
    CLane lane;
    ASSERT_EQ(lane.Create(kPlayerLaneIndex), 1);
    CBowlingPin* pin = lane.pinSet.pins[4];
    CBowlingBowl* ball = lane.ballSet.balls[0];
    ASSERT_NE(pin->GetGeometry(), nullptr);
    ASSERT_NE(ball->GetGeometry(), nullptr);
    ASSERT_NE(lane.rake.GetGeometry(), nullptr);
    pin->SetPosition({18.5f, 0.0f, -13.2f, 0});
    ball->SetPosition({9.0f, 0.11f, -13.5f, 0});
    // The qualified name calls the base class's SetPosition directly, whatever the rake's own
    // class declares.
    lane.rake.CObject::SetPosition({17.6f, 0.4f, -13.4f, 0});
    lane.Animate();
    CObject* bodies[] = {pin, ball, &lane.rake};
    CGeometryObject* models[] = {pin, ball, &lane.rake};
    for (int32_t i = 0; i < 3; ++i) {
        EntityVec4 centre{};
        models[i]->GetGeometry()->GetCenter(&centre);
        // Compared with the stored position and not the literals above, because a pin's
        // SetPosition raises its base point to the centre of mass.
        const Float4 at = bodies[i]->position;
        EXPECT_NEAR(centre.x, at.x, 1e-5f) << "body " << i;
        EXPECT_NEAR(centre.y, at.y, 1e-5f) << "body " << i;
        EXPECT_NEAR(centre.z, at.z, 1e-5f) << "body " << i;
    }
    lane.Release();
}

TEST(BowlingDraw, TheHeldBallFollowsTheHandOnTheThreadStack) {
    CBowlingBowl ball(1);
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    // The hand matrix is built on a pushed level, and the ball must read it before the pop.
    // Identity plus one translation involves no rounding, so the position can be compared exactly.
    ASSERT_TRUE(stack->push());
    stack->load_identity();
    stack->translate(0.5f, 1.25f, -2.0f);
    ball.FollowHandPosition();
    ball.FollowHandOrientation();
    stack->pop();
    EXPECT_EQ(ball.position.x, 0.5f);
    EXPECT_EQ(ball.position.y, 1.25f);
    EXPECT_EQ(ball.position.z, -2.0f);
    const Float4 q = ball.orientation;
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
}

}  // namespace
