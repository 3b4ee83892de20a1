// What a human asks of its motion directly: the head look, a pending motion started at once, the pose of a
// drawn human.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/effect/effect_play.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/motion/human_motion_services.h"
#include "src/motion/look_solver.h"
#include "tests/src/camera/camera_fixture.h"
#include "tests/src/motion/human_fixture.h"

namespace {
namespace human_motion_ops_test {

// A head look that notes what it is told.
class NotingLook : public Motion::ILookSolver {
public:
    void SetStiffness(float x) override { calls.push_back(x); }
    void Reset() override { calls.push_back(-1.0f); }
    void Release() override { calls.push_back(-2.0f); }
    std::vector<float> calls;
};

Motion::HumanMotion* MotionOnTestBank(Human* human) { return Motion::CreateMotion<Motion::HumanMotion>(human, 10); }

class HumanMotionOps : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        if (HasFatalFailure()) return;
        saved_ = g_HumanMotionServices;
        InstallHumanMotionServices();
        g_HumanMotionServices.createMotion = MotionOnTestBank;
        LiveHumanList = {nullptr, nullptr, 0};
        human_ = new Human(EntityVec4{1, 0, 2, 1}, 0, 1, "c_em_a", 0, -1);
        human_->CreateRenderPasses();
        motion_ = human_->m_motion;
        ASSERT_NE(motion_, nullptr);
        motion_->collision.SetNoGravity(true);
    }
    void TearDown() override {
        delete human_;
        LiveHumanList = {nullptr, nullptr, 0};
        g_HumanMotionServices = saved_;
        HumanWorld::TearDown();
    }
    HumanMotionServices saved_;
    Human* human_ = nullptr;
    Motion::HumanMotion* motion_ = nullptr;
};

TEST_F(HumanMotionOps, TheHeadLookTakesTheStiffnessOfItsKindAndCanBeResetOrReleased) {
    NotingLook look;
    Motion::ILookSolver* own = motion_->lookSolvers[1];
    motion_->lookSolvers[1] = &look;
    struct Case {
        int32_t kind;
        float want;  // -1 reset
    };
    const Case cases[] = {{0, 0.25f}, {1, 1.0f}, {2, 4.0f}, {3, -1.0f}, {7, 1.0f}};
    for (const Case& c : cases) {
        look.calls.clear();
        human_->SetHeadLookStiffness(c.kind, 8.0f);
        EXPECT_EQ(look.calls, std::vector<float>{c.want}) << c.kind;
    }
    look.calls.clear();
    human_->ReleaseHeadLook();
    EXPECT_EQ(look.calls, std::vector<float>{-2.0f});
    motion_->lookSolvers[1] = own;

    // A human without a motion, or a motion without a head look, ignores both.
    motion_->lookSolvers[1] = nullptr;
    human_->SetHeadLookStiffness(0, 8.0f);
    human_->ReleaseHeadLook();
    motion_->lookSolvers[1] = own;
    Human bare;
    bare.SetHeadLookStiffness(0, 8.0f);
    bare.ReleaseHeadLook();
}

TEST_F(HumanMotionOps, APendingMotionStartsAtOnceAndTheFadeIsFullForOneOrEveryActiveHuman) {
    // Without a request nothing is cut; the fade still becomes full.
    human_->m_fade = 0.25f;
    human_->ApplyMotionNow();
    EXPECT_EQ(motion_->requestFlags & Motion::kRequestCut, 0u);
    EXPECT_EQ(human_->m_fade, 1.0f);

    motion_->RequestMotion(motion_test::kForward);
    human_->m_fade = 0.25f;
    human_->ApplyMotionNow();
    EXPECT_NE(motion_->requestFlags & Motion::kRequestCut, 0u);
    EXPECT_EQ(human_->m_fade, 1.0f);

    // Every active human of the registry's update list; an inactive one is left alone.
    CActEntityManager registry;
    CActEntityManager* saved = g_pEntityManager;
    g_pEntityManager = &registry;
    Human idle(EntityVec4{0, 0, 0, 1}, 0, 1, "c_em_a", 0, -1);
    idle.CreateRenderPasses();
    ASSERT_NE(idle.m_motion, nullptr);
    idle.SetFlags(idle.GetFlags() & ~kEntityFlagActive);
    ASSERT_NE(registry.AddUpdate(human_), nullptr);
    ASSERT_NE(registry.AddUpdate(&idle), nullptr);
    human_->m_fade = idle.m_fade = 0.5f;
    ApplyAllHumanMotions();
    EXPECT_EQ(human_->m_fade, 1.0f);
    EXPECT_EQ(idle.m_fade, 0.5f);
    registry.RemoveUpdate(human_);
    registry.RemoveUpdate(&idle);
    g_pEntityManager = saved;
}

