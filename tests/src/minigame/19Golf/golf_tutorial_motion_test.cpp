// The tutorial's power-gauge demonstrations on a golfer whose motions play: the gauge rises over twice the
// backswing's length, holds one step above full once it passes 0.98, and in the abandoned swing falls back
// over the return motion.
#include <gtest/gtest.h>

#include <algorithm>

#include "src/entity/entity_registry.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_motion.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "tests/src/human_motion_fixture.h"

namespace {

using mng_golf::CGolfPlay;

class GolfTutorialSwing : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        if (HasFatalFailure()) return;
        saved_ = g_HumanMotionServices;
        InstallHumanMotionServices();
        g_HumanMotionServices.createMotion = human_motion_fixture::MotionOnTestBank;
        g_pEntityManager = &registry;
        save.ResetGameData();
        savedData = g_pSaveData;
        g_pSaveData = &save;
    }
    void TearDown() override {
        for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
        g_pSaveData = savedData;
        g_pEntityManager = nullptr;
        g_HumanMotionServices = saved_;
        HumanWorld::TearDown();
    }

    HumanMotionServices saved_;
    CActEntityManager registry;
    CSaveData save;
    CSaveData* savedData = nullptr;
};

TEST_F(GolfTutorialSwing, TheGaugeHoldsOneStepAboveFullAndTheAbandonedSwingRunsItBackToZero) {
    const struct {
        CGolfPlay::Handler demo;
        uint16_t step;
    } cases[] = {{&CGolfPlay::UpdateTutorialDemo4, 4}, {&CGolfPlay::UpdateTutorialDemo5, 5}};
    for (const auto& c : cases) {
        CGolfPlay play(nullptr);
        mng_golf::GolfMotion* motion = play.m_golfer1->GetMotion();
        ASSERT_NE(motion, nullptr);
        motion->collision.SetNoGravity(true);
        // The tutorial step starts the backswing and the gauge at its foot.
        play.m_tutorialStep = c.step;
        play.SetUpdateHandler(&CGolfPlay::UpdateTutorialStep);
        play.Update();
        ASSERT_EQ(play.m_updateHandler, c.demo);
        EXPECT_FLOAT_EQ(play.m_gauge, 2.0f / 43.0f);
        const int32_t length = int32_t(motion->GetLength());
        ASSERT_GT(length, 0);
        // The test bank's backswing is short: the gauge starts near the top so that it gets there.
        play.m_gauge = 0.95f;
        float top = 0;
        int32_t rising = 0;
        while (play.m_updateHandler == c.demo && play.m_demoCounter == 0 && rising < 1000) {
            play.Update();
            if (play.m_updateHandler != c.demo || play.m_demoCounter != 0) break;
            top = std::max(top, play.m_gauge);
            ++rising;
        }
        EXPECT_EQ(rising, 2 * length - 1) << "the gauge rises until twice the backswing's length";
        EXPECT_FLOAT_EQ(top, 1.0f + 1.0f / 43.0f) << "held one step above full";
        if (c.step == 5) {
            EXPECT_EQ(play.m_updateHandler, &CGolfPlay::UpdateTutorialTalk);
            EXPECT_EQ(play.m_maxPowerFlag, 1u);
            continue;
        }
        ASSERT_EQ(play.m_demoCounter, 1u) << "the way back";
        EXPECT_EQ(play.m_gauge, 1.0f);
        const int32_t back = int32_t(motion->GetLength());
        ASSERT_GT(back, 0);
        int32_t falling = 0;
        while (play.m_updateHandler == c.demo && falling < 1000) {
            play.Update();
            ++falling;
        }
        EXPECT_EQ(falling, 2 * back) << "over twice the return motion";
        EXPECT_EQ(play.m_gauge, 0.0f);
        EXPECT_EQ(play.m_demoCounter, 0u);
        EXPECT_EQ(play.m_updateHandler, &CGolfPlay::UpdateTutorialTalk);
    }
}

}  // namespace
