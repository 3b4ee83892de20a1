// Heat-action motions: the heat action's motion data bind slot by slot, a character poses at the frame the
// heat action gives under the scene's matrix and stands one unit below its root bone, and a motion that is
// not valid shows the bind pose and answers 60 frames.
#include "src/motion/hact_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "tests/src/motion/human_fixture.h"

namespace {
namespace hact_motion_test {

class HActMotionTest : public motion_test::HumanWorld {
protected:
    // A 10-frame motion whose root moves from (0, 0, 0) to (0, 0, z).
    static std::vector<uint8_t> Image(float z) {
        zelk_test::gmt_spec spec;
        spec.name = "hact_data";
        zelk_test::gmt_motion m;
        m.length = 10;
        m.key_times = {{0, 10}};
        m.nodes = {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 0, 0, z})}}}};
        spec.motions = {m};
        return zelk_test::gmt_build(spec);
    }
};

TEST_F(HActMotionTest, DataBindSlotBySlotAndOnlyMotionsInRangeCount) {
    auto* h = Motion::CreateMotion<Motion::HActMotion>(nullptr, 10, 2);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->binding, nullptr);
    EXPECT_NE(h->kindFlags & Motion::kKindHAct, 0u);
    EXPECT_EQ(h->updateGroup, 3) << "no pass of the motion manager drives it";
    EXPECT_TRUE(h->IsMotionReady());
    std::vector<uint8_t> a = Image(1.0f), b = Image(2.0f), c = Image(3.0f);
    std::vector<uint8_t> junk(40, 0x5a);
    EXPECT_FALSE(h->AttachMotionData(junk.data(), uint32_t(junk.size()), -1)) << "not a motion";
    EXPECT_TRUE(h->AttachMotionData(a.data(), uint32_t(a.size()), -1));
    EXPECT_TRUE(h->AttachMotionData(b.data(), uint32_t(b.size()), -1));
    EXPECT_EQ(h->attachCounter, 2);
    EXPECT_FALSE(h->AttachMotionData(c.data(), uint32_t(c.size()), -1)) << "both slots are taken";
    EXPECT_FALSE(h->AttachMotionData(c.data(), uint32_t(c.size()), 5));
    EXPECT_TRUE(h->AttachMotionData(c.data(), uint32_t(c.size()), 0)) << "a slot named outright is replaced";
    struct Case {
        int32_t number;
        bool valid;
        int32_t frames;
    };
    for (const Case& k : {Case{0, true, 10}, Case{1, true, 10}, Case{2, false, 60}, Case{-1, false, 60}}) {
        h->SetMotionNumber(k.number);
        EXPECT_EQ(h->IsMotionValid(), k.valid) << k.number;
        EXPECT_EQ(h->GetMotionFrames(), k.frames) << k.number;
        EXPECT_EQ(h->GetMotionIndex(), k.number);
    }
    h->SetMotionId(7);
    EXPECT_EQ(h->pendingId, 0) << "the heat action chooses the motion";
    delete h;
}

TEST_F(HActMotionTest, TheCharacterPosesAtTheHeatActionsFrameUnderTheScenesMatrix) {
    auto* h = Motion::CreateMotion<Motion::HActMotion>(nullptr, 10, 1);
    ASSERT_NE(h, nullptr);
    std::vector<uint8_t> data = Image(2.0f);
    ASSERT_TRUE(h->AttachMotionData(data.data(), uint32_t(data.size()), -1));
    // A quarter turn: the scene's forward axis is +x; placed at (5, 2, -1).
    const float world[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 2, -1, 1};
    h->SelectSlot(0);
    h->SetTime(5.0f / 30.0f);  // frame 5: the root halfway, at (0, 0, 1)
    h->SetBaseMatrix(world);
    h->Evaluate();
    EXPECT_NEAR(h->GetFrame(), 5.0f, 1e-4f);
    EXPECT_NEAR(h->bones[14], 1.0f, 1e-4f) << "the root bone at the given frame";
    EXPECT_NEAR(h->transform.position[0], 6.0f, 1e-4f) << "the root's forward move follows the scene's axes";
    EXPECT_NEAR(h->transform.position[1], 2.0f, 1e-4f);
    EXPECT_NEAR(h->transform.position[2], -1.0f, 1e-4f);
    EXPECT_NEAR(h->position[1], 1.0f, 1e-4f) << "the character stands one unit below its root";
    EXPECT_EQ(h->transform.heading, 0x4000);
    const float* w = h->GetWorldMatrix();
    for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(w[k], world[k]) << k;
    // A second evaluation in the same frame through the motion manager's pass does nothing more.
    h->SetTime(0.0f);
    h->EvaluatePose(0);
    EXPECT_NEAR(h->bones[14], 1.0f, 1e-4f);
    h->UpdateMotion();
    h->EvaluatePose(0);
    EXPECT_NEAR(h->bones[14], 0.0f, 1e-4f) << "a new frame poses again";

    // A motion that is not valid shows the bind pose.
    h->SelectSlot(3);
    h->Evaluate();
    EXPECT_NEAR(h->bones[14], 0.0f, 1e-4f);
    EXPECT_EQ(h->GetMotionFrames(), Motion::HActMotion::kInvalidFrames);
    delete h;
}

