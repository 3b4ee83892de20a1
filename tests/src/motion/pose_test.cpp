// Pose-slot arithmetic and the two-space pose: blends at their ends, additive rotations, mirroring both
// ways, lazy recomputation of only what is read, and the two-bone solver reaching its target.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "src/motion/motion_pose.h"
#include "src/motion/pose_slots.h"

namespace {

using Motion::BoneTransform;

// Builds a transform whose rotation is a unit quaternion of `angle` radians about one coordinate
// axis (0 x, 1 y, 2 z). The components hold half angles, so an angle of 0.5 about axis 1 gives
// rotation[1] = sin(0.25); the expected sines in the tests below are halved for the same reason.
BoneTransform T(float tx, float ty, float tz, float angle, int axis) {
    BoneTransform t{{tx, ty, tz, 0}, {0, 0, 0, std::cos(angle / 2)}};
    t.rotation[axis] = std::sin(angle / 2);
    return t;
}

// Six pose slots over one buffer, with the bone count rounded up to a multiple of four: 3 bones
// give a stride of 4 and 24 transforms. `slots` is handed a pointer into `data`, so `data` must
// not be resized afterwards.
struct Block {
    explicit Block(uint32_t bones) : data(6 * 4 * ((bones + 3) / 4)) {
        slots = {data.data(), 6, bones, 4 * ((bones + 3) / 4)};
        for (uint32_t s = 0; s < 6; ++s) slots.ResetSlot(s);
    }
    std::vector<BoneTransform> data;
    Motion::PoseSlots slots;
};

// Compares quaternions component by component, so q and -q count as different although they are
// the same rotation. An eps of 0 demands exact equality.
void ExpectNear(const BoneTransform& a, const BoneTransform& b, float eps = 1e-5f) {
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(a.translation[k], b.translation[k], eps) << k;
        EXPECT_NEAR(a.rotation[k], b.rotation[k], eps) << k;
    }
}

TEST(PoseSlots, LerpEndsGiveTheirSlotsWithTheRotationTakenInTheSameHemisphere) {
    Block blk(3);
    auto& s = blk.slots;
    s.Slot(1)[0] = T(1, 2, 3, 0.5f, 1);
    s.Slot(2)[0] = T(4, 5, 6, 1.0f, 0);
    for (int k = 0; k < 4; ++k) s.Slot(2)[0].rotation[k] = -s.Slot(2)[0].rotation[k];  // the other hemisphere
    s.LerpSlots(0, 1, 2, 0.0f);
    ExpectNear(s.Slot(0)[0], s.Slot(1)[0], 0.0f);
    s.LerpSlots(0, 1, 2, 1.0f);
    // The blend stays on slot 1's side, so at weight 1 it yields slot 2 with its sign turned back.
    BoneTransform c = s.Slot(2)[0];
    for (int k = 0; k < 4; ++k) c.rotation[k] = -c.rotation[k];
    ExpectNear(s.Slot(0)[0], c);
    // Root and rotations: other bones keep their translation in a.
    s.Slot(0)[1].translation[0] = 9;
    // The 7s must not arrive: only the rotation of a bone other than the root is written, and the
    // 9 already in the destination stays.
    s.Slot(2)[1] = T(7, 7, 7, 0.3f, 2);
    s.LerpSlotsRootAndRotations(0, 1, 2, 1.0f);
    EXPECT_EQ(s.Slot(0)[1].translation[0], 9.0f);
    EXPECT_NEAR(s.Slot(0)[1].rotation[2], std::sin(0.15f), 1e-6f);
    // Masked and weighted forms touch only their bones.
    const uint32_t mask[1] = {0x4};
    // Mask 0x4 is bit 2, so bone 2 is blended while bone 0 of slot 3 keeps its reset value,
    // although both sources have a translation there.
    s.Slot(2)[2] = T(1, 1, 1, 0, 0);
    s.LerpSlotsMasked(3, 1, 2, mask, 1.0f);
    EXPECT_EQ(s.Slot(3)[2].translation[0], 1.0f);
    EXPECT_EQ(s.Slot(3)[0].translation[0], 0.0f);
    // The list ends at -1, so bone 2 is not reached. Bone 1 goes halfway from 0 to 7, which is
    // 3.5.
    const int32_t list[] = {1, -1, 2};
    const float weights[] = {0.5f, 1.0f};
    s.LerpSlotsWeighted(4, 1, 2, list, weights);
    EXPECT_NEAR(s.Slot(4)[1].translation[0], 3.5f, 1e-6f);
    EXPECT_EQ(s.Slot(4)[2].translation[0], 0.0f);
}

