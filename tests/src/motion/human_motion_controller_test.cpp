// A human's motion controller: pose layers from the skeleton's rest pose, blends between layers and the
// masked copy.
#include "src/motion/human_motion_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/model/model_instance.h"
#include "engine/model/motion_bind.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gmd_writer.h"

namespace {
namespace human_motion_controller_test {

// Writes known poses into layers 1 to 3 of a three-node skeleton and reads the blended or copied
// result from layer 0. SetUp builds the model, a motion binding on it, then a controller with four
// pose layers on that binding; TearDown releases them in the opposite order. Set() writes straight
// into the pose memory that the PoseLayerBlend calls work on, so values carry over from one step
// of a test to the next.
class HumanController : public gs_test::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        const std::vector<uint8_t> data = zelk_test::gmd_build(zelk_test::gmd_skeleton("c_test", {"a", "b", "c"}, true));
        model = vqd::cgs_model_create(data.data(), data.size(), "", vqd::kModelNoTextures);
        ASSERT_NE(model, nullptr);
        binding = vqd::cgs_motion_bind_create(model, 4);
        ASSERT_NE(binding, nullptr);
        controller = CreateHumanMotionController(7, binding, 4);
        ASSERT_NE(controller, nullptr);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when an ASSERT in SetUp has failed, so binding and model
        // can still be null here.
        vqd::cgs_motion_ctrl_delete(controller);
        if (binding != nullptr) vqd::cgs_motion_bind_release(binding);
        if (model != nullptr) vqd::cgs_model_release(model);
        Graphics::TearDown();
    }
    // The layer must be 0 to 3: Poses(4) is null and the result is used unchecked.
    void Set(uint32_t layer, uint32_t node, float x, const float q[4]) {
        vqd::cgs_local_pose& p = controller->Poses(layer)[node];
        p.translation[0] = x, p.translation[1] = p.translation[2] = 0.0f;
        for (int i = 0; i < 4; ++i) p.rotation[i] = q[i];
    }
    vqd::cgs_model* model = nullptr;
    vqd::cgs_motion_bind* binding = nullptr;
    CHumanMotionController* controller = nullptr;
};

TEST_F(HumanController, LayersStartAtTheRestPoseAndAnUnplayedSlotSamplesNothing) {
    EXPECT_EQ(controller->poseCount, 3u);
    EXPECT_EQ(controller->characterNumber, 7);
    for (uint32_t l = 0; l < 4; ++l)
        for (uint32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(controller->Poses(l)[i].rotation[3], 1.0f) << l << " " << i;
    EXPECT_EQ(controller->Poses(4), nullptr);
    EXPECT_FALSE(controller->SampleLayer(1, 2, 0.0f));  // slot 2 holds no motion
    EXPECT_FALSE(controller->SampleLayer(9, 0, 0.0f));
}

TEST_F(HumanController, BlendsInterpolateAlongTheShorterArcAddOnTopAndCopyMaskedNodes) {
    const float none[4] = {0, 0, 0, 1};
    const float s = std::sqrt(0.5f);
    const float quarter[4] = {0, s, 0, s};          // 90 degrees about y
    const float quarterFlipped[4] = {0, -s, 0, -s};  // the same turn, the other sign
    Set(1, 0, 2.0f, none);
    Set(2, 0, 4.0f, quarterFlipped);
    // x is 2 + 0.5 * (4 - 2) = 3. The stored signs give the two rotations a negative dot product;
    // blended as they stand they would take the 270 degree way round and end at 135 degrees.
    PoseLayerBlend::Interpolate(controller, 0, 1, 2, 0.5f);
    const vqd::cgs_local_pose& mid = controller->Poses(0)[0];
    EXPECT_FLOAT_EQ(mid.translation[0], 3.0f);
    // Halfway to 90 degrees is 45 degrees whatever the sign the second pose was stored with.
    EXPECT_NEAR(std::fabs(mid.rotation[1]), std::sin(0.3926991f), 1e-4f);
    EXPECT_NEAR(std::fabs(mid.rotation[3]), std::cos(0.3926991f), 1e-4f);
    // The absolute values above would also accept a turn of -45 degrees; y and w sharing a sign
    // rules that out.
    EXPECT_GT(mid.rotation[1] * mid.rotation[3], 0.0f);

    Set(1, 1, 2.0f, quarter);
    Set(2, 1, 4.0f, quarter);
    PoseLayerBlend::Additive(controller, 0, 1, 2, 1.0f);
    const vqd::cgs_local_pose& sum = controller->Poses(0)[1];
    EXPECT_FLOAT_EQ(sum.translation[0], 6.0f);
    EXPECT_NEAR(std::fabs(sum.rotation[1]), 1.0f, 1e-4f);  // 90 + 90 degrees
    // Layer 0 still holds 6 from the call before, so reading 2 shows that the result is rebuilt
    // from layer 1 and not added to the old one.
    PoseLayerBlend::Additive(controller, 0, 1, 2, 0.0f);
    EXPECT_FLOAT_EQ(controller->Poses(0)[1].translation[0], 2.0f);  // weight 0 leaves the base

    Set(3, 0, 7.0f, none), Set(3, 1, 8.0f, none), Set(3, 2, 9.0f, none);
    // Clears what the blends left in layer 0, so that node 1 reads 0 only if the copy skips it.
    Set(0, 0, 0.0f, none), Set(0, 1, 0.0f, none), Set(0, 2, 0.0f, none);
    const uint32_t mask[4] = {0x5u, 0, 0, 0};  // nodes 0 and 2
    PoseLayerBlend::MaskedCopy(controller, 0, 3, mask, 128);
    EXPECT_FLOAT_EQ(controller->Poses(0)[0].translation[0], 7.0f);
    EXPECT_FLOAT_EQ(controller->Poses(0)[1].translation[0], 0.0f);
    EXPECT_FLOAT_EQ(controller->Poses(0)[2].translation[0], 9.0f);
}

}  // namespace human_motion_controller_test
}  // namespace
