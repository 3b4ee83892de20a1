// Foot solver: flat ground (no adjust, grounded after a still frame), the body lowered toward a step in reach
// and not toward one out of it (with the band that keeps the last decision), slopes too steep to pin and the
// 45-degree tilt limit, the toe winning on a flat higher step, and a moving foot never grounded.
#include "src/motion/foot_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/collision/primitive_pool.h"
#include "src/fighter/name_key.h"
#include "src/motion/motion_pose.h"

namespace {
namespace foot_solver_test {

using Motion::BoneTransform;

BoneTransform At(float x, float y, float z) { return BoneTransform{{x, y, z, 0}, {0, 0, 0, 1}}; }

// center(0); right leg 1-3 ending in "asi3_r_n" at x = 0.2, left leg 4-6 ending in "asi3_l_n" at x = -0.2;
// the ankles stand 0.05 above the origin.
struct Legs {
    Legs() {
        const char* names[7] = {"center_n", "hip_r", "knee_r", "asi3_r_n", "hip_l", "knee_l", "asi3_l_n"};
        for (int i = 0; i < 7; ++i) MakeNameKey(keys[i], names[i]);
    }
    uint16_t parent[7] = {0xffff, 0, 1, 2, 0, 4, 5};
    uint16_t firstChild[7] = {1, 2, 3, 0xffff, 5, 6, 0xffff};
    uint16_t nextSibling[7] = {0xffff, 4, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff};
    BoneTransform bind[7] = {At(0, 0, 0),     At(0.2f, 0.9f, 0),  At(0, -0.45f, 0), At(0, -0.4f, 0),
                             At(-0.2f, 0.9f, 0), At(0, -0.45f, 0), At(0, -0.4f, 0)};
    uint8_t keys[7][32];
    Motion::Skeleton skeleton{7, parent, firstChild, nextSibling, bind, keys};
};

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class FootSolverTest : public ::testing::Test {
protected:
    void SetUp() override { ct::init_primitive_pool(); }
    void TearDown() override { ct::init_primitive_pool(); }
    // A flat block whose top is at `top` over x in [x0, x1], z in [-2, 2].
    void Block(float x0, float x1, float top) {
        ct::aabox b{};
        b.half = {(x1 - x0) * 0.5f, 0.5f, 2.0f, 0.0f};
        b.centre = {(x0 + x1) * 0.5f, top - 0.5f, 0.0f, 0.0f};
        b.centre.w = std::sqrt(b.half.x * b.half.x + b.half.y * b.half.y + b.half.z * b.half.z);
        ASSERT_NE(ct::add_aabox(b, 3, 0xffff), 0xFFFFFFFFu);
    }
    // A slope through the origin rising toward +z by `degrees`, under the right foot.
    void Slope(float degrees) {
        const float r = degrees * 3.14159265f / 180.0f;
        ct::orbox b{};
        b.half = {0.15f, 0.5f, 3.0f, 0.0f};
        b.rotation = {-std::sin(r / 2), 0.0f, 0.0f, std::cos(r / 2)};
        // The top face passes through (0.2, 0, 0).
        b.centre = {0.2f, -0.5f * std::cos(r), 0.5f * std::sin(r), 0.0f};
        b.centre.w = std::sqrt(b.half.x * b.half.x + b.half.y * b.half.y + b.half.z * b.half.z);
        ASSERT_NE(ct::add_orbox(b, 4, 0xffff), 0xFFFFFFFFu);
    }
    Legs legs;
};

TEST_F(FootSolverTest, SkeletonsFindTheirFeetAndTheStandByAnswersDefaults) {
    Motion::FootSolver s(&legs.skeleton);
    ASSERT_EQ(s.FootCount(), 2u);
    EXPECT_EQ(s.GetFoot(0).bone, 3);
    EXPECT_EQ(s.GetFoot(1).bone, 6);
    EXPECT_NEAR(s.GetFoot(0).restOffset[1], 0.05f, 1e-6f);
    EXPECT_EQ(s.GetLowestAdjust(), 0.0f);
    Motion::IFootSolver a, b;
    a.GetFoot(0).mode = 2;
    EXPECT_EQ(b.GetFoot(0).mode, 0) << "each stand-by solver has its own record";
    EXPECT_EQ(&a.GetFoot(0), &a.GetFoot(1));
    float out[4] = {1, 1, 1, 1};
    Motion::Pose pose(&legs.skeleton);
    a.GetBodyOffset(out, pose, kIdentity);
    EXPECT_EQ(out[0], 0.0f);
}

TEST_F(FootSolverTest, AFootOnFlatGroundIsPinnedWithoutAdjustAndGroundedAfterAStillFrame) {
    Block(0.05f, 2.0f, 0.0f);
    Block(-2.0f, -0.05f, 0.0f);
    Motion::FootSolver s(&legs.skeleton);
    Motion::Pose pose(&legs.skeleton);
    pose.SetBindPose();
    s.Solve(pose, kIdentity);
    EXPECT_EQ(s.GetFoot(0).active, 1);
    EXPECT_NEAR(s.GetFoot(0).adjust, 0.0f, 1e-5f);
    EXPECT_EQ(s.GetFoot(0).grounded, 0) << "it came from the origin";
    pose.SetBindPose();
    s.Solve(pose, kIdentity);
    EXPECT_EQ(s.GetFoot(0).grounded, 1);
    EXPECT_EQ(s.GetFoot(0).landed, 1);
    EXPECT_NEAR(pose.GetMatrix(3)[5], 1.0f, 1e-5f) << "no tilt";
    EXPECT_NEAR(pose.GetMatrix(3)[13], 0.05f, 1e-4f);
}

TEST_F(FootSolverTest, TheBodyLowersTowardAStepInReachOnly) {
    struct Case {
        float drop;
        float previousDrop;  // a first frame that sets the hysteresis (0: none)
        float want;
    };
    const Case cases[] = {
        {0.3f, 0.0f, -0.3f},
        {0.45f, 0.0f, 0.0f},   // out of reach
        {0.40f, 0.0f, 0.0f},   // inside the band: the previous "out of reach" stands
        {0.40f, 0.3f, -0.40f}, // inside the band after an "in reach" frame
    };
    for (const Case& c : cases) {
        ct::init_primitive_pool();
        Block(-2.0f, -0.05f, 0.0f);
        Motion::FootSolver s(&legs.skeleton);
        Motion::Pose pose(&legs.skeleton);
        pose.SetBindPose();
        float out[4];
        if (c.previousDrop > 0.0f) {
            Block(0.05f, 2.0f, -c.previousDrop);
            s.GetBodyOffset(out, pose, kIdentity);
            ct::init_primitive_pool();
            Block(-2.0f, -0.05f, 0.0f);
        }
        Block(0.05f, 2.0f, -c.drop);
        s.GetBodyOffset(out, pose, kIdentity);
        EXPECT_NEAR(out[0], c.want, 1e-4f) << c.drop << " after " << c.previousDrop;
    }
    // The lowered body lets the reach lift the other foot: its adjust is positive.
    ct::init_primitive_pool();
    Block(-2.0f, -0.05f, 0.0f);
    Block(0.05f, 2.0f, -0.3f);
    Motion::FootSolver s(&legs.skeleton);
    Motion::Pose pose(&legs.skeleton);
    pose.SetBindPose();
    float world[16];
    std::memcpy(world, kIdentity, sizeof world);
    world[13] = -0.3f;
    s.Solve(pose, world);
    EXPECT_EQ(s.GetFoot(1).active, 1);
    EXPECT_NEAR(s.GetFoot(1).adjust, 0.3f, 1e-3f);
    EXPECT_NEAR(s.GetLowestAdjust(), 0.0f, 1e-3f);
}

TEST_F(FootSolverTest, SteepSlopesAreNotPinnedAndTheTiltStopsAt45Degrees) {
    Slope(60.0f);
    Motion::FootSolver s(&legs.skeleton);
    Motion::Pose pose(&legs.skeleton);
    pose.SetBindPose();
    s.Solve(pose, kIdentity);
    EXPECT_EQ(s.GetFoot(0).active, 0) << "a 60 degree slope is not pinned";

    ct::init_primitive_pool();
    Slope(30.0f);
    Legs tilted;
    const float half = 15.0f * 3.14159265f / 180.0f;  // the foot already leans 30 degrees the same way
    tilted.bind[3].rotation[0] = -std::sin(half);
    tilted.bind[3].rotation[3] = std::cos(half);
    Motion::FootSolver t(&tilted.skeleton);
    Motion::Pose p2(&tilted.skeleton);
    p2.SetBindPose();
    t.Solve(p2, kIdentity);
    ASSERT_EQ(t.GetFoot(0).active, 1);
    const float* m = p2.GetMatrix(3);
    const float up = m[5] / std::sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]);
    EXPECT_NEAR(std::acos(up), 0.7853982f, 1e-3f);
}

