#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/model_instance.h"
#include "engine/system/file_system.h"
#include "engine/system/time.h"
#include "src/human.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_pose.h"
#include "src/motion/motion_tables.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_resource_manager.h"
#include "src/wanderer/encounter_hooks.h"
#include "src/wanderer/idle_body.h"
#include "src/wanderer/onlooker_world.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/scatter_body.h"
#include "src/wanderer/walk_path_body.h"
#include "src/wanderer/walker_proximity.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/motion_table_writer.h"

namespace {

vqd::cgs_model* g_wireMotionBankModel = nullptr;
vqd::cgs_model* WireMotionBankModel(int32_t bank) { return bank == Motion::kRootBank ? g_wireMotionBankModel : nullptr; }

// A motion manager over a two-bone root bank and one 20-frame motion whose root moves to (0, 2, 10) over frames
// 0-10: what the edge-action and other chips read of a motion's length and root travel.
class WireMotionTest : public gs_test::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(64, 0), 0u);
        zelk_test::gmd_spec model;
        model.name = "bank41";
        model.meshes = 0;
        const char* names[] = {"center_n", "kosi_n"};
        const uint16_t first[] = {1, 0xffff}, next[] = {0xffff, 0xffff};
        for (int i = 0; i < 2; ++i) {
            zelk_test::gmd_node node;
            node.name = names[i];
            node.first_child = first[i];
            node.next_sibling = next[i];
            model.nodes.push_back(node);
        }
        model.bones = 2;
        const std::vector<uint8_t> data = zelk_test::gmd_build(model);
        g_wireMotionBankModel = vqd::cgs_model_create(data.data(), data.size(), "", vqd::kModelNoTextures);
        ASSERT_NE(g_wireMotionBankModel, nullptr);
        MotionManager::SetBankModelSource(WireMotionBankModel);
        manager = std::make_unique<MotionManager>(4, 15, 5, 315);
        zelk_test::motion_property_spec props;
        props.data_names = {"walk"};
        for (int i = 0; i < 14; ++i) props.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), 0));
        const std::string bytes = zelk_test::write_motion_property(props, false);
        ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
        manager->OnFirstFrame();

        motion = manager->GetPropertyFile()->GetMotionCount();
        const int32_t index = manager->GetPropertyFile()->GetDataCount();
        ASSERT_TRUE(manager->GetPropertyFile()->SetFreeMotion(motion, index, true, false));
        zelk_test::gmt_spec spec;
        spec.name = "rootdata";
        zelk_test::gmt_motion m;
        m.length = 20;
        m.key_times = {{0, 10}};
        m.nodes = {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 0, 2, 10})}}}};
        spec.motions = {m};
        std::vector<uint8_t> image = zelk_test::gmt_build(spec);
        manager->AdoptMotion(index, Motion::ResourceManager::MakeMotionObject(image.data(), uint32_t(image.size())),
                             1u << 31);
    }
    void TearDown() override {
        manager.reset();
        MotionManager::SetBankModelSource(nullptr);
        vqd::cgs_model_release(g_wireMotionBankModel);
        g_wireMotionBankModel = nullptr;
        vqd::file_system_stop();
        Graphics::TearDown();
    }
    std::unique_ptr<MotionManager> manager;
    int32_t motion = 0;
};

TEST_F(WireMotionTest, TheChipBodyMeasuresAMotionAndSamplesItsRootThroughTheMotionManager) {
    ReactBody body;
    EXPECT_FLOAT_EQ(body.MotionLength(motion), 20.0f);
    EXPECT_FLOAT_EQ(EncounterMotionLength(motion), 20.0f);  // the encounter idle's length reads the same
    const EntityVec4 half = body.SampleRoot(motion, 5.0f);
    EXPECT_NEAR(half.y, 1.0f, 1e-5f);
    EXPECT_NEAR(half.z, 5.0f, 1e-5f);
    const EntityVec4 end = body.SampleRoot(motion, 10.0f);
    EXPECT_NEAR(end.z, 10.0f, 1e-5f);
    // No motion: nothing to measure, the root stays at the origin.
    EXPECT_FLOAT_EQ(body.MotionLength(0), 0.0f);
    const EntityVec4 none = body.SampleRoot(0, 5.0f);
    EXPECT_FLOAT_EQ(none.z, 0.0f);
    // Without a motion manager the same.
    manager.reset();
    EXPECT_FLOAT_EQ(body.MotionLength(motion), 0.0f);
    EXPECT_FLOAT_EQ(body.SampleRoot(motion, 5.0f).z, 0.0f);
}

