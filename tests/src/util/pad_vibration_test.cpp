/*
 * Drives the vibration player and reads the outcome from the shared slot table and from each pad's
 * motor values. A request puts a pattern in a slot; each update then applies the keys whose time
 * has come, one list per motor, and advances the slot's clock. When both lists have only their
 * tails left, the slot pauses and repeats, or ends and later goes idle. Slots and pads are global,
 * so the fixture clears both before each test.
 */
#include "src/util/pad_vibration.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/pad_slot.h"
#include "src/action/action_manager.h"

using namespace Brix;

namespace {

int MotorA(int slot) { return vqd::input_pad_state(slot)->motor_large; }
int MotorB(int slot) { return vqd::input_pad_state(slot)->motor_small; }

class PadVibrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_pad_vibration();
        for (int i = 0; i < vqd::kInputDeviceSlotCount; ++i) *vqd::input_pad_state(i) = {};
    }
    void TearDown() override { stop_all_pad_vibration(); }
};

}  // namespace

TEST_F(PadVibrationTest, EveryListEndsWithAZeroTailNinetyStepsAfterTheKeyBeforeIt) {
    for (int id = 0; id < kVibrationPatternCount; ++id) {
        const vibration_pattern& row = vibration_patterns[id];
        for (auto [count, keys] : {std::pair{row.count_a, row.keys_a}, std::pair{row.count_b, row.keys_b}}) {
            // An empty list must stop the test here, since the next line would read before the
            // first key.
            ASSERT_GE(count, 1) << id;
            EXPECT_EQ(keys[count - 1].value, 0) << id;
            if (count >= 2) {
                EXPECT_EQ(keys[count - 1].time - keys[count - 2].time, 90) << id;
            }
        }
    }
}

TEST_F(PadVibrationTest, OnlyAStrictlyHigherPrecedenceReplacesAPlayingPattern) {
    // The arguments are pattern, precedence, number of plays, pause and slot. While a slot plays,
    // its state is the pattern's number.
    RequestPadVibration(3, 5, 1, 0, 2);
    RequestPadVibration(7, 3, 1, 0, 2);
    EXPECT_EQ(vibration_state.slots[2].state, 3);
    EXPECT_EQ(vibration_state.slots[2].precedence, 5);
    RequestPadVibration(7, 5, 1, 0, 2);  // equal precedence keeps the first too
    EXPECT_EQ(vibration_state.slots[2].state, 3);

    RequestPadVibration(4, 3, 1, 0, 1);
    RequestPadVibration(8, 5, 1, 0, 1);
    EXPECT_EQ(vibration_state.slots[1].state, 8);
    EXPECT_EQ(vibration_state.slots[1].precedence, 5);
}

TEST_F(PadVibrationTest, AnEndingSlotTakesAnyRequest) {
    RequestPadVibration(0, 9, 1, 0, 0);
    // Set by hand to skip the playing time; with the slot still playing, precedence 9 would turn
    // away the request of 1.
    vibration_state.slots[0].state = kVibrationEnding;
    RequestPadVibration(6, 1, 1, 0, 0);
    EXPECT_EQ(vibration_state.slots[0].state, 6);
}

TEST_F(PadVibrationTest, IgnoresBadSlotsBadPatternsAndRequestsWhileDisabled) {
    // Slot 7 and pattern 14 are one past the last valid ones: slot 6 and pattern 13 are used
    // further down.
    RequestPadVibration(0, 1, 1, 0, 7);
    RequestPadVibration(0, 1, 1, 0, -1);
    RequestPadVibration(14, 1, 1, 0, 0);
    RequestPadVibration(-1, 1, 1, 0, 0);
    disable_pad_vibration();
    RequestPadVibration(0, 1, 1, 0, 3);
    for (const vibration_slot& s : vibration_state.slots) EXPECT_EQ(s.state, kVibrationIdle);
    enable_pad_vibration();
    RequestPadVibration(0, 1, 1, 0, 3);
    EXPECT_EQ(vibration_state.slots[3].state, 0);
    StopPadVibration(7);  // ignored, no crash
}

TEST_F(PadVibrationTest, PlaysOncePassesTheTailsAndGoesIdle) {
    // Pattern 0: A on at 1, off at 3, tail 93; B 150 at 0, off at 4, tail 94. Two frames per step.
    RequestPadVibration(0, 1, 1, 0, 4);
    struct Expect {
        int frame;  // frames updated so far
        int a;
        int b;
        int state;
    };
    // An update applies the keys at the current clock and then adds half a step, so a key at time
    // t shows after update 2t + 1: time 1 at frame 3, time 3 at frame 7, time 4 at frame 9.
    const Expect expects[] = {
        {1, 0, 150, 0}, {2, 0, 150, 0}, {3, 1, 150, 0}, {6, 1, 150, 0}, {7, 0, 150, 0},
        {8, 0, 150, 0}, {9, 0, 0, kVibrationEnding},  // B's key at 4 leaves both lists at their tails
    };
    int frame = 0;
    for (const Expect& e : expects) {
        while (frame < e.frame) {
            UpdatePadVibration();
            ++frame;
        }
        EXPECT_EQ(MotorA(4), e.a) << "frame " << e.frame;
        EXPECT_EQ(MotorB(4), e.b) << "frame " << e.frame;
        EXPECT_EQ(vibration_state.slots[4].state, e.state) << "frame " << e.frame;
    }
    // The ending slot idles once the clock has passed both tails (93 and 94).
    while (vibration_state.slots[4].state == kVibrationEnding && frame < 1000) {
        UpdatePadVibration();
        ++frame;
    }
    EXPECT_EQ(vibration_state.slots[4].state, kVibrationIdle);
    EXPECT_GT(vibration_state.slots[4].position, 94.0f);
    EXPECT_LT(vibration_state.slots[4].position, 96.0f);
}

