// A human of the game in the small motion world: the human-motion services are installed, its motion plays on
// the test skeleton's bank and does not fall. A test may change the world's motions before the human is made.
#pragma once

#include <gtest/gtest.h>

#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/motion/human_motion_services.h"
#include "tests/src/motion/human_fixture.h"

namespace human_motion_fixture {

// The human's motion on the test skeleton's bank (installed as the services' motion maker).
inline Motion::HumanMotion* MotionOnTestBank(Human* human) {
    return Motion::CreateMotion<Motion::HumanMotion>(human, 10);
}

class LiveHuman : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        if (HasFatalFailure()) return;
        BeforeHuman();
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
    // Runs after the world is set up and before the human is made.
    virtual void BeforeHuman() {}

    HumanMotionServices saved_;
    Human* human_ = nullptr;
    Motion::HumanMotion* motion_ = nullptr;
};

}  // namespace human_motion_fixture
