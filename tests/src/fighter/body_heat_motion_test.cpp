// What the heat-action states ask of the fighter's motion reaches the motion itself once the frame's state
// step has run: a result that starts its motion part-way, and a partner that lies through the heat action.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "src/fighter/fighter.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/mission/mission_flags.h"
#include "src/motion/human_motion.h"
#include "tests/src/fighter/fighter_motion_system_fixture.h"
#include "tests/src/fighter/hits_fixture.h"

namespace {
namespace body_heat_motion_test {

class HeatMotion : public fighter_motion_system::MotionSystemTest {
protected:
    void DescribeMotions(zelk_test::motion_property_spec& properties) override {
        for (int i = 0; i < 8; ++i) properties.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), 0));
    }
    void SetUp() override {
        MotionSystemTest::SetUp();
        if (HasFatalFailure()) return;
        MissionAttributeStandIn = 0;
        fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
        ASSERT_NE(fighter->GetFighterMotion(), nullptr);
        ASSERT_NE(GetHActInterfaceFighter(fighter.get()), nullptr);
    }
    void TearDown() override {
        MissionAttributeStandIn = 0xFFFFFFFFu;
        MotionSystemTest::TearDown();
    }
    Motion::HumanMotion& M() { return *fighter->m_motion; }
    // One frame of the fighter's state machine: the state change (enter and update) and the late step, which
    // hands the frame's motion requests on.
    void Frame() {
        fighter->UpdateStateChange();
        fighter->UpdateState();
    }
};

TEST_F(HeatMotion, AResultThatResumesAMotionPartWayStartsTheMotionThere) {
    hits_test::HitsFighter& f = *fighter;
    GetHActInterfaceFighter(&f)->GetSetup()->stateWord = 7;
    f.QueueHeatPartner();
    Frame();  // no heat-action manager is left to wait for: the heat action has ended
    EXPECT_EQ(M().GetMotionId(), 29);
    EXPECT_FLOAT_EQ(M().requestedStartFrame, 30.0f);
    M().StartMotion();
    EXPECT_FLOAT_EQ(M().GetFrame(), 30.0f);
}

TEST_F(HeatMotion, ADeadPartnerLiesOnItsLyingMotionCutInAtOnce) {
    struct Case { int32_t lyingPose; int32_t motion; };
    const Case cases[] = {{0, 144}, {1, 158}};
    for (const Case& c : cases) {
        fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
        hits_test::HitsFighter& f = *fighter;
        f.stateFlags |= kStateFlagDead;
        f.lyingPose = c.lyingPose;
        M().requestFlags &= ~Motion::kRequestCut;
        f.QueueHeatPartner();
        Frame();
        EXPECT_EQ(M().GetMotionId(), c.motion) << c.lyingPose;
        EXPECT_NE(M().requestFlags & Motion::kRequestCut, 0u) << c.lyingPose;
    }
}

}  // namespace body_heat_motion_test
}  // namespace
