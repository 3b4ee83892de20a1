#include <gtest/gtest.h>

#include <cstring>

#include "src/effect/human_talk_emotion.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/mesh.h"
#include "src/mesh_human.h"
#include "src/motion/human_motion.h"
#include "src/motion/human_motion_services.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_ctrl.h"
#include "src/motion/motion_module.h"
#include "src/motion/motion_tables.h"
#include "src/motion/motion_pose.h"
#include "tests/src/human_motion_fixture.h"
#include "tests/src/motion/human_fixture.h"
#include "tests/support/gmd_writer.h"

namespace {
namespace human_entity_motion_test {

class HumanEntityMotion : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        saved_ = g_HumanMotionServices;
        InstallHumanMotionServices();
        LiveHumanList = {nullptr, nullptr, 0};
    }
    void TearDown() override {
        LiveHumanList = {nullptr, nullptr, 0};
        g_HumanMotionServices = saved_;
        HumanWorld::TearDown();
    }
    HumanMotionServices saved_;
};

TEST_F(HumanEntityMotion, AHumanOfAModelHasItsModulesAndItsSetUpGivesItAPlacedMotionBoundToTheModule) {
    auto* h = new Human(EntityVec4{1, 0, 2, 1}, 0x4000, 1, "c_em_a", 0, -1);
    auto* talk = dynamic_cast<HumanTalkEmotion*>(h->FindModuleByName(kHumanTalkEmotionName));
    auto* module = dynamic_cast<MotionModule*>(h->FindModuleByName(kMotionModuleName));
    ASSERT_NE(talk, nullptr);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(talk->m_owner, h);
    EXPECT_EQ(module->m_owner, h);
    EXPECT_EQ(h->m_motion, nullptr);  // the motion comes with the set-up
    EXPECT_EQ(module->motion, nullptr);

    h->CreateRenderPasses();
    Motion::HumanMotion* motion = h->m_motion;
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->owner, h);
    EXPECT_EQ(motion->position[0], 1.0f);
    EXPECT_EQ(motion->position[2], 2.0f);
    EXPECT_EQ(module->human, h);
    EXPECT_EQ(module->motion, motion);
    h->CreateRenderPasses();  // a second set-up keeps the motion
    EXPECT_EQ(h->m_motion, motion);

    // The modules and the motion go with the human (ASan reports any that stay).
    delete h;
}

class HumanMotionServicesWired : public HumanEntityMotion {
protected:
    void SetUp() override {
        HumanEntityMotion::SetUp();
        g_HumanMotionServices.createMotion = human_motion_fixture::MotionOnTestBank;  // the others stay installed
        human_ = new Human(EntityVec4{1, 0, 2, 1}, 0x4000, 1, "c_em_a", 0, -1);
        human_->CreateRenderPasses();
        motion_ = human_->m_motion;
        ASSERT_NE(motion_, nullptr);
        motion_->collision.SetNoGravity(true);
    }
    void TearDown() override {
        delete human_;
        HumanEntityMotion::TearDown();
    }
    Human* human_ = nullptr;
    Motion::HumanMotion* motion_ = nullptr;
};

