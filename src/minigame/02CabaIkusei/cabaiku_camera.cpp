/*
 * Moves a camera between numbered fixed views in one of two modes. With the move flag clear, the
 * goal vectors hold a destination and each update closes a share of the gap to it. With the flag
 * set, the same vectors hold a per-frame step, added until the frame count runs out. Code that
 * changes the flag must therefore refill both vectors, as the snap, blend and move calls do.
 * Follow swings the eye around the target directly and leaves the goals alone.
 */
#include "src/minigame/02CabaIkusei/cabaiku_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "src/action/action_frame_double_step.h"
#include "src/action/action_manager.h"

namespace {
namespace cabaiku_camera {

constexpr uint32_t kFrozenGameMode = 19;
constexpr float kMinSideways = 0.017452406f;  // sin 1 degree

// An index outside the table, such as -1, falls back to entry 0, so callers need no check of their
// own.
const CabaikuCameraPresetEntry& Preset(int32_t n) {
    return CabaikuCameraPreset[n >= 0 && n < kCabaikuCameraPresets ? n : 0];
}
void Copy(float* out, const float* in) { std::memcpy(out, in, 4 * sizeof(float)); }

}  // namespace cabaiku_camera
}  // namespace

// Sets the fourth component to 0, since the copies take four floats.
#define CABAIKU_PRESET(ex, ey, ez, tx, ty, tz) {{ex, ey, ez, 0.0f}, {tx, ty, tz, 0.0f}}
const CabaikuCameraPresetEntry CabaikuCameraPreset[kCabaikuCameraPresets] = {
    CABAIKU_PRESET(14.248f, 2.048f, -4.151f, 16.004f, 1.890f, -4.889f),
    CABAIKU_PRESET(0.935f, 1.603f, -23.243f, -0.038f, 1.580f, -24.962f),
    CABAIKU_PRESET(-0.110f, 1.018f, -20.108f, -0.626f, 1.010f, -25.214f),
    CABAIKU_PRESET(0.666f, 1.772f, -23.282f, -0.065f, 1.623f, -24.801f),
    CABAIKU_PRESET(0.037f, 1.772f, -24.616f, -0.028f, 1.759f, -24.922f),
    CABAIKU_PRESET(0.130f, 1.751f, -24.637f, -0.010f, 1.745f, -24.885f),
    CABAIKU_PRESET(0.019f, 1.726f, -24.555f, -0.030f, 1.715f, -24.933f),
    CABAIKU_PRESET(0.137f, 1.689f, -24.722f, 0.011f, 1.672f, -24.875f),
    CABAIKU_PRESET(0.030f, 1.704f, -24.412f, -0.043f, 1.715f, -24.951f),
    CABAIKU_PRESET(0.026f, 1.640f, -23.465f, -0.065f, 1.658f, -25.004f),
    CABAIKU_PRESET(0.334f, 1.954f, -24.620f, -0.028f, 1.871f, -24.937f),
    CABAIKU_PRESET(0.246f, 1.751f, -24.520f, -0.052f, 1.733f, -24.915f),
    CABAIKU_PRESET(0.459f, 1.696f, -24.725f, 0.083f, 1.685f, -24.962f),
    CABAIKU_PRESET(0.415f, 1.685f, -24.629f, 0.000f, 1.621f, -24.980f),
    CABAIKU_PRESET(0.315f, 1.612f, -24.437f, -0.053f, 1.546f, -24.983f),
    CABAIKU_PRESET(0.458f, 1.611f, -24.554f, 0.124f, 1.506f, -24.844f),
    CABAIKU_PRESET(0.068f, 1.053f, -24.382f, -0.047f, 1.041f, -24.815f),
    CABAIKU_PRESET(0.247f, 1.145f, -24.441f, -0.058f, 1.073f, -24.782f),
    CABAIKU_PRESET(0.314f, 1.281f, -24.429f, 0.085f, 1.180f, -24.807f),
    CABAIKU_PRESET(-1.080f, 0.891f, -24.204f, 0.016f, 0.316f, -25.059f),
    CABAIKU_PRESET(-1.068f, 1.226f, -24.213f, 0.104f, 0.997f, -25.127f),
    CABAIKU_PRESET(1.067f, 1.287f, -24.457f, 0.018f, 1.176f, -24.974f),
    CABAIKU_PRESET(0.520f, 1.750f, -23.955f, -0.014f, 1.670f, -24.998f),
    CABAIKU_PRESET(-8.145f, 1.865f, 4.527f, -4.444f, 1.748f, 1.719f),
    // 24-26 repeat the office view.
    CABAIKU_PRESET(14.248f, 2.048f, -4.151f, 16.004f, 1.890f, -4.889f),
    CABAIKU_PRESET(14.248f, 2.048f, -4.151f, 16.004f, 1.890f, -4.889f),
    CABAIKU_PRESET(14.248f, 2.048f, -4.151f, 16.004f, 1.890f, -4.889f),
};
#undef CABAIKU_PRESET

