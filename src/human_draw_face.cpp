/*
 * Moves the weights of a face at the speeds its owners set and shapes the blink, talk and flutter
 * weights with random pulses. Update takes the step from HumanFaceFrameStep, clamps each weight to
 * 0..1 and advances the pulses. Modulate then swaps pulsed values into three channels for
 * skinning, and RestoreModulated has to put the originals back before the next Update, or the
 * pulsed values would become the new weights. Look angles run apart from this: targets are clamped
 * and stored, then SmoothLookOffsets follows and clears them.
 */
#include "src/human_draw_face.h"

#include <cmath>
#include <cstdlib>

#include "engine/base/fast_math.h"
#include "src/action/action_manager.h"
#include "src/wanderer/random15.h"

float g_LookPresets[kLookPresets][4] = {};

namespace {
namespace human_draw_face {

constexpr float kRandomScale = 3.0518509e-05f;  // the float nearest 1/32767
constexpr float kFrameTimeBase = 60.0f;

float NextUnit() { return float(Random15()) * kRandomScale; }
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
bool ValidChannel(int32_t n) { return n >= 0 && n < kFaceChannels; }
// The limits are tested in 32 bits before narrowing, so 40000 becomes the limit instead of
// wrapping to a negative angle.
int16_t ClampAngle(int32_t v, int16_t limit) {
    if (v > limit) return limit;
    if (v < -limit) return int16_t(-limit);
    return int16_t(v);
}

}  // namespace human_draw_face
}  // namespace

void EffectPulse::Init() {
    enabled = 1;
    elapsed = 0.0f;
    amplitude = 1.0f;
    amplitudeMin = 0.0f;
    Set(150, 150, 10, 5, 0.0f);
}

// Leaves elapsed alone, so callers that want a fresh pulse clear it themselves. With (150, 150,
// 10, 5) and draws of 0.5 and 0.2, start is 225 and end is 236.
void EffectPulse::Set(int32_t a, int32_t b, int32_t c, int32_t d, float e) {
    using human_draw_face::NextUnit;
    startMin = a;
    startSpan = b;
    lengthMin = c;
    lengthSpan = d;
    amplitudeMin = e;
    const float r1 = NextUnit(), r2 = NextUnit(), r3 = NextUnit();
    start = float(a) + r1 * float(b);
    end = start + float(c) + r2 * float(d);
    amplitude = e + r3 * (1.0f - e);
    // GetValue divides by end - start, so a zero length is widened to one step.
    if (!(start < end)) end = start + 1.0f;
}

void EffectPulse::Restart() {
    elapsed = 0.0f;
    Set(startMin, startSpan, lengthMin, lengthSpan, amplitudeMin);
}

void EffectPulse::Advance(float step) {
    if (enabled == 0) {
        elapsed = 0.0f;
        return;
    }
    elapsed += step;
    if (elapsed > end) {
        elapsed = 0.0f;
        Set(startMin, startSpan, lengthMin, lengthSpan, amplitudeMin);
    }
}

// Zero outside the open interval from start to end; halfway between them the sine is 1 and the
// result equals amplitude.
float EffectPulse::GetValue() const {
    if (enabled == 0 || !(elapsed > start && elapsed < end)) return 0.0f;
    return amplitude * vqd::math_sin(3.14159265f * (elapsed - start) / (end - start));
}

HumanFaceState::HumanFaceState() {
    for (EffectPulse& p : pulses) p.Init();
}

void HumanFaceState::Update(float k) {
    using human_draw_face::Clamp01;
    for (int32_t n = 0; n < kFaceChannels; ++n) values[n] = Clamp01(values[n] + k * speeds[n]);
    // While the talk weight is above zero, extraA can only fall, whatever the sign of its speed.
    // The stored speed is unchanged and applies again once talk reaches zero.
    const float speedA = values[kFaceTalkChannel] > 0.0f ? -std::fabs(extraASpeed) : extraASpeed;
    extraA = Clamp01(extraA + k * speedA);
    extraB = Clamp01(extraB + k * extraBSpeed);
    for (EffectPulse& p : pulses) p.Advance(k);
}

void HumanFaceState::SetChannelSpeed(int32_t channel, float speed) {
    if (!human_draw_face::ValidChannel(channel)) return;
    // Talk starting from zero gets fresh mouth pulses; a change of speed during talk leaves them
    // running.
    if (channel == kFaceTalkChannel && values[kFaceTalkChannel] <= 0.0f) {
        pulses[1].Restart();
        pulses[2].Restart();
    }
    speeds[channel] = speed;
}