TEST_F(PadVibrationTest, RepeatsAfterThePause) {
    RequestPadVibration(6, 1, 2, 10, 0);  // B 196 at 2, off at 5
    int frame = 0;
    // A play is over at its last key before the tails. Waiting for the tail at 95 would take about
    // 190 frames, past the limit of 100.
    while (vibration_state.slots[0].repeats_left == 2 && frame < 100) {
        UpdatePadVibration();
        ++frame;
    }
    EXPECT_EQ(vibration_state.slots[0].repeats_left, 1);
    EXPECT_FLOAT_EQ(vibration_state.slots[0].pause_countdown, 10.0f);
    EXPECT_EQ(MotorB(0), 0);
    // 20 frames of pause, then the key at 2 comes again 4 frames later.
    for (int i = 0; i < 24; ++i) UpdatePadVibration();
    EXPECT_EQ(MotorB(0), 0);
    // Update 21 after the pause began plays time 0 again, so time 2 is reached at update 25.
    UpdatePadVibration();
    EXPECT_EQ(MotorB(0), 196);
}

TEST_F(PadVibrationTest, EndlessRepeatsFadeAfter480AndStopAt600) {
    // Pattern 13 holds motor B at 70 from time 15 until its key at 60.
    RequestPadVibration(13, 1, 1000000, 0, 5);
    const vibration_slot& s = vibration_state.slots[5];
    int faded_checks = 0;
    float last_faded = 71.0f;
    for (int frame = 0; frame < 1300 && s.state >= 0; ++frame) {
        UpdatePadVibration();
        if (s.state < 0 || s.pause_countdown > 0.0f) continue;
        if (s.key_index_b == 16 && s.elapsed > kVibrationFadeStart + 1.0f) {
            // Halfway through the fade f is 0.5 and the motor reads 35. The fade follows the time
            // since the request, not the place in the pattern, so repeats do not restart it.
            float f = 1.0f - (s.elapsed - kVibrationFadeStart) / kVibrationFadeLength;
            EXPECT_EQ(MotorB(5), std::lround(70.0f * f)) << "elapsed " << s.elapsed;
            EXPECT_LE(MotorB(5), last_faded);
            last_faded = static_cast<float>(MotorB(5));
            ++faded_checks;
        } else if (s.key_index_b == 16 && s.elapsed < kVibrationFadeStart) {
            EXPECT_EQ(MotorB(5), 70);
        }
    }
    EXPECT_GT(faded_checks, 50);
    EXPECT_LT(last_faded, 20.0f);
    EXPECT_EQ(s.state, kVibrationEnding);
    EXPECT_FLOAT_EQ(s.elapsed, kVibrationLimit);
    EXPECT_EQ(MotorA(5), 0);
    EXPECT_EQ(MotorB(5), 0);
}

TEST_F(PadVibrationTest, StopSwitchesTheMotorsOffAndIdles) {
    RequestPadVibration(3, 1, 1, 0, 6);
    UpdatePadVibration();
    EXPECT_EQ(MotorA(6), 1);
    EXPECT_EQ(MotorB(6), 203);
    stop_all_pad_vibration();
    EXPECT_EQ(MotorA(6), 0);
    EXPECT_EQ(MotorB(6), 0);
    EXPECT_EQ(vibration_state.slots[6].state, kVibrationIdle);
}

TEST_F(PadVibrationTest, StepFollowsTheGameSpeedAndStillRunsWhenPaused) {
    CActionManager manager;
    g_pActionManager = &manager;
    RequestPadVibration(0, 1, 1, 0, 0);
    manager.m_gameSpeed = 0;
    UpdatePadVibration();
    EXPECT_FLOAT_EQ(vibration_state.slots[0].position, 0.5f);
    manager.m_gameSpeed = 4;
    UpdatePadVibration();
    EXPECT_FLOAT_EQ(vibration_state.slots[0].position, 2.5f);
    // The clock went from 0 to 2 without stopping at 1: motor A's key at 1 still fires.
    UpdatePadVibration();
    // A key fires once the clock is at or past its time. At 2.5 the off key at 3 is still ahead,
    // so motor A stays on.
    EXPECT_EQ(vibration_state.slots[0].key_index_a, 1);
    EXPECT_EQ(MotorA(0), 1);
    // The manager is a local, so the global pointer must not outlive it.
    g_pActionManager = nullptr;
}