// The chip bodies reach the human motion: the walking chips' wandering bit and may-be-left test, the idle chip's
// flag, and the fish's own pose (the bank's bone chain, and no evaluation over the matrices the chip wrote).
TEST_F(WireMotionTest, TheChipBodiesReachTheHumanMotionsFlagsAndBoneChain) {
    Human human;
    human.m_motion = Motion::CreateMotion<Motion::HumanMotion>(&human, Motion::kRootBank);
    ASSERT_NE(human.m_motion, nullptr);
    Motion::HumanMotion* m = human.m_motion;
    WalkBody walk;
    ChipPoseBody idle;
    ReactBody react;

    walk.SetWanderingMotionBit(&human, true);
    idle.SetHumanMotionFlag(&human, 0x10);
    EXPECT_EQ(m->chipFlags, 0x80000010u);
    walk.SetWanderingMotionBit(&human, false);
    EXPECT_EQ(m->chipFlags, 0x10u);

    struct Case {
        uint32_t status;
        bool mayLeave;
    };
    for (const Case c : {Case{0, false}, Case{0x1000, false}, Case{0x4000, true}, Case{0x8000, true}, Case{0xC000, true}}) {
        m->mainStatus = c.status;
        EXPECT_EQ(walk.MotionMayBeLeft(&human), c.mayLeave) << std::hex << c.status;
    }
    Human bare;  // no motion: nothing holds the chip back
    EXPECT_TRUE(walk.MotionMayBeLeft(&bare));

    // The pace a couple member writes is the factor the barker reads.
    StreetChipBody street;
    EXPECT_EQ(street.SpeedFactor(&human), 1.0f);
    react.SetMoveSpeedFactor(&human, 1.4f);
    EXPECT_EQ(street.SpeedFactor(&human), 1.4f);
    EXPECT_EQ(street.SpeedFactor(&bare), 1.0f);

    const ReactBody::BoneLink* bones = nullptr;
    ASSERT_EQ(react.ModelBones(&human, &bones), 2);
    ASSERT_NE(bones, nullptr);
    EXPECT_EQ(bones[0].firstChild, 1);
    EXPECT_EQ(bones[0].nextSibling, -1);
    EXPECT_EQ(bones[1].firstChild, -1);
    EXPECT_EQ(bones[1].nextSibling, -1);
    EXPECT_EQ(react.ModelBones(&bare, &bones), 0);
    EXPECT_EQ(bones, nullptr);

    react.SetGroundCollision(&human, true);
    EXPECT_TRUE(m->groundCollision);
    react.SetGroundCollision(&human, false);
    EXPECT_FALSE(m->groundCollision);

    react.SetChipWritesPose(&human, true);
    EXPECT_TRUE(m->chipWritesPose);
    m->stateFlags2 &= ~Motion::kHumanEvaluated;
    EXPECT_FALSE(m->PrepareEvaluation());
    react.SetChipWritesPose(&human, false);
    EXPECT_TRUE(m->PrepareEvaluation());

    human.m_motion = nullptr;
    delete m;
}

// The walk body reads the human's kind, record flags and model name: the kind's everyday action set (a human
// without info is kind 10), the info record's flag bit 1 (draw flag 0x20000, other draw flags kept out), and
// the motion named as the model.
TEST_F(WireMotionTest, TheWalkBodyReadsTheHumansKindFlagsAndModelName) {
    Human human;
    human.m_motion = Motion::CreateMotion<Motion::HumanMotion>(&human, Motion::kRootBank);
    ASSERT_NE(human.m_motion, nullptr);
    Motion::HumanMotion* m = human.m_motion;
    WalkBody walk;
    StreetChipBody street;

    walk.ApplyKindActionSet(&human, 1);
    ASSERT_NE(GetHumanKindMotionSet(10, 1), Motion::kActionSetNone);
    EXPECT_EQ(m->actionSet, GetHumanKindMotionSet(10, 1));
    m->actionSet = 7;
    walk.ApplyKindActionSet(&human, 99);  // no such column: the set stays
    EXPECT_EQ(m->actionSet, 7);

    human.GetDraw()->m_flags = 0x80000u | 0x400u;
    EXPECT_EQ(walk.HumanRecordFlags(&human), 0u);
    EXPECT_EQ(street.CharacterFlags(&human), 0u);
    human.GetDraw()->m_flags |= 0x20000u;
    EXPECT_EQ(walk.HumanRecordFlags(&human), 0x20000u);
    EXPECT_EQ(street.CharacterFlags(&human), 0x20000u);
    EXPECT_EQ(walk.HumanRecordFlags(nullptr), 0u);

    std::memcpy(human.GetDraw()->m_modelKey, "m3", 3);
    EXPECT_EQ(walk.ModelIdleMotion(&human), manager->GetPropertyFile()->FindByName("m3"));
    EXPECT_NE(walk.ModelIdleMotion(&human), 0);
    std::memcpy(human.GetDraw()->m_modelKey, "nomodel", 8);
    EXPECT_EQ(walk.ModelIdleMotion(&human), 0);
    std::memset(human.GetDraw()->m_modelKey, 'x', 32);  // a full key without a terminator is read as 32 bytes
    EXPECT_EQ(walk.ModelIdleMotion(&human), 0);
    // The onlookers' motion names resolve the same way.
    OnlookerWorld world;
    EXPECT_EQ(world.MotionIdByName("m3"), manager->GetPropertyFile()->FindByName("m3"));
    EXPECT_EQ(world.MotionIdByName("nomodel"), 0);

    human.m_motion = nullptr;
    delete m;
}

// The proximity step's speed of a walker is its locomotion blend's forward travel per cycle frame at 30
// frames a second, and 0 while the blend is off; the move vector does not count.
TEST_F(WireMotionTest, AWalkersSpeedIsItsLocomotionBlendsTravel) {
    Human human;
    human.m_motion = Motion::CreateMotion<Motion::HumanMotion>(&human, Motion::kRootBank);
    ASSERT_NE(human.m_motion, nullptr);
    Motion::HumanMotion* m = human.m_motion;
    m->speedBlendFrom = m->speedBlendTo = motion;
    m->speedBlendWeight = 0.0f;
    m->speedBlendLength = 20.0f;  // one cycle frame is the first frame of the root's 1.0-a-frame travel
    const float still[4] = {3.0f, 0.0f, 4.0f, 0.0f};
    m->SetVelocity(still);
    WalkerProximityBody body;
    m->speedBlendParameter = -1.0f;
    EXPECT_EQ(body.Speed(&human), 0.0f);
    m->speedBlendParameter = 1.0f;
    EXPECT_NEAR(body.Speed(&human), 30.0f, 1e-3f);
    Human bare;
    EXPECT_EQ(body.Speed(&bare), 0.0f);
    human.m_motion = nullptr;
    delete m;
}

}  // namespace
