// Fighter motions on a real skeleton, stepped as the fighter manager and the visible-node manager step them:
// queued blends play their second motions on from frame to frame, and a forced request made while blends
// are queued puts its part layers into the pose those blends blend from.
#include "src/motion/fighter_motion.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/motion/motion_ctrl.h"
#include "tests/src/motion/human_fixture.h"

namespace {
namespace fighter_motion_pose_test {

using motion_test::kForward;
using motion_test::kPartLayered;
using motion_test::kStill;

class FighterPose : public motion_test::HumanWorld {
protected:
    FighterMotion* NewFighter() {
        auto* f = Motion::CreateMotion<FighterMotion>(nullptr, 10);
        EXPECT_NE(f, nullptr);
        if (f != nullptr) f->collision.SetNoGravity(true);
        fighters.push_back(f);
        return f;
    }
    void TearDown() override {
        for (FighterMotion* f : fighters) delete f;
        HumanWorld::TearDown();
    }
    // The fighters' update and evaluation, their after-physics pass, then the poses' finish.
    void FighterFrame() {
        manager->UpdateGroup(2);
        manager->EvaluateGroupParallel(2);
        manager->UpdateAfterPhysicsGroup(2);
        manager->EvaluateAndFinish();
    }
    std::vector<FighterMotion*> fighters;
};

TEST_F(FighterPose, QueuedBlendsPlayTheirSecondMotionsOn) {
    for (int32_t kind : {Motion::kBlendDual, Motion::kBlendDualCurve, Motion::kBlendEffect}) {
        SCOPED_TRACE(kind);
        FighterMotion* f = NewFighter();
        f->ChangeMotion(kStill);
        FighterFrame();  // a first evaluation starts without blends
        Motion::BlendState b;
        b.kind = kind;
        b.second.id = kForward;
        b.ratio = 0.5f;
        b.rate = 0.01f;
        ASSERT_TRUE(f->PushBlendBack(b));
        for (int frame = 1; frame <= 3; ++frame) {
            FighterFrame();
            ASSERT_EQ(f->QueuedBlends(), 1u);
            EXPECT_EQ(f->QueuedBlend(0).kind, kind);
            EXPECT_NEAR(f->QueuedBlend(0).second.frame, float(frame), 1e-4f) << "frame " << frame;
            EXPECT_NEAR(f->QueuedBlend(0).ratio, 0.5f - 0.01f * float(frame), 1e-4f) << "frame " << frame;
        }
    }
}

TEST_F(FighterPose, AForcedRequestWithBlendsQueuedPutsItsPartLayersIntoTheirFromPose) {
    for (bool queued : {true, false}) {
        SCOPED_TRACE(queued);
        FighterMotion* f = NewFighter();
        f->ChangeMotion(kStill);
        FighterFrame();
        FighterFrame();
        if (queued) f->SetBlend(Motion::kBlendNormal, 0.1f);
        ASSERT_EQ(f->QueuedBlends(), queued ? 1u : 0u);
        const Motion::BoneTransform* from = f->controller->Slots().Slot(Motion::kSlotFrom);
        ASSERT_NE(from, nullptr);
        const Motion::BoneTransform before[2] = {from[0], from[1]};
        f->RequestMotion(kPartLayered);
        EXPECT_EQ(f->pendingId, kPartLayered);
        // kosi_n (bone 1) takes the part layer's place; the root, outside the layer's mask, keeps its own.
        const float want[3] = {1.0f, 2.0f, 3.0f};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(from[1].translation[k], queued ? want[k] : before[1].translation[k], 1e-5f) << k;
            EXPECT_EQ(from[0].translation[k], before[0].translation[k]) << k;
        }
    }
}

}  // namespace fighter_motion_pose_test
}  // namespace
