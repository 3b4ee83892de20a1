/*
 * Tests the claw on its own and together with the rigid-body scene. A frame is `Update`, which
 * reads the contact counts, moves the claw and decides arrival, followed by `ApplyToBodies`, which
 * changes the grip, clamps the position and writes friction, torque and collision flags to the
 * bodies. Motion tests use a bare `object_catcher`, while grip and contact tests use `BuiltClaw`,
 * whose registry and scene hold the bodies. Most contact tests write the counters by hand; one
 * lets the scene's solver fill them.
 */
#include "src/minigame/14Klimbo/object_catcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "src/minigame/14Klimbo/bux/bux_blueprint.h"
#include "src/minigame/14Klimbo/bux/bux_constraint.h"
#include "src/minigame/14Klimbo/bux/bux_node.h"
#include "src/minigame/14Klimbo/bux/bux_organizer.h"
#include "src/minigame/14Klimbo/bux/bux_scene.h"
#include "tests/src/minigame/14Klimbo/bux/bux_test_bodies.h"
#include "tests/support/bux_file_writer.h"

namespace {

using mg_ufo::ClawState;
using mg_ufo::GripMode;
using mg_ufo::object_catcher;

constexpr float kDt = 1.0f / 60.0f;

// The filter pairs with a prize of group 0x80 and mask 0x10: each side's mask names the other's
// group. The cube dropped on the arm further down depends on this pair.
zelk_test::BuxBlueprintSpec Part(const char* name, float mass) {
    zelk_test::BuxBlueprintSpec b;
    b.name = name;
    b.kind = 2;
    b.mass = mass;
    b.group = 0x10;
    b.mask = 0x80;
    b.bounds_min = {-0.02f, -0.02f, -0.02f, 0.0f};
    b.bounds_size = {0.04f, 0.04f, 0.04f, 0.0f};
    return b;
}

// A claw built on the claw's three blueprints (slots 29-31) in a real registry and scene.
struct BuiltClaw {
    // The order matters: `Build` looks for its blueprints in the registry, so they are read first,
    // and the machine is chosen on a freshly reset claw.
    explicit BuiltClaw(int32_t machine, bux::vec4 start = {-0.5962f, 1.72821f, 0.33969f, 0.0f}) {
        const zelk_test::Bytes file =
            zelk_test::WriteBuxFile({Part("ufo_body", 1.0f), Part("ufo_hub", 0.5f), Part("ufo_arm", 0.2f)});
        // Reading starts at slot 29, so the array order fixes the slots: body 29, hub 30, arm 31.
        // A constructor cannot use the ASSERT form, so a failed read is reported but `Build` still
        // runs.
        EXPECT_EQ(bodies.read_blueprints(29, file.data(), uint32_t(file.size())), 3u);
        claw.Reset();
        claw.SetMachine(machine, nullptr);
        claw.Build(bodies, world, start, bux::zero4());
    }
    // Members are destroyed in reverse order, so the claw, which points at bodies and constraints,
    // goes before the scene and the registry.
    bux::organizer bodies;
    bux::scene world;
    object_catcher claw;
};

TEST(CraneClaw, BuildHangsFourBodiesOnSixConstraintsAroundTheStart) {
    BuiltClaw b(0);
    object_catcher& c = b.claw;
    EXPECT_EQ(c.GetState(), ClawState::Idle);
    ASSERT_EQ(b.world.node_count(), 4u);
    ASSERT_EQ(b.world.constraint_count(), 6u);
    // Constraints sit in the scene in the order they were added, with the first anchor at index 0
    // and the right arm's hinge last at index 5.
    EXPECT_EQ(b.world.constraint_at(0), c.anchors[0]);
    EXPECT_EQ(b.world.constraint_at(5), c.rightArmHinge);
    EXPECT_EQ(c.carriage->blueprint->slot, 29u);
    EXPECT_EQ(c.hub->blueprint->slot, 30u);
    EXPECT_EQ(c.rightArm->blueprint->slot, 31u);
    EXPECT_FLOAT_EQ(c.hub->position.y, 1.72821f - 0.2f);
    EXPECT_FLOAT_EQ(c.leftArm->position.x, -0.5962f - 0.08f);
    EXPECT_FLOAT_EQ(c.rightArm->position.y, 1.72821f - 0.31f);
    // A quaternion with y = 1 is a half turn about the vertical: both arms share blueprint 31, and
    // the right one is the left one turned round.
    EXPECT_FLOAT_EQ(c.rightArm->orientation.y, 1.0f);
    EXPECT_EQ(c.carriage->flags & (bux::kNoCollision | 0x40 | 0x4000), bux::kNoCollision | 0x40u | 0x4000u);
    EXPECT_EQ(c.carriage->flags & bux::kWaker, 0u);
    for (bux::node* n : {c.hub, c.leftArm, c.rightArm}) {
        EXPECT_EQ(n->flags & (bux::kWaker | 0x4000), bux::kWaker | 0x4000u);
        EXPECT_EQ(n->stale, 1u);
    }
    EXPECT_FLOAT_EQ(c.anchors[1]->anchor_point.z, 0.33969f - 0.05f);
    EXPECT_FLOAT_EQ(c.anchors[2]->local_point.z, 0.05f);
    // Radians: 0.0872665 is 5 degrees, and the arm's lower limit of -0.6981317 is -40 degrees.
    EXPECT_FLOAT_EQ(c.carriageHinge->upper, 0.0872665f);
    EXPECT_FLOAT_EQ(c.leftArmHinge->axis.z, 1.0f);
    EXPECT_EQ(c.rightArmHinge->body_b, c.rightArm);
    EXPECT_FLOAT_EQ(c.rightArmHinge->lower, -0.6981317f);
}

// Home lies at x = 0.62 and the bound at 0.61, so the test tells apart a clamp skipped in
// `ReturnHome` from one applied in the next state.
TEST(CraneClaw, HomeOfMachineOneLiesPastItsBoundAndIsClampedOnceTheClawLeavesReturnHome) {
    object_catcher c;
    c.Reset();
    c.SetMachine(1, nullptr);
    c.SetPosition(bux::vec4{0.5962f, 1.72821f, 0.33969f, 0.0f});
    c.ChangeState(ClawState::ReturnHome);
    int32_t frames = 0;
    // The cap of 300 frames, five seconds, keeps a claw that never arrives from hanging the test.
    while (!c.IsArrived() && frames < 300) {
        c.Update(kDt);
        c.ApplyToBodies(kDt);
        ++frames;
    }
    ASSERT_TRUE(c.IsArrived());
    // Arrival does not stop the state's clock, so the expected time counts these 60 updates as
    // well as the frames of the trip.
    for (int32_t i = 0; i < 60; ++i) c.Update(kDt);
    EXPECT_NEAR(c.GetPosition().x, 0.62f, 1e-5f);  // reached, not clamped while returning home
    EXPECT_NEAR(c.GetPosition().y, 1.8f, 1e-5f);
    EXPECT_NEAR(c.timeInState, float(frames + 60) * kDt, 1e-4f);
    c.ChangeState(ClawState::Idle);
    EXPECT_FALSE(c.IsArrived());
    EXPECT_FLOAT_EQ(c.timeInState, 0.0f);
    // The clamp happens here and not in `ChangeState`: the position is still 0.62 until this step
    // pulls it to 0.61.
    c.ApplyToBodies(kDt);
    EXPECT_FLOAT_EQ(c.GetPosition().x, 0.61f);
}

// A sideways move held against the bound arrives only when a moved (unclamped) position lands within
// 0.001 of it; the step's clamp puts an overshoot back on the bound.
TEST(CraneClaw, SidewaysMoveOvershootsTheBoundAndArrivesOnlyNearIt) {
    struct Case {
        int32_t machine;
        float startX;
        bool arrivesFirstFrame;
    };
    // One step moves 0.0025 towards the bound. Machine 0 from -0.2320 lands on -0.2295, within
    // 0.001 of -0.23, and arrives; from -0.2300 it lands on -0.2275 and does not. Machine 1
    // mirrors this: 0.2230 gives 0.2205, and 0.2200 gives 0.2175.
    for (const Case& k : {Case{0, -0.2320f, true}, Case{0, -0.2300f, false}, Case{1, 0.2230f, true},
                          Case{1, 0.2200f, false}}) {
        object_catcher c;
        c.Reset();
        c.SetMachine(k.machine, nullptr);
        c.SetPosition(bux::vec4{k.startX, 1.8f, 0.3f, 0.0f});
        c.ChangeState(ClawState::MoveSideways);
        c.Update(kDt);
        EXPECT_EQ(c.IsArrived(), k.arrivesFirstFrame) << k.startX;
        const float bound = k.machine == 0 ? -0.23f : 0.22f;
        if (k.arrivesFirstFrame) continue;
        c.ApplyToBodies(kDt);
        EXPECT_FLOAT_EQ(c.GetPosition().x, bound) << k.startX;
        c.Update(kDt);  // moved from the bound by 0.0025 again
        EXPECT_FALSE(c.IsArrived()) << k.startX;
        EXPECT_EQ(c.IsAtRightLimit(), k.machine == 0) << k.startX;
    }
}

// `Update` stores the contact count and `ApplyToBodies` acts on the stored value, so several
// applies after one update all see the same contact.
TEST(CraneClaw, GripGrowsOnlyWhileAnArmTouchesAPrizeAndSetsTheArmsFriction) {
    BuiltClaw b(0);
    object_catcher& c = b.claw;
    ASSERT_FLOAT_EQ(c.leftArm->mass, 0.2f);
    c.ChangeState(ClawState::Close);
    c.Update(kDt);
    ASSERT_EQ(c.GetGripMode(), GripMode::CloseArms);
    c.leftArm->hit_count = 1;
    c.Update(kDt);
    EXPECT_EQ(c.prizeContacts, 1);
    EXPECT_TRUE(c.IsTouchingPrize());
    // Five steps of 0.1 bring the grip to 0.5. The left arm's friction is then 0.525 and the right
    // arm's about 5000.1, hence the looser tolerance on the right.
    for (int32_t i = 0; i < 5; ++i) c.ApplyToBodies(kDt);
    EXPECT_NEAR(c.Grip(), 0.5f, 1e-6f);
    EXPECT_NEAR(c.leftArm->static_friction, 0.25f + 0.55f * 0.5f, 1e-6f);
    EXPECT_NEAR(c.rightArm->static_friction, 0.25f + 9999.75f * 0.5f, 1e-2f);
    EXPECT_NEAR(c.leftArm->stick_factor, 0.4f, 1e-6f);
    EXPECT_NEAR(c.rightArm->kinetic_friction, 0.125f, 1e-6f);
    EXPECT_NEAR(c.leftArmHinge->motor, 0.975f * 0.2f, 1e-6f);
    // The arm's torque is about the hinge axis turned by the hub.
    EXPECT_NEAR(c.leftArm->torque.z, 5 * 0.975f * 0.2f, 1e-5f);
    // No scene step runs in between, so the torque of the five applies adds up: 5 * 0.195 = 0.975,
    // with opposite signs on the two arms.
    EXPECT_NEAR(c.rightArm->torque.z, -5 * 0.975f * 0.2f, 1e-5f);

    c.leftArm->hit_count = 0;
    c.Update(kDt);
    c.ApplyToBodies(kDt);
    EXPECT_NEAR(c.Grip(), 0.42f, 1e-6f);  // no contact: the arms close on nothing and lose grip
    // From 0.42 at 0.08 a step the grip is used up in six steps; the remaining ones check that it
    // stays at zero.
    for (int32_t i = 0; i < 10; ++i) c.ApplyToBodies(kDt);
    EXPECT_FLOAT_EQ(c.Grip(), 0.0f);
    EXPECT_FLOAT_EQ(c.leftArm->static_friction, 0.25f);
}

// The contact counts the claw reads come from the scene's own steps: a prize dropped onto the closing left
// arm is counted by the solver, and the claw's grip grows on the frames after it touched and fades otherwise.
TEST(CraneClaw, AGripFollowsTheContactsThatTheSceneStepsCount) {
    // The run without a prize is the control: it shows that the counts come from the prize and not
    // from the claw's own parts touching.
    for (const bool withPrize : {true, false}) {
        BuiltClaw b(0);
        object_catcher& c = b.claw;
        bux_test::Bodies w;
        const float h = 0.01f;
        using bux_test::V;
        bux::blueprint* cube = w.PointBlueprint({V(-h, -h, -h), V(h, -h, -h), V(-h, -h, h), V(h, -h, h),
                                                 V(-h, h, -h), V(h, h, -h), V(-h, h, h), V(h, h, h)},
                                                0.1f);
        cube->group = 0x80;  // what the arms collide with
        cube->mask = 0x10;
        bux::node* prize = w.Body(cube, bux::kActive, c.leftArm->position + V(0, 0.04f, 0));
        if (withPrize) b.world.add_node(prize);
        c.ChangeState(ClawState::Close);
        int touchedFrames = 0, impulseFrames = 0;
        for (int32_t frame = 0; frame < 60; ++frame) {
            // Read before `Update`, because these are the counts that `Update` is about to store;
            // the step at the end of this frame produces those for the next one.
            const uint32_t counted = c.leftArm->hit_count + c.rightArm->hit_count;  // by the last frame's steps
            if (c.HasContactImpulse()) ++impulseFrames;
            c.Update(kDt);
            ASSERT_EQ(c.prizeContacts, int32_t(counted)) << frame;
            const float before = c.Grip();
            b.world.begin_frame();
            c.ApplyToBodies(kDt);
            b.world.step(kDt);
            // For example 0.3 becomes 0.4 after a touch and 0.22 without one; an empty grip stays
            // at 0 instead of going to -0.08.
            const float want = std::clamp(before + (counted > 0 ? 0.1f : -0.08f), 0.0f, 1.0f);
            EXPECT_NEAR(c.Grip(), want, 1e-6f) << frame;
            if (counted > 0) ++touchedFrames;
        }
        if (withPrize) {
            EXPECT_GT(touchedFrames, 0);
            EXPECT_GT(impulseFrames, 0);
            EXPECT_GT(c.leftArm->static_friction, 0.25f) << "the grip reached the arm's friction";
        } else {
            EXPECT_EQ(touchedFrames, 0);
            EXPECT_EQ(c.Grip(), 0.0f);
        }
    }
}

TEST(CraneClaw, ReleaseEmptiesFullGripInFiveStepsThenTheArmsPassThroughPrizes) {
    BuiltClaw b(1, bux::vec4{0.5962f, 1.72821f, 0.33969f, 0.0f});
    object_catcher& c = b.claw;
    c.grip = 1.0f;
    c.ChangeState(ClawState::Release);
    c.Update(kDt);
    EXPECT_TRUE(c.IsArrived());
    const float expected[5] = {0.8f, 0.6f, 0.4f, 0.2f, 0.0f};
    for (float g : expected) {
        // Checked before each step, so the bodies must still collide at a grip of 0.2; only the
        // step that reaches zero turns collision off.
        EXPECT_EQ(c.hub->flags & bux::kNoCollision, 0u) << g;
        c.ApplyToBodies(kDt);
        EXPECT_NEAR(c.Grip(), g, 1e-6f);
    }
    EXPECT_NE(c.leftArm->flags & bux::kNoCollision, 0u);
    EXPECT_NE(c.rightArm->flags & bux::kNoCollision, 0u);
    EXPECT_NE(c.hub->flags & bux::kNoCollision, 0u);
    // The stick factor comes from the grip before the step.
    c.grip = 0.3f;
    c.ApplyToBodies(kDt);
    EXPECT_NEAR(c.leftArm->stick_factor, (0.3f - 0.2f) * 0.8f * 0.1f, 1e-6f);
    EXPECT_EQ(c.leftArm->flags & bux::kNoCollision, 0u);
    c.ApplyToBodies(kDt);
    EXPECT_NE(c.leftArm->flags & bux::kNoCollision, 0u);
    // The one-time mode replaces the state's own mode for a single `ApplyToBodies` and then clears
    // itself, so collision comes back for one step only.
    c.SetGripModeOnce(GripMode::CloseArms);
    c.ApplyToBodies(kDt);
    EXPECT_EQ(c.leftArm->flags & bux::kNoCollision, 0u);
    EXPECT_EQ(c.hub->flags & bux::kNoCollision, 0u);
    EXPECT_EQ(c.gripModeOnce, GripMode::None);
    c.ApplyToBodies(kDt);
    EXPECT_NE(c.hub->flags & bux::kNoCollision, 0u);  // back to the release grip
}

// The lowering stops on the floor, on a push against the hub or an arm, or when the hub swings away.
TEST(CraneClaw, LoweringStopsOnTheFloorOrOnContact) {
    struct Case {
        const char* what;
        float hubImpulse, armImpulse, armSupport, hubOffset, y;
        bool arrives;
    };
    // The two hub cases bracket the push limit, 0.059 going on and 0.061 stopping. Each other
    // stopping case changes one input from the free fall, so a failure names its cause.
    const std::vector<Case> cases = {
        {"free fall", 0, 0, 0, 0, 1.5f, false},
        {"below the floor", 0, 0, 0, 0, 1.2149f, true},
        {"hub pushed", 0.061f, 0, 0, 0, 1.5f, true},
        {"hub touched", 0.059f, 0, 0, 0, 1.5f, false},
        {"arm pushed", 0, 0.21f, 0, 0, 1.5f, true},
        {"arm resting on a prize", 0, 0, 0.021f, 0, 1.5f, true},
        {"hub swung away", 0, 0, 0, 0.11f, 1.5f, true},
    };
    for (const Case& k : cases) {
        BuiltClaw b(0);
        object_catcher& c = b.claw;
        c.SetPosition(bux::vec4{-0.4f, k.y, 0.1f, 0.0f});
        c.ChangeState(ClawState::Lower);
        // `Build` hung the hub under the start at x = -0.5962, so it is put under the new position
        // by hand; otherwise the sideways gap alone could count as swinging away.
        c.hub->position = bux::vec4{-0.4f + k.hubOffset, k.y - 0.2f, 0.1f, 0.0f};
        c.hub->impulse_sum = k.hubImpulse;
        c.rightArm->impulse_sum = k.armImpulse;
        c.leftArm->support_sum = k.armSupport;
        c.Update(kDt);
        EXPECT_EQ(c.IsArrived(), k.arrives) << k.what;
        EXPECT_EQ(c.GetGripMode(), GripMode::OpenArms) << k.what;
        // A frame that arrives does not lower the claw. A push on the hub above 0.04 also lifts it
        // by 0.00005, even below the stopping limit: the 0.059 case ends at 1.5 - 0.001667 +
        // 0.00005.
        const float lowered = k.arrives ? 0.0f : 0.1f * kDt;
        const float lifted = k.hubImpulse > 0.04f ? 0.00005f : 0.0f;
        EXPECT_NEAR(c.GetPosition().y, k.y - lowered + lifted, 1e-6f) << k.what;
        EXPECT_EQ(c.HasContactImpulse(), k.hubImpulse + k.armImpulse + k.armSupport != 0.0f) << k.what;
    }
}

// The claw starts 0.0095 below the top. Five steps fall short and the sixth arrives, which fits a
// rise of about 0.00167 a step; the position then reads exactly 1.8 rather than an overshoot.
TEST(CraneClaw, RaiseStopsAtTheTopAndKeepsTheCloseGrip) {
    object_catcher c;
    c.Reset();
    c.SetMachine(0, nullptr);
    c.SetPosition(bux::vec4{-0.4f, 1.7905f, 0.1f, 0.0f});
    c.ChangeState(ClawState::Close);
    // This update in `Close` sets the closing grip, which `Raise` must leave alone so that a held
    // prize is not let go on the way up.
    c.Update(kDt);
    c.ChangeState(ClawState::Raise);
    for (int32_t i = 0; i < 5; ++i) c.Update(kDt);
    EXPECT_FALSE(c.IsArrived());
    c.Update(kDt);
    EXPECT_TRUE(c.IsArrived());
    EXPECT_FLOAT_EQ(c.GetPosition().y, 1.8f);
    EXPECT_EQ(c.GetGripMode(), GripMode::CloseArms);
}

}  // namespace