TEST_F(HumanMotionServicesWired, TheHumanReadsItsPoseFrameAndBonesFromItsMotion) {
    const HumanMotionServices& s = g_HumanMotionServices;
    motion_->ChangeMotion(motion_test::kForward);
    for (int i = 0; i < 4; ++i) Frame(motion_);
    // The pose: the motion's own model-space matrices, once its matrix job is done.
    motion_->UpdateMotion();
    motion_->UpdateAfterPhysics();
    motion_->EvaluatePose(0);  // the matrices may still be building on the workers
    uint32_t count = 0;
    const float (*pose)[16] = s.boneMatrices(motion_, &count);
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(count, motion_->boneCount);
    EXPECT_EQ(count, 4u);
    EXPECT_FALSE(motion_->MatrixJobQueued());
    EXPECT_EQ(&pose[0][0], motion_->bones);
    // The character walked forward by the root motion; the root stays under it in model space.
    EXPECT_GT(motion_->position[0], 1.0f);  // the human faces +x
    EXPECT_EQ(pose[0][14], 0.0f);
    motion_->FinishFrame();

    // The human's frame is the motion's world matrix.
    float world[16];
    human_->GetWorldMatrix(world);
    EXPECT_EQ(std::memcmp(world, motion_->GetWorldMatrix(), sizeof world), 0);
    EXPECT_EQ(s.currentMotionId(motion_), motion_test::kForward);
    EXPECT_EQ(s.isMotionReady(motion_), 1);

    // Bone points: the motion's; a bone it lacks is not known and the human falls back to its position.
    float p[4], want[4];
    ASSERT_TRUE(s.boneWorldPosition(motion_, 1, p));
    motion_->GetBoneWorldPosition(1, want);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(p[k], want[k]);
    EXPECT_FALSE(s.boneWorldPosition(motion_, 4, p));
    EXPECT_FALSE(s.boneWorldPosition(motion_, -1, p));
    EXPECT_FALSE(human_->GetBonePosition(9, p));

    // A bone's local record, as the eyelid record copies it.
    float t[4], q[4];
    ASSERT_TRUE(s.boneLocal(motion_, 2, t, q));
    const Motion::BoneTransform& local = motion_->pose->GetLocal(2);
    EXPECT_EQ(std::memcmp(t, local.translation, sizeof t), 0);
    EXPECT_EQ(std::memcmp(q, local.rotation, sizeof q), 0);
    EXPECT_FALSE(s.boneLocal(motion_, 4, t, q));

    // A motion waiting for its data while the fallback stands in is not ready.
    motion_->ChangeMotion(Motion::kMotionFallback);
    Frame(motion_);
    motion_->RequestMotion(motion_test::kNotLoaded);
    Frame(motion_);
    EXPECT_EQ(s.isMotionReady(motion_), 0);
}

TEST_F(HumanMotionServicesWired, TheFaceEntryOfTheHandPatternsDrivesTheExpressions) {
    struct Case {
        int16_t from, to;
        float weight;
        bool faceData;
    };
    constexpr Case kCases[] = {{3, 7, 0.25f, true}, {-1, 4, 1.0f, true}, {2, -1, 0.0f, true}, {-1, -1, 0.5f, false}};
    for (const Case& c : kCases) {
        motion_->handPatterns.entries[2] = Motion::HandPatternEntry{c.from, c.to, c.weight};
        HumanMotionFace face;
        ASSERT_TRUE(g_HumanMotionServices.faceState(motion_, &face));
        EXPECT_EQ(face.expressionA, c.from);
        EXPECT_EQ(face.expressionB, c.to);
        EXPECT_EQ(face.blend, c.weight);
        EXPECT_EQ(face.hasFaceData, c.faceData) << c.from << " " << c.to;
    }
}

// The face entry reaches the draw's expression channels: the outgoing pattern's channel by 1 - weight, the
// incoming one's by the weight, the other expression channels cleared.
TEST_F(HumanMotionServicesWired, TheMotionsFacePatternCrossFadesTheDrawsExpressionChannels) {
    CHumanDraw* draw = human_->m_humanDraw;
    ASSERT_NE(draw, nullptr);
    draw->SetEffectChannel(0, 1.0f);
    motion_->handPatterns.entries[2] = Motion::HandPatternEntry{3, 12, 0.25f};
    human_->UpdateEffectChannels();
    const float* v = draw->m_face.values;
    EXPECT_GT(v[3], v[12]);
    EXPECT_GT(v[12], 0.0f);
    EXPECT_NEAR(v[3] - v[12], 0.5f, 1e-5f);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[4], 0.0f);
}

TEST_F(HumanMotionServicesWired, ScaleSuspensionPartnersAndTheGroundReachTheMotion) {
    human_->SetScale(2.0f);
    EXPECT_EQ(motion_->bodyScale, 2.0f);

    auto* temporary = Motion::CreateMotion<Motion::HumanMotion>(human_, 10);
    ASSERT_NE(temporary, nullptr);
    human_->SetTemporaryMotion(temporary);
    EXPECT_TRUE(motion_->IsSuspended());
    human_->RestoreMotion();
    EXPECT_FALSE(motion_->IsSuspended());
    EXPECT_EQ(human_->m_motion, motion_);
    delete temporary;

    EXPECT_FALSE(human_->IsMotionBusy());
    Motion::HumanMotion* leader = Another();
    motion_->LinkTo(leader);
    EXPECT_TRUE(human_->IsMotionBusy());
    motion_->SetLeader(nullptr);
    EXPECT_FALSE(human_->IsMotionBusy());

    // Ground 5 below: the ground record's point; in the air (gravity on) the drop counts by height.
    Floor(-5.0f);
    motion_->collision.SetNoGravity(false);
    motion_->collision.MarkGroundDirty();
    uint32_t flags = 0;
    float point[4] = {};
    ASSERT_TRUE(g_HumanMotionServices.groundRecord(motion_, &flags, point));
    EXPECT_NE(flags & ct::kHitFlag, 0u);
    EXPECT_NEAR(point[1], -5.0f, 1e-4f);
    EXPECT_TRUE(human_->IsOverDrop(0.8f));
    EXPECT_FALSE(human_->IsOverDrop(10.0f));
    // Standing (no gravity counts as standing): only a drop edge's material makes it a drop.
    motion_->collision.SetNoGravity(true);
    EXPECT_FALSE(human_->IsOverDrop(0.8f));
}

