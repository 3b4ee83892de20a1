// What the down, get-up and attack states ask of the fighter's motion reaches the motion itself: a motion
// swapped in place, a motion started part-way, a frame snapped during a charge and a knock-away launch.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/system/file_system.h"
#include "engine/system/time.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter_input.h"
#include "src/motion/fighter_motion.h"
#include "src/motion/file_motion_property.h"
#include "src/mission/mission_flags.h"
#include "src/motion/human_motion_services.h"
#include "src/motion/motion_module.h"
#include "src/motion/motion_manager.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/fighter_motion_system_fixture.h"
#include "tests/src/fighter/hits_fixture.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/motion_table_writer.h"

namespace {
namespace hits_motion_handoff_test {

using hits_test::HitsFighter;

struct MissionScope {
    uint32_t attributes = MissionAttributeStandIn;
    ~MissionScope() { MissionAttributeStandIn = attributes; }
};

class MotionHandoff : public fighter_motion_system::MotionSystemTest {
protected:
    void DescribeMotions(zelk_test::motion_property_spec& properties) override {
        for (int i = 0; i < 16; ++i) properties.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), 0));
        properties.motions[5].speed = 2000;  // a run of 0.02 a frame
    }
    void SetUp() override {
        MotionSystemTest::SetUp();
        if (HasFatalFailure()) return;
        fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
        ASSERT_NE(fighter->GetFighterMotion(), nullptr);
    }
    Motion::HumanMotion& M() { return *fighter->m_motion; }
    // The motion has started what it was asked for (its data is in memory).
    void Started() {
        ASSERT_NE(M().pendingId, 0);
        M().current.id = M().pendingId;
        M().pendingId = 0;
    }
};

TEST_F(MotionHandoff, AKnockedOutFightersLeavingPoseIsPlayedOnItsMotionAndReadBackFromThere) {
    HitsFighter& f = *fighter;
    f.RequestKnockOutDown();
    f.UpdateStateChange();
    const int32_t lying = f.fightMotion.motionId;
    ASSERT_TRUE(lying == 5664 || lying == 5665);
    f.UpdateState();  // starts leaving and hands the pose on
    EXPECT_EQ(M().GetMotionId(), lying);
    Started();
    ASSERT_TRUE(f.IsLeaving());
    f.leaveCountdown = 100;  // far enough into the leave for any draw
    f.UpdateState();
    const int32_t leaving = lying == 5664 ? 6595 : 6596;
    EXPECT_EQ(f.fightMotion.motionId, leaving);
    EXPECT_EQ(M().GetMotionId(), leaving) << "the motion itself changes";
    // Once the motion plays it, the view follows the motion again.
    Started();
    M().current.frame = 7.0f;
    f.ReadMotionBack();
    EXPECT_FLOAT_EQ(f.fightMotion.frame, 7.0f);
}

TEST_F(MotionHandoff, AGetUpThatSkipsItsFirstFramesStartsItsMotionThere) {
    struct Case { int32_t flag, flag2; float start; };
    const Case cases[] = {{0, 1, 3.0f}, {1, 0, 0.0f}};
    for (const Case& c : cases) {
        HitsFighter& f = *fighter;
        f.RequestGetUp(c.flag, c.flag2);
        f.UpdateStateChange();
        ASSERT_EQ(f.GetState(), kStateGetUp);
        f.UpdateState();
        EXPECT_EQ(M().GetMotionId(), f.fightMotion.motionId);
        EXPECT_FLOAT_EQ(M().requestedStartFrame, c.start) << c.flag2;
        M().StartMotion();
        EXPECT_FLOAT_EQ(M().GetFrame(), c.start) << c.flag2;
        f.ReturnToNeutral(0);
        f.UpdateStateChange();
    }
}

