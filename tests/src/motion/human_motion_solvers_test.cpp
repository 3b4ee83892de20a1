// The human motion's solver slots: a skeleton with a head but no chest bone gets a real head look solver and a
// stand-by chest solver; no slot is ever null, and the head look turns the built pose toward its target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/model_instance.h"
#include "engine/system/file_system.h"
#include "engine/system/time.h"
#include "src/motion/bone_mask_set.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/foot_solver.h"
#include "src/motion/human_motion.h"
#include "src/motion/jump_solver.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_pose.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/motion_table_writer.h"

namespace {
namespace human_motion_solvers_test {

vqd::cgs_model* g_bank = nullptr;
vqd::cgs_model* BankModel(int32_t bank) { return bank == 10 ? g_bank : nullptr; }

class HumanMotionSolvers : public gs_test::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(64, 0), 0u);
        const std::vector<uint8_t> data =
            zelk_test::gmd_build(zelk_test::gmd_skeleton("solverbank", {"center_n", "kubi_n", "face"}, true));
        g_bank = vqd::cgs_model_create(data.data(), data.size(), "", vqd::kModelNoTextures);
        ASSERT_NE(g_bank, nullptr);
        MotionManager::SetBankModelSource(BankModel);
        manager = std::make_unique<MotionManager>(4, 15, 5, 315);
        zelk_test::motion_property_spec props;
        props.data_names = {"d0"};
        for (int i = 0; i < 14; ++i) props.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), 0));
        // Motions 3 and 4 play data 0 as it stands and mirrored.
        props.motions[4].alternatives[0].flags = Motion::kEntryMirrored;
        const std::string bytes = zelk_test::write_motion_property(props, true);
        ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
        manager->OnFirstFrame();
    }
    void TearDown() override {
        manager.reset();
        MotionManager::SetBankModelSource(nullptr);
        vqd::cgs_model_release(g_bank);
        vqd::file_system_stop();
        Graphics::TearDown();
    }
    std::unique_ptr<MotionManager> manager;
};

TEST_F(HumanMotionSolvers, EverySlotHoldsASolverAndOnlyBonesThatExistGetRealOnes) {
    Motion::HumanMotion* human = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 10);
    ASSERT_NE(human, nullptr);
    ASSERT_NE(human->lookSolvers[0], nullptr);
    ASSERT_NE(human->lookSolvers[1], nullptr);
    EXPECT_EQ(dynamic_cast<Motion::LookSolver*>(human->lookSolvers[0]), nullptr) << "no chest bone";
    auto* head = dynamic_cast<Motion::LookSolver*>(human->lookSolvers[1]);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->GetBone(), 2);
    EXPECT_NEAR(head->GetMaxYaw(), 1.1693707f, 1e-6f);
    EXPECT_NE(human->footSolver, nullptr);
    EXPECT_NE(human->jumpSolver, nullptr);
    EXPECT_FALSE(human->jumpSolver->IsJumping());
    EXPECT_EQ(human->armSolvers[0], nullptr) << "a skeleton without the limbs gets no arm solvers";
    delete human;

    Motion::HumanMotion* bare = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 3);  // a bank without a model
    ASSERT_NE(bare, nullptr);
    for (Motion::ILookSolver* s : bare->lookSolvers) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(dynamic_cast<Motion::LookSolver*>(s), nullptr);
    }
    EXPECT_EQ(dynamic_cast<Motion::FootSolver*>(bare->footSolver), nullptr);
    delete bare;
}

TEST_F(HumanMotionSolvers, TheHeadsYawDrivesTheLeanAndTheMotionCanFadeTheLooksOut) {
    Motion::HumanMotion* human = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 10);
    ASSERT_NE(human, nullptr);
    auto* head = dynamic_cast<Motion::LookSolver*>(human->lookSolvers[1]);
    ASSERT_NE(head, nullptr);
    human->optionFlags |= 0x4000000u | Motion::kOptionLean;
    // Far to the left of a character facing +z: beyond the yaw limit.
    const float target[4] = {10.0f, 1.5f, 0.5f, 1.0f};
    head->SetTarget(target);
    for (int frame = 0; frame < 240; ++frame) {
        head->SetTarget(target);
        human->ApplyLookSolvers(false);
        human->pose->SetBindPose();  // each frame starts from the sampled pose
        human->ApplyLookSolvers(true);
    }
    ASSERT_GT(std::fabs(head->GetYaw()), 0.5f) << "the head turned";
    EXPECT_NEAR(std::fabs(human->leanTarget), 1.0f, 0.05f) << "a full look to the side leans fully";
    EXPECT_GT(human->leanTarget * head->GetYaw(), 0.0f) << "toward the look";
    human->optionFlags &= ~0x4000000u;
    human->leanTarget = 0.25f;
    human->ApplyLookSolvers(false);
    EXPECT_FLOAT_EQ(human->leanTarget, 0.25f) << "without the option the lean is the owner's";
    human->optionFlags |= 0x4000000u;

    // The motion's event flag fades both looks out.
    const float before = head->GetWeight();
    human->eventFlags = 0x80000000u;
    for (int frame = 0; frame < 120; ++frame) {
        head->SetTarget(target);
        human->ApplyLookSolvers(false);
        human->pose->SetBindPose();  // each frame starts from the sampled pose
        human->ApplyLookSolvers(true);
    }
    EXPECT_LT(head->GetWeight(), before * 0.1f);
    EXPECT_LT(std::fabs(human->leanTarget), 0.1f);
    delete human;
}