TEST(PoseSlots, AddRotationAddsOrTakesAwayTheRotationOfC) {
    Block blk(1);
    auto& s = blk.slots;
    s.Slot(1)[0] = T(0, 0, 0, 0.4f, 1);
    s.Slot(2)[0] = T(5, 0, 0, 0.3f, 1);
    s.AddRotation(0, 1, 2, 0.0f);
    ExpectNear(s.Slot(0)[0], s.Slot(1)[0]);
    // Both rotations are about y, so their angles simply add: 0.4 + 0.3 = 0.7, half of which is
    // 0.35. With weight -1 it is 0.4 - 0.3 = 0.1, half of which is 0.05.
    s.AddRotation(0, 1, 2, 1.0f);
    EXPECT_NEAR(s.Slot(0)[0].rotation[1], std::sin(0.35f), 1e-6f);
    EXPECT_EQ(s.Slot(0)[0].translation[0], 0.0f);  // translations untouched
    s.AddRotation(0, 1, 2, -1.0f);
    EXPECT_NEAR(s.Slot(0)[0].rotation[1], std::sin(0.05f), 1e-6f);
    s.AddSlots(3, 1, 2, 2.0f);
    EXPECT_EQ(s.Slot(3)[0].translation[0], 10.0f);
}

TEST(PoseSlots, MirroringTwiceGivesTheStart) {
    Block blk(3);
    auto& s = blk.slots;
    s.Slot(1)[0] = T(1, 2, 3, 0.5f, 1);
    s.Slot(1)[1] = T(-4, 0, 1, 0.25f, 2);
    s.Slot(1)[2] = T(0.5f, 0, 0, 0.75f, 0);
    // Each entry names the bone's partner on the other side; the root is its own. Bone 1 therefore
    // receives bone 2's x of 0.5, negated.
    const int32_t mirror[] = {0, 2, 1};
    s.MirrorPose(2, 1, mirror);
    EXPECT_EQ(s.Slot(2)[1].translation[0], -0.5f);
    EXPECT_EQ(s.Slot(2)[0].rotation[1], -s.Slot(1)[0].rotation[1]);
    s.MirrorPose(3, 2, mirror);
    for (int i = 0; i < 3; ++i) ExpectNear(s.Slot(3)[i], s.Slot(1)[i], 0.0f);

    std::vector<float> matrices(3 * 16);
    // Each bone takes 16 floats with its translation from element 12, so index 16 + 12 is the x of
    // bone 1.
    for (int i = 0; i < 3; ++i) Motion::QuatToMatrix(&matrices[16 * i], s.Slot(1)[i].rotation, s.Slot(1)[i].translation);
    const std::vector<float> start = matrices;
    ASSERT_TRUE(Motion::MirrorMatrices(matrices.data(), 3, mirror));
    EXPECT_NEAR(matrices[16 + 12], -0.5f, 1e-6f);
    ASSERT_TRUE(Motion::MirrorMatrices(matrices.data(), 3, mirror));
    for (size_t k = 0; k < start.size(); ++k) EXPECT_NEAR(matrices[k], start[k], 1e-5f) << k;
    // Partner 3 lies outside the three bones, so the call must report failure.
    const int32_t bad[] = {0, 3, 1};
    EXPECT_FALSE(Motion::MirrorMatrices(matrices.data(), 3, bad));
}

// root(0) -> a(1) -> b(2), and root -> c(3).
struct Chain {
    // 0xffff means no such bone. Children are linked through the first child and then its
    // siblings: the root leads to 1, and 1 to its sibling 3.
    uint16_t parent[4] = {0xffff, 0, 1, 0};
    uint16_t firstChild[4] = {1, 2, 0xffff, 0xffff};
    uint16_t nextSibling[4] = {0xffff, 3, 0xffff, 0xffff};
    BoneTransform bind[4] = {T(0, 1, 0, 0, 0), T(0, 1, 0, 0, 0), T(0, 1, 0, 0, 0), T(1, 0, 0, 0, 0)};
    // The skeleton refers to this object's own arrays, so a Chain must outlive its poses, and a
    // bind changed before SetBindPose is the one used.
    Motion::Skeleton skeleton{4, parent, firstChild, nextSibling, bind};
};