TEST_F(MotionHandoff, ALongChargeSnapsTheMotionsFrameToTheNearestHalf) {
    SetMovesetResolver([](int32_t, int32_t code) { return code == 7 ? 9 : 0; });
    HitsFighter& f = *fighter;
    const auto frame = [&](uint16_t pressed, uint16_t held) {
        f.inputRecord = FighterInputRecord{};
        f.inputRecord.pressed = pressed;
        f.inputRecord.held = uint16_t(held | pressed);
        fighter_test::Frame(f);
    };
    frame(kCmdBitAttack, 0);
    ASSERT_EQ(f.chargeMotion, 9);
    f.UpdateState();
    Started();
    f.fightMotion.phases[32] = 2;
    for (int i = 0; i < 25; ++i) frame(0, kCmdBitAttack);
    ASSERT_GE(f.chargeFrames, 20);
    M().SetFrame(12.3f);
    f.fightMotion.frame = 12.3f;
    frame(0, 0);  // released: the charge ends and the frame is snapped
    EXPECT_FLOAT_EQ(f.fightMotion.frame, 12.5f);
    EXPECT_FLOAT_EQ(M().GetFrame(), 12.5f);
    SetMovesetResolver(nullptr);
}

TEST_F(MotionHandoff, AKnockAwayLaunchesTheMotionOnlyFromNearTheGround) {
    struct Case { float feet; bool launched; };
    const Case cases[] = {{0.0f, true}, {0.5f, true}, {0.6f, false}};
    for (const Case& c : cases) {
        HitsFighter& f = *fighter;
        f.ReturnToNeutral(0);
        f.UpdateStateChange();
        const float still[4] = {};
        M().SetMoveVector(still);
        M().stateFlags2 &= ~Motion::kHumanVelocitySet;
        f.attributeFlags |= 1u << 1;
        f.feetHeight = c.feet;
        f.reactionWord = 0x0030;
        const float from[4] = {0.0f, 0.0f, 1.0f, 0.0f};  // the attacker in front
        f.RequestDown(kNoSlot, 60, from, 0);
        f.UpdateStateChange();
        ASSERT_EQ(f.GetState(), kStateDown);
        f.UpdateState();
        const float* v = M().GetMoveVector();
        if (c.launched) {
            EXPECT_NE(M().stateFlags2 & Motion::kHumanVelocitySet, 0u) << c.feet;
            EXPECT_NEAR(v[1], 3.5f, 1e-4f) << c.feet;
            EXPECT_NEAR(v[2], -12.0f, 1e-3f) << "away from the attacker";
        } else {
            EXPECT_EQ(M().stateFlags2 & Motion::kHumanVelocitySet, 0u) << c.feet;
            EXPECT_FLOAT_EQ(v[1], 0.0f);
        }
    }
}

TEST_F(MotionHandoff, ReissuingTheNeutralMotionStopsTheMotionsMove) {
    HitsFighter& f = *fighter;
    const float moving[4] = {1.0f, 0.0f, 2.0f, 0.0f};
    M().SetMoveVector(moving);
    f.RequestNeutralMode4(0);
    const float* v = M().GetMoveVector();
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    EXPECT_FLOAT_EQ(v[2], 0.0f);
    EXPECT_EQ(f.GetRequestedState(), kStateNeutral);
}

TEST_F(MotionHandoff, ANeutralMotionAskedToStartAnywhereStartsAtARandomTime) {
    MissionScope mission;
    MissionAttributeStandIn = 1u << 30;
    SetMovesetResolver([](int32_t, int32_t code) { return code == 341 ? 4 : 0; });
    struct Case { uint32_t flags; bool random; };
    const Case cases[] = {{1u << 11, true}, {0, false}};
    for (const Case& c : cases) {
        HitsFighter& f = *fighter;
        f.neutralMode = 1;
        f.neutralEntryMode = 7;
        f.stateFlags |= c.flags;
        f.inputRecord = FighterInputRecord{};
        f.inputRecord.stickMagnitude = 0.5f;
        f.UpdateMotionState();  // a walk starts
        ASSERT_EQ(f.fightMotion.motionId, 4);
        EXPECT_EQ(f.stateFlags & (1u << 11), 0u);
        f.ForwardMotionRequests();
        EXPECT_EQ(M().GetMotionId(), 4);
        EXPECT_EQ((M().requestFlags & Motion::kRequestRandomStart) != 0, c.random);
        Started();
        f.neutralMode = 1;
    }
    SetMovesetResolver(nullptr);
}

