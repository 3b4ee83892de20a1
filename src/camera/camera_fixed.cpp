/*
 * Frames the player from two control points, with the guide line deciding which point, or what mix
 * of both, is used. The setters fill in points and line; Enter then passes the line through the
 * camera's area and sets up the view, and Update moves that view from there. Both cameras count
 * m_blendFrames down themselves, one per unfrozen update, and read zero as no blend running.
 */
#include "src/camera/camera_fixed.h"

#include <cmath>
#include <cstring>

#include "src/camera/camera_collision.h"
#include "src/camera/camera_guide.h"
#include "src/camera/camera_math.h"

namespace {
namespace camera_fixed {

void SetPair(float (*line)[4], const float* a, const float* b) {
    std::memcpy(line[0], a, sizeof(float) * 4);
    std::memcpy(line[1], b, sizeof(float) * 4);
}

}  // namespace camera_fixed
}  // namespace

CCameraTwoPoint::CCameraTwoPoint() {
    // Both points start with the unset marks instead of zeros, since a zero would read as a real
    // position.
    for (uint32_t i = 0; i < kPoints; ++i) {
        m_pointFov[i] = kCameraUnsetFov;
        CameraUnsetVec().Store(m_pointEye[i]);
        CameraUnsetVec().Store(m_pointTarget[i]);
    }
}

void CCameraTwoPoint::OnNotify() {}

// Indices beyond the two control points are ignored.
void CCameraTwoPoint::SetPointFov(uint32_t index, float degrees) {
    if (index < kPoints) m_pointFov[index] = degrees;
}
void CCameraTwoPoint::SetPointEye(uint32_t index, const float* position) {
    if (index < kPoints) std::memcpy(m_pointEye[index], position, sizeof m_pointEye[index]);
}
void CCameraTwoPoint::SetPointTarget(uint32_t index, const float* position) {
    if (index < kPoints) std::memcpy(m_pointTarget[index], position, sizeof m_pointTarget[index]);
}
void CCameraTwoPoint::SetLinePoint(uint32_t index, const float* point) {
    if (index == 0) std::memcpy(m_lineA, point, sizeof m_lineA);
    if (index == 1) std::memcpy(m_lineB, point, sizeof m_lineB);
}

void CCameraTwoPoint::EnterBlended() {
    if (MayBlend() != 0) StartBlendFromPrevious();
}

// ---- fixed camera

void CCameraFixed::Enter() {
    m_blendFrames = 0;
    SyncHeadingFromPrevious();
    m_chosen = 0;
    // With fewer than two points the choice stays at point 0 and the guide line is not consulted.
    if (m_pointCount > 1) {
        float line[2][4];
        camera_fixed::SetPair(line, m_lineA, m_lineB);
        CameraGuidePointsFromArea(m_areaId, line, 2);
        SetLinePoint(0, line[0]);
        SetLinePoint(1, line[1]);
        float follow[4], f[4];
        GetFollowPoint(follow);
        ClosestPointOnLine(f, follow, m_lineA, m_lineB);
        // The half of the line next to A takes point 1. On a line of length 10, a player whose
        // nearest point lies 3 from A gives 0.3 and point 1; 7 from A gives 0.7 and point 0.
        // Testing ab first avoids a division by zero when A and B coincide.
        const float ab = (CameraVec::Load(m_lineA) - CameraVec::Load(m_lineB)).Length3();
        const float af = (CameraVec::Load(m_lineA) - CameraVec::Load(f)).Length3();
        // Strictly below one half: a player at the middle keeps point 0.
        m_chosen = ab > 0.0f && af / ab < 0.5f ? 1 : 0;
    }
    SetEye(m_pointEye[m_chosen]);
    SetTarget(m_pointTarget[m_chosen]);
    SetFovDegrees(m_pointFov[m_chosen]);
}