TEST_F(HumanMotionSolvers, TheHeadsLookRateFollowsItsSpeedClass) {
    Motion::HumanMotion* human = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 10);
    ASSERT_NE(human, nullptr);
    auto* head = dynamic_cast<Motion::LookSolver*>(human->lookSolvers[1]);
    ASSERT_NE(head, nullptr);
    struct Case {
        int32_t speedClass;
        float stiffness;
    };
    for (const Case& c : {Case{0, 0.25f}, Case{1, 1.0f}, Case{2, 4.0f}, Case{7, 1.0f}, Case{-1, 1.0f}}) {
        human->SetLookRate(c.speedClass, 8.0f);
        EXPECT_FLOAT_EQ(head->stiffness, c.stiffness) << c.speedClass;
    }
    // Class 3 snaps the look to its targets instead.
    const float target[4] = {0.0f, 1.5f, 4.0f, 1.0f};
    head->SetTarget(target);
    head->weight.target = 1.0f;
    head->weight.current = 0.2f;
    human->SetLookRate(3, 8.0f);
    EXPECT_FLOAT_EQ(head->weight.current, 1.0f);
    human->SetLookSolvers(true);
    EXPECT_NE(head->flags & Motion::kLookKeepTarget, 0u);
    human->SetLookSolvers(false);
    EXPECT_EQ(head->flags & Motion::kLookKeepTarget, 0u);
    delete human;
}

}  // namespace human_motion_solvers_test
}  // namespace

namespace {
namespace human_motion_solvers_test {

// Some stances turn the head further to one side than to the other; every action set given to the motion
// sets the head look's limits.
TEST_F(HumanMotionSolvers, TheHeadsYawLimitsFollowTheActionSet) {
    Motion::HumanMotion* human = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 10);
    ASSERT_NE(human, nullptr);
    auto* head = dynamic_cast<Motion::LookSolver*>(human->lookSolvers[1]);
    ASSERT_NE(head, nullptr);
    struct Case {
        int32_t set;
        float minimum, maximum;
    };
    constexpr Case kCases[] = {
        {20, -1.2863077f, 0.81855947f}, {74, -1.2863077f, 0.70162243f}, {61, -1.1693707f, 1.1693707f},
        {0, -1.1693707f, 1.1693707f},   {20, -1.2863077f, 0.81855947f}, {75, -1.1693707f, 1.1693707f},
    };
    for (const Case& c : kCases) {
        human->SetActionSet(c.set);
        EXPECT_FLOAT_EQ(head->GetMinYaw(), c.minimum) << c.set;
        EXPECT_FLOAT_EQ(head->GetMaxYaw(), c.maximum) << c.set;
    }
    delete human;
}

// A pose that jumps (a cut to another motion, a pose evaluated again after a pause) takes the head's look
// with it: the look stands on its targets at once instead of swinging over from where it was.
TEST_F(HumanMotionSolvers, AHeadLookCrossingStraightBehindTurnsTheShortWayRound) {
    Motion::HumanMotion* human = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 10);
    ASSERT_NE(human, nullptr);
    auto* head = dynamic_cast<Motion::LookSolver*>(human->lookSolvers[1]);
    ASSERT_NE(head, nullptr);
    // A head free to look all the way round, without the fade behind.
    head->SetYawLimits(-3.14159265f, 3.14159265f);
    head->behindAngle = 3.14159265f;
    auto frame = [&](const std::vector<float>& p) {
        head->SetTarget(p.data());
        human->ApplyLookSolvers(false);
        human->pose->SetBindPose();  // each frame starts from the sampled pose
        human->ApplyLookSolvers(true);
    };
    frame({0.0f, 1.5f, 5.0f, 1.0f});
    const float bone[3] = {head->boneFrame[12], head->boneFrame[13], head->boneFrame[14]};
    // Points 5 away from the head bone, 160 degrees to either side of its forward axis.
    auto around = [&](float degrees) {
        const float r = degrees * 3.14159265f / 180.0f;
        return std::vector<float>{bone[0] + 5.0f * std::sin(r), bone[1], bone[2] + 5.0f * std::cos(r), 1.0f};
    };
    const std::vector<float> left = around(160.0f), right = around(-160.0f);
    for (int i = 0; i < 240; ++i) frame(left);
    const float settled = head->GetYaw();
    ASSERT_GT(std::fabs(settled), 2.6f) << "settled behind, to one side";
    float closestToFront = 10.0f;
    for (int i = 0; i < 240; ++i) {
        frame(right);
        closestToFront = std::min(closestToFront, std::fabs(head->GetYaw()));
    }
    EXPECT_GT(closestToFront, 2.5f) << "the look crosses behind, not through the front";
    EXPECT_GT(std::fabs(head->GetYaw()), 2.6f) << "settled behind";
    EXPECT_LT(head->GetYaw() * settled, 0.0f) << "on the other side";
    delete human;
}

