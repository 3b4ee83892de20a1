/*
 * Plays motor key lists on a fixed set of pad slots, with all progress held in the shared
 * vibration_state. A request loads a pattern into a slot, and the per-frame update fires the keys
 * whose time has come. Once both lists stand on their last key, the slot either restarts or enters
 * the ending state, which waits out the tail and then goes idle. The row and key pointers may be
 * read only after a request has set them.
 */
#include "src/util/pad_vibration.h"

#include <cmath>

#include "engine/input/pad_slot.h"
#include "src/action/action_manager.h"

namespace Brix {
namespace {

// The last key of a list is never fired while playing: reaching it marks the list as done, and its
// time decides when an ending slot goes idle. A list with a single key, such as kA1, never
// switches its motor on.
constexpr vibration_key kA0[] = {{1, 1}, {3, 0}, {93, 0}};
constexpr vibration_key kB0[] = {{0, 150}, {4, 0}, {94, 0}};
constexpr vibration_key kA1[] = {{90, 0}};
constexpr vibration_key kB1[] = {{0, 75}, {6, 64}, {16, 63}, {36, 75}, {50, 62}, {62, 0}, {152, 0}};
constexpr vibration_key kA2[] = {{90, 0}};
constexpr vibration_key kB2[] = {{0, 80}, {16, 65}, {36, 78}, {50, 65}, {62, 0}, {152, 0}};
constexpr vibration_key kA3[] = {{0, 1}, {3, 0}, {93, 0}};
constexpr vibration_key kB3[] = {{0, 203}, {2, 136}, {4, 0}, {94, 0}};
constexpr vibration_key kA4[] = {{6, 1}, {12, 0}, {102, 0}};
constexpr vibration_key kB4[] = {{0, 128}, {7, 120}, {19, 129}, {25, 74}, {30, 0}, {120, 0}};
constexpr vibration_key kA5[] = {{6, 1}, {20, 0}, {110, 0}};
constexpr vibration_key kB5[] = {{0, 130}, {19, 139}, {30, 113}, {44, 97}, {55, 0}, {145, 0}};
constexpr vibration_key kA6[] = {{0, 1}, {3, 0}, {93, 0}};
constexpr vibration_key kB6[] = {{2, 196}, {5, 0}, {95, 0}};
constexpr vibration_key kA7[] = {{0, 1}, {9, 0}, {99, 0}};
constexpr vibration_key kB7[] = {{2, 249}, {8, 0}, {98, 0}};
constexpr vibration_key kA8[] = {{0, 1}, {15, 0}, {105, 0}};
constexpr vibration_key kB8[] = {{2, 212}, {11, 160}, {17, 0}, {107, 0}};
constexpr vibration_key kA9[] = {{0, 1}, {23, 0}, {113, 0}};
constexpr vibration_key kB9[] = {{1, 236}, {11, 118}, {19, 64}, {31, 0}, {121, 0}};
constexpr vibration_key kA10[] = {{0, 1}, {38, 0}, {128, 0}};
constexpr vibration_key kB10[] = {{1, 255}, {12, 222}, {21, 134}, {30, 101}, {41, 0}, {131, 0}};
constexpr vibration_key kA11[] = {{15, 1}, {17, 0}, {107, 0}};
constexpr vibration_key kB11[] = {{0, 100}, {6, 60}, {16, 110}, {20, 50}, {22, 0}, {112, 0}};
constexpr vibration_key kA12[] = {{90, 0}};
constexpr vibration_key kB12[] = {{0, 150}, {4, 0}, {13, 80}, {18, 0}, {35, 0}, {125, 0}};
constexpr vibration_key kA13[] = {{0, 1}, {15, 0}, {105, 0}};
constexpr vibration_key kB13[] = {{0, 255}, {1, 240}, {2, 220}, {3, 201}, {4, 184}, {5, 170}, {6, 158},
                                  {7, 146}, {8, 134}, {9, 124}, {10, 113}, {11, 101}, {12, 89}, {13, 78},
                                  {14, 71}, {15, 70}, {60, 0}, {150, 0}};

template <size_t A, size_t B>
constexpr vibration_pattern Row(const vibration_key (&a)[A], const vibration_key (&b)[B]) {
    return {static_cast<int32_t>(A), a, static_cast<int32_t>(B), b};
}

vqd::pad_state* Pad(int32_t slot) { return vqd::input_pad_state(slot); }

void MotorA(int32_t slot, bool on) {
    if (vqd::pad_state* pad = Pad(slot)) {
        if (on) vqd::pad_motor_a_on(pad);
        else vqd::pad_motor_a_off(pad);
    }
}

void MotorB(int32_t slot, int32_t strength) {
    if (vqd::pad_state* pad = Pad(slot)) {
        if (strength == 0) vqd::pad_motor_b_off(pad);
        else vqd::pad_motor_b_set(pad, static_cast<uint8_t>(strength));
    }
}

bool IsValidSlot(int32_t slot) { return slot >= 0 && slot < kVibrationSlotCount; }

// The slot clock's step this frame: half a step per tick of game speed; a paused game still advances.
float FrameStep() {
    // Without an action manager, or at speed 0, the speed counts as 1, a step of 0.5; speed 2
    // gives a whole step.
    uint32_t speed = g_pActionManager != nullptr ? g_pActionManager->m_gameSpeed : 1;
    if (speed == 0) speed = 1;
    return 0.5f * static_cast<float>(speed);
}

void UpdateEnding(int32_t index, vibration_slot& s, float step) {
    int32_t p = static_cast<int32_t>(s.position);
    // Both keys must lie strictly behind the clock. After pattern 0 they are at 93 and 94, so at
    // step 0.5 motor A gets its off call from 93, motor B from 94, and the slot goes idle at 95.
    if (s.key_a->time < p && s.key_b->time < p) {
        s.position += step;
        s.state = kVibrationIdle;
        return;
    }
    if (s.key_a->time <= p) MotorA(index, false);
    if (s.key_b->time <= p) MotorB(index, 0);
    s.position += step;
}

void UpdatePlaying(int32_t index, vibration_slot& s, float step) {
    // Counted through pauses and repeats too, so the limit bounds the whole request and not one
    // pass.
    s.elapsed += step;
    if (s.elapsed >= kVibrationLimit) {
        MotorA(index, false);
        MotorB(index, 0);
        s.state = kVibrationEnding;
        return;
    }
    if (s.pause_countdown > 0.0f) {
        s.pause_countdown -= step;
        return;
    }
    // Falls in a straight line from 1 towards 0: at elapsed 540 it is 1 - 60 / 120 = 0.5.
    float fade = s.elapsed > kVibrationFadeStart ? 1.0f - (s.elapsed - kVibrationFadeStart) / kVibrationFadeLength
                                                 : 1.0f;
    bool fading = s.elapsed >= kVibrationFadeStart;
    int32_t p = static_cast<int32_t>(s.position);
    const vibration_pattern& row = *s.row;

    // A key fires once the clock has reached its time, so a step over it does not skip it.
    while (s.key_index_a < row.count_a - 1 && s.key_a->time <= p) {
        MotorA(index, s.key_a->value != 0);
        ++s.key_index_a;
        s.key_a = row.keys_a + s.key_index_a;
    }
    // While fading, the value fired last is sent again each frame, scaled. Index 0 means no key of
    // this pass has fired yet, and index - 1 would lie before the list. Motor A's value 1 rounds
    // to 0 once the factor drops below 0.5.
    if (fading && s.key_index_a > 0) {
        long value = std::lround(static_cast<float>(row.keys_a[s.key_index_a - 1].value) * fade);
        MotorA(index, value != 0);
    }

    while (s.key_index_b < row.count_b - 1 && s.key_b->time <= p) {
        MotorB(index, s.key_b->value == 0 ? 0 : (s.key_b->value & 0xFF));
        ++s.key_index_b;
        s.key_b = row.keys_b + s.key_index_b;
    }
    if (fading && s.key_index_b > 0) {
        long value = std::lround(static_cast<float>(row.keys_b[s.key_index_b - 1].value) * fade);
        MotorB(index, static_cast<int32_t>(value > 255 ? 255 : value));
    }

    // Advanced after the keys are read, so that a key at time 0 fires on the first update.
    s.position += step;

    if (s.key_index_a == row.count_a - 1 && s.key_index_b == row.count_b - 1) {
        // A repeat count of 0 steps to -1 and misses this test, so the pattern goes on until the
        // time limit.
        if (--s.repeats_left == 0) {
            s.state = kVibrationEnding;
            return;
        }
        // A repeat waits for the pause alone, not for the tail; a pause of 10 at step 0.5 holds
        // the clock for 20 updates.
        s.pause_countdown = s.repeat_pause;
        s.position = 0.0f;
        s.key_index_a = 0;
        s.key_index_b = 0;
        s.key_a = row.keys_a;
        s.key_b = row.keys_b;
    }
}

}  // namespace

const vibration_pattern vibration_patterns[kVibrationPatternCount] = {
    Row(kA0, kB0),   Row(kA1, kB1),   Row(kA2, kB2),   Row(kA3, kB3),   Row(kA4, kB4),
    Row(kA5, kB5),   Row(kA6, kB6),   Row(kA7, kB7),   Row(kA8, kB8),   Row(kA9, kB9),
    Row(kA10, kB10), Row(kA11, kB11), Row(kA12, kB12), Row(kA13, kB13),
};

namespace {
constexpr vibration_state_record IdleState() {
    vibration_state_record record = {};
    // A zeroed state would mean that pattern 0 is playing, with a null row.
    for (vibration_slot& s : record.slots) s.state = kVibrationIdle;
    return record;
}
}  // namespace

// Idle from program load, before game initialisation resets it.
vibration_state_record vibration_state = IdleState();

// Resets the records only and calls no motor. If a motor may be running, stop_all_pad_vibration
// must come first, since it skips slots that are already idle.
void reset_pad_vibration() {
    vibration_state = IdleState();
}

void stop_all_pad_vibration() {
    for (int32_t i = 0; i < kVibrationSlotCount; ++i) StopPadVibration(i);
}

// Blocks new requests only; slots already playing run on to their end.
void disable_pad_vibration() { vibration_state.disabled = 1; }
void enable_pad_vibration() { vibration_state.disabled = 0; }

}  // namespace Brix

