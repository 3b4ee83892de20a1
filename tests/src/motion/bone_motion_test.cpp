// Bone motions on a motion bank built by the motion manager: controller, pose and masks of the bank,
// starting the pending motion (binding its data on demand), layers from property entries, blends that
// keep the from-pose, and the fallback when data is released.
#include "src/motion/bone_motion.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/model/gmt_format.h"
#include "engine/model/model_instance.h"
#include "engine/gs/name_table.h"
#include "engine/model/motion_bind.h"
#include "engine/system/file_system.h"
#include "engine/system/time.h"
#include "src/motion/bank_skeleton.h"
#include "src/motion/bone_mask_set.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/motion_ctrl.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_tables.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/motion_table_writer.h"

namespace {

vqd::cgs_model* g_bankModel = nullptr;
vqd::cgs_model* BankModel(int32_t bank) { return bank == Motion::kRootBank ? g_bankModel : nullptr; }

class TestBoneMotion : public Motion::BoneMotion {
public:
    using BoneMotion::BoneMotion;
    void UpdateMotion() override {}
    void UpdateAfterPhysics() override {}
    void FinishFrame() override {}
};

class BoneMotions : public gs_test::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(64, 0), 0u);
        // center_n > kosi_n > {ude3_l_n, ude3_r_n}
        zelk_test::gmd_spec spec;
        spec.name = "bank41";
        spec.meshes = 0;
        const char* names[] = {"center_n", "kosi_n", "ude3_l_n", "ude3_r_n"};
        const uint16_t first[] = {1, 2, 0xffff, 0xffff}, next[] = {0xffff, 0xffff, 3, 0xffff};
        for (int i = 0; i < 4; ++i) {
            zelk_test::gmd_node node;
            node.name = names[i];
            node.first_child = first[i];
            node.next_sibling = next[i];
            spec.nodes.push_back(node);
        }
        spec.bones = 4;
        const std::vector<uint8_t> data = zelk_test::gmd_build(spec);
        g_bankModel = vqd::cgs_model_create(data.data(), data.size(), "", vqd::kModelNoTextures);
        ASSERT_NE(g_bankModel, nullptr);
        MotionManager::SetBankModelSource(BankModel);
        manager = std::make_unique<MotionManager>(4, 15, 5, 315);
        zelk_test::motion_property_spec props;
        props.data_names = {"walk", "idle", "kick"};
        for (int i = 0; i < 14; ++i) props.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), 1));
        props.motions[1] = zelk_test::motion_playing("Walk", 0, Motion::kAttrLoops);
        props.motions[2] = zelk_test::motion_playing("Kick", 2);
        props.motions[2].alternatives[0].flags = Motion::kEntryMirrored;
        props.motions[12] = zelk_test::motion_playing("Fallback", 1);
        AddMotions(props);
        const std::string bytes = zelk_test::write_motion_property(props, false);
        ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
        manager->OnFirstFrame();
        const float offsets[] = {10.0f, 20.0f, 30.0f};
        for (int32_t index = 0; index < 3; ++index) manager->AdoptMotion(index, MakeMotion(offsets[index]), 1u << 8);
    }
    void TearDown() override {
        manager.reset();
        MotionManager::SetBankModelSource(nullptr);
        vqd::cgs_model_release(g_bankModel);
        g_bankModel = nullptr;
        vqd::file_system_stop();
        Graphics::TearDown();
    }
    // Lets a derived fixture change the motions of the property file before it is parsed.
    virtual void AddMotions(zelk_test::motion_property_spec&) {}
    // A looping 60-frame motion in which "ude3_l_n" moves from 0 to x over frames 0-10.
    static vqd::cgs_motion* MakeMotion(float x) {
        zelk_test::gmt_spec spec;
        spec.name = "data" + std::to_string(int(x));
        zelk_test::gmt_motion m;
        m.length = 60;
        m.loop = 1;
        m.key_times = {{0, 10}};
        m.nodes = {{"ude3_l_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, x, 0, 0})}}}};
        spec.motions = {m};
        std::vector<uint8_t> image = zelk_test::gmt_build(spec);
        return Motion::ResourceManager::MakeMotionObject(image.data(), uint32_t(image.size()));
    }
    std::unique_ptr<MotionManager> manager;
};

// A bank's skeleton holds its model's bones alone: a link to a node past the bones ends there, and a model
// whose name table is shorter than its bones has no skeleton.
TEST_F(BoneMotions, ABanksSkeletonHoldsTheModelsBonesAlone) {
    zelk_test::gmd_spec spec;
    spec.name = "bank_extra";
    spec.meshes = 0;
    const char* names[] = {"center_n", "kosi_n", "ude3_l_n", "ude3_r_n", "extra_n"};
    const uint16_t first[] = {1, 2, 0xffff, 4, 0xffff}, next[] = {0xffff, 0xffff, 3, 0xffff, 0xffff};
    for (int i = 0; i < 5; ++i) {
        zelk_test::gmd_node node;
        node.name = names[i];
        node.first_child = first[i];
        node.next_sibling = next[i];
        spec.nodes.push_back(node);
    }
    spec.bones = 4;
    const std::vector<uint8_t> data = zelk_test::gmd_build(spec);
    vqd::cgs_model* model = vqd::cgs_model_create(data.data(), data.size(), "", vqd::kModelNoTextures);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->bone_count, 4u);
    ASSERT_GE(model->node_count, 5u);
    Motion::BankSkeleton skeleton;
    ASSERT_TRUE(skeleton.Build(model));
    const Motion::Skeleton* s = skeleton.Get();
    ASSERT_EQ(s->count, 4u);
    EXPECT_EQ(s->firstChild[0], 1);
    EXPECT_EQ(s->nextSibling[2], 3);
    EXPECT_EQ(s->firstChild[3], Motion::kNoBone) << "node 4 is no bone";
    EXPECT_EQ(skeleton.FindBone("ude3_r_n"), 3);
    EXPECT_EQ(skeleton.FindBone("extra_n"), -1);
    const uint32_t names_held = model->node_names->count;
    model->node_names->count = 3;
    EXPECT_FALSE(skeleton.Build(model));
    EXPECT_EQ(skeleton.Get(), nullptr);
    model->node_names->count = names_held;
    vqd::cgs_model_release(model);
}