// Standing on the ground, the polygon's material (the attribute word's second byte) decides: a drop edge's
// material 44 is a drop whatever the height asked, any other material is not; the word's low byte is not
// the material.
TEST_F(HumanMotionServicesWired, StandingOnADropEdgeMaterialIsADropWhateverTheHeight) {
    struct Case {
        uint32_t attribute;
        bool want;
    };
    const Case cases[] = {
        {44u << 8, true},
        {(44u << 8) | 7u, true},
        {44u, false},
        {45u << 8, false},
    };
    for (const Case& c : cases) {
        ct::aabox floor{};
        floor.centre = {0.0f, -0.5f, 0.0f, 20.02f};
        floor.half = {20.0f, 0.5f, 20.0f, 0.0f};
        const uint32_t handle = ct::add_aabox(floor, c.attribute, 0xffff);
        ASSERT_NE(handle, 0xFFFFFFFFu);
        motion_->collision.SetNoGravity(true);
        motion_->collision.MarkGroundDirty();
        EXPECT_EQ(human_->IsOverDrop(0.8f), c.want) << std::hex << c.attribute;
        EXPECT_EQ(human_->IsOverDrop(100.0f), c.want) << std::hex << c.attribute;
        ct::remove_primitive(handle);
    }
}

// A model change: the new motion stands where the old one stood with its collision settings and plays the
// asked motion, else the old one while it is in memory, else the set's idle (the fallback without a set).
TEST_F(HumanMotionServicesWired, AModelChangeHandsThePlacementAndTheMotionToTheNewMotion) {
    struct Case {
        int32_t playing;
        int32_t asked;
        int32_t wantPlaying;
    };
    constexpr Case kCases[] = {
        {motion_test::kForward, 0, motion_test::kForward},
        {motion_test::kForward, motion_test::kFast, motion_test::kFast},
        {motion_test::kNotLoaded, 0, Motion::kMotionFallback},
    };
    for (const Case& c : kCases) {
        Motion::HumanMotion* old = human_->m_motion;
        old->collision.SetNoGravity(true);
        old->ChangeMotion(c.playing);
        Frame(old);
        if (c.playing == motion_test::kNotLoaded) old->RequestMotion(c.playing);
        const float at[4] = {3.0f, 0.5f, -2.0f, 1.0f};
        old->SetPositionAndHeading(at, 0x2000);
        old->collision.SetRadius(0.7f);
        human_->ChangeModel("c_em_b", 0, 0, -1, c.asked);
        Motion::HumanMotion* now = human_->m_motion;
        ASSERT_NE(now, nullptr);
        EXPECT_NE(now, old);
        EXPECT_EQ(now->current.id, c.wantPlaying) << c.playing << " " << c.asked;
        float p[4];
        now->GetPosition(p);
        EXPECT_FLOAT_EQ(p[0], 3.0f);
        EXPECT_FLOAT_EQ(p[2], -2.0f);
        EXPECT_EQ(now->displayHeading, 0x2000);
        EXPECT_FLOAT_EQ(now->collision.Radius(), 0.7f);
        EXPECT_TRUE(now->collision.HasNoGravity());
        auto* module = dynamic_cast<MotionModule*>(human_->FindModuleByName(kMotionModuleName));
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->motion, now);
    }
}

