// The billiards camera and the one task that moves it, and the camera's framing routines, which the battle
// framing and rolling cameras use as well: fit an eye on its line of sight so that a set of points fills the
// picture inside screen margins, and push a point out of a sphere.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "src/camera/camera_base.h"
#include "src/minigame/05Billiard/billiard_task.h"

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

namespace mng_billiard {

// Where the table stands in the world; every position the game hands the camera is table-local.
constexpr float kBilliardTableOrigin[4] = {0.769f, 0.01f, -6.675f, 0.0f};

// The billiards view. Its own eye, look-at, up and field of view are the wanted pose; the base keeps the pose
// the view is built from and takes it over in Update.
class CBilliardCamera : public CCameraBase {
public:
    CBilliardCamera();
    ~CBilliardCamera() override;
    // The table-local eye (eye - origin).
    EntityVec4* GetPosition(EntityVec4* out) override;
    // eye = origin + p.
    void SetPosition(const EntityVec4& position, int64_t arg1 = 0, int64_t arg2 = 0) override;
    void Update() override;
    // Only the camera's own field of view: the projection reads it back through GetFov.
    void SetFov(float radians) override;
    float GetFov() const override;
    void SetOrigin(const float origin[4]);

    float m_origin[4] = {};
    float m_wantEye[4] = {};
    float m_wantLookAt[4] = {};
    float m_wantUp[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float m_wantFov = kCameraDefaultFov;
};

// One end of a blend, table-local.
struct BilliardCameraPose {
    float eye[4] = {};
    float lookAt[4] = {};
    float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float fov = kCameraDefaultFov;
};

// A blend between two poses.
struct BilliardCameraBlend {
    uint32_t frame = 0;
    uint32_t length = 0;  // 0: no blend, the camera is left alone
    int32_t curve = 0;    // 1 ease-out, else linear
    int32_t running = 0;  // 1 while the blend advances by itself
    BilliardCameraPose from;
    BilliardCameraPose to;
};

constexpr int32_t kTaskCamera = 50001;

// Moves the billiards camera: every frame it writes the pose of its blend into the camera. The game's tasks
// write the two poses and start blends of a number of frames.
class CBilliardTaskCamera : public CBilliardTask<CBilliardTaskCamera> {
public:
    explicit CBilliardTaskCamera(CBilliardCamera* camera);
    // Stores the blend's frame (at most length), length, curve and running flag; the poses are written by
    // the caller.
    void Start(uint32_t frame, uint32_t length, int32_t curve, int32_t running);
    // Both poses at once (a view taken at once).
    void SetView(const float lookAt[4], const float eye[4], const float up[4]);
    void Apply(float t);
    void Finish() { m_blend.frame = m_blend.length; }
    void Run() { m_blend.running = 1; }
    void Pause() { m_blend.running = 0; }
    bool IsDone() const { return m_blend.frame >= m_blend.length; }
    // The table task's name for the same test: the blend has reached its length.
    bool IsTransitionDone() const { return IsDone(); }
    float GetFraction() const;
    void SetFraction(float x);
    // The pose shown now: the blend's two poses at its current fraction.
    BilliardCameraPose CurrentPose() const;
    // A blend of `frames` frames from the pose shown now to `to`.
    void BlendTo(const BilliardCameraPose& to, uint32_t frames, int32_t curve, int32_t running);
    // Shows `to` at once.
    void SnapTo(const BilliardCameraPose& to);
    void SaveState() { m_saved = m_blend; }
    void RestoreState() { m_blend = m_saved; }
    // The per-frame step.
    void Update() override;
    // The fraction of the blend the current frame stands for.
    float CurrentT() const;

    BilliardCameraBlend m_blend;
    BilliardCameraBlend m_saved;
    CBilliardCamera* m_camera;
};

}  // namespace mng_billiard
