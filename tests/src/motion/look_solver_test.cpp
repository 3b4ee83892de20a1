// Look solvers: the stand-by answers, the weight that follows SetTarget each frame and fades when it stops,
// the aim clamped in pitch and yaw (a point straight above gives a finite zero aim), the fade behind the
// character, and a two-bone chain sharing the turn.
#include "src/motion/look_solver.h"

#include <gtest/gtest.h>

#include <cmath>

#include "src/motion/motion_pose.h"

namespace {
namespace look_solver_test {

using Motion::BoneTransform;

BoneTransform At(float x, float y, float z) { return BoneTransform{{x, y, z, 0}, {0, 0, 0, 1}}; }

// root(0) -> neck(1) at 1.5 -> face(2) 0.1 above the neck.
struct Head {
    uint16_t parent[3] = {0xffff, 0, 1};
    uint16_t firstChild[3] = {1, 2, 0xffff};
    uint16_t nextSibling[3] = {0xffff, 0xffff, 0xffff};
    BoneTransform bind[3] = {At(0, 0, 0), At(0, 1.5f, 0), At(0, 0.1f, 0)};
    Motion::Skeleton skeleton{3, parent, firstChild, nextSibling, bind};
};

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

float YawOfZ(const float* m) { return std::atan2(m[8], m[10]); }

TEST(LookSolver, TheStandBySolverAnswersItsDefaults) {
    Motion::ILookSolver none;
    const float p[4] = {1, 2, 3, 0};
    none.SetTarget(p);
    none.Update();
    float out[4] = {9, 9, 9, 9};
    none.GetCurrent(out);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_FALSE(none.IsActive());
    EXPECT_EQ(none.GetWeight(), 0.0f);
    EXPECT_EQ(none.GetPitchFadeStart(), 0.5f);
    EXPECT_EQ(none.GetMinYaw(), -1.0f);
    EXPECT_EQ(none.GetMaxYaw(), 1.0f);
    EXPECT_EQ(none.GetChainLength(), 1u);
    EXPECT_EQ(none.GetBone(), 0);
}

TEST(LookSolver, TheWeightRisesWhileTargetsComeAndFadesOnceTheyStop) {
    Head h;
    Motion::LookSolver s(&h.skeleton, 2, 2, 16, 1, false);
    EXPECT_EQ(s.GetChainLength(), 2u);
    const float p[4] = {0, 1.6f, 5, 0};
    for (int i = 0; i < 200; ++i) {
        s.SetTarget(p);
        s.Update();
    }
    EXPECT_TRUE(s.IsActive());
    EXPECT_FLOAT_EQ(s.GetWeight(), 1.0f);
    s.Update();  // no target this frame: the fade starts
    EXPECT_LT(s.GetWeight(), 1.0f);
    for (int i = 0; i < 400 && s.IsActive(); ++i) s.Update();
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(s.GetWeight(), 0.0f);
    // With the keep flag the target flag survives the frame.
    Motion::LookSolver kept(&h.skeleton, 2, 2, 16, 1, true);
    kept.SetTarget(p);
    for (int i = 0; i < 200; ++i) kept.Update();
    EXPECT_FLOAT_EQ(kept.GetWeight(), 1.0f);
    kept.Release();
    EXPECT_EQ(kept.GetWeight(), 0.0f);
}

TEST(LookSolver, APointStraightAboveGivesAFiniteZeroAimAndHeightIsCappedByDistance) {
    Head h;
    Motion::Pose pose(&h.skeleton);
    pose.SetBindPose();
    Motion::LookSolver s(&h.skeleton, 2, 2, 16, 0, false);
    s.SetYawLimits(-1.5707964f, 1.5707964f);
    const float above[4] = {0, 11.6f, 0, 0};
    float w = 1.0f;
    float aim[4];
    s.ComputeAim(aim, pose, kIdentity, above, w);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(aim[k]));
    EXPECT_NEAR(aim[1], 1.6f, 1e-5f) << "no horizontal distance: no height either";
    s.SetTarget(above);
    s.weight.current = 1.0f;
    s.Apply(pose, kIdentity);
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(std::isfinite(s.PerBoneRotation(0)[k]));
        EXPECT_TRUE(std::isfinite(pose.GetLocal(2).rotation[k]));
    }
    // In front and high: the height is held to half the horizontal distance.
    const float high[4] = {0, 11.6f, 2, 0};
    s.ComputeAim(aim, pose, kIdentity, high, w);
    EXPECT_NEAR(aim[1] - 1.6f, 1.0f, 1e-4f);
    // Low: at most down by half as well when looking straight ahead.
    const float low[4] = {0, -20.0f, 2, 0};
    s.ComputeAim(aim, pose, kIdentity, low, w);
    EXPECT_NEAR(aim[1] - 1.6f, -1.0f, 1e-4f);
}

TEST(LookSolver, APointBehindClampsTheYawAndFadesTheWeight) {
    Head h;
    Motion::Pose pose(&h.skeleton);
    pose.SetBindPose();
    Motion::LookSolver s(&h.skeleton, 2, 2, 16, 0, false);
    struct Case {
        float degrees;
        float weight;
    };
    const Case cases[] = {{60, 1.0f}, {150, 1.0f}, {157.5f, 0.5f}, {165, 0.0f}, {180, 0.0f}};
    for (const Case& c : cases) {
        const float r = c.degrees * 3.14159265f / 180.0f;
        const float p[4] = {5 * std::sin(r), 1.6f, 5 * std::cos(r), 0};
        float w = 1.0f;
        s.weight.current = 1.0f;
        float aim[4];
        s.ComputeAim(aim, pose, kIdentity, p, w);
        EXPECT_NEAR(w, c.weight, 1e-4f) << c.degrees;
        const float yaw = std::atan2(aim[0], aim[2]);
        EXPECT_LE(yaw, s.GetMaxYaw() + 1e-5f) << c.degrees;
    }
}

TEST(LookSolver, ATwoBoneChainSharesTheTurnAndTheLastBoneClosesIt) {
    Head h;
    Motion::Pose pose(&h.skeleton);
    pose.SetBindPose();
    Motion::LookSolver s(&h.skeleton, 2, 2, 16, 1, false);
    const float r = 40.0f * 3.14159265f / 180.0f;
    const float p[4] = {10 * std::sin(r), 1.6f, 10 * std::cos(r), 0};
    s.SetTarget(p);
    s.weight.current = 1.0f;
    for (int k = 0; k < 4; ++k) s.current[k] = p[k];
    s.Apply(pose, kIdentity);
    const float* first = s.PerBoneRotation(0);
    EXPECT_NEAR(2.0f * std::atan2(first[1], first[3]), r / 2, 1e-3f) << "the neck takes half";
    EXPECT_NEAR(YawOfZ(pose.GetMatrix(1)), r / 2, 1e-3f);
    EXPECT_NEAR(YawOfZ(pose.GetMatrix(2)), r, 1e-3f) << "the face looks at the target";
}

}  // namespace look_solver_test
}  // namespace
