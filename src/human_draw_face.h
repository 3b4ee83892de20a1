// The face state of a person's draw: twenty effect-channel weights that move towards 0 or 1 at their
// speeds, two extra weights, three random pulse timers (blink and mouth flutter), and the look angles of
// the eyes. Owners set speeds; one frame step moves every weight.
#pragma once

#include <cstdint>

// A random half-sine pulse: it rises and falls once between a random start and end time, then starts over
// with new random times. Times are in steps of 1/30 s.
struct EffectPulse {
    int32_t enabled = 1;
    int32_t startMin = 150;
    int32_t startSpan = 150;
    int32_t lengthMin = 10;
    int32_t lengthSpan = 5;
    float elapsed = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
    float amplitude = 0.0f;
    float amplitudeMin = 0.0f;

    // Enabled with the default timing (150, 150, 10, 5) and amplitude minimum 0.
    void Init();
    // Stores the timing and draws new random times and amplitude from the shared 15-bit generator.
    void Set(int32_t a, int32_t b, int32_t c, int32_t d, float e);
    void Restart();
    void Advance(float step);
    float GetValue() const;
};

constexpr int32_t kFaceChannels = 20;
constexpr int32_t kFaceBlinkChannel = 5;
constexpr int32_t kFaceTalkChannel = 11;
constexpr int32_t kFaceFlutterChannel = 18;
constexpr int32_t kLookPresets = 8;

struct HumanFaceState {
    EffectPulse pulses[3];
    float values[kFaceChannels] = {};
    float speeds[kFaceChannels] = {};
    float extraA = 0.0f, extraASpeed = 0.0f;  // added to channel 11
    float extraB = 0.0f, extraBSpeed = 0.0f;  // added to the blink channel 5
    float faceTranslation[4] = {};
    float faceRotation[4] = {};
    float faceOffsetWeight = 1.0f;
    int16_t lookYaw = 0, lookPitch = 0;              // targets, set again every frame to be held
    int16_t lookYawOffset = 0, lookPitchOffset = 0;  // smoothed, applied to the eyes
    int16_t lookYawLimit = 0x1000, lookPitchLimit = 0x0800;
    uint8_t lookPreset = 255;
    // Saved by the skinning modulation.
    float savedBlink = 0.0f, savedTalk = 0.0f, savedFlutter = 0.0f;

    HumanFaceState();
    // One frame step of k steps of 1/30 s.
    void Update(float k);
    void SetChannelSpeed(int32_t channel, float speed);
    void SetChannelSpeedOnly(int32_t channel, float speed);
    void SetChannel(int32_t channel, float value);
    void SetAllSpeeds(float speed);
    void SetSlotSpeed(int32_t slot, float speed);
    // Back to the construction state: pulse 0 restarted with (0, 150, 10, 5, 1.0), the talk pulses
    // restarted, every value, speed, extra weight and look angle cleared.
    void Reset();
    void RestartTalkPulses();

    // The skinning modulation: the blink, talk and flutter channels are modulated by their pulses and
    // extra weights for the skinning, and given back afterwards.
    void Modulate();
    void RestoreModulated();

    void ClampLookAngles(int32_t pitch, int32_t yaw);
    // Selects a look preset to apply once; an index outside the preset table is refused.
    bool SetLookPreset(uint8_t index);
    void SmoothLookOffsets();
};

// The eight look presets (positions stored by effect commands), all zero at start.
extern float g_LookPresets[kLookPresets][4];

// The frame step of the face channels: the scaled delta time of time group 0 in steps of 1/30 s.
float HumanFaceFrameStep();