// The character faces where its root bone faces under the scene's matrix: a root that turns during the heat
// action turns the character with it, on top of the scene's own turn.
TEST_F(HActMotionTest, TheHeadingFollowsTheRootBoneUnderTheScenesMatrix) {
    struct Case {
        float rootHalfSin;  // the root's turn about y, as the sine of half its angle
        bool sceneTurned;   // the scene's matrix turns a quarter, its forward axis +x
        int32_t heading;
    };
    const float quarter = std::sqrt(0.5f);
    const Case cases[] = {
        {0.0f, false, 0},
        {0.0f, true, 0x4000},
        {quarter, false, 0x4000},
        {quarter, true, 0x8000},
        {1.0f, false, 0x8000},
    };
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float turned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 2, -1, 1};
    for (const Case& c : cases) {
        zelk_test::gmt_spec spec;
        spec.name = "hact_turn";
        zelk_test::gmt_motion m;
        m.length = 10;
        m.key_times = {{0, 10}};
        m.nodes = {{"center_n", {zelk_test::gmt_track{0, 0, 1, 0, zelk_test::gmt_floats({0, c.rootHalfSin, 0, 0, c.rootHalfSin, 0})}}}};
        spec.motions = {m};
        std::vector<uint8_t> data = zelk_test::gmt_build(spec);
        auto* h = Motion::CreateMotion<Motion::HActMotion>(nullptr, 10, 1);
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(h->AttachMotionData(data.data(), uint32_t(data.size()), -1));
        h->SelectSlot(0);
        h->SetTime(5.0f / 30.0f);
        h->SetBaseMatrix(c.sceneTurned ? turned : identity);
        h->Evaluate();
        EXPECT_EQ(h->transform.heading & 0xFFFF, c.heading) << c.rootHalfSin << " " << c.sceneTurned;
        delete h;
    }
}

// A motion that is not valid puts the whole skeleton in its bind pose, whatever the last pose was, and leaves
// the calling thread's matrix stack at the identity.
TEST_F(HActMotionTest, AMotionThatIsNotValidPutsTheWholeSkeletonInItsBindPose) {
    auto* h = Motion::CreateMotion<Motion::HActMotion>(nullptr, 10, 1);
    ASSERT_NE(h, nullptr);
    std::vector<uint8_t> data = Image(2.0f);
    ASSERT_TRUE(h->AttachMotionData(data.data(), uint32_t(data.size()), -1));
    const float world[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 2, -1, 1};
    h->SelectSlot(0);
    h->SetTime(5.0f / 30.0f);
    h->SetBaseMatrix(world);
    h->Evaluate();
    ASSERT_NEAR(h->bones[14], 1.0f, 1e-4f) << "posed at frame 5 first";
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    ASSERT_NE(stack, nullptr);
    ASSERT_NE(stack->top, nullptr);
    const float elsewhere[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
    stack->load(elsewhere);

    h->SelectSlot(3);
    h->Evaluate();
    // The skeleton at rest: center_n at the origin, kosi_n 1 along x, face and pattern_n below kosi_n 2 and 3
    // further along, none turned.
    const float at[4][3] = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    for (uint32_t b = 0; b < 4; ++b) {
        const float* m = h->bones + 16 * b;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[12 + k], at[b][k], 1e-5f) << "bone " << b << ", axis " << k;
        for (int k : {0, 5, 10}) EXPECT_NEAR(m[k], 1.0f, 1e-5f) << "bone " << b;
    }
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(stack->top[k], identity[k]) << k;
    delete h;
}

// The heat action learns from the frame it sets whether the chosen motion can play; and the scene alone places
// the character: the human motion's placement after a move leaves where the pose put it untouched.
TEST_F(HActMotionTest, SettingTheFrameAnswersValidityAndThePlacementStepLeavesTheSceneItsPlace) {
    auto* h = Motion::CreateMotion<Motion::HActMotion>(nullptr, 10, 2);
    ASSERT_NE(h, nullptr);
    std::vector<uint8_t> data = Image(2.0f);
    ASSERT_TRUE(h->AttachMotionData(data.data(), uint32_t(data.size()), 0));
    struct Case {
        int32_t slot;
        bool valid;
    } cases[] = {{0, true}, {1, false}, {-1, false}};
    for (const Case& c : cases) {
        h->SelectSlot(c.slot);
        Motion::BoneMotion* base = h;  // as every motion's frame is set
        EXPECT_EQ(base->SetFrame(4.0f), c.valid) << c.slot;
        EXPECT_EQ(h->GetFrame(), 4.0f);
    }
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 2, 1};
    h->SelectSlot(0);
    h->SetTime(5.0f / 30.0f);
    h->SetBaseMatrix(world);
    h->Evaluate();
    const float placed[3] = {h->transform.position[0], h->transform.position[1], h->transform.position[2]};
    EXPECT_NEAR(placed[2], 3.0f, 1e-4f) << "the root at frame 5 under the scene's matrix";
    h->playSpeed = 0.5f;
    h->UpdateAfterPhysics();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(h->transform.position[k], placed[k]) << k;
    EXPECT_EQ(h->playSpeed, 0.5f) << "nothing of the placement's finish ran";
    delete h;
}

TEST_F(HActMotionTest, TheHumanSetsViewKeepsItsFilesAndTurnsHandsOff) {
    Motion::HActMotion h(static_cast<const void*>(this), 2);
    EXPECT_EQ(h.AddMotionFile("a.gmt", -1), 0);
    EXPECT_EQ(h.AddMotionFile("b.gmt", 0), 0);
    EXPECT_EQ(h.AddMotionFile("c.gmt", -1), -1) << "two slots";
    EXPECT_EQ(h.m_files, (std::vector<std::string>{"b.gmt", "a.gmt"}));
    h.SetHandIK(false);
    EXPECT_EQ(h.skipHands, 1);
    h.SetHandIK(true);
    EXPECT_EQ(h.skipHands, 0);
    h.Evaluate();  // no skeleton: nothing to pose, nothing breaks
    EXPECT_EQ(h.m_evaluations, 1);
}

}  // namespace hact_motion_test
}  // namespace
