#include <gtest/gtest.h>

#include "src/effect/human_talk_emotion.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/motion/human_motion_services.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_module.h"
#include "tests/src/motion/human_fixture.h"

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

}  // namespace human_entity_motion_test
}  // namespace