void CCameraFixed::Update() {
    if (IsFrozen() != 0 || m_blendFrames == 0) return;
    const CameraVec c = CameraVec::Load(m_pointEye[m_chosen]);
    CameraVec d = CameraVec::Load(m_pointTarget[m_chosen]);
    float follow[4];
    GetFollowPoint(follow);
    const CameraVec e = CameraVec::Load(follow) - c, f = d - c;
    const float el = e.Length3(), fl = f.Length3();
    // The aim keeps the control point's direction and takes its distance from the player. With the
    // configured target 4 ahead and the player 6 away, the aim lies 6 ahead. A player behind the
    // eye or nearer than 0.5 leaves the configured target as it is.
    if (e.Dot3(f) > 1.0f / 65536.0f && el >= 0.5f && fl > 0.0f) d = c + f * (el / fl);
    // The sweep waits for the last blend step. Later updates return early, so the target set here
    // is the one that stays.
    if (m_blendFrames == 1) {
        float from[4], to[4];
        c.NoW().Store(from);
        d.NoW().Store(to);
        float at[4];
        const bool didHit = CameraSweepSphere(at, from, to, kFixedCameraSweepRadius, kFixedCameraSweepMask, nullptr, nullptr);
        const CameraVec hit = CameraVec::Load(at);
        if (didHit && (hit - c).LengthSq3() > kFixedCameraSweepRadius) d = hit;
    }
    SetFovDegrees(StepBlend(GetFovDegrees(), m_pointFov[m_chosen], m_blendFrames));
    float eye[4], target[4], goal[4];
    std::memcpy(eye, m_eye, sizeof eye);
    std::memcpy(target, m_target, sizeof target);
    StepBlendVec(eye, m_pointEye[m_chosen], m_blendFrames);
    d.NoW().Store(goal);
    StepBlendVec(target, goal, m_blendFrames);
    SetEye(eye);
    SetTarget(target);
    --m_blendFrames;
}

// ---- straight camera

void CCameraStraight::Enter() {
    m_blendFrames = 0;
    SyncHeadingFromPrevious();
    float line[2][4];
    camera_fixed::SetPair(line, m_lineA, m_lineB);
    CameraGuidePointsFromArea(m_areaId, line, 2);
    SetLinePoint(0, line[0]);
    SetLinePoint(1, line[1]);
    // Starting the smoothed point at the player keeps the first view from trailing in from an old
    // position.
    GetFollowPoint(m_smoothed);
    UpdateWithFullFollow();
}

void CCameraStraight::Update() {
    if (IsFrozen() != 0) return;
    float follow[4];
    GetFollowPoint(follow);
    FollowTarget(m_smoothed, follow, m_smoothed, m_followRate);
    const float t = CameraLineParameter(m_smoothed, m_lineA, m_lineB);
    // The same t weights field of view, eye and target, so they stay in step: at t = 0.25, fields
    // of 40 and 60 give 45.
    const float fov = (1.0f - t) * m_pointFov[0] + t * m_pointFov[1];
    float eye[4], target[4];
    (CameraVec::Load(m_pointEye[0]) * (1.0f - t) + CameraVec::Load(m_pointEye[1]) * t).NoW().Store(eye);
    (CameraVec::Load(m_pointTarget[0]) * (1.0f - t) + CameraVec::Load(m_pointTarget[1]) * t).NoW().Store(target);
    if (m_blendFrames == 0) {
        SetFovDegrees(fov);
        SetEye(eye);
        SetTarget(target);
        return;
    }
    // The goal is worked out anew from the player on each step, so the blend heads for a moving
    // view.
    SetFovDegrees(StepBlend(GetFovDegrees(), fov, m_blendFrames));
    float e[4], g[4];
    std::memcpy(e, m_eye, sizeof e);
    std::memcpy(g, m_target, sizeof g);
    StepBlendVec(e, eye, m_blendFrames);
    StepBlendVec(g, target, m_blendFrames);
    SetEye(e);
    SetTarget(g);
    --m_blendFrames;
}
