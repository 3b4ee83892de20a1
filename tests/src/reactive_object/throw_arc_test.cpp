/*
 * Checks how a held object is thrown at a target: the solver turns the positions of thrower,
 * object and target into a launch velocity, a flight time in frames and a result kind, and answers
 * 0 when no arc will do. The tests put the velocity and time back into the equations of motion to
 * see where the object lands, then probe the limits of range, slope and angle. The last one throws
 * through the hands and shows what a held object does when the solve fails.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/collision/collision_world.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_pickup_queries.h"
#include "src/mission/mission_throw_flags.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/reactive_object.h"
#include "src/vosk_physics/actor_shape.h"
#include "tests/support/fighter_slots.h"

namespace {
namespace throw_arc_test {

// The thrower stands at the origin as the player in slot 0, with the target as the enemy in slot
// 1; the object starts 1 m up, which is the 1.0 in the height checks.
class ThrowArc : public ::testing::Test {
protected:
    void SetUp() override {
        ct::reset_world(0);
        ThrowLeadSuppressedStandIn = 0;
        slots.Place(0, &thrower, kRolePlayer);
        slots.Place(1, &target, kRoleEnemy);
        thrower.SetPosition(EntityVec4{0, 0, 0, 1});
        object.SetPosition(EntityVec4{0, 1, 0, 1});
    }
    void TearDown() override {
        // The slots were filled with this fixture's own fighters, so they are emptied before those
        // are destroyed along with it.
        slots.Reset();
        for (auto& s : g_FighterPickupState) s = FighterPickupState{};
        ct::reset_world(0);
    }
    // Solves a throw at 0.5 m a frame; the answer, the velocity and the result kind.
    int32_t Solve(float v[4], int32_t* kind, float* t) {
        float spin[4];
        const float fallback[4] = {0, 0, 1, 0};
        *kind = kAimNone;
        // The kind is reported on failure too, so callers check it as well as the answer. The
        // final 0 leaves leading the target enabled.
        return HumanArmsSlots::SolveThrowArc(v, spin, kind, t, &thrower, &target, fallback, &object, 0.5f, 0);
    }
    Fighter thrower, target;
    reactive_object object;
    zelk_test::TestFighterSlots slots;
};

TEST_F(ThrowArc, AStillTargetIsAimedAtWithoutLeadInsideTheCone) {
    target.SetPosition(EntityVec4{0, 0, 10, 1});
    float v[4], t = 0;
    int32_t kind;
    ASSERT_EQ(Solve(v, &kind, &t), 1);
    EXPECT_EQ(kind, kAimInCone);
    EXPECT_NEAR(v[0], 0.0f, 1e-5f);
    EXPECT_GT(v[2], 0.0f);
    // It lands on the aim point after t frames under gravity.
    float bone[4][4];
    // Row 3 of the bone's matrix is its position, and its y is the height the arc has to reach.
    target.GetBodyBoneMatrix(11, bone);
    EXPECT_NEAR(v[2] * t, 10.0f, 1e-3f);
    EXPECT_NEAR(1.0f + v[1] * t - 0.5f * kThrowGravity * t * t, bone[3][1], 1e-3f);
}

TEST_F(ThrowArc, LimitsOfTheSolution) {
    struct Case {
        const char* what;
        EntityVec4 objectAt, targetAt;
        int32_t heading;
        int32_t answer;
        int32_t kind;
    };
    // The 49 m and 51 m rows bracket the range limit. A sideways offset of 3.64 over 10 m is tan
    // 20 degrees, which is outside the cone yet still solved, with the throw going along the
    // thrower instead.
    const Case cases[] = {
        {"steep descent is flattened to 45 degrees down", {0, 20, 0, 1}, {0, 0, 1, 1}, 0, 1, kAimInCone},
        {"a climb of 45 degrees or more fails", {0, 0, 0, 1}, {0, 20, 1, 1}, 0, 0, kAimUnderCeiling},
        {"49 m is in range", {0, 1, 0, 1}, {0, 0, 49, 1}, 0, 1, kAimInCone},
        {"51 m is out of range", {0, 1, 0, 1}, {0, 0, 51, 1}, 0, 0, kAimUnderCeiling},
        {"20 degrees off: along the thrower", {0, 1, 0, 1}, {3.64f, 0, 10, 1}, 0, 1, kAimAlongThrower},
        {"behind the thrower fails", {0, 1, 0, 1}, {0, 0, -10, 1}, 0, 0, kAimUnderCeiling},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        object.SetPosition(c.objectAt);
        target.SetPosition(c.targetAt);
        float v[4] = {}, t = 0;
        int32_t kind;
        EXPECT_EQ(Solve(v, &kind, &t), c.answer);
        EXPECT_EQ(kind, c.kind);
        // Picks out the steep descent, the one solved row whose object starts above 10 m; equal
        // downward and horizontal speeds mean exactly 45 degrees.
        if (c.answer == 1 && c.objectAt.y > 10) {
            const float horizontal = std::sqrt(v[0] * v[0] + v[2] * v[2]);
            EXPECT_FLOAT_EQ(v[1], -horizontal);
        }
    }
}

// With leads suppressed a running target is aimed at where it stands: the predicted point does not move
// with it, so a target crossing the thrower's view stays inside the cone.
TEST_F(ThrowArc, WithLeadsSuppressedARunningTargetIsAimedAtWhereItStands) {
    target.SetPosition(EntityVec4{0, 0, 10, 1});
    target.bodyVelocity[0] = 60.0f;  // one metre a frame across the line of sight
    float bone[4][4];
    target.GetBodyBoneMatrix(11, bone);
    float v[4] = {}, spin[4], t = 0;
    const float fallback[4] = {0, 0, 1, 0};
    int32_t kind = kAimNone;
    // Called directly because Solve passes 0 as the last argument; the 1 here suppresses the lead.
    ASSERT_EQ(HumanArmsSlots::SolveThrowArc(v, spin, &kind, &t, &thrower, &target, fallback, &object, 0.5f, 1), 1);
    EXPECT_EQ(kind, kAimInCone);
    // In 5 frames the target runs 5 m sideways. Led by that much at 10 m it would be about 27
    // degrees off, outside the cone, so the kind and the zero x speed both show that no lead was
    // applied.
    EXPECT_GE(t, 5.0f) << "long enough a flight to aim at the predicted point";
    EXPECT_EQ(v[0], 0.0f) << "along the fallback";
    EXPECT_NEAR(v[2] * t, 10.0f, 1e-3f) << "the horizontal distance to the target";
    EXPECT_NEAR(1.0f + v[1] * t - 0.5f * kThrowGravity * t * t, bone[3][1], 1e-3f) << "at its aim height";
}

TEST_F(ThrowArc, AFailedSolveThrowsAlongTheFallbackAtFullSpeed) {
    // Farther than the 51 m that already finds no arc in the limits test.
    target.SetPosition(EntityVec4{0, 0, 60, 1});
    HumanArmsSlots hands;
    reactive_object held;
    ArmsParameter row{};
    row.throw_speed = 216;  // 1 m a frame
    held.param = &row;
    held.SetObjectId(0x37000001u);
    WeaponParamRecord params;
    // The object has to be in the hands before ThrowHeldAtTarget can launch it.
    ASSERT_TRUE(hands.Take(&held, &params, 1, 0, 0, 0));
    // A body to fly: the spin it is given on the launch shows on it.
    ops::ActorShape* body = ops::CreateActorShapeSphere(0, ct::sphere{ct::vec4{0, 0, 0, 0.2f}}, ct::vec4{0.15f, 0.8f, 0.33f, 0});
    ASSERT_NE(body, nullptr);
    // The block points at a local variable, used as an array of one body.
    held.body_block.bodies = &body;
    held.body_block.count = 1;
    // Points along +x while the target lies along +z, so the velocity shows which of the two
    // directions was used.
    const float fallback[4] = {1, 0, 0, 0};
    int32_t kind = kAimNone;
    hands.ThrowHeldAtTarget(&kind, &thrower, &target, fallback, 0, 0, 1.0f, 0, 0);
    // Unlike the solver called directly, which reports kAimUnderCeiling for a target out of range.
    EXPECT_EQ(kind, kAimNone) << "the result kind is left as it was";
    EXPECT_NE(held.state & kObjFlying, 0u);
    EXPECT_FLOAT_EQ(held.velocity[0], 1.0f);
    EXPECT_EQ(held.velocity[2], 0.0f);
    ASSERT_NE(body->Body(), nullptr);
    const ct::vec4 w = body->Body()->angular_velocity;
    EXPECT_EQ(w.x, 0.0f) << "no spin without a solved arc";
    EXPECT_EQ(w.y, 0.0f);
    EXPECT_EQ(w.z, 0.0f);
    // The actor is destroyed while the block still refers to it. The block is then emptied,
    // because the local pointer it refers to goes out of scope before the object's destructor
    // runs.
    held.DestroyMainActor();
    held.body_block.bodies = nullptr;
    held.body_block.count = 0;
}

}  // namespace throw_arc_test
}  // namespace
