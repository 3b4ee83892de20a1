// Fighter motions on a skeleton with arms, evaluated as the fighter manager evaluates them: the body tilts to
// slopes steeper than about 11.5 degrees and leans onto a step under its chest (capped), a hand near the
// floor rests on a low step, the exhaustion overlay's motions are asked for in their order, and the player's
// cycle phase after motions 458 and 461.
#include "src/motion/fighter_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/primitive_pool.h"
#include "engine/model/model_instance.h"
#include "engine/system/file_system.h"
#include "engine/system/time.h"
#include "src/action/action_manager.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/foot_solver.h"
#include "src/motion/motion_manager.h"
#include "src/stage/stage_action.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/motion_table_writer.h"

namespace {
namespace fighter_motion_ground_test {

constexpr int32_t kBank = 12;
constexpr int32_t kTilting = 2;  // plays data 0 with the tilt window (event part 17) open throughout
constexpr uint32_t kMotionCount = 4700;
vqd::cgs_model* g_bank = nullptr;
vqd::cgs_model* BankModel(int32_t bank) { return bank == kBank ? g_bank : nullptr; }

// A crawling figure: the root at the feet, both arms reaching down in front to just above the floor (the hands'
// end bones 5 cm up, 0.8 ahead), the feet, and bone 13 at chest height over the hands.
zelk_test::gmd_spec CrawlerSkeleton() {
    struct Bone {
        const char* name;
        int parent;
        float x, y, z;
    };
    const Bone bones[14] = {
        {"center_n", -1, 0, 0, 0},       {"ude1_r_n", 0, 0.3f, 0.55f, 0.8f}, {"ude2_r_n", 1, 0, -0.25f, 0},
        {"ude3_r_n", 2, 0, -0.2f, 0},    {"buki_r_n", 3, 0, -0.05f, 0},      {"ude1_l_n", 0, -0.3f, 0.55f, 0.8f},
        {"ude2_l_n", 5, 0, -0.25f, 0},   {"ude3_l_n", 6, 0, -0.2f, 0},       {"buki_l_n", 7, 0, -0.05f, 0},
        {"asi3_r_n", 0, 0.1f, 0, 0},     {"asi3_l_n", 0, -0.1f, 0, 0},       {"extra11_n", 0, 0, 0.5f, 0},
        {"extra12_n", 0, 0, 0.6f, 0},    {"probe13_n", 0, 0, 1.2f, 0.8f},
    };
    zelk_test::gmd_spec spec;
    spec.name = "crawler";
    spec.meshes = 0;
    for (const Bone& b : bones) {
        zelk_test::gmd_node node;
        node.name = b.name;
        node.custom_rest = true;
        node.rest[0][0] = b.x;
        node.rest[0][1] = b.y;
        node.rest[0][2] = b.z;
        node.rest[1][3] = 1.0f;
        node.rest[2][0] = node.rest[2][1] = node.rest[2][2] = 1.0f;
        spec.nodes.push_back(node);
    }
    // Children in order under each parent: first child, then siblings.
    for (int i = 13; i >= 1; --i) {
        const int p = bones[i].parent;
        spec.nodes[size_t(i)].next_sibling = spec.nodes[size_t(p)].first_child;
        spec.nodes[size_t(p)].first_child = uint16_t(i);
    }
    spec.bones = 14;
    return spec;
}

class FighterGround : public gs_test::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(64, 0), 0u);
        ct::init_primitive_pool();
        actions = new CActionManager();
        g_pActionManager = actions;
        const std::vector<uint8_t> data = zelk_test::gmd_build(CrawlerSkeleton());
        g_bank = vqd::cgs_model_create(data.data(), data.size(), "", vqd::kModelNoTextures);
        ASSERT_NE(g_bank, nullptr);
        MotionManager::SetBankModelSource(BankModel);
        manager = std::make_unique<MotionManager>(4, 15, 5, 315);
        zelk_test::motion_property_spec props;
        props.data_names = {"d0", "d1"};
        for (uint32_t i = 0; i < kMotionCount; ++i)
            props.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), uint16_t(i % 2)));
        props.motions[kTilting] = zelk_test::motion_playing("Tilting", 0, Motion::kAttrLoops);
        zelk_test::motion_list_entry window;
        window.start = 0;
        window.end = 60;
        window.kind = 17;
        props.motions[kTilting].events.push_back(window);
        const std::string bytes = zelk_test::write_motion_property(props, true);
        ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
        manager->OnFirstFrame();
        zelk_test::gmt_spec spec;
        spec.name = "crawl";
        zelk_test::gmt_motion m;
        m.length = 60;
        m.loop = 1;
        m.key_times = {{0, 60}};
        m.nodes = {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 0, 0, 0})}}}};
        spec.motions = {m};
        std::vector<uint8_t> image = zelk_test::gmt_build(spec);
        manager->AdoptMotion(0, Motion::ResourceManager::MakeMotionObject(image.data(), uint32_t(image.size())), 1u << 8);
    }
    void TearDown() override {
        delete fighter;
        manager.reset();
        MotionManager::SetBankModelSource(nullptr);
        vqd::cgs_model_release(g_bank);
        g_bank = nullptr;
        actions->DestroyAll();
        delete actions;
        g_pActionManager = nullptr;
        ct::init_primitive_pool();
        vqd::file_system_stop();
        Graphics::TearDown();
    }
    // A fighter on its feet at the origin, facing +z, playing the tilting motion.
    void NewFighter() {
        fighter = Motion::CreateMotion<FighterMotion>(nullptr, kBank);
        ASSERT_NE(fighter, nullptr);
        ASSERT_NE(fighter->armSolvers[0], nullptr) << "the skeleton has arms";
        fighter->collision.SetNoGravity(true);
        fighter->ChangeMotion(kTilting);
    }
    // The fighters' frame as the fighter manager runs it.
    void FighterFrames(int n) {
        for (int i = 0; i < n; ++i) {
            manager->UpdateGroup(2);
            manager->EvaluateGroupParallel(2);
            manager->UpdateAfterPhysicsGroup(2);
            manager->EvaluateAndFinish();
        }
    }
    // The floor: its top at height 0, tilted about the x axis so that its normal's height is normalY.
    static uint32_t Floor(float normalY) {
        const float angle = std::acos(normalY);
        ct::orbox slab{};
        slab.centre = {0.0f, -0.5f / normalY, 0.0f, 20.1f};
        slab.half = {20.0f, 0.5f, 20.0f, 0.0f};
        slab.rotation = {std::sin(angle * 0.5f), 0.0f, 0.0f, std::cos(angle * 0.5f)};
        return ct::add_orbox(slab, 7, 0xffff);
    }
    // A step of the given height on the flat floor, under bone 13 and the right hand but not the left (x from
    // -0.1 to 1, z from 0.6 to 1.5), made the stage's collision; height 0: the stage has no collision.
    void Step(float height) {
        if (stage == nullptr) stage = new CActionStage(7, 10, 2, kActionNoParent);
        stage->m_collisionHandle = -1;
        if (height == 0.0f) return;
        ct::aabox step{};
        step.centre = {0.45f, height * 0.5f, 1.05f, 1.0f};
        step.half = {0.55f, height * 0.5f, 0.45f, 0.0f};
        const uint32_t handle = ct::add_aabox(step, 7, 0xffff);
        ASSERT_NE(handle, 0xFFFFFFFFu);
        stage->m_collisionHandle = int32_t(handle);
    }
    // The angle of a unit quaternion's rotation.
    static float Angle(const float* q) { return 2.0f * std::acos(std::fmin(1.0f, std::fabs(q[3]))); }

    CActionManager* actions = nullptr;
    CActionStage* stage = nullptr;
    std::unique_ptr<MotionManager> manager;
    FighterMotion* fighter = nullptr;
};