TEST_F(BoneMotions, TheBankGivesControllerPoseAndMasks) {
    const Motion::BankRecord* bank = manager->GetBank(Motion::kRootBank);
    ASSERT_TRUE(bank->Complete());
    ASSERT_NE(bank->masks, nullptr);
    EXPECT_EQ(bank->masks->MirrorTable()[2], 3);
    EXPECT_FALSE(bank->supportsSolving);
    auto* m = Motion::CreateMotion<TestBoneMotion>(Motion::kRootBank);
    ASSERT_NE(m->controller, nullptr);
    ASSERT_NE(m->pose, nullptr);
    EXPECT_EQ(m->boneCapacity, 4u);
    EXPECT_EQ(m->controller->slotCount, 6u);
    EXPECT_EQ(m->GetBankModel(), g_bankModel);
    EXPECT_EQ(m->GetBankMasks(), bank->masks);
    delete m;
    auto* bare = Motion::CreateMotion<TestBoneMotion>(3);  // a bank without a model
    EXPECT_EQ(bare->GetBankModel(), nullptr);
    EXPECT_EQ(bare->pose, nullptr);
    EXPECT_EQ(bare->boneCapacity, 1u) << "one identity matrix of its own";
    EXPECT_NE(bare->stateFlags & Motion::kStateOwnsBones, 0u);
    delete bare;
}

