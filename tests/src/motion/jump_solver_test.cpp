// Jump solver: a motion without a jump event leaves it idle; a jump without an air event steps through the
// air states on consecutive frames and waits for the landing frame; the landing point stops at a wall and
// drops onto the ground, or 10.0 below when there is none.
#include "src/motion/jump_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/collision/primitive_pool.h"
#include "engine/system/file_system.h"
#include "engine/system/time.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/motion_table_writer.h"

namespace {
namespace jump_solver_test {

class JumpSolverTest : public gs_test::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(64, 0), 0u);
        ct::init_primitive_pool();
        manager = std::make_unique<MotionManager>(4, 15, 5, 315);
        zelk_test::motion_property_spec props;
        props.data_names = {"d0"};
        for (int i = 0; i < 14; ++i) props.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), 0));
        zelk_test::motion_list_entry jump;
        jump.start = 10;
        jump.end = 30;
        jump.kind = Motion::kEventJump;
        props.motions[1].events.push_back(jump);
        zelk_test::motion_list_entry air;
        air.start = 15;
        air.end = 20;
        air.kind = Motion::kEventAir;
        props.motions[2].events = {jump, air};
        const std::string bytes = zelk_test::write_motion_property(props, true);
        ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
        manager->OnFirstFrame();
        human = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 0);
        ASSERT_NE(human, nullptr);
    }
    void TearDown() override {
        delete human;
        manager.reset();
        ct::init_primitive_pool();
        vqd::file_system_stop();
        Graphics::TearDown();
    }
    // Plays motion `id` at `frame`: the event windows follow.
    void At(int32_t id, float frame) {
        human->current.id = id;
        human->current.previousFrame = human->current.frame;
        human->current.frame = frame;
        const Motion::MotionRecord* r = Motion::BoneMotion::RecordOf(id);
        human->windows.Update(r != nullptr ? &r->events : nullptr, frame, frame - 1.0f);
    }
    std::unique_ptr<MotionManager> manager;
    Motion::HumanMotion* human = nullptr;
};

TEST_F(JumpSolverTest, AMotionWithoutAJumpEventLeavesTheSolverIdle) {
    Motion::JumpSolver s(human);
    s.Start(3);
    EXPECT_EQ(s.state, Motion::JumpSolver::kIdle);
    for (float f = 0; f < 40; f += 1.0f) {
        At(3, f);
        s.Update();
        EXPECT_FALSE(s.IsJumping());
        EXPECT_FALSE(s.IsJumpListed());
    }
    EXPECT_EQ(s.state, Motion::JumpSolver::kIdle);
    Motion::IJumpSolver none(human);
    EXPECT_EQ(none.TranslateKind(7), 7);
    float p[4] = {1, 1, 1, 1};
    none.GetLandingPoint(p);
    EXPECT_EQ(p[1], 0.0f);
}

TEST_F(JumpSolverTest, StatesFollowTheEventsFrameByFrame) {
    struct Case {
        int32_t motion;
        int rising, air, airLeft;  // frames at which the states are reached
    };
    // Without an air event the air states take one frame each.
    const Case cases[] = {{1, 10, 11, 12}, {2, 10, 15, 20}};
    for (const Case& c : cases) {
        Motion::JumpSolver s(human);
        human->position[1] = 2.0f;
        s.Start(c.motion);
        ASSERT_EQ(s.state, Motion::JumpSolver::kArmed) << c.motion;
        int reached[6] = {-1, -1, -1, -1, -1, -1};
        for (int f = 0; f <= 40; ++f) {
            At(c.motion, float(f));
            s.Update();
            if (reached[s.state] < 0) reached[s.state] = f;
            if (f == 20) {
                EXPECT_TRUE(s.IsJumping());
            }
        }
        EXPECT_EQ(reached[Motion::JumpSolver::kRising], c.rising) << c.motion;
        EXPECT_EQ(reached[Motion::JumpSolver::kAirReached], c.air) << c.motion;
        EXPECT_EQ(reached[Motion::JumpSolver::kAirLeft], c.airLeft) << c.motion;
        EXPECT_EQ(reached[Motion::JumpSolver::kLanded], 31) << c.motion;
        EXPECT_EQ(s.takeOffPositionHeight, 2.0f);
    }
}

TEST_F(JumpSolverTest, TheLandingPointStopsAtAWallAndDropsOntoTheGround) {
    Motion::JumpSolver s(human);
    s.landingOffset[2] = 5.0f;
    float p[4];
    s.GetLandingPoint(p);
    EXPECT_NEAR(p[2], 5.0f, 1e-5f);
    EXPECT_NEAR(p[1], 1.0f - 10.0f, 1e-5f) << "nothing below: 10.0 under the candidate";

    ct::aabox floor{};
    floor.half = {10.0f, 0.5f, 10.0f, 0.0f};
    floor.centre = {0.0f, -0.5f, 0.0f, 14.2f};
    ASSERT_NE(ct::add_aabox(floor, 1, 0xffff), 0xFFFFFFFFu);
    ct::aabox wall{};
    wall.half = {5.0f, 1.0f, 0.25f, 0.0f};
    wall.centre = {0.0f, 1.5f, 2.25f, 5.2f};  // from 0.5 to 2.5 high: the jump goes under nothing
    ASSERT_NE(ct::add_aabox(wall, 2, 0xffff), 0xFFFFFFFFu);
    s.GetLandingPoint(p);
    EXPECT_NEAR(p[2], 2.0f, 1e-3f) << "stopped at the wall";
    EXPECT_NEAR(p[1], 0.0f, 1e-3f) << "on the floor below the wall's hit point";
    // The offset turns with the transform's heading: a quarter turn sends it along +x.
    human->transform.heading = 0x4000;
    s.GetLandingPoint(p);
    EXPECT_NEAR(p[0], 5.0f, 1e-3f);
    EXPECT_NEAR(p[2], 0.0f, 1e-3f);
}

}  // namespace jump_solver_test
}  // namespace