TEST(Pose, EditingTheRootLocalStalesEveryMatrixAndAReadRecomputesOnlyItsChain) {
    Chain c;
    Motion::Pose pose(&c.skeleton);
    pose.SetBindPose();
    // Brings every matrix up to date first, so that the stale bits checked below can only come
    // from the edit.
    pose.GetMatrices();
    pose.EditLocal(0).translation[0] = 5.0f;
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(pose.State(i) & Motion::kMatrixStale, Motion::kMatrixStale) << i;
    const float* m = pose.GetMatrix(2);
    EXPECT_NEAR(m[12], 5.0f, 1e-6f);
    EXPECT_NEAR(m[13], 3.0f, 1e-6f);
    EXPECT_EQ(pose.State(0) & Motion::kMatrixStale, 0);
    EXPECT_EQ(pose.State(1) & Motion::kMatrixStale, 0);
    EXPECT_EQ(pose.State(3) & Motion::kMatrixStale, Motion::kMatrixStale) << "the other branch waits";
}

TEST(Pose, EditedMatricesCarryOrLeaveTheBonesBelow) {
    Chain c;
    for (int mode : {0, 1}) {
        Motion::Pose pose(&c.skeleton);
        pose.SetBindPose();
        float* m = pose.EditMatrix(1, mode);
        // Written after EditMatrix has done its marking and before the next read, which derives
        // the other values from it. In mode 0 bone 2 stays at x = 0 in model space, so its local x
        // becomes 0 - 10 = -10.
        m[12] += 10.0f;  // move bone 1 in model space
        const float* child = pose.GetMatrix(2);
        EXPECT_NEAR(child[12], mode == 1 ? 10.0f : 0.0f, 1e-5f) << mode;
        EXPECT_NEAR(pose.GetLocal(1).translation[0], 10.0f, 1e-5f) << mode;  // recomputed from the matrix
        EXPECT_NEAR(pose.GetLocal(2).translation[0], mode == 1 ? 0.0f : -10.0f, 1e-5f) << mode;
    }
}

TEST(Pose, LocalsSurviveARoundTripThroughMatrices) {
    Chain c;
    c.bind[1] = T(0, 1, 0, 0.7f, 2);
    c.bind[2] = T(0.3f, 1, 0, -0.4f, 0);
    Motion::Pose pose(&c.skeleton);
    pose.SetBindPose();
    // The matrices must be current before the locals are dropped, since the locals are then
    // rebuilt from them.
    pose.GetMatrices();
    pose.InvalidateLocals();
    for (uint32_t i = 0; i < 4; ++i) ExpectNear(pose.GetLocal(i), c.bind[i]);
}

TEST(Pose, BorrowedBuffersStayWithTheirOwner) {
    Chain c;
    std::vector<BoneTransform> locals(4, Motion::IdentityTransform());
    std::vector<float> matrices(64, 0.0f);
    {
        // The inner scope destroys the pose before the buffers are checked. Element 15 started at
        // 0, so a 1 there shows that the matrices were written into the caller's memory.
        Motion::Pose pose(&c.skeleton, locals.data(), matrices.data(), -1);
        pose.InvalidateMatrices();
        pose.GetMatrices();
    }
    EXPECT_EQ(matrices[15], 1.0f);
    EXPECT_EQ(locals[0].rotation[3], 1.0f);
}

TEST(Pose, TwoBoneSolverReachesAReachableTargetAndIgnoresZeroLengths) {
    Chain c;
    Motion::Pose pose(&c.skeleton);
    pose.SetBindPose();
    // The chain starts at (0, 1, 0) with two bones of length 1. The target is about 1.118 away,
    // within their reach of 2, so the chain has to bend.
    const float target[3] = {1.0f, 1.5f, 0.0f};
    const float pole[3] = {0.0f, 0.0f, 1.0f};
    pose.SolveTwoBoneAt(2, target, pole, 1.0f);
    const float* end = pose.GetMatrix(2);
    EXPECT_NEAR(end[12], target[0], 1e-3f);
    EXPECT_NEAR(end[13], target[1], 1e-3f);
    Chain z;
    z.bind[1] = T(0, 0, 0, 0, 0);  // a zero-length bone
    Motion::Pose flat(&z.skeleton);
    flat.SetBindPose();
    flat.SolveTwoBoneAt(2, target, pole, 1.0f);
    for (float v : {flat.GetMatrix(2)[12], flat.GetMatrix(2)[13]}) EXPECT_TRUE(std::isfinite(v));
    flat.AimChain(2, flat.GetMatrix(2) + 12, 2);  // aiming at itself changes nothing and stays finite
    EXPECT_TRUE(std::isfinite(flat.GetMatrix(2)[12]));
}

}  // namespace