CCameraCabaiku::CCameraCabaiku() {
    cabaiku_camera::Copy(m_goalEye, m_eye);
    cabaiku_camera::Copy(m_goalTarget, m_target);
    SetFov(kCabaikuCameraFov);
    SnapToPreset(0);
}

CCameraCabaiku::~CCameraCabaiku() = default;

// Sets view and goal alike, so the next Update has no gap to close; a move in progress is dropped.
void CCameraCabaiku::SnapToPreset(int32_t n) {
    const CabaikuCameraPresetEntry& p = cabaiku_camera::Preset(n);
    m_modeFlags &= ~kCabaikuCameraMoveMode;
    m_blendRate = kCabaikuCameraBlendRate;
    cabaiku_camera::Copy(m_goalEye, p.eye);
    cabaiku_camera::Copy(m_goalTarget, p.target);
    cabaiku_camera::Copy(m_eye, p.eye);
    cabaiku_camera::Copy(m_target, p.target);
}

// Leaves eye and target where they are: the blend starts from the current view, even one halfway
// through a move.
void CCameraCabaiku::BlendToPreset(int32_t n, float rate) {
    const CabaikuCameraPresetEntry& p = cabaiku_camera::Preset(n);
    m_modeFlags &= ~kCabaikuCameraMoveMode;
    m_blendRate = rate;
    cabaiku_camera::Copy(m_goalEye, p.eye);
    cabaiku_camera::Copy(m_goalTarget, p.target);
}

void CCameraCabaiku::MoveToPreset(int32_t from, int32_t to, int32_t frames) {
    const CabaikuCameraPresetEntry& a = cabaiku_camera::Preset(from);
    const CabaikuCameraPresetEntry& b = cabaiku_camera::Preset(to);
    m_modeFlags |= kCabaikuCameraMoveMode;
    // A move of no frames lands at once.
    const int32_t n = std::max(frames, 1);
    m_remainingFrames = n;
    cabaiku_camera::Copy(m_eye, a.eye);
    cabaiku_camera::Copy(m_target, a.target);
    // The goals become steps here: from preset 0 to 1 in 10 frames, eye x changes by (0.935 -
    // 14.248) / 10 = -1.3313 a frame.
    for (int32_t k = 0; k < 4; ++k) {
        m_goalEye[k] = (b.eye[k] - a.eye[k]) / float(n);
        m_goalTarget[k] = (b.target[k] - a.target[k]) / float(n);
    }
}

// Tilts the eye up or down around the target at an unchanged distance. In blend mode later updates
// draw it back towards its goal.
void CCameraCabaiku::Follow(int32_t angle) {
    float dir[4] = {m_eye[0] - m_target[0], m_eye[1] - m_target[1], m_eye[2] - m_target[2], 0.0f};
    const float distance = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    if (distance <= 0.0f) return;
    for (int32_t k = 0; k < 3; ++k) dir[k] /= distance;
    // The frame's horizontal axis: perpendicular to the view direction and the vertical.
    float axis[4] = {dir[2], 0.0f, -dir[0], 0.0f};
    const float axisLength = std::sqrt(axis[0] * axis[0] + axis[2] * axis[2]);
    // Zero when the eye is straight above or below the target, which leaves no horizontal axis to
    // derive.
    if (axisLength <= 0.0f) return;
    axis[0] /= axisLength;
    axis[2] /= axisLength;
    float rotated[4];
    RotateAroundAxis(rotated, dir, axis, angle);
    // A turn ending within about one degree of the vertical is dropped and the old eye kept, so
    // the next call still has an axis.
    if (std::fabs(rotated[0]) <= cabaiku_camera::kMinSideways && std::fabs(rotated[2]) <= cabaiku_camera::kMinSideways)
        return;
    for (int32_t k = 0; k < 3; ++k) m_eye[k] = m_target[k] + rotated[k] * distance;
}

void CCameraCabaiku::Update() {
    // The frame count stops too, so a move resumes where it stood.
    if (g_pActionManager != nullptr && g_pActionManager->m_gameMode == cabaiku_camera::kFrozenGameMode) return;
    const int32_t step = FrameDoubleStep != 0 ? 2 : 1;
    if ((m_modeFlags & kCabaikuCameraMoveMode) != 0) {
        if (m_remainingFrames <= 0) return;
        // Keeps a doubled frame from overshooting: 5 remaining frames are taken as 2, 2 and 1.
        const int32_t k = std::min(m_remainingFrames, step);
        for (int32_t i = 0; i < 3; ++i) {
            m_eye[i] += float(k) * m_goalEye[i];
            m_target[i] += float(k) * m_goalTarget[i];
        }
        m_remainingFrames -= k;
        return;
    }
    // A rate of 0.6 on a doubled frame gives 1.2, cut to 1 so that the view lands on the goal, not
    // past it.
    const float t = std::min(1.0f, m_blendRate * float(step));
    for (int32_t i = 0; i < 3; ++i) {
        m_eye[i] += (m_goalEye[i] - m_eye[i]) * t;
        m_target[i] += (m_goalTarget[i] - m_target[i]) * t;
    }
}
