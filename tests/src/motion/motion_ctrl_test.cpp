// The human motion controller's evaluation: the hands of the playing motion's "pattern_n" track are put on
// the evaluated pose before the matrices are built (a skeleton without that bone keeps the motion's own),
// and the layers read their hands from the motion's track by name.
#include "src/motion/motion_ctrl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/model/model_instance.h"
#include "engine/system/file_system.h"
#include "engine/system/time.h"
#include "tests/src/motion/human_fixture.h"
#include "src/motion/bank_skeleton.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/motion_manager.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/motion_table_writer.h"

namespace {
namespace motion_ctrl_test {

vqd::cgs_model*& HandModel() {
    static vqd::cgs_model* model = nullptr;
    return model;
}
vqd::cgs_model* HandBank(int32_t bank) { return bank == Motion::kRootBank ? HandModel() : nullptr; }

constexpr uint32_t kFinger = 2;  // yubi_l_n, below ude3_l_n: a bone of the left hand's mask

class HumanControllerEvaluation : public gs_test::Graphics {
protected:
    // The graphics layer is started by Build, once per test: starting it here as well would start it twice.
    void SetUp() override {}
    // center_n > ude3_l_n > yubi_l_n, and pattern_n beside ude3_l_n unless the skeleton is built without it.
    void Build(bool withPatternBone) {
        Graphics::SetUp();
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(64, 0), 0u);
        zelk_test::gmd_spec spec;
        spec.name = withPatternBone ? "hands41" : "nopattern41";
        spec.meshes = 0;
        std::vector<std::string> names = {"center_n", "ude3_l_n", "yubi_l_n"};
        if (withPatternBone) names.push_back("pattern_n");
        for (const std::string& n : names) {
            zelk_test::gmd_node node;
            node.name = n;
            spec.nodes.push_back(node);
        }
        spec.nodes[0].first_child = 1;
        spec.nodes[1].first_child = 2;
        if (withPatternBone) spec.nodes[1].next_sibling = 3;
        spec.bones = uint32_t(names.size());
        const std::vector<uint8_t> data = zelk_test::gmd_build(spec);
        HandModel() = vqd::cgs_model_create(data.data(), data.size(), "", vqd::kModelNoTextures);
        ASSERT_NE(HandModel(), nullptr);
        MotionManager::SetBankModelSource(HandBank);
        manager = std::make_unique<MotionManager>(4, 15, 5, 315);
        zelk_test::motion_property_spec props;
        props.data_names = {"fist", "Hand_parts_1_Gu"};
        for (int i = 0; i < 14; ++i) props.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), 0));
        const std::string bytes = zelk_test::write_motion_property(props, true);
        ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
        manager->OnFirstFrame();
        using zelk_test::gmt_track;
        // The playing motion asks for hand pattern 1 on the left hand and keeps the finger at 0.
        manager->AdoptMotion(0, MakeMotion("fist", {{"pattern_n", {gmt_track{4, 0, 28, 0, zelk_test::gmt_shorts({1, 1, 1, 1})}}}}),
                             1u << 8);
        // Hand pattern 1 puts the finger at (7, 0, 0).
        manager->AdoptMotion(1, MakeMotion("gu", {{"yubi_l_n", {gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({7, 0, 0, 7, 0, 0})}}}}),
                             1u << 8);
        manager->BuildHandPatternPoses();
        bank = manager->GetBank(Motion::kRootBank);
        ASSERT_TRUE(bank->Complete());
        ASSERT_NE(bank->handPoses, nullptr);
        controller = Motion::HumanMotionCtrl::Create(Motion::kRootBank, bank->binding, Motion::kBoneMotionSlots);
        ASSERT_NE(controller, nullptr);
        ASSERT_EQ(manager->BindDataToBank(0, Motion::kRootBank), 1);
        controller->set_layer(0, 0, 0);
        controller->layers[0].time = 5.0f;
    }
    void TearDown() override {
        delete controller;
        manager.reset();
        MotionManager::SetBankModelSource(nullptr);
        vqd::cgs_model_release(HandModel());
        HandModel() = nullptr;
        vqd::file_system_stop();
        Graphics::TearDown();
    }
    static vqd::cgs_motion* MakeMotion(const std::string& name, const std::vector<zelk_test::gmt_node>& nodes) {
        return motion_test::MakeLoopingMotion("ctrl_" + name, nodes);
    }
    std::unique_ptr<MotionManager> manager;
    const Motion::BankRecord* bank = nullptr;
    Motion::HumanMotionCtrl* controller = nullptr;
};

TEST_F(HumanControllerEvaluation, TheMotionsHandPatternShapesTheEvaluatedHand) {
    Build(true);
    ASSERT_GE(controller->referenceBones[Motion::HumanMotionCtrl::kPattern], 0);
    std::vector<float> matrices(16 * controller->boneCount);
    controller->Evaluate(matrices.data());
    EXPECT_NEAR(controller->poseSlots[kFinger].translation[0], 7.0f, 1e-4f) << "the pattern's finger";
    EXPECT_NEAR(matrices[16 * kFinger + 12] - matrices[16 * 1 + 12], 7.0f, 1e-4f) << "and the matrices built from it";
}

TEST_F(HumanControllerEvaluation, ASkeletonWithoutThePatternBoneKeepsTheMotionsHand) {
    Build(false);
    ASSERT_LT(controller->referenceBones[Motion::HumanMotionCtrl::kPattern], 0);
    std::vector<float> matrices(16 * controller->boneCount);
    controller->Evaluate(matrices.data());
    EXPECT_NEAR(controller->poseSlots[kFinger].translation[0], bank->skeleton->Get()->bind[kFinger].translation[0], 1e-4f);
}

// The hands that the human motion puts on its layers come from the playing motion's own "pattern_n" track,
// found by name in the motion, also on a skeleton that has no bone of that name.
TEST_F(HumanControllerEvaluation, TheLayersHandsComeFromTheMotionsPatternTrackWhateverTheSkeleton) {
    Build(false);
    ASSERT_LT(controller->referenceBones[Motion::HumanMotionCtrl::kPattern], 0);
    Motion::HandPatternRecord record;
    ASSERT_TRUE(controller->ReadHandPatterns(0, &record, 0x3));
    EXPECT_EQ(record.entries[0].from, 1);
    ASSERT_EQ(controller->SampleLayerToSlot(0, 0), 0);
    controller->ApplyHandPatterns(0);
    EXPECT_NEAR(controller->poseSlots[kFinger].translation[0], 7.0f, 1e-4f) << "the pattern's finger";
    controller->set_layer(-1, 0, 0);
    EXPECT_FALSE(controller->ReadHandPatterns(0, &record, 0x3)) << "a layer that plays nothing has no hands";
}

}  // namespace motion_ctrl_test
}  // namespace
