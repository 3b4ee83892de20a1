/*
 * Builds and queries ball paths in closed form, so the place of a ball at any time needs no
 * step-by-step simulation. Aim and Launch fill a whole BallFlightPath; PositionAt and VelocityAt
 * then only read it. TimeToPlane samples PositionAt to bracket a crossing and narrows the bracket.
 */
#include "src/minigame/18BattingCenter/batting_flight_path.h"

#include <cassert>
#include <cmath>

#include "engine/base/fast_math.h"

// Debug builds stop on a d outside 0..1; with asserts off it is pulled into 1e-6..0.9999, so ln d
// stays finite and nonzero for k = 1 / ln d.
float BallFlightPath::ClampDrag(float d) {
    assert(d > 0.0f && d < 1.0f);
    if (!(d > 1e-6f)) return 1e-6f;  // also catches NaN
    if (d > 0.9999f) return 0.9999f;
    return d;
}

// Solves P(t) = p1 for the start velocity. t must not be 0, because d^0 - 1 = 0 is the divisor of
// scale.
void BallFlightPath::Aim(BallFlightPath& path, MGBattingVec p0, MGBattingVec p1, float t, MGBattingVec g, float d) {
    d = ClampDrag(d);
    path.d = d;
    path.T = t;
    path.P0 = p0;
    path.P1 = p1;
    path.G = g;
    const float ln = vqd::math_log(d);
    path.k = 1.0f / ln;
    const float scale = ln / (vqd::math_pow(d, t) - 1.0f);
    path.V0 = (p1 - p0 - g * (t * t * 0.5f)) * scale;
}

void BallFlightPath::Launch(BallFlightPath& path, MGBattingVec p0, MGBattingVec v0, MGBattingVec g, float d) {
    d = ClampDrag(d);
    path.d = d;
    path.T = 1.0f;
    path.P0 = p0;
    path.V0 = v0;
    path.G = g;
    path.k = 1.0f / vqd::math_log(d);
    // Comes last because PositionAt reads every other field set above.
    path.P1 = path.PositionAt(1.0f);
}

MGBattingVec BallFlightPath::PositionAt(float t) const {
    return P0 + V0 * (k * (vqd::math_pow(d, t) - 1.0f)) + G * (t * t * 0.5f);
}

MGBattingVec BallFlightPath::VelocityAt(float t) const { return V0 * vqd::math_pow(d, t) + G * t; }

float BallFlightPath::TimeToPlane(float t0, MGBattingVec n, float w) const {
    const auto distance = [&](float t) { return Dot3(n, PositionAt(t)) + w; };
    const float limit = t0 + 0.1f + 120.0f;
    const float g = Dot3(n, G);
    float tA = t0, sA = distance(t0);
    float tB = t0 + 0.1f, sB = distance(tB);
    const auto step = [&](float dt) {
        tA = tB;
        sA = sB;
        tB = tA + dt;
        sB = distance(tB);
        return tB <= limit;
    };
    // First onto the positive side, then the step after which the distance is no longer positive.
    if (g >= 0.0f) {
        while (sA <= 0.0f)
            if (!step(0.1f)) return kBallPathNoTime;
        while (sB > 0.0f) {
            if (!step(0.2f)) return kBallPathNoTime;
            // With g >= 0 a distance that has begun to grow keeps growing, so the plane is never
            // reached.
            if (sB > 0.0f && Dot3(n, VelocityAt(tB)) > 0.0f) return kBallPathNoTime;
        }
    } else {
        while (sA <= 0.0f) {
            if (!step(0.1f)) return kBallPathNoTime;
            if (Dot3(n, PositionAt(tB) - PositionAt(tB - 0.1f)) < 0.0f && sA <= 0.0f) return kBallPathNoTime;
        }
        while (sB > 0.0f)
            if (!step(0.2f)) return kBallPathNoTime;
    }
    if (std::fabs(sA) <= 0.0001f) return tA;
    if (std::fabs(sB) <= 0.0001f) return tB;
    for (int32_t guard = 0; guard < 256; ++guard) {
        float t;
        // The guess stays within the middle 80% of the bracket, so either end moves by at least a
        // tenth: sA = 3, sB = -1 gives 0.1 + 0.8 * 0.75 = 0.7 of the way.
        if (std::fabs(sA - sB) > 1.1920929e-7f)
            t = tA + (0.1f + 0.8f * sA / (sA - sB)) * (tB - tA);
        else
            t = (tA + tB) * 0.5f;
        const float s = distance(t);
        if (tB - tA <= 1.0f / 60.0f || std::fabs(s) <= 0.0001f) return t;
        if (s * sA <= 0.0f) {
            tB = t;
            sB = s;
        } else {
            tA = t;
            sA = s;
        }
    }
    return (tA + tB) * 0.5f;
}
