/*
 * Searches a Bezier curve for the eye position on each update, starting from the parameter the
 * last update left in m_curve. Enter picks a starting end of the curve; Update then refines the
 * parameter and passes the resulting eye and field of view to SetOrStep. The search is local, so
 * where several points lie at the wanted distance, the stored parameter decides which one is
 * found.
 */
#include "src/camera/camera_chase.h"

#include <algorithm>

#include "src/camera/camera_math.h"

CCameraChase::CCameraChase() : CCameraGuideLine(kCameraKindChase, kMaxPoints, true, 2) {}

void CCameraChase::EvaluateCurve(float t, float* fov, float* eye, float* target) const {
    const uint32_t n = std::min(m_pointCount, kMaxPoints);
    float f[kMaxPoints] = {};
    CameraVec e[kMaxPoints], g[kMaxPoints];
    for (uint32_t i = 0; i < n; ++i) {
        f[i] = m_pointFov[i];
        e[i] = CameraVec::Load(m_pointEye[i]);
        g[i] = CameraVec::Load(m_pointTarget[i]);
    }
    // Blending in place works because slot j reads slot j + 1 before that one is overwritten.
    // Fields of view 10, 20, 40 at t = 0.5 become 15, 30 and then 22.5.
    for (uint32_t left = n; left > 1; --left) {
        for (uint32_t j = 0; j + 1 < left; ++j) {
            f[j] += (f[j + 1] - f[j]) * t;
            e[j] += (e[j + 1] - e[j]) * t;
            g[j] += (g[j + 1] - g[j]) * t;
        }
    }
    if (fov != nullptr) *fov = n > 0 ? f[0] : 0.0f;
    if (eye != nullptr) (n > 0 ? e[0] : CameraVec{}).Store(eye);
    if (target != nullptr) (n > 0 ? g[0] : CameraVec{}).Store(target);
}

void CCameraChase::Enter() {
    BeginEnter();
    GetFollowPoint(m_target);
    m_target[3] = 0.0f;
    // Start at the curve end nearer to the player.
    float e0[4], e1[4];
    EvaluateCurve(0.0f, nullptr, e0, nullptr);
    EvaluateCurve(1.0f, nullptr, e1, nullptr);
    const CameraVec t = CameraVec::Load(m_target);
    m_curve = (CameraVec::Load(e0) - t).LengthSq3() <= (CameraVec::Load(e1) - t).LengthSq3() ? 0.0f : 1.0f;
    UpdateWithFullFollow();
}

void CCameraChase::Update() {
    if (IsFrozen() != 0) return;
    float follow[4];
    GetFollowPoint(follow);
    FollowTarget(m_target, follow, m_target, m_followRate);
    const CameraVec target = CameraVec::Load(m_target);

    float t = m_curve;
    float u[4];
    EvaluateCurve(t, nullptr, u, nullptr);
    float s = 0.01f;
    // At the far end a forward step would be clamped away, so the search starts backwards.
    if (t + 0.01f <= 0.0f || t + 0.01f >= 1.0f) s = -0.01f;
    const float want = m_distance * m_distance;
    float fov = 0.0f, v[4] = {}, g[4] = {};
    EvaluateCurve(t, &fov, v, g);
    for (int i = 0; i < 256; ++i) {
        t = std::clamp(t + s, 0.0f, 1.0f);
        EvaluateCurve(t, &fov, v, g);
        const float j = (target - CameraVec::Load(v)).LengthSq3();
        const float k = (target - CameraVec::Load(u)).LengthSq3();
        if (want == j) break;
        // Keep going while the distance moves toward the wanted one; otherwise turn back at half the step.
        const bool onWay = want < j ? j < k : j > k;
        // Passing the wanted distance, or being stuck at a curve end, also lands here, so the
        // steps shrink: 0.01, -0.005, 0.0025.
        if (!onWay) s = -0.5f * s;
        for (int c = 0; c < 4; ++c) u[c] = v[c];
    }
    m_curve = t;
    // Replaces the height only after the search, which measured against the followed target.
    if (CameraIsSetVec(CameraVec::Load(g))) {
        m_targetOffset[1] = g[1];
        m_target[1] = g[1];
    }
    v[3] = 0.0f;
    SetOrStep(fov, v);
}
