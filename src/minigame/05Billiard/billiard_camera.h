// The billiards camera's framing routines, which the battle framing and rolling cameras use as well: fit an
// eye on its line of sight so that a set of points fills the picture inside screen margins, and push a point
// out of a sphere. Minimal for now: the billiards game has no code; these routines are what others call.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// The screen the margins are measured on, in pixels.
constexpr float kBilliardFitScreenWidth = 1280.0f;
constexpr float kBilliardFitScreenHeight = 720.0f;
// The distance answered when there is nothing to fit.
constexpr float kBilliardFitNoPoints = 9999.0f;

// Moves the eye along its line toward the look point by the distance that brings every point just inside the
// picture: a vertical field of view of fov radians on the 16:9 screen, keeping margins pixels (left, top,
// right, bottom) free. Returns the distance moved (negative: backward, away from the look point) and writes
// the new eye; without points (or with eye and look point on top of each other) returns 9999 and the eye as
// it was.
inline float FitCameraEyeToPoints(const float (*points)[4], uint32_t count, const float eye[4],
                                  const float look[4], float fov, const float margins[4], float outEye[4]) {
    for (int i = 0; i < 4; ++i) outEye[i] = eye[i];
    float f[3] = {look[0] - eye[0], look[1] - eye[1], look[2] - eye[2]};
    const float length = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    if (count == 0 || points == nullptr || !(length > 1e-6f) || !(fov > 0.0f)) return kBilliardFitNoPoints;
    for (float& c : f) c /= length;
    // Side and up axes of the view; a view straight up or down takes the x axis as its side.
    float r[3] = {-f[2], 0.0f, f[0]};
    const float side = std::sqrt(r[0] * r[0] + r[2] * r[2]);
    if (side > 1e-6f) {
        r[0] /= side;
        r[2] /= side;
    } else {
        r[0] = 1.0f;
        r[2] = 0.0f;
    }
    const float u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
    const float focal = kBilliardFitScreenHeight * 0.5f / std::tan(fov * 0.5f);
    // The room from the centre of the screen to each edge inside its margin, at least a pixel.
    const float left = std::max(kBilliardFitScreenWidth * 0.5f - margins[0], 1.0f) / focal;
    const float top = std::max(kBilliardFitScreenHeight * 0.5f - margins[1], 1.0f) / focal;
    const float right = std::max(kBilliardFitScreenWidth * 0.5f - margins[2], 1.0f) / focal;
    const float bottom = std::max(kBilliardFitScreenHeight * 0.5f - margins[3], 1.0f) / focal;
    float move = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const float d[3] = {points[i][0] - eye[0], points[i][1] - eye[1], points[i][2] - eye[2]};
        const float x = d[0] * r[0] + d[1] * r[1] + d[2] * r[2];
        const float y = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
        const float z = d[0] * f[0] + d[1] * f[1] + d[2] * f[2];
        // The least depth at which the point stays inside both pairs of edges.
        const float depth = std::max(x >= 0.0f ? x / right : -x / left, y >= 0.0f ? y / top : -y / bottom);
        const float allowed = z - depth;
        if (i == 0 || allowed < move) move = allowed;
    }
    for (int i = 0; i < 3; ++i) outEye[i] = eye[i] + f[i] * move;
    return move;
}

// Moves the point straight away from the centre until it lies at least the minimum distance from it; a
// point on the centre goes up.
inline void PushPointOut(float point[4], const float centre[4], float minimumDistance) {
    float d[3] = {point[0] - centre[0], point[1] - centre[1], point[2] - centre[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length >= minimumDistance) return;
    if (!(length > 1e-6f)) {
        d[0] = d[2] = 0.0f;
        d[1] = 1.0f;
    } else {
        for (float& c : d) c /= length;
    }
    for (int i = 0; i < 3; ++i) point[i] = centre[i] + d[i] * minimumDistance;
}
