#include "src/minigame/32BoatChase/mgbc_boat_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/base/library_context.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/pad_state.h"
#include "src/action/action_manager.h"
#include "src/input_device_manager.h"
#include "src/minigame/32BoatChase/mgbc_game.h"
#include "src/minigame/32BoatChase/mgbc_human.h"
#include "tests/src/minigame/32BoatChase/bc_rider_motion.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "tests/support/boat_chase_course_writer.h"

namespace {

// The player's boat with pad 0 behind a listener on input slot 0, as the game action attaches it.
class MgBcPlayerBoat : public ::testing::Test {
protected:
    void SetUp() override {
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        listener = new CSIXAXISListener("MgBcPlayerBoat");
        CActInputDeviceManager::AttachListener(0, listener, 7);
        g_pInputDeviceManager->PreUpdate();
        g_pInputDeviceManager->PostUpdate();
        // No motion files are in memory here: the rider starts on its driving motion as it does in the game.
        bc_rider_test::StartRiderOn(boat, kBcMotionDrive);
        boat.m_normalMaxSpeed = 0.8f;
        boat.m_maxSpeed = 0.8f;
        boat.m_accelerationParam = 0.02f;
    }
    void TearDown() override {
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
    }
    // One input read with the buttons pressed this frame.
    int32_t Press(uint32_t buttons, float stickX = 0.0f) {
        pads[0].held = pads[0].pressed = buttons;
        pads[0].left_x = stickX;
        g_pInputDeviceManager->PreUpdate();
        const int32_t r = boat.HandleInput(listener);
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        pads[0].left_x = 0.0f;
        return r;
    }
    int32_t Motion() const { return bc_rider_test::RiderMotionId(boat); }
    // The rider's current motion plays to its end (the motion player sets its end flags).
    void EndMotion() { bc_rider_test::EndRiderMotion(boat); }
    // One race frame of the boat without input, as the boat manager steps it.
    void Frame() {
        boat.HandleInput(nullptr);
        boat.Update(nullptr);
    }