void HumanFaceState::SetChannelSpeedOnly(int32_t channel, float speed) {
    if (human_draw_face::ValidChannel(channel)) speeds[channel] = speed;
}

// The value is stored unclamped until the next Update, and the cleared speed makes it hold.
void HumanFaceState::SetChannel(int32_t channel, float value) {
    if (!human_draw_face::ValidChannel(channel)) return;
    values[channel] = value;
    speeds[channel] = 0.0f;
}

void HumanFaceState::SetAllSpeeds(float speed) {
    for (float& s : speeds) s = speed;
    extraASpeed = speed;
    extraBSpeed = speed;
}

// Slots are not plain channel numbers: 17 drives channel 5, 18 drives channel 11, and 11 and 19
// drive the two extra weights. Slot 5 is refused.
void HumanFaceState::SetSlotSpeed(int32_t slot, float speed) {
    if (slot < 0 || slot >= kFaceChannels || slot == 5) return;
    switch (slot) {
    case 11: extraASpeed = speed; return;
    case 17: speeds[kFaceBlinkChannel] = speed; return;
    case 18:
        if (values[kFaceTalkChannel] <= 0.0f) {
            pulses[1].Restart();
            pulses[2].Restart();
        }
        speeds[kFaceTalkChannel] = speed;
        return;
    case 19: extraBSpeed = speed; return;
    default: SetChannelSpeed(slot, speed); return;
    }
}

void HumanFaceState::RestartTalkPulses() {
    pulses[1].elapsed = 0.0f;
    pulses[1].Set(0, 2, 4, 12, 0.75f);
    pulses[2].elapsed = 0.0f;
    pulses[2].Set(6, 10, 6, 2, 0.75f);
}

// The look limits, the look preset, the face offsets and the pulses' enabled flags keep their
// values.
void HumanFaceState::Reset() {
    pulses[0].elapsed = 0.0f;
    pulses[0].Set(0, 150, 10, 5, 1.0f);
    RestartTalkPulses();
    for (int32_t n = 0; n < kFaceChannels; ++n) values[n] = speeds[n] = 0.0f;
    extraA = extraASpeed = extraB = extraBSpeed = 0.0f;
    lookYaw = lookPitch = lookYawOffset = lookPitchOffset = 0;
}

// The extra weights are added outside the pulse: a blink weight of 0.8, a pulse of 0.5 and extraB
// of 0.1 give 0.5. A second call without a restore would save modulated values.
void HumanFaceState::Modulate() {
    using human_draw_face::Clamp01;
    savedBlink = values[kFaceBlinkChannel];
    savedTalk = values[kFaceTalkChannel];
    // The flutter channel keeps its own value across frames.
    savedFlutter = values[kFaceFlutterChannel];
    values[kFaceBlinkChannel] = Clamp01(extraB + pulses[0].GetValue() * values[kFaceBlinkChannel]);
    values[kFaceTalkChannel] = Clamp01(extraA + pulses[1].GetValue() * values[kFaceTalkChannel]);
    values[kFaceFlutterChannel] = Clamp01(pulses[2].GetValue() * values[kFaceFlutterChannel]);
}

void HumanFaceState::RestoreModulated() {
    values[kFaceBlinkChannel] = savedBlink;
    values[kFaceTalkChannel] = savedTalk;
    values[kFaceFlutterChannel] = savedFlutter;
}

void HumanFaceState::ClampLookAngles(int32_t pitch, int32_t yaw) {
    lookYaw = human_draw_face::ClampAngle(yaw, lookYawLimit);
    lookPitch = human_draw_face::ClampAngle(pitch, lookPitchLimit);
}

bool HumanFaceState::SetLookPreset(uint8_t index) {
    if (index >= kLookPresets) return false;
    lookPreset = index;
    return true;
}

// Moves each offset a tenth of the way: target 1000 from 0 gives 100, then 190 if the target is
// set again. Truncation stops the movement once the gap is under 10. Clearing the targets lets the
// eyes drift back unless they are set every frame.
void HumanFaceState::SmoothLookOffsets() {
    lookYawOffset = int16_t(lookYawOffset - int32_t(std::trunc(-0.1f * float(lookYaw - lookYawOffset))));
    lookPitchOffset = int16_t(lookPitchOffset - int32_t(std::trunc(-0.1f * float(lookPitch - lookPitchOffset))));
    lookYaw = lookPitch = 0;
}

float HumanFaceFrameStep() {
    const float d = g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f;
    // A delta of 1 gives half a step, which is also the result without an action manager.
    return d * 30.0f / human_draw_face::kFrameTimeBase;
}