TEST_F(HumanMotionOps, OnlyADrawnHumansPoseIsEvaluatedAndFinished) {
    motion_->ChangeMotion(motion_test::kForward);
    for (int i = 0; i < 4; ++i) Frame(motion_);
    for (const bool drawn : {false, true}) {
        motion_->UpdateMotion();
        motion_->UpdateAfterPhysics();
        motion_->WaitMatrixJob();
        const float before = motion_->bones[14];
        human_->m_passFlags = drawn ? 7 : 0;
        human_->FinishPoseForDraw();
        motion_->WaitMatrixJob();
        if (drawn)
            EXPECT_GT(motion_->bones[14], before);
        else
            EXPECT_EQ(motion_->bones[14], before);
        motion_->EvaluatePose(0);
        motion_->FinishFrame();
    }
}

TEST_F(HumanMotionOps, AnEffectPlacementCarriesTheHumansFrameRootAndHeading) {
    human_->SetAngle(0x2000);
    EffectPlacement record;
    record.flags = 0x1;
    human_->FillEffectPlacement(&record);
    float world[16];
    human_->GetWorldMatrix(world);
    EXPECT_EQ(std::memcmp(record.world, world, sizeof world), 0);
    EXPECT_EQ(std::memcmp(record.world, motion_->GetWorldMatrix(), sizeof world), 0);
    EXPECT_EQ(record.root[0], 1.0f);
    EXPECT_EQ(record.root[2], 2.0f);
    EXPECT_EQ(record.heading, 0x2000);
    EXPECT_EQ(record.kind, 3u);
    EXPECT_EQ(record.id, 0xFFFF);
    EXPECT_EQ(record.values[0], 100);
    EXPECT_EQ(record.values[1], 100);
    EXPECT_EQ(record.flags, 0x1u | kEffectPlacementHuman);  // the caller's bits stay
    EXPECT_EQ(human_->IsPlayer(), 0);
}

using FirstPersonCamera = camtest::CameraTest;

TEST_F(FirstPersonCamera, IsTheCurrentCameraOfTheFirstPersonKind) {
    auto* other = new camtest::Counting();
    auto* eyes = new camtest::Counting(kCameraKindFirstPerson);
    const int32_t io = Add(other);
    const int32_t ie = Add(eyes);
    cameras->SetCurrentCamera(io, 0);
    EXPECT_FALSE(IsFirstPersonCamera());
    cameras->SetCurrentCamera(ie, 0);
    EXPECT_TRUE(IsFirstPersonCamera());
    CActionCameraManager* saved = g_pActionCameraManager;
    g_pActionCameraManager = nullptr;
    EXPECT_FALSE(IsFirstPersonCamera());
    g_pActionCameraManager = saved;
}

TEST(HumanPlayer, OnlyThePlayersFighterIsThePlayer) {
    Fighter player, enemy;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player, 0);
    slots.Place(1, &enemy);
    EXPECT_EQ(static_cast<Human&>(player).IsPlayer(), 1);
    EXPECT_EQ(static_cast<Human&>(enemy).IsPlayer(), 0);
}

}  // namespace human_motion_ops_test
}  // namespace