using namespace Brix;

void RequestPadVibration(int32_t pattern, int32_t precedence, int32_t repeats, int32_t pause, int32_t slot) {
    if (!IsValidSlot(slot) || vibration_state.disabled != 0) return;
    // An id outside the table has no keys to play.
    if (pattern < 0 || pattern >= kVibrationPatternCount) return;
    vibration_slot& s = vibration_state.slots[slot];
    // At equal precedence the running pattern stays; an idle or ending slot has a negative state
    // and gives way to any request.
    if (s.state >= 0 && s.precedence >= precedence) return;
    // Switches off what the old pattern left on, since the new one may have no early key for that
    // motor.
    StopPadVibration(slot);
    const vibration_pattern& row = vibration_patterns[pattern];
    s.state = pattern;
    s.precedence = precedence;
    s.repeats_left = repeats;
    s.repeat_pause = static_cast<float>(pause);
    s.position = 0.0f;
    s.pause_countdown = 0.0f;
    s.key_index_a = 0;
    s.key_index_b = 0;
    s.elapsed = 0.0f;
    s.row = &row;
    s.key_a = row.keys_a;
    s.key_b = row.keys_b;
}

void StopPadVibration(int32_t slot) {
    if (!IsValidSlot(slot)) return;
    vibration_slot& s = vibration_state.slots[slot];
    if (s.state == kVibrationIdle) return;
    MotorA(slot, false);
    MotorB(slot, 0);
    s.state = kVibrationIdle;
}

void UpdatePadVibration() {
    float step = FrameStep();
    for (int32_t i = 0; i < kVibrationSlotCount; ++i) {
        vibration_slot& s = vibration_state.slots[i];
        if (s.state == kVibrationEnding) UpdateEnding(i, s, step);
        else if (s.state >= 0) UpdatePlaying(i, s, step);
    }
}
