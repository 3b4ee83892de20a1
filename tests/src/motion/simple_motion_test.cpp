// Simple motions and the game's controllers on a real skeleton model and motion file: slots filled from
// files, the ten-update cross-fade, evaluation under the base matrix, pose slots and the face scale.
#include "src/motion/simple_motion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/gmt_format.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_bind.h"
#include "engine/model/motion_resource.h"
#include "src/motion/motion_ctrl.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/gmt_writer.h"

namespace {

// Builds skeleton models and motion files in memory and checks slot filling, the cross-fade and
// the pose controller against them. The fixture holds a two-bone model for the SimpleMotion tests,
// while the controller test makes its own model and binding. MotionFile keeps the linked bytes and
// the acquired resource together, and each test declares its files before the motion that uses
// them.
vqd::cgs_model* SkeletonModel(const std::vector<std::string>& names) {
    const std::vector<uint8_t> data = zelk_test::gmd_build(zelk_test::gmd_skeleton("prop", names));
    return vqd::cgs_model_create(data.data(), data.size(), "", vqd::kModelNoTextures);
}

// `count` motions of 60 frames: in motion k "root" moves from 0 to (10 (k + 1), 0, 0) over frames 0-10.
struct MotionFile {
    explicit MotionFile(uint32_t count, bool loop = true) {
        zelk_test::gmt_spec spec;
        // The count in the name keeps the files of 3, 5 and 2 motions in one test from being taken
        // for the same resource.
        spec.name = "file" + std::to_string(count);  // resources are shared by file name
        for (uint32_t k = 0; k < count; ++k) {
            zelk_test::gmt_motion m;
            m.name = "m" + std::to_string(k);
            m.length = 60;
            m.loop = loop ? 1 : 0;
            m.key_times = {{0, 10}};
            const float x = 10.0f * float(k + 1);
            m.nodes = {{"root", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, x, 0, 0})}}}};
            spec.motions.push_back(m);
        }
        bytes = zelk_test::gmt_build(spec);
        // Linking comes before the acquire and works on the same buffer. The check is non-fatal
        // because a fatal gtest assertion cannot be used in a constructor, so the destructor tests
        // the resource for null.
        EXPECT_EQ(vqd::cgs_gmt_link(bytes.data(), bytes.size()), 0);
        resource = vqd::cgs_gmt_resource_acquire(bytes.data(), bytes.size());
    }
    ~MotionFile() {
        if (resource != nullptr) vqd::cgs_gmt_resource_release(resource);
    }
    std::vector<uint8_t> bytes;
    vqd::cgs_gmt_resource* resource = nullptr;
};

class SimpleMotions : public gs_test::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        model = SkeletonModel({"root", "arm"});
        ASSERT_NE(model, nullptr);
    }
    void TearDown() override {
        vqd::cgs_model_release(model);
        Graphics::TearDown();
    }
    vqd::cgs_model* model = nullptr;
};

TEST_F(SimpleMotions, FilesFillConsecutiveSlotsWhileThereIsRoom) {
    MotionFile three(3), five(5), two(2);
    // Of nine slots, the files of three and five motions take 0 to 7. One slot is left, so the
    // file of two is refused whole and the next slot stays 8.
    auto* m = Motion::CreateMotion<Motion::SimpleMotion>(model, 9u);
    ASSERT_NE(m->GetController(), nullptr);
    EXPECT_EQ(m->boneCapacity, 2u);
    ASSERT_TRUE(m->AddMotions(three.resource));
    ASSERT_TRUE(m->AddMotions(five.resource));
    EXPECT_EQ(m->GetNextSlot(), 8u);
    EXPECT_EQ(m->GetSlotFrameCount(7), 60);
    EXPECT_EQ(m->GetSlotFrameCount(8), 0);
    EXPECT_FALSE(m->AddMotions(two.resource));
    EXPECT_EQ(m->GetNextSlot(), 8u);
    delete m;
}