// The slope's tilt starts only below a normal height of 0.98 (about 11.5 degrees): a 5-degree slope gives none.
TEST_F(FighterGround, TheBodyTiltsOnlyToSlopesSteeperThanTheEdge) {
    struct Case {
        float normalY;
        bool tilts;
    } cases[] = {{0.9961947f, false}, {0.981f, false}, {0.975f, true}, {0.9f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.normalY);
        ct::init_primitive_pool();
        ASSERT_NE(Floor(c.normalY), 0xFFFFFFFFu);
        NewFighter();
        FighterFrames(3);
        const float* t = fighter->tilt[0].target;
        if (c.tilts) {
            // The rotation from up to the slope's normal: about the x axis by the slope's angle.
            EXPECT_NEAR(Angle(t), std::acos(c.normalY), 2e-3f);
            EXPECT_NEAR(std::fabs(t[0]), std::sin(std::acos(c.normalY) * 0.5f), 2e-3f);
            EXPECT_NEAR(t[2], 0.0f, 1e-4f);
        } else {
            EXPECT_EQ(t[3], 1.0f) << "no tilt";
        }
        delete fighter;
        fighter = nullptr;
    }
}

// A step under bone 13 leans the upper body onto it: the rotation from the step's horizontal offset to the
// offset with its height, the height held to 0.15.
TEST_F(FighterGround, TheUpperBodyLeansOntoAStepWithItsHeightCapped) {
    struct Case {
        float height;
        float angle;  // atan of the (capped) height over the 0.8 ahead
    } cases[] = {{0.1f, std::atan2(0.1f, 0.8f)}, {0.3f, std::atan2(0.15f, 0.8f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        ct::init_primitive_pool();
        ASSERT_NE(Floor(1.0f), 0xFFFFFFFFu);
        Step(c.height);
        NewFighter();
        FighterFrames(3);
        const float* t = fighter->tilt[1].target;
        EXPECT_NEAR(Angle(t), c.angle, 2e-3f);
        EXPECT_NEAR(t[1], 0.0f, 1e-4f) << "about the side axis";
        EXPECT_EQ(fighter->tilt[0].target[3], 1.0f) << "a flat floor";
        delete fighter;
        fighter = nullptr;
    }
    // Without a step nothing leans.
    ct::init_primitive_pool();
    ASSERT_NE(Floor(1.0f), 0xFFFFFFFFu);
    Step(0.0f);
    NewFighter();
    FighterFrames(3);
    EXPECT_EQ(fighter->tilt[1].target[3], 1.0f);
}

// The right hand, 5 cm above the floor over a step 2 to 21 cm high, rests 5 cm above the step's top; the left
// hand beside the step stays as the motion has it, and so does the right over a step too low or too high.
TEST_F(FighterGround, AHandNearTheFloorRestsOnALowStep) {
    struct Case {
        float height;
        bool rests;
    } cases[] = {{0.1f, true}, {0.2f, true}, {0.015f, false}, {0.25f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        ct::init_primitive_pool();
        ASSERT_NE(Floor(1.0f), 0xFFFFFFFFu);
        Step(c.height);
        NewFighter();
        FighterFrames(3);
        const Motion::ArmReachSolver* right = fighter->armSolvers[0];
        const Motion::ArmReachSolver* left = fighter->armSolvers[1];
        if (c.rests) {
            EXPECT_EQ(right->weight, 1.0f);
            EXPECT_NEAR(right->target[0], 0.3f, 1e-3f);
            EXPECT_NEAR(right->target[1], c.height + 0.05f, 1e-3f);
            EXPECT_NEAR(right->target[2], 0.8f, 1e-3f);
        } else {
            EXPECT_EQ(right->weight, 0.0f);
        }
        EXPECT_EQ(left->weight, 0.0f);
        delete fighter;
        fighter = nullptr;
    }
}

// The motions a fighter asks to keep resident end with the exhaustion overlay's two, 4668 then 4669.
TEST_F(FighterGround, TheOverlaysMotionsAreAskedForInTheirOrder) {
    NewFighter();
    int32_t used[Motion::kMaxUsedMotions];
    const uint32_t n = fighter->CollectUsedMotions(used);
    ASSERT_GE(n, 2u);
    EXPECT_EQ(used[n - 2], Motion::BoneMotion::IndexOf(4668));
    EXPECT_EQ(used[n - 1], Motion::BoneMotion::IndexOf(4669));
    EXPECT_NE(used[n - 2], used[n - 1]) << "the two play different data here";
}

// After motions 458 and 461 the player's cycle starts half-way when the previous phase was below the half (no
// phase, -1, is below it) and blends are queued; otherwise at its start.
TEST_F(FighterGround, AfterMotions458And461ThePlayersCycleStartsHalfWayFromALowPhase) {
    struct Case {
        int32_t previous;
        int16_t phase;
        bool queued;
        int16_t expected;
    } cases[] = {
        {458, -1, true, 128}, {461, -1, true, 128}, {458, 127, true, 128}, {461, 0, true, 128},
        {458, 128, true, 0},  {461, 200, true, 0},  {458, -1, false, 0},   {461, 100, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.previous << " " << c.phase << " " << c.queued);
        PlayerMotion* player = Motion::CreateMotion<PlayerMotion>(nullptr, kBank);
        ASSERT_NE(player, nullptr);
        player->current.id = c.previous;
        player->cyclePhase = c.phase;
        if (c.queued) {
            Motion::BlendState b;
            b.kind = Motion::kBlendNormal;
            b.ratio = 0.5f;
            ASSERT_TRUE(player->PushBlendBack(b));
        }
        player->pendingId = 432;
        player->requestFlags |= Motion::kRequestCut;
        player->UpdateMotion();
        EXPECT_EQ(player->current.id, 432);
        EXPECT_EQ(player->cyclePhase, c.expected);
        // Half of the 60 frames (or the start), then the update's one frame on.
        EXPECT_FLOAT_EQ(player->current.frame, (c.expected == 128 ? 30.0f : 0.0f) + 1.0f);
        delete player;
    }
}

}  // namespace fighter_motion_ground_test
}  // namespace
