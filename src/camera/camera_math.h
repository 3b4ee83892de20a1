// Four-float vector arithmetic shared by the camera classes: eyes, targets and control points are kept as
// float[4] and loaded into CameraVec for the arithmetic. Angles are 16-bit (0x10000 a full turn).
#pragma once

#include <cmath>
#include <cstdint>

#include "src/action/static_values.h"

struct CameraVec {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    static CameraVec Load(const float* p) { return {p[0], p[1], p[2], p[3]}; }
    void Store(float* p) const {
        p[0] = x;
        p[1] = y;
        p[2] = z;
        p[3] = w;
    }
    CameraVec operator+(const CameraVec& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    CameraVec operator-(const CameraVec& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    CameraVec operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    CameraVec& operator+=(const CameraVec& o) { return *this = *this + o; }
    CameraVec& operator-=(const CameraVec& o) { return *this = *this - o; }
    float Dot3(const CameraVec& o) const { return x * o.x + y * o.y + z * o.z; }
    float LengthSq3() const { return Dot3(*this); }
    float Length3() const { return std::sqrt(LengthSq3()); }
    CameraVec Cross3(const CameraVec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x, 0.0f}; }
    // Unit length in x, y and z (w cleared); the zero vector when the length is zero or not finite.
    CameraVec Unit3() const {
        const float d = LengthSq3();
        if (!(d > 0.0f) || !std::isfinite(d)) return {};
        const float r = 1.0f / std::sqrt(d);
        return {x * r, y * r, z * r, 0.0f};
    }
    CameraVec NoW() const { return {x, y, z, 0.0f}; }
};

// Conversions between 16-bit angles, radians and degrees.
constexpr float kCameraUnitsToRadians = 9.58738e-05f;
constexpr float kCameraRadiansToUnits = 10430.378f;
constexpr float kCameraRadiansToDegrees = 57.295776f;
constexpr float kCameraDegreesToRadians = 0.017453292f;

// The unset control value of the stage data: fields of view -1000, points at the start-up value of a
// position not set yet (`CameraUnsetPosition`).
constexpr float kCameraUnsetFov = -1000.0f;
inline CameraVec CameraUnsetVec() {
    return {CameraUnsetPosition.x, CameraUnsetPosition.y, CameraUnsetPosition.z, CameraUnsetPosition.w};
}
// True when the vector differs from the unset vector by more than 2^-16 in any lane.
inline bool CameraIsSetVec(const CameraVec& v) {
    constexpr float kEps = 1.0f / 65536.0f;
    const CameraVec u = CameraUnsetVec();
    return std::fabs(v.x - u.x) > kEps || std::fabs(v.y - u.y) > kEps || std::fabs(v.z - u.z) > kEps ||
           std::fabs(v.w - u.w) > kEps;
}

// The vector turned about the y axis by a 16-bit angle (the yaw convention atan2(x, z): (0, 0, 1) turned by
// a is (sin a, 0, cos a)), and about the x axis by a 16-bit elevation ((0, 0, -1) pitched up by a positive
// angle gains a positive y). w is kept.
CameraVec RotateVectorY16(const CameraVec& v, int32_t angle);
CameraVec RotateVectorPitch16(const CameraVec& v, int32_t angle);
