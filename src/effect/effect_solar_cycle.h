// The sun model the sky, cloud and sea effects share: a day of the year and an hour become a sun direction
// (latitude 35 degrees, axial tilt 23.45 degrees) and a sun colour dimmed by the atmosphere along the path
// the light takes through it.
#pragma once

#include <cstdint>

constexpr float kEffectSunLatitudeDegrees = 35.0f;
constexpr float kEffectSunTilt = 0.40927973f;  // radians

// Extinction per unit of path for red, green and blue, the path scale (1 / scale distance), the planet radius
// R, R squared and 2Rh + h squared for an atmosphere h high.
struct EffectAtmosphere {
    float extinction[3] = {};
    float scale = 0.0f;
    float radius = 0.0f;
    float radiusSquared = 0.0f;
    float shell = 0.0f;

    void Init(float planetRadius, float height, float red, float green, float blue, float scaleDistance);
    // The light colour dimmed along the path of a ray leaving in the direction (its second component up).
    void Extinction(float* out4, const float* direction, const float* light) const;
    // The path length the colour is dimmed by, scaled.
    float PathLength(float up) const;
};

class EffectSolarCycle {
public:
    EffectSolarCycle();
    virtual ~EffectSolarCycle() = default;
    // The base vector turned about the yearly axis by a x 2 pi, then about the daily axis by b x 2 pi, then
    // multiplied as a row vector by the orientation's rows 0-2 (callers pass day / 365 and hour / 24).
    void SunDirection(float* out4, float yearFraction, float dayFraction) const;
    // A colour dimmed along the path a ray leaving in the direction takes through the atmosphere.
    void AttenuateLight(float* out4, const float* direction, const float* colour) const {
        atmosphere.Extinction(out4, direction, colour);
    }

    float day = 0.0f;
    float hour = 0.0f;
    float yearlyAxis[4] = {};
    float dailyAxis[4] = {};
    float base[4] = {};
    float orientation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EffectAtmosphere atmosphere;
};