TEST_F(MotionHandoff, InFreeRoamTheMotionModuleWalksTheFighterAndTurnsItTowardTheStick) {
    MissionScope mission;
    MissionAttributeStandIn = 1u << 31;
    SetMovesetResolver([](int32_t, int32_t code) { return code == 341 ? 4 : 0; });
    HitsFighter& f = *fighter;
    // A fighter placed in free roam with a motion module of its own.
    uint8_t key[32];
    AttachEntityModule(&f, key, kHumanMotionModuleName, g_HumanMotionServices.createMotionModule());
    g_HumanMotionServices.bindMotionModule(f.FindModuleByName(kHumanMotionModuleName), &f, f.m_motion);
    MotionModule* module = f.GetMotionModule();
    ASSERT_NE(module, nullptr);
    f.neutralMode = 1;
    f.neutralEntryMode = 7;
    f.movesetLocked = 1;  // the free-roam moveset is already in place
    const int32_t playedBefore = f.fightMotion.playCount;
    const int32_t headingBefore = M().displayHeading;
    const uint16_t angleBefore = uint16_t(f.GetAngle());
    f.inputRecord = FighterInputRecord{};
    f.inputRecord.stickMagnitude = 0.5f;
    f.inputRecord.stickAngle = 4096;
    f.UpdateMotionState();
    EXPECT_EQ(f.neutralMode, 4);
    EXPECT_EQ(f.fightMotion.playCount, playedBefore) << "the module walks, no walk motion is played directly";
    EXPECT_TRUE(module->IsBusy()) << "a walk command is under way";
    EXPECT_FLOAT_EQ(module->Move().speed, 1.0f) << "half a stick, doubled where running is allowed";
    EXPECT_EQ(int16_t(uint16_t(M().displayHeading - headingBefore)), -2049) << "half the angle and one";
    // The fighter's heading follows its motion: the module's turn, not the walk's quarter of the angle.
    EXPECT_EQ(int16_t(uint16_t(f.GetAngle() - angleBefore)), -2049);
    delete f.RemoveModuleByName(kHumanMotionModuleName);
    SetMovesetResolver(nullptr);
}

TEST_F(MotionHandoff, ADirectionalRunFacesTheTargetAndMovesHalfItsSpeedTheWayTheStickPoints) {
    // Every directional run is motion 5; the moveset has no diagonal runs.
    SetMovesetResolver([](int32_t, int32_t code) { return code == 54 ? 0 : 5; });
    zelk_test::TestFighterSlots slots;
    HitsFighter& f = *fighter;
    // The slots' manager goes with the slots, before the fixture deletes the fighter that points to it.
    struct LeaveManager {
        HitsFighter& f;
        ~LeaveManager() { f.manager = nullptr; }
    } leave{f};
    HitsFighter target{kRoleEnemy};
    slots.Place(0, &f, kRolePlayer);
    slots.Place(1, &target, kRoleEnemy);
    f.manager = slots.Manager();
    target.m_position.x = 3.0f;  // to the right, a quarter turn away
    f.m_angle = 0;
    f.lockOnSlot = 1;
    f.inputRecord = FighterInputRecord{};
    f.inputRecord.held = kCmdBitRun;
    f.inputRecord.stickMagnitude = 1.0f;
    f.inputRecord.stickAngle = 0xC000;  // the stick points to the right
    // What a move of half the run's speed to the fighter's right leaves on the motion.
    const float scale = f.GetTimeScale();
    std::memset(M().localDisplacement, 0, sizeof M().localDisplacement);
    const float rightward[4] = {0.01f * scale, 0.0f, 0.0f, 0.0f};
    M().AddLocalDisplacement(rightward);
    const float right = M().localDisplacement[0];
    std::memset(M().localDisplacement, 0, sizeof M().localDisplacement);
    f.RequestRun();
    f.UpdateStateChange();  // the run starts and takes its first step
    ASSERT_EQ(f.GetState(), kStateRun);
    EXPECT_EQ(f.phase, 4);
    EXPECT_EQ(f.fightMotion.motionId, 5);
    EXPECT_EQ(int16_t(uint16_t(f.GetAngle())), 2048) << "a bounded turn toward the target";
    EXPECT_NEAR(M().localDisplacement[0], right, 1e-6f) << "half the run's speed, the way the stick points";
    EXPECT_NEAR(M().localDisplacement[2], 0.0f, 1e-6f);
    SetMovesetResolver(nullptr);
}

}  // namespace hits_motion_handoff_test
}  // namespace