TEST_F(HumanMotionSolvers, ACutSnapsTheHeadLookOntoItsTargets) {
    Motion::HumanMotion* human = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 10);
    ASSERT_NE(human, nullptr);
    auto* head = dynamic_cast<Motion::LookSolver*>(human->lookSolvers[1]);
    ASSERT_NE(head, nullptr);
    const float first[4] = {2.0f, 1.5f, 4.0f, 1.0f}, second[4] = {-2.0f, 1.5f, 4.0f, 1.0f};
    for (int frame = 0; frame < 5; ++frame) {
        head->SetTarget(frame < 3 ? first : second);
        human->ApplyLookSolvers(false);
    }
    ASSERT_TRUE(head->IsActive());
    ASSERT_LT(head->weight.current, head->weight.target) << "still fading in";
    float current[4], aim[4];
    head->GetCurrent(current);
    head->GetTarget(aim);
    ASSERT_GT(std::fabs(current[0] - aim[0]) + std::fabs(current[2] - aim[2]), 1e-3f) << "still on its way";
    human->ChangeMotion(12);
    head->GetCurrent(current);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(current[k], aim[k]) << k;
    EXPECT_FLOAT_EQ(head->weight.current, head->weight.target);
    delete human;
}

// With the motion's event flag 0x40000000 the head looks as if its chain stood as in the motion's first frame
// and then gets the motion's own head turn back: a look straight ahead leaves a motion that turns the head
// with that turn, turned over when the motion plays mirrored. Without the flag the look takes the turn away.
TEST_F(HumanMotionSolvers, TheHeadLookKeepsTheMotionsOwnHeadTurn) {
    // Data 0: "face" turns about y from nothing at frame 0 to sin(a / 2) = 0.3 at frame 10.
    const float turn = 0.3f;
    zelk_test::gmt_motion m;
    m.length = 10;
    m.loop = 1;
    m.key_times = {{0, 10}};
    m.nodes = {{"face", {zelk_test::gmt_track{0, 0, 1, 0, zelk_test::gmt_floats({0, 0, 0, 0, turn, 0})}}}};
    zelk_test::gmt_spec spec;
    spec.name = "headturn";
    spec.motions = {m};
    std::vector<uint8_t> image = zelk_test::gmt_build(spec);
    manager->AdoptMotion(0, Motion::ResourceManager::MakeMotionObject(image.data(), uint32_t(image.size())), 1u << 8);

    struct Case {
        int32_t motion;
        bool keep;
        float sign;  // of the face's y rotation expected at frame 10; 0: the look takes most of it away
    };
    const Case cases[] = {{3, true, 1.0f}, {4, true, -1.0f}, {3, false, 0.0f}, {4, false, 0.0f}};
    for (const Case& c : cases) {
        Motion::HumanMotion* human = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 10);
        ASSERT_NE(human, nullptr);
        auto* head = dynamic_cast<Motion::LookSolver*>(human->lookSolvers[1]);
        ASSERT_NE(head, nullptr);
        ASSERT_NE(human->GetBankMasks(), nullptr);
        ASSERT_NE(human->GetBankMasks()->MirrorTable(), nullptr);
        human->ChangeMotion(c.motion);
        human->UpdateMotion();
        ASSERT_EQ(human->current.id, c.motion);
        // Straight ahead of the character, far away, until the look has faded in.
        const float ahead[4] = {0.0f, head->boneFrame[13], 1000.0f, 1.0f};
        for (int frame = 0; frame < 120; ++frame) {
            head->SetTarget(ahead);
            human->ApplyLookSolvers(false);
        }
        ASSERT_GT(head->GetWeight(), 0.99f);
        human->SetFrame(10.0f);
        human->eventFlags = c.keep ? 0x40000000u : 0u;
        human->stateFlags2 &= ~Motion::kHumanEvaluated;
        human->EvaluateNow();
        const float* q = human->pose->GetLocals()[2].rotation;
        const float y = q[3] < 0.0f ? -q[1] : q[1];
        if (c.sign != 0.0f)
            EXPECT_NEAR(y, c.sign * turn, 0.02f) << "motion " << c.motion;
        else
            EXPECT_LT(std::fabs(y), 0.6f * turn) << "motion " << c.motion << ": the look takes the turn away";
        delete human;
    }
}

}  // namespace human_motion_solvers_test
}  // namespace