TEST_F(BoneMotions, RestartingBindsThePendingMotionAndLayersFollowItsEntries) {
    auto* m = Motion::CreateMotion<TestBoneMotion>(Motion::kRootBank);
    EXPECT_FALSE(m->IsBound(0));
    m->SetMotionId(1);
    m->requestFlags = Motion::kRequestCut | Motion::kRequestWaiting | 0x100;
    m->current.frame = 5.0f;
    m->RestartMotion();
    EXPECT_EQ(m->current.id, 1);
    EXPECT_EQ(m->pendingId, 0);
    EXPECT_EQ(m->requestFlags, 0x100u);
    EXPECT_NE(m->frameFlags & Motion::kFrameRestarted, 0u);
    EXPECT_TRUE(m->IsBound(0));
    EXPECT_EQ(m->GetMotionIndex(), 0);
    EXPECT_EQ(m->GetMotionLength(), 60.0f);
    EXPECT_EQ(m->controller->layers[0].slot, 0);
    EXPECT_EQ(m->controller->layers[0].time, 5.0f);
    m->SetupLayers();
    EXPECT_NEAR(m->controller->poseSlots[2].translation[0], 5.0f, 1e-4f);  // ude3_l_n at frame 5
    m->EvaluatePose(0);
    EXPECT_NEAR(m->bones[16 * 2 + 12], m->bones[16 * 1 + 12] + 5.0f, 1e-4f);  // under its parent
    // A mirrored entry puts the left arm's movement on the right arm, turned over.
    m->SetMotionId(2);
    m->RestartMotion();
    m->SetupLayers();
    EXPECT_NEAR(m->controller->poseSlots[3].translation[0], -15.0f, 1e-4f);
    const Motion::Skeleton* skeleton = manager->GetBank(Motion::kRootBank)->skeleton->Get();
    EXPECT_NEAR(m->controller->poseSlots[2].translation[0], -skeleton->bind[3].translation[0], 1e-4f);
    delete m;
}

// A mirrored entry is mirrored in its own layer's slot, whichever layer it is sampled on, and no other slot
// changes: the layer of the second motion (3) is mirrored in place, and mirroring another layer leaves what
// layer 3 holds alone.
TEST_F(BoneMotions, AMirroredEntryIsMirroredInItsOwnSlotAndTouchesNoOther) {
    auto* m = Motion::CreateMotion<TestBoneMotion>(Motion::kRootBank);
    ASSERT_NE(m->controller, nullptr);
    const Motion::MotionRecord* kick = m->RecordOf(2);
    ASSERT_NE(kick, nullptr);
    ASSERT_TRUE(m->EnsureBound(2) != 0);
    const Motion::PoseSlots slots = m->controller->Slots();
    // Kick's data moves ude3_l_n (bone 2) to x = 30 by frame 10; mirrored it is ude3_r_n (bone 3) at -30.
    ASSERT_TRUE(m->SetLayerFromEntry(Motion::kSlotSecond, kick->alternatives.entries[0], 10.0f, false));
    EXPECT_NEAR(slots.Slot(Motion::kSlotSecond)[3].translation[0], -30.0f, 1e-4f) << "layer 3 mirrored in place";
    ASSERT_TRUE(m->SetLayerFromEntry(Motion::kSlotScratch, kick->alternatives.entries[0], 5.0f, false));
    EXPECT_NEAR(slots.Slot(Motion::kSlotScratch)[3].translation[0], -15.0f, 1e-4f);
    EXPECT_NEAR(slots.Slot(Motion::kSlotSecond)[3].translation[0], -30.0f, 1e-4f) << "layer 3 kept";
    delete m;
}

// A filled free motion slot plays with the attributes it was given: an endless one loops on its layer, and
// its player reads the same attribute bytes as it would from the file.
TEST_F(BoneMotions, AFilledFreeMotionPlaysWithTheAttributesItWasGiven) {
    struct Case {
        bool endless;
        uint8_t attribute0;
        uint16_t loopFlag;
    };
    const int32_t first = manager->GetPropertyFile()->GetMotionCount();
    int32_t id = first;
    for (const Case& c : {Case{true, 0x26, 1}, Case{false, 0x04, 0}}) {
        SCOPED_TRACE(c.endless);
        ASSERT_TRUE(manager->GetPropertyFile()->SetFreeMotion(id, 1, c.endless, false));
        auto* m = Motion::CreateMotion<TestBoneMotion>(Motion::kRootBank);
        m->SetMotionId(id);
        m->RestartMotion();
        m->SetupLayers();
        const uint8_t* attributes = m->GetMotionAttributes();
        ASSERT_NE(attributes, nullptr);
        EXPECT_EQ(attributes[0], c.attribute0);
        EXPECT_EQ(m->controller->layers[0].slot, 1);
        EXPECT_EQ(m->controller->layers[0].flags & 1u, c.loopFlag);
        delete m;
        ++id;
    }
}

