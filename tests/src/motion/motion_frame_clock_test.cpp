// The frame's clock: a time scale that the game asks of the action manager reaches the motions that the
// motion manager's update pass steps, so that a character plays and travels slowed by it together; a
// fighter, whose play speed already carries its own group's time scale, is not slowed twice.
#include <gtest/gtest.h>

#include <cmath>

#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/mission/mission_flags.h"
#include "src/motion/fighter_motion.h"
#include "tests/src/motion/human_fixture.h"

namespace {
namespace motion_frame_clock_test {

using motion_test::kForward;

class FrameClock : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        saved_ = g_pActionManager;
        // No mission attributes: the frame's physics step leaves the physics world's switches as a new
        // session has them.
        savedAttributes_ = MissionAttributeStandIn;
        MissionAttributeStandIn = 0;
        actions = new CActionManager();
        g_pActionManager = actions;
        // The motion manager made now is one of the action manager's actions: its frame updates it.
        HumanWorld::SetUp();
    }
    void TearDown() override {
        HumanWorld::TearDown();
        actions->m_idTable[kMotionManagerActionId] = nullptr;
        delete actions;
        g_pActionManager = saved_;
        MissionAttributeStandIn = savedAttributes_;
    }
    // One game frame: the action manager's (which runs the motion manager's update and, after the physics
    // step, its after-physics pass), then the visible-node manager's evaluation of the poses.
    void GameFrame() {
        actions->RunFrame();
        manager->EvaluateAndFinish();
    }
    CActionManager* actions = nullptr;
    CActionManager* saved_ = nullptr;
    uint32_t savedAttributes_ = 0;
};

TEST_F(FrameClock, TheGamesTimeScaleSlowsTheMotionsAndTheirTravelTogether) {
    for (float scale : {1.0f, 0.5f, 0.2f}) {
        SCOPED_TRACE(scale);
        Motion::HumanMotion* h = Another();
        h->ChangeMotion(kForward);
        // What a heat action or a battle finish does: the time groups are slowed from the next frame on.
        for (int32_t group = 0; group < kTimeGroupCount; ++group) actions->SetTimeScale(group, scale);
        GameFrame();
        ASSERT_EQ(h->current.id, kForward);
        for (int frame = 0; frame < 6; ++frame) {
            const float before = h->current.frame, at = h->position[2];
            GameFrame();
            EXPECT_NEAR(h->current.frame - before, scale, 1e-4f) << "frame " << frame;
            // The root walks 1.0 every 10 frames of the motion: the character covers what the motion played.
            EXPECT_NEAR(h->position[2] - at, 0.1f * scale, 1e-4f) << "frame " << frame;
        }
    }
}

TEST_F(FrameClock, TheFramesAnUpdateCoversPaceTheLocomotionCycle) {
    float phaseStep[2] = {};
    for (uint32_t speed : {1u, 2u}) {
        SCOPED_TRACE(speed);
        Motion::HumanMotion* h = Another();
        for (int32_t key : {95, 341, 184, 62}) h->SetActionSetOverride(key, kForward);
        h->SetSpeedBlendTarget(1.0f, 1.0f, 0.0f);
        // A game speed of 2: every update stands for two frames.
        actions->m_speedOverride = speed;
        GameFrame();
        GameFrame();
        ASSERT_TRUE(h->IsSpeedBlendRunning());
        const float before = h->current.frame;
        GameFrame();
        phaseStep[speed - 1] = h->current.frame - before;
    }
    EXPECT_GT(phaseStep[0], 0.0f);
    EXPECT_NEAR(phaseStep[1], 2.0f * phaseStep[0], 1e-5f);
}

TEST_F(FrameClock, AFighterFollowsItsOwnGroupsTimeScaleOnce) {
    FighterMotion* fighter = Motion::CreateMotion<FighterMotion>(nullptr, 10);
    ASSERT_NE(fighter, nullptr);
    fighter->ChangeMotion(kForward);
    const float scale = 0.5f;
    for (int32_t group = 0; group < kTimeGroupCount; ++group) actions->SetTimeScale(group, scale);
    for (int frame = 0; frame < 4; ++frame) {
        actions->RunFrame();
        const float before = fighter->current.frame;
        // The fighter manager's pass: each fighter first takes its group's time scale as its play speed.
        fighter->SetSpeed(actions->GetScaledDeltaTime(Fighter::kFighterTimeGroup));
        manager->UpdateGroup(2);
        if (frame > 0) { EXPECT_NEAR(fighter->current.frame - before, scale, 1e-4f) << "frame " << frame; }
    }
    delete fighter;
}

}  // namespace motion_frame_clock_test
}  // namespace
