/*
 * Computes where the sun stands in an observer's local frame and how much colour its light loses
 * in the air. The constructor builds that frame once from latitude and tilt and stores the two
 * rotation axes and the base vector in it. SunDirection then only turns the base vector, and
 * because the second component is the zenith, its result can go straight into the path and
 * extinction formulas while the orientation keeps that axis upright.
 */
#include "src/effect/effect_solar_cycle.h"

#include <cmath>

namespace {
namespace effect_solar {

constexpr float kTwoPi = 6.2831853f;
constexpr float kParallelLimit = 1.1920929e-7f;

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Normalise(float* v) {
    const float length = std::sqrt(Dot(v, v));
    if (length > 0.0f)
        for (int i = 0; i < 3; ++i) v[i] /= length;
}

// v turned about the unit axis by the angle (right-handed).
void Rotate(float* out, const float* v, const float* axis, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float d = Dot(axis, v);
    const float cross[3] = {axis[1] * v[2] - axis[2] * v[1], axis[2] * v[0] - axis[0] * v[2],
                            axis[0] * v[1] - axis[1] * v[0]};
    for (int i = 0; i < 3; ++i) out[i] = v[i] * c + cross[i] * s + axis[i] * d * (1.0f - c);
}

}  // namespace effect_solar
}  // namespace

void EffectAtmosphere::Init(float planetRadius, float height, float red, float green, float blue, float scaleDistance) {
    extinction[0] = red;
    extinction[1] = green;
    extinction[2] = blue;
    scale = 1.0f / scaleDistance;
    radius = planetRadius;
    radiusSquared = planetRadius * planetRadius;
    // Equals (R + h)^2 - R^2, the form PathLength needs under its root.
    shell = 2.0f * planetRadius * height + height * height;
}

float EffectAtmosphere::PathLength(float y) const {
    // Distance from the ground to the outer sphere along a unit ray, divided by the scale
    // distance. With the constructor's values, straight up gives 17 / 64 = 0.27 and the horizon
    // about 466 / 64 = 7.3. A ray below the horizon gets a longer path still.
    return (std::sqrt(y * y * radiusSquared + shell) - y * radius) * scale;
}

void EffectAtmosphere::Extinction(float* out, const float* direction, const float* light) const {
    const float path = PathLength(direction[1]);
    // The factors are what remains after one unit of path, hence the power. At the horizon red
    // keeps about 0.69 and blue 0.07, which reddens a low sun.
    for (int i = 0; i < 3; ++i) out[i] = light[i] * std::pow(extinction[i], path);
    out[3] = 0.0f;
}

EffectSolarCycle::EffectSolarCycle() {
    using namespace effect_solar;
    atmosphere.Init(6378.0f, 17.0f, 0.95f, 0.85f, 0.7f, 64.0f);
    const float phi = kEffectSunLatitudeDegrees * kTwoPi / 360.0f;
    const float e = kEffectSunTilt;
    const float n[3] = {-std::sin(e), std::cos(e), 0.0f};      // the planet's axis
    const float u[3] = {0.0f, std::sin(phi), std::cos(phi)};  // the zenith
    // The planet's axis with its zenith part removed, which leaves the horizontal direction
    // towards the pole. It vanishes when axis and zenith coincide, so a fixed direction stands in
    // there.
    float p[3] = {n[0] - Dot(n, u) * u[0], n[1] - Dot(n, u) * u[1], n[2] - Dot(n, u) * u[2]};
    if (std::sqrt(Dot(p, p)) <= kParallelLimit) {
        p[0] = 0.0f;
        p[1] = 0.0f;
        p[2] = -1.0f;
    } else {
        Normalise(p);
    }
    float q[3] = {u[1] * p[2] - u[2] * p[1], u[2] * p[0] - u[0] * p[2], u[0] * p[1] - u[1] * p[0]};
    Normalise(q);
    // A vector in the local frame: (Q . v, U . v, P . v).
    auto express = [&](float* out, const float* v) {
        out[0] = Dot(q, v);
        out[1] = Dot(u, v);
        out[2] = Dot(p, v);
        out[3] = 0.0f;
    };
    const float up[3] = {0.0f, 1.0f, 0.0f};
    const float forward[3] = {0.0f, 0.0f, 1.0f};
    express(yearlyAxis, up);
    express(dailyAxis, n);
    express(base, forward);
}

void EffectSolarCycle::SunDirection(float* out, float a, float b) const {
    using namespace effect_solar;
    float yearly[3], daily[3];
    // The yearly turn must come first: the rotations don't commute, and both axes are stored as
    // fixed vectors of the local frame.
    Rotate(yearly, base, yearlyAxis, a * kTwoPi);
    Rotate(daily, yearly, dailyAxis, b * kTwoPi);
    for (int i = 0; i < 3; ++i)
        out[i] = daily[0] * orientation[i] + daily[1] * orientation[4 + i] + daily[2] * orientation[8 + i];
    out[3] = 0.0f;
}
