/*
 * Derives the wind's strength and direction from one five-octave noise, read at two separately
 * running phases. Update moves each phase before it evaluates, so readers see the results of the
 * latest Update. The setters change only ranges, base direction and steps: power and current keep
 * their old values until the next evaluation, and the phases run on without a restart.
 */
#include "src/stage/stage_wind.h"

#include <cmath>

#include "engine/base/angle.h"

namespace {

constexpr float kStageWindNoiseScale = 0.2580645f;  // 8/31: the five octaves sum to at most 31/16
// The octaves never peak together: their sum tops out near 1.32, which the noise maps to about
// 0.84. This factor brings that peak to about 1, so the power reaches its maximum without a clamp.
constexpr float kStageWindSpread = 1.1896732f;
constexpr float kStageWindTurnScale = 2.0f * 3840.0f;
constexpr double kStageWindSwayScale = -7680.0;

float StageWindSin(uint32_t a) { return vqd::angle16_sin(int32_t(a & 0xFFFFu)); }
float StageWindCos(uint32_t a) { return vqd::angle16_cos(int32_t(a & 0xFFFFu)); }

uint32_t StageWindStepForPeriod(float period) {
    if (!(period > 0.0f)) return 0;
    const float frames = CStageWind::kFramesPerSecond * period;
    // From 2^32 on, the conversion to uint32_t would be undefined. For 5 seconds, 300 frames give
    // 65536 / 300 = 218 per frame; above 65536 frames the quotient is 0 and the phase stands
    // still.
    if (!(frames < 4294967296.0f)) return 0;
    const uint32_t n = uint32_t(frames);
    return n == 0 ? 0u : 65536u / n;
}

// Converts a float to an integer as a wrapping 32-bit value (truncated toward zero; huge or non-finite
// values do not overflow).
uint32_t StageWindWrapToInt(double v) {
    if (!std::isfinite(v)) return 0;
    const double t = std::trunc(v);
    const double m = std::fmod(t, 4294967296.0);
    return uint32_t(int64_t(m));
}

}  // namespace

float FlickerNoiseValue(uint32_t phase) {
    float sum = 0.0f;
    float divisor = 1.0f;
    for (uint32_t k = 0; k < 5; ++k) {
        sum += StageWindSin(phase << k) / divisor;
        divisor *= 2.0f;
    }
    return sum * kStageWindNoiseScale + 0.5f;
}

CStageWind::CWindPower::CWindPower() {
    period = 5.0f;
    phaseStep = StageWindStepForPeriod(period);
}

void CStageWind::CWindPower::Evaluate() {
    const float n = FlickerNoiseValue(phase);
    varying = n * kStageWindSpread * amplitude;
    power = varying + minimum;
}

void CStageWind::CWindPower::SetRange(float newMinimum, float newMaximum) {
    minimum = newMinimum > 0.0f ? newMinimum : 0.0f;
    maxStrength = newMaximum > minimum ? newMaximum : minimum;
    amplitude = maxStrength - minimum;
}

float CStageWind::CWindPower::GetSwayAt(const float* position) const {
    if (position == nullptr) return minimum;
    // Subtracting the negative product adds 7680 per unit of x, a full wave about every 8.5 units.
    // Both sine factors below end up in 0..1, so the result stays between minimum and minimum +
    // varying.
    const uint32_t u = phase - StageWindWrapToInt(double(position[0]) * kStageWindSwayScale);
    const uint32_t v = phase - StageWindWrapToInt(double(position[2]) * kStageWindSwayScale);
    return minimum + varying * 0.5f * (1.0f + StageWindSin(u)) * 0.5f * (1.0f + StageWindSin(v));
}

CStageWind::CWindDir::CWindDir() {
    period = 4.5f;
    phaseStep = StageWindStepForPeriod(period);
    const float v[4] = {1.0f, 0.1f, 0.5f, 0.0f};
    SetDirection(v);
}

void CStageWind::CWindDir::Evaluate() {
    const float n = FlickerNoiseValue(phase);
    // The scaled noise runs from about 0.19 to 1, so the angle swings between roughly -13 and +21
    // degrees.
    const uint32_t theta = StageWindWrapToInt(double((n * kStageWindSpread - 0.5f) * kStageWindTurnScale));
    const float s = StageWindSin(theta), c = StageWindCos(theta);
    // Rows of rotate-Y(theta) then rotate-X(theta).
    const float r0[3] = {c, 0.0f, -s};
    const float r1[3] = {s * s, c, s * c};
    const float r2[3] = {s * c, -s, c * c};
    for (int i = 0; i < 3; ++i) current[i] = baseDir[0] * r0[i] + baseDir[1] * r1[i] + baseDir[2] * r2[i];
    current[3] = 0.0f;
}

void CStageWind::CWindDir::SetDirection(const float* v) {
    if (v == nullptr) return;
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(len > 0.0f) || !std::isfinite(len)) return;
    const float r = 1.0f / len;
    for (int i = 0; i < 4; ++i) baseDir[i] = v[i] * r;
}

void CStageWind::CWindDir::SetDirectionAngles(int32_t pitch, int32_t yaw) {
    const float cp = vqd::angle16_cos(pitch), sp = vqd::angle16_sin(pitch);
    baseDir[0] = cp * vqd::angle16_sin(yaw);
    baseDir[1] = -sp;
    baseDir[2] = cp * vqd::angle16_cos(yaw);
    baseDir[3] = 1.0f;
}

CStageWind::CStageWind() = default;

void CStageWind::Update(float frameStep) {
    CFlickerNoise* noises[2] = {&power, &dir};
    for (CFlickerNoise* n : noises) {
        // The product is truncated: step 218 at half speed adds 109. The phase wraps at a whole
        // number of turns, so the noise does not jump there.
        n->phase += StageWindWrapToInt(double(float(n->phaseStep) * frameStep));
        n->Evaluate();
    }
}

void CStageWind::SetPeriod(float seconds) {
    power.period = seconds;
    dir.period = 0.9f * seconds;
    power.phaseStep = StageWindStepForPeriod(power.period);
    dir.phaseStep = StageWindStepForPeriod(dir.period);
}

void CStageWind::ApplyStageSettings(int32_t yaw, int32_t pitch, float maximum, float minimum, float period) {
    dir.SetDirectionAngles(pitch, yaw);
    power.SetRange(minimum, maximum);
    SetPeriod(period);
}
