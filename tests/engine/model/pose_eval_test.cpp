/*
 * Checks how a motion controller turns weighted layers into local poses, and how those poses
 * become node matrices on a matrix stack. Small matrix helpers work out the wanted matrices
 * separately, so the hierarchy is compared with plain products. The PoseEvaluation fixture builds
 * a model, a motion, the binding that joins them and a controller over that binding; each test
 * then sets layer times and weights before it samples or evaluates. The last tests check the stack
 * alone and the push and pop limits that model creation enforces.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_bind.h"
#include "engine/model/motion_ctrl.h"
#include "engine/model/motion_object.h"
#include "engine/model/motion_sample.h"
#include "engine/model/motion_thread.h"
#include "tests/engine/model/motion_test_util.h"
#include "tests/support/gmd_writer.h"

namespace {

using namespace vqd;

// Row-major, for row vectors: the translation sits in m[12] to m[14], and in mul(a, b) the
// transform a applies first.
struct mat {
    float m[16];
};

mat identity() {
    mat r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}
mat mul(const mat& a, const mat& b) {
    mat r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[4 * i + j] += a.m[4 * i + k] * b.m[4 * k + j];
    return r;
}
mat translation(float x, float y, float z) {
    mat r = identity();
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}
// Takes a unit quaternion and lays the matrix out for row vectors. With z = w = kPoseHalf the
// first row becomes (0, 1, 0), so the x axis turns onto y.
mat rotation(float x, float y, float z, float w) {
    mat r = identity();
    const float rows[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
                              {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
                              {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[4 * i + j] = rows[i][j];
    return r;
}
// R x T x parent: the node matrix of a local pose under its parent.
mat node(const float t[3], const float q[4], const mat& parent) {
    return mul(mul(rotation(q[0], q[1], q[2], q[3]), translation(t[0], t[1], t[2])), parent);
}
void expect_matrix(const float* got, const mat& want, const char* what) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want.m[i], 1e-4f) << what << " element " << i;
}

// Sine and cosine of 45 degrees: used as one axis component and as w, it makes a unit quaternion
// for a quarter turn.
constexpr float kPoseHalf = 0.70710678f;

// Bones "root" (push), "arm" (push, pop: a leaf under root) and "tail" (pop: root's second child, not in
// the motion), with rest poses of their own.
class PoseEvaluation : public gs_test::Graphics {
protected:
    void SetUp() override {
        gs_test::Graphics::SetUp();
        zelk_test::gmd_spec spec;
        spec.name = "body";
        spec.meshes = 0;
        const char* names[3] = {"root", "arm", "tail"};
        // Bit 0 pushes before the node, bit 1 pops after it. The arm works on a copy of the root's
        // matrix and drops it; the tail multiplies straight onto the root's matrix, and its pop
        // uncovers the caller's.
        const uint8_t flags[3] = {1, 3, 2};
        for (int i = 0; i < 3; ++i) {
            zelk_test::gmd_node n;
            n.name = names[i];
            n.flags = flags[i];
            spec.nodes.push_back(n);
        }
        spec.nodes[0].first_child = 1;
        spec.nodes[1].next_sibling = 2;
        spec.bones = 3;
        const std::vector<uint8_t> data = zelk_test::gmd_build(spec);
        model_ = cgs_model_create(data.data(), data.size(), "", kModelNoTextures);
        ASSERT_NE(model_, nullptr);
        for (int i = 0; i < 3; ++i) {
            const float rest_t[4] = {1.0f + i, 2.0f, 3.0f, 0.0f};
            const float rest_r[4] = {0.0f, kPoseHalf, 0.0f, kPoseHalf};
            std::memcpy(model_->nodes[i].vectors[0], rest_t, 16);
            std::memcpy(model_->nodes[i].vectors[1], rest_r, 16);
        }
        motion_ = motion_test::create(motion_test::two_node_spec());
        binding_ = cgs_motion_bind_create(model_, 2);
        ASSERT_EQ(cgs_motion_bind_set(binding_, 0, motion_), 0);
        ctrl_ = cgs_motion_ctrl_create(binding_, 2);
        ASSERT_NE(ctrl_, nullptr);
    }
    void TearDown() override {
        // Users go before what they use: the controller, its binding, then the motion and the
        // model.
        cgs_motion_ctrl_delete(ctrl_);
        cgs_motion_bind_release(binding_);
        cgs_motion_release(motion_);
        cgs_model_release(model_);
        gs_test::Graphics::TearDown();
    }
    const float* rest_t(int i) const { return model_->nodes[i].vectors[0]; }
    const float* rest_r(int i) const { return model_->nodes[i].vectors[1]; }

    cgs_model* model_ = nullptr;
    cgs_motion* motion_ = nullptr;
    cgs_motion_bind* binding_ = nullptr;
    ::cgs_motion_ctrl* ctrl_ = nullptr;
};

TEST_F(PoseEvaluation, WalksTheHierarchyFromTheWorldMatrix) {
    ctrl_->layers[0].time = 10.0f;  // root at (10, 20, 30), a quarter turn about Z; arm a quarter about X
    t_matrix_stack<4> stack;
    const mat world = mul(rotation(0, 0, kPoseHalf, kPoseHalf), translation(5, 6, 7));
    stack.load(world.m);
    float out[3][16];
    EXPECT_EQ(ctrl_->evaluate_on(&stack, &out[0][0]), &out[0][0]);
    const float root_t[3] = {10, 20, 30};
    const float root_q[4] = {0, 0, kPoseHalf, kPoseHalf};
    // Worked through for the root: the world matrix turns (10, 20, 30) into (-20, 10, 30) and then
    // adds (5, 6, 7), which puts (-15, 16, 37) in the last row.
    const mat root = node(root_t, root_q, world);
    expect_matrix(out[0], root, "root");
    // The arm has a rotation track only: it keeps its rest translation.
    const float arm_q[4] = {kPoseHalf, 0, 0, kPoseHalf};
    expect_matrix(out[1], node(rest_t(1), arm_q, root), "arm");
    // The tail is no node of the motion: its rest pose, under root (the arm's push was popped).
    expect_matrix(out[2], node(rest_t(2), rest_r(2), root), "tail");
    EXPECT_EQ(stack.depth, 1u);
    expect_matrix(stack.top, world, "stack left as found");
}

TEST_F(PoseEvaluation, EqualHalvesGiveThePoseAndSmallerWeightsShrinkTranslations) {
    float single[3][16], blended[3][16];
    ctrl_->layers[0].time = 2.5f;
    ctrl_->evaluate(&single[0][0]);
    // Both layers now play the same slot at the same time, so weights of 0.5 + 0.5 must give back
    // the single pose up to rounding.
    ctrl_->set_layer(0, 0, 1);
    ctrl_->layers[1].time = 2.5f;
    ctrl_->layers[0].weight = 0.5f;
    ctrl_->layers[1].weight = 0.5f;
    ctrl_->evaluate(&blended[0][0]);
    for (int n = 0; n < 3; ++n)
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(blended[n][i], single[n][i], 1e-5f) << n << " " << i;

    cgs_local_pose one[3], shrunk[3];
    ctrl_->layers[0].weight = 1.0f;
    ctrl_->layers[1].weight = 0.0f;
    ctrl_->blend_poses(one);
    // The weights add up to 0.75 and are not scaled to 1: the arm's x translation of 2 comes out
    // as 1.5. Rotations are brought back to unit length, so they keep the full turn.
    ctrl_->layers[0].weight = 0.5f;
    ctrl_->layers[1].weight = 0.25f;
    ctrl_->blend_poses(shrunk);
    for (int n = 0; n < 3; ++n) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(shrunk[n].translation[i], 0.75f * one[n].translation[i], 1e-5f);
        const float* q = shrunk[n].rotation;
        EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0f, 1e-5f);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(q[i], one[n].rotation[i], 1e-5f);
    }
}

TEST_F(PoseEvaluation, LayersWithoutWeightOrSlotContributeNothing) {
    cgs_local_pose base[3], with_extra[3];
    ctrl_->layers[0].time = 4.0f;
    ctrl_->blend_poses(base);
    // A second layer playing another time with weight 0, then with a weight but no slot.
    ctrl_->set_layer(0, 0, 1);
    ctrl_->layers[1].time = 9.0f;
    ctrl_->blend_poses(with_extra);
    // The compare is byte for byte, so a layer of weight 0 may not even cause a rounding
    // difference.
    EXPECT_EQ(std::memcmp(base, with_extra, sizeof base), 0);
    ctrl_->layers[1].weight = 0.7f;
    ctrl_->set_layer(-1, 0, 1);
    ctrl_->blend_poses(with_extra);
    EXPECT_EQ(std::memcmp(base, with_extra, sizeof base), 0);
    // No layer at all: translations 0 and identity rotations, never a division by zero.
    ctrl_->layers[0].weight = 0.0f;
    // Layer 1 still has weight 0.7 but no slot, so nothing adds up. The arm's x is then 0, not its
    // rest value of 2.
    ctrl_->blend_poses(with_extra);
    EXPECT_EQ(with_extra[1].translation[0], 0.0f);
    EXPECT_EQ(with_extra[1].rotation[3], 1.0f);
}

TEST_F(PoseEvaluation, SamplingOneLayer) {
    cgs_local_pose poses[3];
    // The 0x7F pattern reads as a huge float that no pose here has, so whatever a call leaves
    // unwritten can be recognised.
    std::memset(poses, 0x7F, sizeof poses);
    const std::vector<uint8_t> untouched(reinterpret_cast<uint8_t*>(poses), reinterpret_cast<uint8_t*>(poses + 3));
    EXPECT_EQ(ctrl_->sample_layer(poses, 1), kGsFail);  // layer 1 plays no slot
    EXPECT_EQ(std::memcmp(poses, untouched.data(), sizeof poses), 0);

    ctrl_->layers[0].time = 10.0f;
    ASSERT_EQ(ctrl_->sample_layer(poses, 0), 0);
    EXPECT_EQ(poses[0].translation[1], 20.0f);
    EXPECT_EQ(poses[1].translation[0], rest_t(1)[0]);
    EXPECT_NEAR(poses[1].rotation[0], kPoseHalf, 1e-6f);
    EXPECT_EQ(std::memcmp(poses[2].translation, rest_t(2), 16), 0);

    // Ranges are clipped to the skeleton and written from their first node on.
    cgs_local_pose range[3];
    std::memset(range, 0x7F, sizeof range);
    // Five nodes from node 1 on are cut to nodes 1 and 2, which land in range[0] and range[1];
    // range[2] keeps its pattern.
    ASSERT_EQ(ctrl_->sample_layer_range(1, 5, range, 0), 0);
    EXPECT_EQ(std::memcmp(&range[0], &poses[1], sizeof(cgs_local_pose) * 2), 0);
    EXPECT_EQ(std::memcmp(&range[2], untouched.data(), sizeof(cgs_local_pose)), 0);
    // A range that starts beyond the three nodes is empty, which counts as success.
    EXPECT_EQ(ctrl_->sample_layer_range(7, 1, range, 0), 0);

    const uint32_t selected = 0x4;  // node 2 only
    std::memset(range, 0x7F, sizeof range);
    // Results keep their place relative to the first node and are not packed: node 1 is not
    // selected, so range[0] stays as it was and node 2 goes to range[1].
    ASSERT_EQ(ctrl_->sample_layer_selected(&selected, 1, 2, range, 0), 0);
    EXPECT_EQ(std::memcmp(&range[0], untouched.data(), sizeof(cgs_local_pose)), 0);
    EXPECT_EQ(std::memcmp(&range[1], &poses[2], sizeof(cgs_local_pose)), 0);

    // Poses walked as they are give the same matrices as evaluation of the single layer.
    float direct[3][16], walked[3][16];
    ctrl_->evaluate(&direct[0][0]);
    EXPECT_EQ(ctrl_->poses_to_matrices_on(&walked[0][0], poses, nullptr), &walked[0][0]);
    for (int n = 0; n < 3; ++n)
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(walked[n][i], direct[n][i], 1e-5f);
}

TEST_F(PoseEvaluation, NodeChannels) {
    ctrl_->layers[0].time = 5.0f;
    cgs_channel_record r;
    ASSERT_EQ(ctrl_->sample_node_channels(&r, 0, 0), 0);
    EXPECT_EQ(r.channels, 3u);
    EXPECT_EQ(r.translation[2], 15.0f);
    // The record still holds the root's channels at this point, so a failing call has to clear
    // them itself.
    EXPECT_EQ(ctrl_->sample_node_channels(&r, 2, 0), kGsFail);  // no motion node
    EXPECT_EQ(r.channels, 0u);
    EXPECT_EQ(ctrl_->sample_node_channels(&r, 9, 0), kGsFail);  // past the node map
    EXPECT_EQ(ctrl_->sample_node_channels(&r, 0, 1), kGsFail);  // no slot
    EXPECT_EQ(r.channel6_present, 0u);
}

TEST_F(PoseEvaluation, StackWithoutRoomForTheSkeletonIsRefused) {
    // The size counts the bottom matrix too, so two nested pushes need three places: size 1 is
    // refused and size 3 is just enough.
    t_matrix_stack<1> stack;  // the skeleton nests two pushes
    float out[3][16];
    std::memset(out, 0, sizeof out);
    // The return value is the same pointer as on success, so a refusal shows only in the output,
    // which stays unwritten.
    EXPECT_EQ(ctrl_->evaluate_on(&stack, &out[0][0]), &out[0][0]);
    for (float v : out[0]) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(stack.depth, 1u);
    t_matrix_stack<3> enough;
    ctrl_->evaluate_on(&enough, &out[0][0]);
    // Element 15 of an affine matrix is 1, which the zero fill cannot provide, so the matrix was
    // written.
    EXPECT_EQ(out[0][15], 1.0f);
    EXPECT_EQ(enough.depth, 1u);
}

TEST(MatrixStack, TranslateThenRotateMakesRTimesTTimesParent) {
    t_matrix_stack<2> s;
    const mat parent = translation(1, 2, 3);
    s.load(parent.m);
    EXPECT_TRUE(s.push());
    EXPECT_FALSE(s.push());  // full: nothing changes
    EXPECT_EQ(s.depth, 2u);
    const float q[4] = {0, kPoseHalf, 0, kPoseHalf};
    // Both calls multiply from the left of the top, giving T x parent and then R x T x parent, so
    // the later call applies first. The last row becomes (5, 7, 9).
    s.translate(4, 5, 6);
    s.rotate_quat(q);
    const float t[3] = {4, 5, 6};
    expect_matrix(s.top, node(t, q, parent), "top");
    EXPECT_TRUE(s.pop());
    EXPECT_FALSE(s.pop());
    expect_matrix(s.top, parent, "parent");
    const uint8_t balanced[] = {1, 3, 0, 2};
    const uint8_t popped_too_often[] = {1, 2, 2};
    // The depth runs 1, then 2 and back to 1, then 1, then 0, so the deepest is 2; flags 3 push
    // before they pop. The second list is at 0 after two entries and would fall below it at the
    // third, which gives -1.
    EXPECT_EQ(cgs_node_stack_nesting(balanced, 4), 2);
    EXPECT_EQ(cgs_node_stack_nesting(popped_too_often, 3), -1);
}

class ModelStackDepth : public gs_test::Graphics {};

TEST_F(ModelStackDepth, PushAndPopDepthsAreCheckedWhenTheModelIsBuilt) {
    auto build = [](const std::vector<uint8_t>& flags) {
        zelk_test::gmd_spec spec;
        spec.meshes = 0;
        for (size_t i = 0; i < flags.size(); ++i) {
            zelk_test::gmd_node n;
            n.name = "n" + std::to_string(i);
            n.flags = flags[i];
            if (i + 1 < flags.size()) n.first_child = uint16_t(i + 1);
            spec.nodes.push_back(n);
        }
        spec.bones = uint32_t(flags.size());
        const std::vector<uint8_t> data = zelk_test::gmd_build(spec);
        return cgs_model_create(data.data(), data.size(), "", kModelNoTextures);
    };
    cgs_model* fine = build({1, 3, 2});
    ASSERT_NE(fine, nullptr);
    cgs_model_release(fine);
    EXPECT_EQ(build({1, 2, 2}), nullptr);  // pops the caller's matrix
    EXPECT_EQ(build({2}), nullptr);
    // 255 pushes without a single pop are accepted: pushes need not be matched, but the depth may
    // neither drop below zero nor pass 255.
    cgs_model* deepest = build(std::vector<uint8_t>(255, 1));
    ASSERT_NE(deepest, nullptr);
    cgs_model_release(deepest);
    EXPECT_EQ(build(std::vector<uint8_t>(256, 1)), nullptr);  // deeper than a stack holds
}

}  // namespace