// A camera cut: every active human on the update list starts its requested motion at once (cut flag, no
// blend) and is faded in fully; an inactive human keeps its request, its blend and its fade.
TEST_F(HumanMotionServicesWired, ACutAppliesEveryActiveHumansMotionAtOnce) {
    CActEntityManager registry;
    CActEntityManager* const savedRegistry = g_pEntityManager;
    g_pEntityManager = &registry;
    auto* idle = new Human(EntityVec4{4, 0, 2, 1}, 0, 1, "c_em_a", 0, -1);
    idle->CreateRenderPasses();
    Motion::HumanMotion* idleMotion = idle->m_motion;
    ASSERT_NE(idleMotion, nullptr);
    human_->SetFlags(human_->GetFlags() | kEntityFlagActive);
    idle->SetFlags(idle->GetFlags() & ~kEntityFlagActive);
    for (Human* h : {human_, idle}) {
        ASSERT_NE(registry.AddUpdate(h), nullptr);
        h->m_fade = 0.25f;
        h->m_motion->blend.Start(Motion::kBlendNormal, 0.1f, Motion::MotionRecordValues{});
        h->m_motion->RequestMotion(motion_test::kForward);
    }
    ApplyAllHumanMotions();
    EXPECT_NE(motion_->requestFlags & Motion::kRequestCut, 0u);
    EXPECT_FALSE(motion_->blend.IsRunning());
    EXPECT_EQ(human_->m_fade, 1.0f);
    EXPECT_EQ(idleMotion->requestFlags & Motion::kRequestCut, 0u);
    EXPECT_NE(idleMotion->requestFlags & Motion::kRequestWaiting, 0u);
    EXPECT_TRUE(idleMotion->blend.IsRunning());
    EXPECT_EQ(idle->m_fade, 0.25f);
    registry.RemoveUpdate(human_);
    registry.RemoveUpdate(idle);
    delete idle;
    g_pEntityManager = savedRegistry;
}

TEST_F(HumanEntityMotion, TheMotionKeepsTheModelOfTheHumansDraw) {
    Motion::HumanMotion* motion = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 10);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->drawModel, nullptr);
    ASSERT_NE(g_HumanMotionServices.setDrawModel, nullptr);
    CHumanMesh* model = reinterpret_cast<CHumanMesh*>(&saved_);
    g_HumanMotionServices.setDrawModel(motion, model);
    EXPECT_EQ(motion->drawModel, model);
    g_HumanMotionServices.setDrawModel(motion, nullptr);
    EXPECT_EQ(motion->drawModel, nullptr);
    delete motion;
}

// A draw that is replaced takes its model with it: the motion lets go of it at once, and takes none while
// the new draw loads.
TEST_F(HumanMotionServicesWired, AReplacedDrawTakesItsModelFromTheMotion) {
    ASSERT_NE(human_->m_motion, nullptr);
    CHumanMesh* model = reinterpret_cast<CHumanMesh*>(&saved_);
    human_->CreateDrawByName("c_em_a", 0, 0, -1);
    g_HumanMotionServices.setDrawModel(human_->m_motion, model);
    human_->CreateDrawByName("c_em_b", 0, 0, -1);
    EXPECT_EQ(human_->m_motion->drawModel, nullptr);
    g_HumanMotionServices.setDrawModel(human_->m_motion, model);
    ASSERT_NE(human_->m_humanDraw, nullptr);
    ASSERT_NE(human_->m_humanDraw->m_state, CHumanDraw::kReady);
    human_->RunVisibility(nullptr, 0, 0);
    EXPECT_EQ(human_->m_motion->drawModel, nullptr);
}

