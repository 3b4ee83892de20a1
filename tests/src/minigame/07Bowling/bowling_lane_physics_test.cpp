#include <gtest/gtest.h>

#include <cmath>

#include "src/minigame/07Bowling/bowling_collision.h"
#include "src/minigame/07Bowling/bowling_deck_machine.h"
#include "src/minigame/07Bowling/bowling_sound.h"
#include "src/minigame/07Bowling/bowling_sandbox.h"
#include "tests/support/bowling_sound_recorder.h"

namespace {

using namespace mng_bowling;

const Float4 L = kPlayerLaneOrigin;

CCollision::CSphere At(float x, float y, float z, float r = 0.1f) {
    CCollision::CSphere s;
    CCollision::InitSphere(s, kShapeSphere, r, {L.x + x, L.y + y, L.z + z, 0});
    return s;
}

uint32_t EnabledShapes(CBowlingStage& stage) {
    uint32_t bits = 0;
    for (int i = 0; i < kStageShapes; ++i)
        if (stage.GetShape(i)->enabled) bits |= 1u << i;
    return bits;
}

TEST(BowlingStage, ShapesAreBuiltFromTheLaneOrigin) {
    CBowlingStage stage;
    stage.Build(L);
    struct Case {
        int index;
        Float4 p0, normal;
        int planeOnly;
        float restitution;
    };
    const Case cases[] = {
        {0, {16.87958f, 0, 0.533f, 0}, {0, 0.4614f, 0.8872f, 0}, 0, 0.4f},
        {3, {-0.04688f, -0.11f, 0.74248f, 0}, {0, 0.4174f, -0.9087f, 0}, 1, 0.4f},
        {7, {19.15078f, -0.11f, -0.74248f, 0}, {0, 0.4174f, 0.9087f, 0}, 1, 0.4f},
        {9, {0, 0, -0.533f, 0}, {0, 1, 0, 0}, 0, 0.4f},
        {10, {20.33958f, 0.69f, 0.79301f, 0}, {0, 0, -1, 0}, 1, 0.4f},
        {12, {17.83958f, 0.69f, -0.79301f, 0}, {0, -1, 0, 0}, 1, 0.4f},
        {13, {20.33958f, 0.69f, -0.79301f, 0}, {-1, 0, 0, 0}, 1, 0.01f},
        {14, {20.33958f, -0.692f, -0.79301f, 0}, {0, 1, 0, 0}, 1, 0.01f},
    };
    for (const Case& c : cases) {
        const CStageShape& s = *stage.GetShape(c.index);
        EXPECT_NEAR(s.quad.a.x, L.x + c.p0.x, 1e-4f) << c.index;
        EXPECT_NEAR(s.quad.a.y, L.y + c.p0.y, 1e-4f) << c.index;
        EXPECT_NEAR(s.quad.a.z, L.z + c.p0.z, 1e-4f) << c.index;
        EXPECT_NEAR(s.quad.normal.x, c.normal.x, 1e-4f) << c.index;
        EXPECT_NEAR(s.quad.normal.y, c.normal.y, 1e-4f) << c.index;
        EXPECT_NEAR(s.quad.normal.z, c.normal.z, 1e-4f) << c.index;
        EXPECT_EQ(s.planeOnly, c.planeOnly) << c.index;
        EXPECT_FLOAT_EQ(s.restitution, c.restitution) << c.index;
    }
}

TEST(BowlingStage, PrepareShapesByRegionAndTheBoundsOfLaneAndGutter) {
    CBowlingStage stage;
    stage.Build(L);
    struct Case {
        float x, z;
        uint32_t region;
        uint32_t shapes;
    };
    const Case cases[] = {
        {5.0f, 0.0f, kStageRegionLane, 1u << 9},
        {16.87958f, 0.0f, kStageRegionDeck, (1u << 14) | (1u << 12) | (1u << 8)},  // the deck line is deck
        {19.297659f, 0.0f, kStageRegionPit, (1u << 14) | (1u << 12) | (1u << 13)},
        {5.0f, 0.533f, kStageRegionLane | kStageRegionRight, (1u << 9) | (1u << 1) | (1u << 2) | (1u << 3)},
        {5.0f, -0.533f, kStageRegionLane | kStageRegionLeft, (1u << 9) | (1u << 5) | (1u << 6) | (1u << 7)},
        {18.0f, 0.6f, kStageRegionDeck | kStageRegionRight,
         (1u << 14) | (1u << 12) | (1u << 8) | (1u << 0) | (1u << 10) | (1u << 2) | (1u << 3)},
        {19.5f, 0.7f, kStageRegionPit | kStageRegionRight, (1u << 14) | (1u << 12) | (1u << 13) | (1u << 10)},
        {19.5f, -0.7f, kStageRegionPit | kStageRegionLeft, (1u << 14) | (1u << 12) | (1u << 13) | (1u << 11)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stage.PrepareShapes(At(c.x, 0.1f, c.z)), c.region) << c.x << "," << c.z;
        EXPECT_EQ(EnabledShapes(stage), c.shapes) << c.x << "," << c.z;
    }
    for (int i = 0; i < kStageShapes; ++i)
        EXPECT_EQ(CBowlingStage::IsGutterShape(i), i == 2 || i == 3 || i == 6 || i == 7) << i;
}

TEST(BowlingStage, RollingSoundStartsOncePerThrow) {
    zelk_test::BowlingSound sound;
    CBowlingSoundManager::Set(&sound.manager);
    CBowlingStage stage;
    stage.Build(L);
    stage.GetShape(kStageShapeLaneBed)->touched = 1;
    stage.UpdateRollingSound();
    EXPECT_EQ(sound.played, (std::vector<int32_t>{4}));
    stage.UpdateRollingSound();  // the rolling sound still plays
    sound.FinishSe(4);
    stage.UpdateRollingSound();
    stage.UpdateRollingSound();
    EXPECT_EQ(sound.played, (std::vector<int32_t>{4, 5}));
    stage.GetShape(2)->touched = 1;
    stage.GetShape(kStageShapePitFloor)->touched = 1;
    stage.UpdateRollingSound();
    stage.UpdateRollingSound();
    EXPECT_EQ(sound.played, (std::vector<int32_t>{4, 5, 9}));
    EXPECT_EQ(sound.stopped, (std::vector<int32_t>{5}));
    stage.ResetRolling();
    EXPECT_EQ(stage.GetShape(kStageShapeLaneBed)->touched, 0);
    CBowlingSoundManager::Set(nullptr);
}

// A lane with the stage, one ball and the pin set, as the bowling manager wires it.
struct Lane {
    CBowlingStage stage;
    CBowlingBallSet balls;
    CBowlingPinSet pins;
    CCollision_Object world;
    Lane() {
        stage.Build(L);
        balls.CreateBalls();
        pins.CreatePins(1);
        world.stage = &stage;
        world.balls = &balls;
        world.pins = &pins;
    }
    ~Lane() {
        balls.DestroyBalls();
        pins.DestroyPins();
    }
    CBowlingBowl& Roll(float x, float z, float speed, float spin) {
        CBowlingBowl& b = *balls.balls[0];
        b.SetPosition({L.x + x, L.y + 0.11f, L.z + z, 0});
        b.sphere.position = b.position;
        b.SetVelocity({speed, 0, 0, 0});
        b.SetAngularVelocity({spin, 0, 0, 0});
        balls.PutInPlay(&b);
        return b;
    }
};

TEST(BowlingCollision, LaneBedFrictionByDistanceAndTheHookBeyondThirteenMetres) {
    struct Case {
        float x;
        float slide;
        bool hook;
    };
    const Case cases[] = {{2.0f, 0.015f, false}, {4.0f, 0.02f, false}, {8.0f, 0.025f, false},
                          {11.0f, 0.035f, false}, {14.0f, 0.2f, true}};
    for (const Case& c : cases) {
        Lane lane;
        // A spinning ball pressed onto the bed slides sideways against the spin.
        CBowlingBowl& b = lane.Roll(c.x - L.x, 0.0f, 6.0f, 40.0f);
        b.velocity.y = -0.5f;
        b.hookFactor = -1.0f;
        lane.world.BallVsStage(b);
        ASSERT_EQ(lane.world.storage.Count(), 1u) << c.x;
        const CObjColInfo& r = lane.world.storage.Get(0);
        EXPECT_FLOAT_EQ(r.slideOverride, c.slide) << c.x;
        EXPECT_NEAR(Length3(r.frictionImpulse), c.slide, 1e-6f) << c.x;
        EXPECT_EQ((b.flags & kBallFlagHookPending) != 0, c.hook) << c.x;
        EXPECT_EQ(lane.stage.GetShape(kStageShapeLaneBed)->touched, 1);
    }
}

TEST(BowlingCollision, SeparatingContactAppliesAndWritesNothing) {
    CObject a(kBowlingMaterialBall), b(kBowlingMaterialFixed);
    a.SetVelocity({0, 1, 0, 0});
    CObjColInfo out;
    out.normalImpulse = {7, 7, 7, 7};
    ResolveContact(a, b, {0, -0.1f, 0, 0}, {0, 1, 0, 0}, 0.5f, &out);
    EXPECT_EQ(a.velocity.y, 1.0f);
    EXPECT_EQ(out.normalImpulse.x, 7.0f);
    EXPECT_EQ(out.relativeVelocity.y, 0.0f);
    a.SetVelocity({0, -1, 0, 0});
    ResolveContact(a, b, {0, 0, 0, 0}, {0, 1, 0, 0}, 0.5f, &out);
    EXPECT_NEAR(a.velocity.y, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(out.relativeVelocity.y, -1.0f);
}

// Friction after the normal impulse: a contact whose stopping impulse the static friction can hold sticks and
// takes that impulse times the larger stick factor; one that cannot slides with the larger dynamic friction
// times the normal impulse. The ball contact takes the given stick or slide impulse as it is. The contact is at
// the moving body's centre, so its impulse denominators are 1 / mass; the other body is the immovable stage.
TEST(BowlingCollision, FrictionSticksWhileStaticFrictionHoldsAndSlidesBeyond) {
    struct Case {
        int32_t material;
        float sideways;  // tangential speed at the contact, m/s; the body meets the floor at 1 m/s
        bool ballContact;
        float friction;  // expected friction impulse, against the sideways motion
    };
    // e = 0.5: jn = 1.5 x mass. Pin on the stage: static 0.25, stick 0.25, dynamic 0.15 (the pin's);
    // ball on the stage: static 0.25, stick 0.2, dynamic 0.1 (all the stage's).
    const Case cases[] = {
        {kBowlingMaterialPin, 0.1f, false, 0.1f * 1.588f * 0.25f},    // needed 0.1588 < 0.25 x 2.382: sticks
        {kBowlingMaterialPin, 1.0f, false, 0.15f * 1.5f * 1.588f},    // needed 1.588 > 0.5955: slides
        {kBowlingMaterialBall, 0.1f, false, 0.1f * 5.4f * 0.2f},      // needed 0.54 < 0.25 x 8.1: sticks
        {kBowlingMaterialBall, 3.0f, false, 0.1f * 1.5f * 5.4f},      // needed 16.2 > 2.025: slides
        {kBowlingMaterialBall, 0.1f, true, 0.01f},                    // sticks: the stick impulse as given
        {kBowlingMaterialBall, 3.0f, true, 0.035f},                   // slides: the slide impulse as given
    };
    for (const Case& c : cases) {
        CObject body(c.material), stage(kBowlingMaterialFixed);
        body.SetVelocity({c.sideways, -1.0f, 0, 0});
        CObjColInfo out;
        const Float4 at{0, 0, 0, 0}, up{0, 1, 0, 0};
        if (c.ballContact) {
            ResolveBallContact(body, stage, at, up, 0.5f, 0.035f, 0.01f, &out);
        } else {
            ResolveContact(body, stage, at, up, 0.5f, &out);
        }
        const float mass = c.material == kBowlingMaterialPin ? 1.588f : 5.4f;
        EXPECT_NEAR(out.normalImpulse.y, 1.5f * mass, 1e-4f) << c.material << " " << c.sideways;
        EXPECT_NEAR(out.frictionImpulse.x, -c.friction, 1e-5f) << c.material << " " << c.sideways;
        EXPECT_NEAR(body.velocity.x, c.sideways - c.friction / mass, 1e-5f) << c.material << " " << c.sideways;
        EXPECT_NEAR(body.velocity.y, 0.5f, 1e-5f);
    }
}

TEST(BowlingCollision, APinOnThePitFloorIsDeactivatedInTheSameSubstep) {
    Lane lane;
    lane.pins.SetStandingMask(1);
    lane.pins.ActivateStandingPins();
    CBowlingPin& pin = *lane.pins.pins[0];
    pin.SetPosition({L.x + 19.6f, L.y - 0.6915f, L.z, 0});
    pin.SetVelocity({0, -0.5f, 0, 0});
    lane.world.Step(1);
    EXPECT_EQ(pin.IsActive(), 0);
    CCollision::CQuad deck = lane.stage.GetShape(kStageShapeDeck)->quad;
    EXPECT_EQ(lane.pins.UpdateFallenMask(deck), 1);
    lane.pins.PruneInactive();
    EXPECT_EQ(lane.pins.inPlay.Count(), 0u);
}

// A pin marked at rest by its last step that has since been set turning (by a contact earlier in the substep)
// takes part in its pin-pin contacts: the prediction clears its rest before the handler looks at it.
TEST(BowlingCollision, APinSetTurningSinceItCameToRestPushesTheNeighbourItTouches) {
    Lane lane;
    lane.pins.SetStandingMask(3);
    lane.pins.ActivateStandingPins();
    CBowlingPin& a = *lane.pins.pins[0];
    CBowlingPin& b = *lane.pins.pins[1];
    a.SetPosition({L.x + 17.5f, L.y, L.z, 0});
    b.SetPosition({L.x + 17.5f, L.y, L.z + 0.1f, 0});  // near enough for their spheres to overlap
    a.SetVelocity({0, 0, 0.5f, 0});
    b.SetVelocity({0, 0, 0, 0});
    a.Integrate(0.0f);
    a.SetVelocity({0, 0, 0, 0});
    a.Integrate(0.0f);
    ASSERT_NE(a.pinFlags & kPinFlagAtRest, 0u) << "a still pin comes to rest";
    a.angularVelocity = {0, 0, 2.0f, 0};
    a.SetVelocity({0, 0, 0.5f, 0});
    b.UpdateBounds();
    b.UpdateShapes();
    lane.world.PinVsPin(a, b);
    EXPECT_EQ(a.pinFlags & kPinFlagAtRest, 0u);
    EXPECT_GT(b.velocity.z, 0.0f) << "the turning pin's contact pushes its neighbour";
}

TEST(BowlingCollision, ABallInThePitIsDeactivated) {
    Lane lane;
    CBowlingBowl& b = lane.Roll(19.5f, 0.0f, 0.0f, 0.0f);
    b.SetPosition({L.x + 19.5f, L.y - 0.692f + 0.1f, L.z, 0});
    b.SetVelocity({0, -1.0f, 0, 0});
    lane.world.Step(1);
    EXPECT_EQ(b.IsActive(), 0);
}

TEST(BowlingCollision, StandingPinsStayUpAndABallThroughThemKnocksSomeDown) {
    Lane lane;
    lane.pins.SetStandingMask(kFullRack);
    // The ten pins in their triangle at the deck (pin 1 ahead), 0.3048 m apart.
    const float row[10] = {0, 1, 1, 2, 2, 2, 3, 3, 3, 3};
    const float col[10] = {0, -0.5f, 0.5f, -1, 0, 1, -1.5f, -0.5f, 0.5f, 1.5f};
    for (int i = 0; i < 10; ++i)
        lane.pins.pins[i]->SetPosition({L.x + 17.5f + 0.264f * row[i], L.y, L.z + 0.3048f * col[i], 0});
    lane.pins.ActivateStandingPins();
    for (int f = 0; f < 30; ++f) lane.world.Step(kCollisionSubsteps);
    CCollision::CQuad deck = lane.stage.GetShape(kStageShapeDeck)->quad;
    EXPECT_EQ(lane.pins.CountFallen(), 0);
    CBowlingBowl& b = lane.Roll(15.0f, 0.05f, 8.0f, 0.0f);
    for (int f = 0; f < 180; ++f) lane.world.Step(kCollisionSubsteps);
    EXPECT_TRUE(b.flags & kBallFlagPinTouched);
    EXPECT_GT(lane.pins.UpdateFallenMask(deck), 0);
    EXPECT_EQ(b.flags & kBallFlagGutter, 0u);
}

TEST(BowlingCollision, StorageRefusesTheSixtyFirstContactAndSortsDeepestFirst) {
    CCollision_Object::CObjColInfoStorage s;
    CObjColInfo r;
    for (int i = 0; i < 60; ++i) {
        r.depth = float(i % 7);
        EXPECT_TRUE(s.Add(r));
    }
    EXPECT_FALSE(s.Add(r));
    EXPECT_EQ(s.Count(), 60u);
    s.SortByDepth();
    for (uint32_t i = 1; i < s.Count(); ++i) EXPECT_GE(s.Get(i - 1).depth, s.Get(i).depth);
}

TEST(BowlingCollision, TheSetterIsIntegratedOncePerFrameInFrameUnits) {
    Lane lane;
    CBowlingSetter setter;
    CBowlingRake rake;
    lane.world.setter = &setter;
    lane.world.rake = &rake;
    lane.world.Step(kCollisionSubsteps);
    lane.world.Step(kCollisionSubsteps);
    EXPECT_EQ(setter.integratedFrames, 2.0f);
}

}  // namespace

namespace {

using namespace mng_bowling;

// The harness's box: a ball bounces off a face it moves into and passes one it moves away from; a pin
// falling onto the floor is pushed back up by its spheres; without a box nothing is touched.
TEST(BowlingCollision, TheGardenFacesPushBodiesMovingIntoThem) {
    struct Case {
        const char* what;
        bool garden;
        bool pin;
        float vy;
        bool pushed;
    };
    const Case cases[] = {
        {"ball into the floor", true, false, -1.0f, true},
        {"ball leaving the floor", true, false, 1.0f, false},
        {"pin onto the floor", true, true, -1.0f, true},
        {"no garden", false, false, -1.0f, false},
    };
    for (const Case& c : cases) {
        CMiniatureGarden garden;
        CCollision_Object world;
        if (c.garden) world.garden = &garden;
        CBowlingBowl ball(1);
        ball.SetMassAndRadius(5.4f, 0.11f);
        CBowlingPin pin(0, 0);
        CObject& body = c.pin ? static_cast<CObject&>(pin) : ball;
        if (c.pin) {
            pin.SetPosition({0.5f, -2.002f, 0.25f, 0});
        } else {
            ball.SetPosition({0.5f, -2.0f + 0.1f, 0.25f, 0});
            ball.sphere.position = ball.position;
        }
        body.SetVelocity({0, c.vy, 0, 0});
        if (c.pin) {
            world.PinVsGarden(pin);
        } else {
            world.BallVsGarden(ball);
        }
        if (c.pushed) {
            EXPECT_GT(body.velocity.y, 0.0f) << c.what;
            EXPECT_GT(world.storage.Count(), 0u) << c.what;
            EXPECT_FLOAT_EQ(world.storage.Get(0).restitution, garden.GetRestitution()) << c.what;
        } else {
            EXPECT_EQ(body.velocity.y, c.vy) << c.what;
            EXPECT_EQ(world.storage.Count(), 0u) << c.what;
        }
        EXPECT_EQ(body.position.y, c.pin ? -2.002f + pin.centreOfMassOffset.y : -2.0f + 0.1f) << c.what;
    }
}

}  // namespace
