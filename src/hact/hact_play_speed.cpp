/*
 * Eases the heat action's play speed along a curve of five speeds while the element's range plays.
 * Each update reads the curve from the record, samples it at the current frame, passes the sample
 * through a two-update hold and sets the result on the play data. The end of the element puts the
 * normal speed back.
 */
#include "src/hact/hact_play_speed.h"

#include <cstring>

#include "engine/base/angle.h"
#include "src/hact/hact_play_data.h"

namespace {
namespace hact_play_speed {

float ReadF32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// The play speed at the authored rate (timeline frames per game frame).
constexpr float kNormalSpeed = 0.5f;

}  // namespace hact_play_speed
}  // namespace

HActPlaySpeedCurve ReadHActPlaySpeedCurve(const uint8_t* record) {
    HActPlaySpeedCurve c;
    if (record == nullptr) return c;
    c.start = hact_play_speed::ReadF32(record + 272);
    c.end = hact_play_speed::ReadF32(record + 276);
    for (int i = 0; i < 5; ++i) c.speeds[i] = hact_play_speed::ReadF32(record + 288 + 4 * i);
    for (int i = 0; i < 3; ++i) c.knots[i] = hact_play_speed::ReadF32(record + 308 + 4 * i);
    return c;
}

float HActPlaySpeedEase(const HActPlaySpeedCurve& curve, float f) {
    const float span = curve.end - curve.start;
    // An empty or reversed span gives 0 instead of a division by zero.
    const float d = span > 0.0f ? (f - curve.start) / span : 0.0f;
    const float* s = curve.speeds;
    const float* k = curve.knots;
    float first, second, t, length;
    if (d < k[0]) {
        first = s[0], second = s[1], t = d, length = k[0];
    } else if (d < k[1]) {
        first = s[1], second = s[2], t = d - k[0], length = k[1] - k[0];
    } else if (d < k[2]) {
        first = s[2], second = s[3], t = d - k[1], length = k[2] - k[1];
    } else {
        first = s[3], second = s[4], t = d - k[2], length = 1.0f - k[2];
    }
    // One segment spans half a turn in 16-bit angle units, and the quarter-turn offset below makes
    // the sine a cosine, so the weight runs from 0 to 1. With start 10, end 30, first knot 0.5 and
    // frame 15, d is 0.25, the angle is 90 degrees and the result lies midway between the first
    // two speeds. A segment without length yields its first speed.
    const int32_t angle = length > 0.0f ? int32_t(t * 180.0f / length * 182.04445f) : 0;
    return (0.5f - vqd::angle16_sin(angle + 0x4000) * 0.5f) * (second - first) + first;
}

float HActPlaySpeedStep(const HActPlaySpeedCurve& curve, float f, float* heldSpeed, bool* releaseHold) {
    *releaseHold = false;
    if (!(curve.end - curve.start > 0.0f)) *heldSpeed = 0.0f;
    float s = HActPlaySpeedEase(curve, f);
    if (*heldSpeed != 0.0f) {
        // The value computed one update earlier is used once more.
        s = *heldSpeed;
        *heldSpeed = 0.0f;
    } else if (s != 0.0f) {
        *heldSpeed = s;
    }
    if (f >= curve.end - 1.0f) {
        *releaseHold = true;
        *heldSpeed = 0.0f;
    }
    // A curve speed of 1.0 becomes 0.5, the normal rate; the floor keeps the step above zero.
    const float halved = s * 0.5f;
    return halved > kHActFrameEpsilon ? halved : kHActFrameEpsilon;
}

CHActPlaySpeedSet::CHActPlaySpeedSet() { m_phase = kHActPhaseSpeed; }

void CHActPlaySpeedSet::Update() {
    const float f = GetCurrentFrame();
    lastFrame = f;
    bool release = false;
    const float speed = HActPlaySpeedStep(ReadHActPlaySpeedCurve(m_record), f, &heldSpeed, &release);
    CHActPlayData* playData = GetPlayData();
    if (playData == nullptr) return;
    if (release) playData->releaseHold = 1;
    playData->SetSpeed(speed, false);
}

void CHActPlaySpeedSet::OnStart() { Update(); }

void CHActPlaySpeedSet::OnEnd() {
    if (CHActPlayData* playData = GetPlayData()) playData->SetSpeed(hact_play_speed::kNormalSpeed, false);
}