// The human's draw gives its motion the skeleton it plays on: a bone that the playing motion leaves alone
// stands where the draw's model puts it at rest. A draw model of another skeleton, or none, leaves the bank's.
TEST_F(HumanEntityMotion, TheMotionPlaysOnTheSkeletonOfTheHumansDraw) {
    // The fixture's skeleton (center_n > kosi_n > face, pattern_n beside the face), kosi_n raised by 0.5 at
    // rest; a fifth bone makes another skeleton.
    auto drawMesh = [](uint32_t bones) {
        zelk_test::gmd_spec spec;
        spec.name = "c_draw_" + std::to_string(bones);
        const char* names[] = {"center_n", "kosi_n", "face", "pattern_n", "extra_n"};
        for (uint32_t i = 0; i < bones; ++i) {
            zelk_test::gmd_node n;
            n.name = names[i];
            n.custom_rest = true;
            const float rest[3][4] = {{float(i), i == 1 ? 0.5f : 0.0f, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 0}};
            std::memcpy(n.rest, rest, sizeof rest);
            spec.nodes.push_back(n);
        }
        spec.nodes[0].first_child = 1;
        spec.nodes[1].first_child = 2;
        spec.nodes[2].next_sibling = 3;
        if (bones > 4) spec.nodes[3].next_sibling = 4;
        spec.bones = bones;
        const std::vector<uint8_t> file = zelk_test::gmd_build_file(spec);
        const int32_t handle = LoadModelFile(file.data(), file.size(), nullptr, 8, -1, 0);
        EXPECT_GT(handle, 0);
        auto* mesh = handle > 0 ? new CHumanMesh(handle) : nullptr;
        if (handle > 0) ReleaseModelHandle(handle);
        return mesh;
    };
    CHumanMesh* own = drawMesh(4);
    CHumanMesh* other = drawMesh(5);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    Motion::HumanMotion* motion = Another();
    motion->ChangeMotion(motion_test::kStill);  // its data move the root only
    struct Case {
        const char* what;
        CHumanMesh* draw;
        const vqd::cgs_model* played;  // the controller's model (null: the bank's)
        float kosiHeight;
    };
    const Case cases[] = {
        {"the draw's model", own, own->model, 0.5f},
        {"a draw model of another skeleton", other, nullptr, 0.0f},
        {"the draw's model again", own, own->model, 0.5f},
        {"no draw model", nullptr, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_HumanMotionServices.setDrawModel(motion, c.draw);
        Frame(motion);
        EXPECT_EQ(motion->controller->model, c.played);
        EXPECT_NEAR(motion->bones[16 * 1 + 13], c.kosiHeight, 1e-5f) << "kosi_n above the root";
    }
    delete own;
    delete other;
}

// A human's motion takes its size from the human's height row (the base matrix scale, and the face scale
// for a model with a separate head), its action set from its human kind, and its bank from its body class.
TEST_F(HumanEntityMotion, TheMotionTakesTheHumansSizeKindAndBank) {
    struct Case {
        uint16_t heightCode;  // centimetres
        bool separateHead;
        float body, face;
    };
    const Case cases[] = {
        {185, false, 1.0f, 1.0f},
        {150, false, 0.8f, 1.0f},    // the shortest adult row
        {150, true, 0.8f, 1.125f},   // its head scaled back halfway: (1 + 1 / 0.8) / 2
        {230, true, 1.24f, (1.0f + 1.0f / 1.24f) / 2.0f},
    };
    for (const Case& c : cases) {
        Human h(EntityVec4{0, 0, 0, 1}, 0, 1, "c_em_a", c.heightCode, -1);
        if (c.separateHead) h.GetDraw()->m_flags |= CHumanDraw::kFlagSeparateHead;
        h.GetDraw()->m_bodyClass = 10;
        EXPECT_EQ(Motion::HumanMotion::BankOf(&h), 10);
        auto* motion = Motion::CreateMotion<Motion::HumanMotion>(&h, Motion::HumanMotion::BankOf(&h));
        ASSERT_NE(motion, nullptr);
        EXPECT_FLOAT_EQ(motion->bodyScale, c.body) << c.heightCode;
        EXPECT_FLOAT_EQ(motion->baseMatrix[0], c.body) << c.heightCode;
        EXPECT_FLOAT_EQ(motion->baseMatrix[5], c.body) << c.heightCode;
        auto* ctrl = dynamic_cast<Motion::HumanMotionCtrl*>(motion->controller);
        ASSERT_NE(ctrl, nullptr);
        EXPECT_FLOAT_EQ(ctrl->faceScale, c.face) << c.heightCode << c.separateHead;
        // Without a character record the human is of kind 10.
        EXPECT_EQ(motion->actionSet, GetHumanKindMotionSet(10, 1));
        delete motion;
    }
    // A human of kind 16 walks with its kind's standing set (99), not the default one.
    uint8_t record[32] = {};
    record[25] = 16;
    human_draw::CHumanInfo info;
    info.record = record;
    Human kind(EntityVec4{0, 0, 0, 1}, 0, 1, "c_em_a", 0, -1);
    kind.GetDraw()->m_info = &info;
    auto* motion = Motion::CreateMotion<Motion::HumanMotion>(&kind, 10);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->actionSet, 99);
    delete motion;
    kind.GetDraw()->m_info = nullptr;
    // A body class outside the banks plays on the root bank.
    Human odd(EntityVec4{0, 0, 0, 1}, 0, 1, "c_em_a", 0, -1);
    odd.GetDraw()->m_bodyClass = 88;
    EXPECT_EQ(Motion::HumanMotion::BankOf(&odd), Motion::kRootBank);
    EXPECT_EQ(Motion::HumanMotion::BankOf(nullptr), Motion::kRootBank);
}

}  // namespace human_entity_motion_test
}  // namespace
