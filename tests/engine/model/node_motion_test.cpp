#include "engine/model/node_motion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_object.h"
#include "engine/model/motion_thread.h"
#include "tests/engine/model/motion_test_util.h"
#include "tests/support/gmd_writer.h"

namespace {

using namespace vqd;

class NodeMotion : public gs_test::Graphics {
protected:
    void SetUp() override {
        gs_test::Graphics::SetUp();
        walk_ = motion_test::create(motion_test::two_node_spec());
        ASSERT_NE(walk_, nullptr);
    }
    void TearDown() override {
        cgs_motion_release(walk_);
        gs_test::Graphics::TearDown();
    }
    cgs_motion* walk_ = nullptr;
};

TEST_F(NodeMotion, FollowsANamedNodeRelativeToTheStackTop) {
    cgs_node_motion* p = cgs_node_motion_create(-1, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->current, -1);
    EXPECT_EQ(p->speed, 1.0f);
    const std::vector<uint8_t> key = zelk_test::gmd_name_key("root");
    std::memcpy(p->name.bytes, key.data(), 32);
    ASSERT_EQ(cgs_node_motion_set_slot(p, 1, walk_), 0);
    EXPECT_EQ(p->slots()[1].node, 0);
    EXPECT_EQ(walk_->reference_count, 2);
    EXPECT_EQ(cgs_node_motion_play(p, 1), 1u);  // the motion loops by default
    p->time = 10.0f;
    t_matrix_stack<2> stack;
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100, 200, 300, 1};
    stack.load(world);
    float out[16];
    EXPECT_EQ(cgs_node_motion_evaluate(p, out, &stack), out);
    // A quarter turn about Z (x axis to y) at (10, 20, 30) under the world translation.
    const float want[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 110, 220, 330, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(out[i], want[i], 1e-5f) << i;
    EXPECT_EQ(stack.depth, 1u);
    EXPECT_EQ(std::memcmp(stack.top, world, sizeof world), 0);

    // A name the motion lacks leaves the slot empty.
    const std::vector<uint8_t> other = zelk_test::gmd_name_key("wing");
    std::memcpy(p->name.bytes, other.data(), 32);
    EXPECT_EQ(cgs_node_motion_set_slot(p, 0, walk_), kGsFail);
    EXPECT_EQ(p->slots()[0].motion, nullptr);
    EXPECT_EQ(cgs_node_motion_set_slot(p, 2, walk_), kGsFail);
    EXPECT_EQ(cgs_node_motion_play(p, -1), 0u);
    cgs_node_motion_delete(p);
    EXPECT_EQ(walk_->reference_count, 1);
    cgs_node_motion_delete(nullptr);
}

TEST_F(NodeMotion, NodeIndexAndNodesWithoutTracks) {
    zelk_test::gmt_spec spec = motion_test::two_node_spec();
    spec.motions[0].nodes.push_back({"empty", {}});
    cgs_motion* three = motion_test::create(spec);
    cgs_node_motion* p = cgs_node_motion_create(2, 1);
    ASSERT_EQ(cgs_node_motion_set_slot(p, 0, three), 0);
    cgs_node_motion_play(p, 0);
    p->time = 4.0f;
    // Node 2 has neither translation nor rotation: the top, unchanged (the thread's stack when none given).
    cmm_matrix_stack* s = cgs_thread_matrix_stack();
    const float top[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    s->load(top);
    float out[16];
    cgs_node_motion_evaluate(p, out);
    EXPECT_EQ(std::memcmp(out, top, sizeof top), 0);
    // Node 0 of every motion set into a player created with index 0, whatever its name.
    cgs_node_motion* first = cgs_node_motion_create(0, 1);
    ASSERT_EQ(cgs_node_motion_set_slot(first, 0, three), 0);
    cgs_node_motion_play(first, 0);
    first->time = 10.0f;
    cgs_node_motion_evaluate(first, out);
    EXPECT_NEAR(out[12], 1.0f + 2.0f * 10.0f, 1e-4f);  // root x = 10 under the top that scales by 2
    s->load_identity();
    // Nothing to play: the top.
    cgs_node_motion_play(first, -1);
    cgs_node_motion_evaluate(first, out);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[12], 0.0f);
    cgs_node_motion_delete(p);
    cgs_node_motion_delete(first);
    cgs_motion_release(three);
}

}  // namespace