TEST_F(FootSolverTest, AFlatHigherToeWinsAndASteepToeLosesToTheHeel) {
    Block(0.05f, 2.0f, 0.0f);  // heel ground
    ct::aabox step{};
    step.half = {1.0f, 0.5f, 0.5f, 0.0f};
    step.centre = {0.2f, 0.02f - 0.5f, 0.6f, 0.0f};  // flat top 0.02 higher from z 0.1 on
    step.centre.w = 1.2f;
    ASSERT_NE(ct::add_aabox(step, 9, 0xffff), 0xFFFFFFFFu);
    Motion::FootSolver s(&legs.skeleton);
    Motion::Pose pose(&legs.skeleton);
    pose.SetBindPose();
    s.Solve(pose, kIdentity);
    EXPECT_NEAR(s.GetFoot(0).groundPoint[1], 0.02f, 1e-4f);
    EXPECT_EQ(s.GetFoot(0).surfaceAttribute, 9);

    // A steeper toe surface (20 degrees) 0.05 above the heel's ground: the heel wins.
    ct::init_primitive_pool();
    Block(0.05f, 2.0f, 0.0f);
    const float r = 20.0f * 3.14159265f / 180.0f;
    ct::orbox ramp{};
    ramp.half = {0.5f, 0.5f, 0.5f, 0.0f};
    ramp.rotation = {-std::sin(r / 2), 0.0f, 0.0f, std::cos(r / 2)};
    ramp.centre = {0.2f, 0.05f - 0.5f * std::cos(r), 0.2f + 0.5f * std::sin(r), 0.0f};
    ramp.centre.w = 0.9f;
    ASSERT_NE(ct::add_orbox(ramp, 11, 0xffff), 0xFFFFFFFFu);
    Motion::FootSolver t(&legs.skeleton);
    pose.SetBindPose();
    t.Solve(pose, kIdentity);
    EXPECT_NEAR(t.GetFoot(0).groundPoint[1], 0.0f, 1e-4f);
    EXPECT_EQ(t.GetFoot(0).surfaceAttribute, 3);
}

TEST_F(FootSolverTest, AFootMovingATenthPerFrameIsNeverGrounded) {
    Block(-5.0f, 5.0f, 0.0f);
    Motion::FootSolver s(&legs.skeleton);
    Motion::Pose pose(&legs.skeleton);
    float world[16];
    std::memcpy(world, kIdentity, sizeof world);
    for (int i = 0; i < 5; ++i) {
        pose.SetBindPose();
        world[14] = 0.105f * float(i);  // just over 0.1: exactly 0.1 sits on the float threshold
        s.Solve(pose, world);
        EXPECT_EQ(s.GetFoot(0).grounded, 0) << i;
    }
    const float shift[4] = {0, 1, 0, 0};
    s.Shift(shift);
    EXPECT_NEAR(s.GetFoot(0).lastPosition[1], 1.05f, 1e-4f);
}

}  // namespace foot_solver_test
}  // namespace
