// The billiards camera and the one task that moves it, and the camera's framing routines, which the battle
// framing and rolling cameras use as well: fit an eye on its line of sight so that a set of points fills the
// picture inside screen margins, and push a point out of a sphere.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "src/camera/camera_base.h"
#include "src/minigame/05Billiard/billiard_task.h"
#include "src/minigame/05Billiard/billiard_view_fit.h"

// The screen the margins are measured on, in pixels.
constexpr float kBilliardFitScreenWidth = 1280.0f;
constexpr float kBilliardFitScreenHeight = 720.0f;
// The distance answered when there is nothing to fit.
constexpr float kBilliardFitNoPoints = 9999.0f;

// Moves the eye along its line toward the look point by the distance that brings every point just inside the
// picture: a vertical field of view of fov radians on the 16:9 screen, keeping margins pixels (left, top,
// right, bottom) free. Returns the distance moved (negative: backward, away from the look point) and writes
// the new eye; without points (or with eye and look point on top of each other) returns 9999 and the eye as
// it was. The fit is the table view's own, with each point a ball of no radius.
inline float FitCameraEyeToPoints(const float (*points)[4], uint32_t count, const float eye[4],
                                  const float look[4], float fov, const float margins[4], float outEye[4]) {
    using mng_billiard::BVec4;
    for (int i = 0; i < 4; ++i) outEye[i] = eye[i];
    const BVec4 e{eye[0], eye[1], eye[2], 0.0f};
    const BVec4 t{look[0], look[1], look[2], 0.0f};
    const BVec4 axis = t - e;
    const float length = mng_billiard::Length3(axis);
    if (count == 0 || points == nullptr || !(length > 1e-6f) || !(fov > 0.0f)) return kBilliardFitNoPoints;
    constexpr uint32_t kChunk = 64;
    BVec4 spheres[kChunk];
    const mng_billiard::ViewMargins m{int32_t(margins[0]), int32_t(margins[1]), int32_t(margins[2]),
                                      int32_t(margins[3])};
    // The nearest fit over every point: larger sets are fitted a chunk at a time.
    float move = 0.0f;
    for (uint32_t first = 0; first < count; first += kChunk) {
        const uint32_t n = std::min(kChunk, count - first);
        for (uint32_t i = 0; i < n; ++i) spheres[i] = {points[first + i][0], points[first + i][1], points[first + i][2], 0.0f};
        const BVec4 fitted = mng_billiard::FitViewDistance(spheres, int32_t(n), e, t, fov, m);
        const float d = mng_billiard::Dot3(fitted - e, axis) / length;
        if (first == 0 || d < move) move = d;
    }
    const BVec4 moved = e + axis * (move / length);
    outEye[0] = moved.x, outEye[1] = moved.y, outEye[2] = moved.z;
    return move;
}

// Moves the point straight away from the centre until it lies at least the minimum distance from it; a
// point on the centre has no way out of its own and goes up.
inline void PushPointOut(float point[4], const float centre[4], float minimumDistance) {
    using mng_billiard::BVec4;
    const BVec4 p{point[0], point[1], point[2], 0.0f};
    const BVec4 c{centre[0], centre[1], centre[2], 0.0f};
    const float length = mng_billiard::Length3(p - c);
    if (length >= minimumDistance) return;
    const BVec4 out = length > 1e-6f ? mng_billiard::ClampMinDistance(p, c, minimumDistance)
                                     : c + BVec4{0.0f, minimumDistance, 0.0f, 0.0f};
    point[0] = out.x, point[1] = out.y, point[2] = out.z;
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