    vqd::PadState pads[vqd::kPadStateCount] = {};
    CSIXAXISListener* listener = nullptr;
    bc_rider_test::RiderMotions motions;  // before the boat: its rider gets a motion
    CMgBcBoatPlayer boat;
};

TEST_F(MgBcPlayerBoat, BoostStartsFromDrivingAndIsRefusedUntilTheTimerIsZero) {
    ASSERT_EQ(Motion(), kBcMotionDrive);
    EXPECT_EQ(Press(kBcButtonBoost), 2);
    EXPECT_EQ(boat.m_boostTimer, kBcBoostFrames);
    EXPECT_EQ(boat.m_surgeAngle, 0);
    EXPECT_EQ(Press(kBcButtonBoost), 0);  // the timer is not 0
    // The rider plays the boost through its start, second and third phase back to driving, each phase once
    // the one before has ended.
    const int32_t kSequence[] = {6924, 6922, 6923, kBcMotionDrive};
    for (int32_t want : kSequence) {
        Frame();
        EXPECT_EQ(Motion(), want);
        Frame();
        EXPECT_EQ(Motion(), want) << "a phase lasts until its motion ends";
        EndMotion();
    }
    EXPECT_EQ(boat.m_playerFlags & (kBcPlayerBoost | kBcPlayerBoost2 | kBcPlayerBoost3), 0u);
    EXPECT_GT(boat.m_boostTimer, 0);
    EXPECT_EQ(Press(kBcButtonBoost), 0);  // driving again, but the timer still runs
    while (boat.m_boostTimer > 0) Frame();
    EXPECT_EQ(Press(kBcButtonBoost), 2);
    EXPECT_EQ(boat.m_surgeAngle, 0);  // the surge starts again from angle 0
}

TEST_F(MgBcPlayerBoat, WhileMenusRepeatTheButtonsAreReadFromTheirRelease) {
    InputKeyboard keyboard(0);
    InputKeyboard* const saved = g_pInputKeyboard.exchange(&keyboard);
    keyboard.m_context = kInputContextUI;
    EXPECT_EQ(Press(kBcButtonBoost), 0) << "a press alone counts for nothing in the menu context";
    pads[0].released = kBcButtonBoost;  // let go this frame
    EXPECT_EQ(Press(0), 2);
    pads[0].released = 0;
    g_pInputKeyboard.store(saved);
}

TEST_F(MgBcPlayerBoat, TheSurgeAfterABoostRisesForEightyFramesThenNeverComesBack) {
    ASSERT_EQ(Press(kBcButtonBoost), 2);
    const float plain = boat.m_accelerationParam * 0.5f;  // standing still, no stick, half throttle
    float previous = 0.0f, peak = 0.0f;
    for (int frame = 1; frame <= 1300; ++frame) {
        boat.HandleInput(nullptr);
        const float ratio = boat.m_acceleration / plain;
        if (frame <= 80) {
            EXPECT_GT(ratio, previous) << frame;
            peak = ratio;
        } else {
            EXPECT_FLOAT_EQ(ratio, 1.0f) << frame;  // frame 1,285 included: the count is not a wrapping angle
        }
        previous = ratio;
    }
    EXPECT_NEAR(peak, 1.38f, 0.01f);
}

TEST_F(MgBcPlayerBoat, AnAttackFromTheAimLeavesThroughTheSideItWasAimedAt) {
    boat.SetAim(1, 1);  // the CPU boat in range to one side
    Frame();
    EXPECT_EQ(Motion(), 6684);  // entering the aim
    EXPECT_NE(boat.m_playerFlags & kBcPlayerAimVoice, 0u);
    Frame();
    EXPECT_EQ(Motion(), 6684);
    EndMotion();
    Frame();
    EXPECT_EQ(Motion(), 6674);  // aiming
    EXPECT_EQ(Press(kBcButtonAttack), 1);
    boat.Update(nullptr);
    EXPECT_EQ(Motion(), 6677);  // the swing
    boat.SetAim(0, 0);  // out of range during the swing: the side is kept
    Frame();
    EXPECT_EQ(Motion(), 6677);
    EndMotion();
    Frame();
    EXPECT_EQ(Motion(), 6680);  // leaving to the same side
    EndMotion();
    Frame();
    EXPECT_EQ(Motion(), kBcMotionDrive);
    // The next aim entered turns the voice toggle back off.
    boat.SetAim(1, 2);
    Frame();
    EXPECT_EQ(Motion(), 6685);
    EXPECT_EQ(boat.m_playerFlags & kBcPlayerAimVoice, 0u);
}

TEST_F(MgBcPlayerBoat, TheAttackButtonOutsideAnAimGivesNothingAndBlocksTheBoostOfThatFrame) {
    EXPECT_EQ(Press(kBcButtonAttack | kBcButtonBoost), 0);
    EXPECT_EQ(boat.m_boostTimer, 0);
    boat.GetRider()->SetMotionId(6674);
    EXPECT_EQ(Press(kBcButtonAttack | kBcButtonBoost), 1);
    EXPECT_NE(boat.m_playerFlags & kBcPlayerAttack, 0u);
    EXPECT_EQ(boat.m_boostTimer, 0);
}

TEST_F(MgBcPlayerBoat, BoostsOnlyFromTheDrivingOrAimingMotions) {
    boat.GetRider()->SetMotionId(6703);
    EXPECT_EQ(Press(kBcButtonBoost), 0);
    boat.GetRider()->SetMotionId(6675);
    EXPECT_EQ(Press(kBcButtonBoost), 2);
}

TEST_F(MgBcPlayerBoat, IsBoostingDuringTheFirstHalfOfTheBoostAndTheDragFollowsTheTimer) {
    ASSERT_EQ(Press(kBcButtonBoost), 2);
    for (int32_t timer = 80; timer >= 1; --timer) {
        EXPECT_EQ(boat.IsBoosting(), timer > 40) << timer;
        boat.Update(nullptr);
        EXPECT_FLOAT_EQ(boat.m_drag, timer >= 40 ? 1.0f : 0.95f) << timer;
        EXPECT_FLOAT_EQ(boat.m_maxSpeed, boat.m_boostMaxSpeed) << timer;
    }
    EXPECT_FALSE(boat.IsBoosting());
    boat.Update(nullptr);
    EXPECT_FLOAT_EQ(boat.m_maxSpeed, 0.8f);
    EXPECT_FLOAT_EQ(boat.m_drag, 0.983f);
}

TEST_F(MgBcPlayerBoat, SetAimKeepsTheSideDuringAttackEnterAndLeaveMotions) {
    struct Case {
        int32_t motion;
        bool takesSide;
    };
    constexpr Case kCases[] = {{kBcMotionDrive, true}, {6673, true}, {6675, true},
                               {6677, false}, {6684, false}, {6680, false}};
    for (const Case& c : kCases) {
        boat.SetAimSide(1);
        boat.GetRider()->SetMotionId(c.motion);
        boat.SetAim(1, 2);
        EXPECT_TRUE(boat.IsInAimRange());
        EXPECT_EQ(boat.GetAimSide(), c.takesSide ? 2 : 1) << c.motion;
    }
}

TEST_F(MgBcPlayerBoat, AStickOfZeroResetsTheLeanAtOnce) {
    Press(0, 1.0f);
    EXPECT_NE(boat.m_lean, 0.0f);
    EXPECT_NE(boat.m_turnInput, 0);
    Press(0, 0.0f);
    EXPECT_EQ(boat.m_lean, 0.0f);
    EXPECT_EQ(boat.m_turnInput, 0);
}

TEST_F(MgBcPlayerBoat, AZeroMaximumSpeedSteersWithoutDividingByIt) {
    boat.m_maxSpeed = 0.0f;
    boat.m_speed = 0.3f;
    Press(0, 1.0f);
    EXPECT_TRUE(std::isfinite(boat.m_acceleration));
    EXPECT_TRUE(std::isfinite(boat.m_lean));
    boat.Update(nullptr);
    boat.Step();
    for (float v : boat.m_hullMatrix) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(MgBcPlayerBoat, ALostRaceCoastsTheThrottleToZero) {
    Press(0);
    EXPECT_FLOAT_EQ(boat.m_throttle, 0.5f);
    boat.OnRaceEnd(false);
    for (int i = 0; i < 60; ++i) boat.HandleInput(nullptr);
    EXPECT_NEAR(boat.m_throttle, 0.0f, 1e-5f);
    EXPECT_NEAR(boat.m_acceleration, 0.0f, 1e-6f);
    boat.Update(nullptr);
    EXPECT_EQ(Motion(), 7287);  // the finish motion
}

TEST_F(MgBcPlayerBoat, AHitFromTheCpuBoatPicksTheReactionByTheStandingMotion) {
    EXPECT_TRUE(boat.TakeHit());
    boat.Update(nullptr);
    EXPECT_TRUE(Motion() == 6703 || Motion() == 6704);
    boat.GetRider()->SetMotionId(6701);
    boat.TakeHit();
    boat.Update(nullptr);
    EXPECT_EQ(Motion(), 6705);
}

// The player's boat takes its strength from the game action's parameter entry when the race starts, read
// from a parameter file as the game loads it.
TEST(MgBcPlayerParameters, TheRaceStartReadsThePlayersWordsWithTheirScalesAndSigns) {
    const auto actions = std::make_unique<CActionManager>();
    g_pActionManager = actions.get();
    auto* game = dynamic_cast<CActionMgBcGame*>(CreateAction(kActionIdMgBcGame, nullptr));
    ASSERT_NE(game, nullptr);
    struct Case {
        int32_t drift2;
        int32_t drift;  // halved toward zero, then negated
    };
    constexpr Case kCases[] = {{9, -4}, {-7, 3}, {0, 0}};
    for (const Case& c : kCases) {
        zelk_test::BoatChaseParamSpec entry;
        entry.playerHp = 1234;
        entry.playerDrift2 = c.drift2;
        entry.playerMax2 = 2.0f;
        entry.playerMin2 = -0.6f;
        entry.playerAccel2 = 0.06f;
        entry.playerDamage = 33;
        entry.playerRange = 15.0f;
        entry.enemyHp = 1;  // the CPU boat's words are not the player's
        entry.enemyDamage = 99;
        entry.enemyRange = 3.0f;
        const std::string params = zelk_test::WriteBoatChaseParams({entry});
        game->OnParamFile(params.data(), uint32_t(params.size()));
        CMgBcBoatPlayer boat;
        boat.StartRace();
        EXPECT_EQ(boat.m_hp, 1234) << c.drift2;
        EXPECT_EQ(boat.m_maxHp, 1234) << c.drift2;
        EXPECT_EQ(boat.m_hpDrift, c.drift) << c.drift2;
        EXPECT_FLOAT_EQ(boat.m_normalMaxSpeed, 1.0f) << c.drift2;
        EXPECT_FLOAT_EQ(boat.m_boostMaxSpeed, 1.875f) << "1.875 times the normal maximum";
        EXPECT_FLOAT_EQ(boat.m_minSpeed, -0.3f) << c.drift2;
        EXPECT_FLOAT_EQ(boat.m_accelerationParam, 0.03f) << c.drift2;
        EXPECT_EQ(boat.m_attackDamage, -33) << c.drift2;
        EXPECT_FLOAT_EQ(boat.m_attackRange, 15.0f) << c.drift2;
        EXPECT_FLOAT_EQ(boat.m_attackRangeSquared, 225.0f) << c.drift2;
    }
    // Without the game action the fields stay as they are.
    game->DestroyNow();
    CMgBcBoatPlayer boat;
    boat.m_hp = 5;
    boat.m_normalMaxSpeed = 0.3f;
    boat.LoadParameters();
    EXPECT_EQ(boat.m_hp, 5);
    EXPECT_FLOAT_EQ(boat.m_normalMaxSpeed, 0.3f);
    actions->DestroyAll();
    g_pActionManager = nullptr;
}

}  // namespace
