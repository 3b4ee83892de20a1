/*
 * Chooses an eye point, look-at point and field of view for the current mode and applies them to
 * the base camera on each update. Most modes give their points in the owner's board frame, while
 * the overview and play-again modes use world coordinates. The award mode also moves with m_blend
 * and fills the action manager's view focus. Modes can be set directly or stacked with a push and
 * pop pair.
 */
#include "src/minigame/04Darts/darts_camera.h"

#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/minigame/04Darts/darts_dart.h"
#include "src/minigame/04Darts/darts_manager.h"

namespace MGDarts {

namespace {

void InFrame(const DartsMatrix& frame, float x, float y, float z, float out[4]) {
    // The fourth component of 1 marks a position, so the frame's translation applies to it.
    const float point[4] = {x, y, z, 1.0f};
    frame.Transform(point, out);
}

void World(float x, float y, float z, float out[4]) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = 1.0f;
}

}  // namespace

void MGDartsCamera::PushMode(int32_t mode) {
    if (m_modeDepth >= kDartsCameraModeStack) {
        vqd::debug_print("darts: the camera mode stack is full\n");
        return;
    }
    // The mode being left is saved, and the blend restarts at 0 so that an award view begins from
    // its first position. PopMode restores the mode but not the blend.
    m_modeStack[m_modeDepth++] = m_mode;
    m_mode = mode;
    m_blend = 0.0f;
}

void MGDartsCamera::PopMode() {
    if (m_modeDepth <= 0) return;
    m_mode = m_modeStack[--m_modeDepth];
}

void MGDartsCamera::Compute(float eye[4], float target[4], float* fovDegrees) const {
    // Without an owner the identity frame is used, so board points are then taken as world points.
    const DartsMatrix frame = m_owner != nullptr ? m_owner->m_boardFrame : DartsMatrix::Identity();
    *fovDegrees = 50.0f;
    switch (m_mode) {
    case kCameraOverview:
        World(2.641f, 1.721f, -3.77f, eye);
        World(3.632f, 1.733f, -2.942f, target);
        break;
    case kCameraAiming: {
        // The view follows the aim only part of the way from the sway centre.
        const float* aim = m_owner != nullptr ? m_owner->m_aimPoint : nullptr;
        const float* centre = m_owner != nullptr ? m_owner->m_aimCentre : nullptr;
        // An aim 0.1 away from the sway centre moves the look-at point by only 0.04.
        const float dx = aim != nullptr ? 0.4f * (aim[0] - centre[0]) : 0.0f;
        const float dy = aim != nullptr ? 0.4f * (aim[1] - centre[1]) : 0.0f;
        const float dz = aim != nullptr ? 0.4f * (aim[2] - centre[2]) : 0.0f;
        InFrame(frame, 0.0f, 0.0f, 5.08f, eye);
        InFrame(frame, dx, dy, dz, target);
        *fovDegrees = 5.2032518f;
        break;
    }
    case kCameraMovieTest:
        InFrame(frame, 0.089f, 0.419f, 0.561f, eye);
        InFrame(frame, 0.007f, 0.542f, 0.117f, target);
        break;
    case kCameraAward: {
        // At blend 0 the eye is 0.65 straight out from the frame origin, looking at it. At 1 it is
        // at (0.163, 0.177, 0.493), looking at a raised point. Halfway, the eye's z is 0.2465 +
        // 0.325 = 0.5715.
        const float t = m_blend;
        InFrame(frame, t * 0.163f, t * 0.177f, t * 0.493f + (1.0f - t) * 0.65f, eye);
        InFrame(frame, t * 0.021f, t * 0.486f, t * 0.187f, target);
        break;
    }
    case kCameraMotionTest:
        InFrame(frame, 1.404f, -0.619f, 0.477f, eye);
        InFrame(frame, -0.55f, -0.925f, 3.382f, target);
        break;
    case kCameraPlayAgain:
        World(2.641f, 1.72f, -3.769f, eye);
        World(0.0f, 0.409f, 0.0f, target);
        *fovDegrees = 33.118f;
        break;
    default:
        InFrame(frame, 0.0f, 0.0f, 2.73f, eye);
        InFrame(frame, 0.0f, 0.0f, 0.0f, target);
        break;
    }
}

void MGDartsCamera::Update() {
    float eye[4], target[4], fov = 50.0f;
    Compute(eye, target, &fov);
    if (m_mode == kCameraAward && g_pActionManager != nullptr) {
        const DartsMatrix frame = m_owner != nullptr ? m_owner->m_boardFrame : DartsMatrix::Identity();
        CActionManager::ViewFocus& focus = g_pActionManager->m_viewFocus;
        for (int32_t i = 0; i < 2; ++i)
            InFrame(frame, kAwardFocusPoints[i][0], kAwardFocusPoints[i][1], kAwardFocusPoints[i][2], focus.points[i]);
        // The direction is passed on as it is, not through the board frame, with a fourth
        // component of 0.
        const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        for (int32_t i = 0; i < 4; ++i) focus.direction[i] = up[i];
    }
    SetFovDegrees(fov);
    EntityVec4 position;
    position.x = eye[0];
    position.y = eye[1];
    position.z = eye[2];
    position.w = 1.0f;
    SetPosition(position);
    SetTarget(target);
}

}  // namespace MGDarts