TEST_F(BoneMotions, NormalBlendsKeepTheFromPoseAndDualBlendsNameTheirSecondMotion) {
    auto* m = Motion::CreateMotion<TestBoneMotion>(Motion::kRootBank);
    m->SetMotionId(1);
    m->current.frame = 10.0f;
    m->RestartMotion();
    m->SetupLayers();
    m->SetBlend(Motion::kBlendNormal, 0.1f);
    EXPECT_NEAR(m->controller->Slots().Slot(Motion::kSlotFrom)[2].translation[0], 10.0f, 1e-4f);
    EXPECT_EQ(m->blend.second.id, 1);
    EXPECT_EQ(m->blend.second.frame, 10.0f);
    int32_t used[40];
    EXPECT_EQ(m->CollectUsedMotions(used), 1u);
    m->SetBlend(Motion::kBlendDual, 0.1f);
    ASSERT_EQ(m->CollectUsedMotions(used), 2u);
    EXPECT_EQ(used[1], 0);
    delete m;
}

TEST_F(BoneMotions, ReleasedDataFallsBackToMotion12) {
    auto* m = Motion::CreateMotion<TestBoneMotion>(Motion::kRootBank);
    m->SetMotionId(1);
    m->RestartMotion();
    m->SetMotionId(2);  // pending
    m->RequestUsedMotions();
    manager->BindMotionToBank(12, Motion::kRootBank);
    const uint16_t released[] = {2};
    m->OnMotionsReleased(released, 1);
    EXPECT_EQ(m->pendingId, Motion::kMotionFallback);
    EXPECT_EQ(m->GetMotionId(), Motion::kMotionFallback);
    const uint16_t current[] = {0};
    m->OnMotionsReleased(current, 1);
    EXPECT_EQ(m->controller->layers[0].slot, 1) << "layer 0 plays motion 12's data";
    manager->ReleaseArchive(8);  // every data file goes; the bank's binding lets go too
    EXPECT_FALSE(m->IsBound(0));
    delete m;
}

// Releasing an archive brings every bank's binding up to date: data that came in since the banks were built
// is bound, in any archive's release.
TEST_F(BoneMotions, ReleasingAnArchiveBindsTheDataThatCameInSince) {
    const Motion::BankRecord* bank = manager->GetBank(Motion::kRootBank);
    ASSERT_NE(bank->binding, nullptr);
    for (uint32_t index = 0; index < 3; ++index)
        ASSERT_EQ(bank->binding->slot(index)->motion, nullptr) << "adopted after the banks were built";
    manager->ReleaseArchive(5);  // holds none of them
    for (uint32_t index = 0; index < 3; ++index) {
        EXPECT_TRUE(manager->IsDataResident(int32_t(index))) << index;
        EXPECT_EQ(bank->binding->slot(index)->motion, manager->GetDataEntry(int32_t(index))->motion) << index;
    }
}

}  // namespace

namespace {

TEST_F(BoneMotions, RootMotionIsSampledOnTheRootBank) {
    // A free motion slot playing a free data slot whose root bone moves 0 -> (0, 2, 10) over frames 0-10.
    const int32_t id = manager->GetPropertyFile()->GetMotionCount();
    const int32_t index = manager->GetPropertyFile()->GetDataCount();
    ASSERT_TRUE(manager->GetPropertyFile()->SetFreeMotion(id, index, true, false));
    zelk_test::gmt_spec spec;
    spec.name = "rootdata";
    zelk_test::gmt_motion m;
    m.length = 20;
    m.key_times = {{0, 10}};
    m.nodes = {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 0, 2, 10})}}}};
    spec.motions = {m};
    std::vector<uint8_t> image = zelk_test::gmt_build(spec);
    manager->AdoptMotion(index, Motion::ResourceManager::MakeMotionObject(image.data(), uint32_t(image.size())), 1u << 31);
    MotionManager::RootPose pose;
    ASSERT_TRUE(manager->SampleRootPose(&pose, id, 5.0f));
    EXPECT_NEAR(pose.translation[2], 5.0f, 1e-5f);
    EXPECT_NEAR(pose.translation[1], 1.0f, 1e-5f);
    EXPECT_EQ(pose.heading, 0);
    EXPECT_FALSE(manager->SampleRootPose(&pose, 0, 5.0f));
    float at1[4];
    ASSERT_TRUE(manager->GetRootPosition(at1, id));
    EXPECT_NEAR(at1[2], 1.0f, 1e-5f);
    struct Case {
        float z, want;
    };
    for (const Case& c : {Case{0.5f, -1.0f}, Case{1.0f, 0.0f}, Case{3.0f, 2.0f}})
        EXPECT_EQ(manager->GetTravelRatio(c.z, id, id), c.want) << c.z;
    float travel[4];
    manager->BlendRootTravel(travel, 0.5f, id, id, 0.0f, 0.25f, false);
    EXPECT_NEAR(travel[2], 5.0f, 1e-5f);  // a quarter of 20 frames
    EXPECT_NEAR(travel[1], 0.0f, 1e-5f);  // the start height
    const float q[4] = {0.0f, 0.70710678f, 0.0f, 0.70710678f};
    EXPECT_NEAR(MotionManager::GetQuaternionHeading(q), 0x4000, 2);
}

}  // namespace

