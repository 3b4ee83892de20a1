/*
 * Builds the camera poses of the roulette table and hands them to the inherited blend as its two
 * ends. Fixed shots come from a table and apply at once, while the follow swing and the close-up
 * run over a set number of frames. StartFollow only starts the move; SetFollowPoses supplies its
 * poses and reads the move's progress to do so. Poses are relative to the camera's origin.
 */
#include "src/minigame/11Roulette/roulette_camera.h"

#include <cmath>

#include "src/minigame/11Roulette/roulette_task.h"
#include "src/minigame/11Roulette/roulette_task_wheel.h"

namespace mng_roulette {
namespace {

using mng_billiard::BilliardCameraPose;

struct ShotPoints {
    float eye[3];
    float lookAt[3];
};
// Indexed by shot number, so the order must match kRouletteShotTable, kRouletteShotWheel and
// kRouletteShotCloseUp.
constexpr ShotPoints kShots[3] = {
    {{-0.702f, 1.35f, -0.767f}, {-0.702f, 0.049f, 0.068f}},
    {{0.0f, 0.517f, -0.536f}, {0.0f, 0.025f, 0.003f}},
    {{-1.2f, 1.22f, 0.119f}, {-1.2f, -0.709f, 0.152f}},
};

// The follow shot looks at the middle of the pocket, on the pocket ring.
constexpr float kHalfPocket = 0.08267349f;
constexpr float kPocketRing = 0.19695838f;
constexpr float kPocketHeight = 0.05032957f;
constexpr float kSwing = 0.19634955f;  // pi / 16
constexpr float kFollowRise = 1.0471976f;  // 60 degrees above the horizontal
constexpr float kFollowFar = 0.5f;
constexpr float kFollowNear = 0.3f;

constexpr float kCloseUpEye[3] = {-2.195f, 0.251f, 0.307f};
constexpr float kCloseUpLookAt[3] = {-0.702f, -0.402f, 0.307f};
// Used for both the step back and the step up, which puts the eye 0.5 from the cell at 45 degrees.
constexpr float kCloseUpRise = 0.3535534f;

BilliardCameraPose Pose(const float eye[3], const float lookAt[3]) {
    BilliardCameraPose pose;
    for (int i = 0; i < 3; ++i) {
        pose.eye[i] = eye[i];
        pose.lookAt[i] = lookAt[i];
    }
    pose.eye[3] = pose.lookAt[3] = 0.0f;
    pose.up[0] = 0.0f, pose.up[1] = 1.0f, pose.up[2] = 0.0f, pose.up[3] = 0.0f;
    pose.fov = kRouletteShotFov;
    return pose;
}

}  // namespace

BilliardCameraPose RouletteShotPose(int32_t shot) {
    const ShotPoints& s = kShots[shot >= 0 && shot < 3 ? shot : 0];
    return Pose(s.eye, s.lookAt);
}

CRouletteTaskCamera::CRouletteTaskCamera(mng_billiard::CBilliardCamera* camera) : CBilliardTaskCamera(camera) {
    m_precedence = kRouletteCameraTaskPrecedence;
    // Shot 0 from the very first frame, with nothing to move.
    m_blend.from = m_blend.to = RouletteShotPose(kRouletteShotTable);
    Start(1, 1, 1, 1);
}

void CRouletteTaskCamera::ShowShot(int32_t s) {
    m_blend.from = m_blend.to = RouletteShotPose(s);
    Start(1, 1, 1, 1);
}

void CRouletteTaskCamera::CutToShot(int32_t s) {
    // shot records cuts only; ShowShot and the two moves leave it unchanged.
    if (shot == s) return;
    const BilliardCameraPose to = RouletteShotPose(s);
    // From what the camera shows now; the pose applies at once, since the move is already at its end.
    BilliardCameraPose from = to;
    const BilliardCameraPose now = CurrentPose();
    for (int i = 0; i < 4; ++i) {
        // m_wantEye includes the origin and poses do not, so it is taken off. Without a camera the
        // blend's own pose serves.
        from.eye[i] = m_camera != nullptr ? m_camera->m_wantEye[i] - m_camera->m_origin[i] : now.eye[i];
        from.lookAt[i] = m_camera != nullptr ? m_camera->m_wantLookAt[i] - m_camera->m_origin[i] : now.lookAt[i];
    }
    m_blend.from = from;
    m_blend.to = to;
    Start(1, 1, 1, 1);
    shot = s;
}

void CRouletteTaskCamera::StartFollow() { Start(0, kRouletteFollowFrames, 1, 1); }

void CRouletteTaskCamera::SetFollowPoses(float wheelAngle, int32_t resultNumber) {
    const int32_t pocket = WheelNumberToPocket[PocketMod(resultNumber)];
    // A pocket begins at its separator; the half pocket moves the angle to its middle.
    const float theta = wheelAngle + float(pocket) * kRoulettePocketAngle + kHalfPocket;
    const float lookAt[3] = {std::cos(theta) * kPocketRing, kPocketHeight, -std::sin(theta) * kPocketRing};
    // The eye passes from pi / 32 on one side of the pocket at fraction 0 to pi / 32 on the other
    // at 1. Both poses share this angle, so the blend itself only shortens the distance.
    const float phi = theta - (GetFraction() - 0.5f) * kSwing;
    const float flat = std::cos(kFollowRise), rise = std::sin(kFollowRise);
    const auto eyeAt = [&](float distance, float out[3]) {
        out[0] = lookAt[0] + std::cos(phi) * flat * distance;
        out[1] = lookAt[1] + rise * distance;
        out[2] = lookAt[2] - std::sin(phi) * flat * distance;
    };
    float far[3], near[3];
    eyeAt(kFollowFar, far);
    eyeAt(kFollowNear, near);
    m_blend.from = Pose(far, lookAt);
    m_blend.to = Pose(near, lookAt);
}

void CRouletteTaskCamera::PrepareCloseUp(const float cell[3]) {
    const float eye[3] = {cell[0] - kCloseUpRise, cell[1] + kCloseUpRise, cell[2]};
    m_blend.from = Pose(kCloseUpEye, kCloseUpLookAt);
    m_blend.to = Pose(eye, cell);
    // The last 0 leaves the move prepared but not running.
    Start(0, kRouletteCloseUpFrames, 1, 0);
}

}  // namespace mng_roulette
