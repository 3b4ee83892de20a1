// Pad vibration: fourteen fixed patterns of motor keys, played on seven pad slots with a precedence, a
// repeat count and a pause between repeats; advanced once per frame, faded after 16 seconds and stopped
// after 20.
#pragma once

#include <cstdint>

namespace Brix {

constexpr int32_t kVibrationPatternCount = 14;
constexpr int32_t kVibrationSlotCount = 7;
constexpr int32_t kVibrationIdle = -1;
constexpr int32_t kVibrationEnding = -2;
constexpr float kVibrationFadeStart = 480.0f;  // steps since the start
constexpr float kVibrationFadeLength = 120.0f;
constexpr float kVibrationLimit = 600.0f;

// A key of a motor list: at time (steps of the slot clock) the motor takes value.
struct vibration_key {
    int32_t time;
    int32_t value;
};

// One pattern: a key list for motor A (on/off) and one for motor B (strength 0-255). Every list ends
// with a key of value 0, 90 steps after the one before it (the tail).
struct vibration_pattern {
    int32_t count_a;
    const vibration_key* keys_a;
    int32_t count_b;
    const vibration_key* keys_b;
};

extern const vibration_pattern vibration_patterns[kVibrationPatternCount];

struct vibration_slot {
    int32_t state;  // kVibrationIdle, kVibrationEnding, or the pattern id playing
    float position;
    int32_t precedence;
    int32_t repeats_left;
    float repeat_pause;
    float pause_countdown;
    int32_t key_index_a;
    int32_t key_index_b;
    const vibration_pattern* row;
    const vibration_key* key_a;
    const vibration_key* key_b;
    float elapsed;
};

struct vibration_state_record {
    int32_t disabled;
    vibration_slot slots[kVibrationSlotCount];
};

// The process-wide vibration state (main thread).
extern vibration_state_record vibration_state;

// All slots idle and vibration enabled.
void reset_pad_vibration();
void stop_all_pad_vibration();
void disable_pad_vibration();
void enable_pad_vibration();

}  // namespace Brix

// Starts a pattern on a pad slot unless the slot plays one of at least the same precedence.
void RequestPadVibration(int32_t pattern, int32_t precedence, int32_t repeats, int32_t pause, int32_t slot);
// Switches both motors of a playing or ending slot off and makes it idle.
void StopPadVibration(int32_t slot);
// Advances every slot by one frame at the action manager's game speed.
void UpdatePadVibration();
