// The small vector arithmetic of the golf code: positions and velocities as four floats, turned about the
// three axes by angles in radians.
#pragma once

#include <cmath>

namespace mng_golf {

// The component-wise operators carry w along, but Dot3 and Length3 ignore it, and Cross3 and Unit3
// return it as 0.
struct GolfVec {
    float x = 0, y = 0, z = 0, w = 0;
};

inline GolfVec operator+(GolfVec a, GolfVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline GolfVec operator-(GolfVec a, GolfVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline GolfVec operator*(GolfVec a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline GolfVec operator/(GolfVec a, float s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }
inline GolfVec operator-(GolfVec a) { return {-a.x, -a.y, -a.z, -a.w}; }
inline float Dot3(GolfVec a, GolfVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length3(GolfVec a) { return std::sqrt(Dot3(a, a)); }
// Operand order sets the sign: x cross y gives +z, y cross x gives -z.
inline GolfVec Cross3(GolfVec a, GolfVec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
// Zero for a zero or non-finite length.
inline GolfVec Unit3(GolfVec a) {
    const float l = Length3(a);
    // The negated comparison also catches NaN, which compares false with everything. The finite
    // test catches overflow: a component of 1e20 squares past the float range and makes the length
    // infinite.
    if (!(l > 0.0f) || !std::isfinite(l)) return {};
    return {a.x / l, a.y / l, a.z / l, 0};
}
inline bool IsFinite3(GolfVec a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }
// A positive angle turns +z towards +x: (0, 0, 1) by 90 degrees becomes (1, 0, 0).
inline GolfVec RotY(GolfVec v, float t) {
    const float c = std::cos(t), s = std::sin(t);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c, v.w};
}
// A positive angle turns +y towards +z.
inline GolfVec RotX(GolfVec v, float t) {
    const float c = std::cos(t), s = std::sin(t);
    return {v.x, v.y * c - v.z * s, v.y * s + v.z * c, v.w};
}
// A positive angle turns +x towards +y.
inline GolfVec RotZ(GolfVec v, float t) {
    const float c = std::cos(t), s = std::sin(t);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z, v.w};
}
constexpr float kGolfDegToRad = 3.14159265358979f / 180.0f;
inline float DegToRad(float d) { return d * kGolfDegToRad; }

}  // namespace mng_golf