namespace {

// Root motion sampled from motions of several alternatives and from mirrored ones. Data 3-5 move the root
// 10, 20 and 40 forward over frames 0-10; data 6 turns it and moves it 3 to the side.
class RootSampling : public BoneMotions {
protected:
    static constexpr int32_t kChosen = 13;    // alternatives: data 3; data 4 (condition 10); kind 1 data 5; data 5 (condition 3)
    static constexpr int32_t kPlain = 10;     // data 6
    static constexpr int32_t kMirrored = 11;  // data 6, mirrored
    void AddMotions(zelk_test::motion_property_spec& props) override {
        props.motions[kChosen] = zelk_test::motion_playing("Chosen", 3);
        zelk_test::motion_list_entry tenth, transition, other;
        tenth.end = 100;
        tenth.value = 4;
        tenth.flags = 10;
        transition.end = 100;
        transition.value = 5;
        transition.kind = 1;
        other.end = 100;
        other.value = 5;
        other.flags = 3;
        props.motions[kChosen].alternatives.insert(props.motions[kChosen].alternatives.end(), {tenth, transition, other});
        props.motions[kPlain] = zelk_test::motion_playing("Plain", 6);
        props.motions[kMirrored] = zelk_test::motion_playing("Mirrored", 6);
        props.motions[kMirrored].alternatives[0].flags = Motion::kEntryMirrored;
    }
    void SetUp() override {
        BoneMotions::SetUp();
        const float forward[] = {10.0f, 20.0f, 40.0f};
        for (int32_t i = 0; i < 3; ++i)
            manager->AdoptMotion(3 + i, Root({{zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 0, 0, forward[i]})}}}), 1u << 8);
        manager->AdoptMotion(6, Root({{zelk_test::gmt_track{0, 0, 1, 0, zelk_test::gmt_floats({0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f})},
                                       zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 3, 0, 0})}}}),
                             1u << 8);
    }
    // A 20-frame motion of the root bone with keys at frames 0 and 10.
    static vqd::cgs_motion* Root(std::vector<zelk_test::gmt_track> tracks) {
        zelk_test::gmt_spec spec;
        spec.name = "root";
        zelk_test::gmt_motion m;
        m.length = 20;
        m.key_times = {{0, 10}};
        m.nodes = {{"center_n", std::move(tracks)}};
        spec.motions = {m};
        std::vector<uint8_t> image = zelk_test::gmt_build(spec);
        return Motion::ResourceManager::MakeMotionObject(image.data(), uint32_t(image.size()));
    }
};

// The root is sampled from the last later alternative that is motion data in memory with condition 0 or 10,
// else from the first.
TEST_F(RootSampling, TheLastAcceptedAlternativeGivesTheRoot) {
    MotionManager::RootPose pose;
    ASSERT_TRUE(manager->SampleRootPose(&pose, kChosen, 5.0f));
    EXPECT_NEAR(pose.translation[2], 10.0f, 1e-4f) << "data 4: half of 20";
}