TEST_F(SimpleMotions, ACrossFadeLastsTenUpdatesAndEvaluationUsesTheBaseMatrix) {
    MotionFile file(3);
    auto* m = Motion::CreateMotion<Motion::SimpleMotion>(model, 4u);
    ASSERT_TRUE(m->AddMotions(file.resource));
    m->PlayMotion(0);
    EXPECT_TRUE(m->IsLooping());
    m->SetFrame(5.0f);
    m->StartCrossFade();
    m->PlayMotion(2);
    m->SetFrame(5.0f);
    vqd::cgs_motion_ctrl* c = m->GetController();
    for (int i = 1; i <= 10; ++i) {
        m->UpdateMotion();
        // After update 3, for example, the outgoing layer weighs 0.7 and the incoming one 0.3.
        EXPECT_NEAR(c->layers[1].weight, 1.0f - 0.1f * float(i), 1e-5f) << i;
        EXPECT_NEAR(c->layers[0].weight + c->layers[1].weight, 1.0f, 1e-6f);
    }
    // The ends are compared exactly: a rounding remainder from the steps of 0.1 would fail here.
    EXPECT_EQ(c->layers[1].weight, 0.0f);
    EXPECT_EQ(c->layers[0].weight, 1.0f);
    // Ten updates advance the frame by one each, from 5 to 15.
    EXPECT_EQ(m->GetFrame(), 15.0f);
    EXPECT_EQ(m->GetLayerMotion(), 2);
    // Frame 15 lies past the last key at 10, so the frame goes back to 5, halfway between the
    // keys, where interpolation shows.
    m->SetFrame(5.0f);
    // Floats 12 to 14 hold the translation, so this base matrix moves the pose by 100 along x.
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1};
    m->SetMatrix(world);
    m->EvaluatePose(0);
    EXPECT_NEAR(m->bones[12], 100.0f + 15.0f, 1e-4f);  // half of motion 2's 30
    m->SetPlayMode(false);
    EXPECT_FALSE(m->IsLooping());
    EXPECT_EQ(m->GetFrame(), 5.0f);
    delete m;
}

TEST_F(SimpleMotions, ControllersKeepAlignedPoseSlotsAndScaleTheFace) {
    // The order of the names fixes the indices expected below: face is 1 and buki_r_n is 2. A
    // reference bone that the skeleton lacks is reported as -1.
    vqd::cgs_model* human = SkeletonModel({"center_n", "face", "buki_r_n"});
    ASSERT_NE(human, nullptr);
    MotionFile file(1);
    vqd::cgs_motion_bind* binding = vqd::cgs_motion_bind_create(human, 4);
    ASSERT_EQ(vqd::cgs_motion_bind_set_range(binding, 0, file.resource), 0);
    auto* c = Motion::HumanMotionCtrl::Create(6, binding, Motion::kBoneMotionSlots);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c->poseSlots) % Motion::kPoseSlotAlignment, 0u);
    EXPECT_EQ(c->slotCount, 6u);
    EXPECT_EQ(c->boneCount, 3u);
    // The stride is larger than the three bones, so the distance between pose slots cannot be
    // taken from boneCount.
    EXPECT_EQ(c->stride, 4u);
    EXPECT_EQ(c->referenceBones[Motion::HumanMotionCtrl::kFace], 1);
    EXPECT_EQ(c->referenceBones[Motion::HumanMotionCtrl::kRightWeapon], 2);
    EXPECT_EQ(c->referenceBones[Motion::HumanMotionCtrl::kPattern], -1);
    // Slot 5 and bone 2 are the last of each, which shows that the initial rotation reaches the
    // end of the storage.
    EXPECT_EQ(c->Slots().Slot(5)[2].rotation[3], 1.0f);
    std::vector<float> out(3 * 16);
    c->faceScale = 2.0f;
    c->Evaluate(out.data());
    // The face is bone 1, so its matrix starts at float 16, and offsets 0 and 5 lie on the
    // diagonal. Bone 0 keeps 1, so the scale does not spread to it.
    EXPECT_NEAR(out[16 + 0], 2.0f, 1e-6f);
    EXPECT_NEAR(out[16 + 5], 2.0f, 1e-6f);
    EXPECT_NEAR(out[0], 1.0f, 1e-6f);
    EXPECT_EQ(c->SampleLayerToSlot(0, 1), 0);
    EXPECT_LT(c->SampleLayerToSlot(3, 1), 0) << "a layer without a motion leaves the slot alone";
    // Six slots are numbered 0 to 5, so 6 is the first index out of range.
    EXPECT_EQ(c->SampleLayerToSlot(0, 6), -1);
    delete c;
    EXPECT_EQ(Motion::MotionCtrl::Create(nullptr, 6), nullptr);
    // The controller was created from the binding and the binding from the model, so they are
    // given up in the reverse order.
    vqd::cgs_motion_bind_release(binding);
    vqd::cgs_model_release(human);
}

}  // namespace