// A mirrored first alternative turns the root over: its side movement and its heading change sign.
TEST_F(RootSampling, AMirroredMotionsRootMovesAndTurnsTheOtherWay) {
    MotionManager::RootPose plain, mirrored;
    ASSERT_TRUE(manager->SampleRootPose(&plain, kPlain, 5.0f));
    ASSERT_TRUE(manager->SampleRootPose(&mirrored, kMirrored, 5.0f));
    EXPECT_NEAR(plain.translation[0], 1.5f, 1e-4f);
    EXPECT_NEAR(mirrored.translation[0], -1.5f, 1e-4f);
    EXPECT_NEAR(mirrored.translation[2], plain.translation[2], 1e-4f);
    ASSERT_NE(plain.heading & 0xFFFF, 0);
    EXPECT_NEAR(int16_t(mirrored.heading), -int16_t(plain.heading), 2);
    EXPECT_EQ(manager->GetRootHeadingAt(kMirrored, 5.0f), mirrored.heading);
}

// The travel over a share of a motion's length, with the position at its full length added when asked.
TEST_F(RootSampling, TheTravelOverARangeAddsTheEndPositionWhenAsked) {
    struct Case {
        bool addEnds;
        float x;
    };
    for (const Case& c : {Case{false, 1.5f}, Case{true, 1.5f + 3.0f}}) {
        float travel[4] = {};
        manager->BlendRootTravel(travel, 0.0f, kPlain, kMirrored, 0.0f, 0.25f, c.addEnds);
        EXPECT_NEAR(travel[0], c.x, 1e-4f) << c.addEnds;
        manager->BlendRootTravel(travel, 1.0f, kPlain, kMirrored, 0.0f, 0.25f, c.addEnds);
        EXPECT_NEAR(travel[0], -c.x, 1e-4f) << c.addEnds << ": the mirrored one";
    }
}

}  // namespace

namespace {

// Part layers: motion 9 plays data 0 with a part layer of data 1 that starts at frame 2 on the lower-body
// mask, then a second alternative of data 2 that is no part layer, then a transition (kind 1) to data 2.
class PartLayers : public BoneMotions {
protected:
    static constexpr int32_t kLayered = 9;
    void AddMotions(zelk_test::motion_property_spec& props) override {
        props.motions[kLayered] = zelk_test::motion_playing("Layered", 0);
        zelk_test::motion_list_entry part, plain, transition;
        part.kind = 2;
        part.start = 2;
        part.end = 60;
        part.value = 1;
        part.flags = Motion::kMaskLowerBody;
        plain.end = 60;
        plain.value = 2;
        plain.flags = Motion::kMaskLowerBody;
        transition.kind = 1;
        transition.value = 2;
        props.motions[kLayered].alternatives.insert(props.motions[kLayered].alternatives.end(), {part, plain, transition});
        props.motions[kUnused] = zelk_test::motion_playing("Unused", 1);
        props.motions[kUnused].alternatives[0].start = 0xFFFF;
    }
    static constexpr int32_t kUnused = 8;  // its only entry is unused: it plays nothing
};

// Only the entries of kind 2 are part layers, each played from its own start frame; a transition is no data
// that the motion plays.
TEST_F(PartLayers, OnlyPartEntriesLayerTheirMotionFromTheirOwnStart) {
    auto* m = Motion::CreateMotion<TestBoneMotion>(Motion::kRootBank);
    m->SetMotionId(kLayered);
    m->current.frame = 5.0f;
    m->RestartMotion();
    m->RequestUsedMotions();  // binds the part layer's data
    m->SetupLayers();
    // ude3_l_n (bone 2), in the lower body: data 1 at frame 5 - 2 moves it 20 x 3 / 10.
    EXPECT_NEAR(m->controller->poseSlots[2].translation[0], 6.0f, 1e-4f);
    int32_t used[40];
    EXPECT_EQ(m->CollectUsedMotions(used), 3u) << "data 0, 1 and 2, not the transition";
    m->SetMotionId(kUnused);
    m->RestartMotion();
    m->SetupLayers();
    EXPECT_EQ(m->controller->layers[0].slot, -1) << "an unused entry plays nothing";
    delete m;
}

}  // namespace
