#include "src/camera/camera_capture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/gs/debug_printf_at.h"
#include "src/camera/camera_collision.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_input.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_math.h"
#include "src/input_device_manager.h"
#include "src/mission/mission_flags.h"
#include "src/save_data/system_data.h"
#include "src/sixaxis_slot.h"
#include "src/util/collision_query.h"

namespace {
namespace camera_capture {

constexpr uint32_t kGroundMask = 0xFFFF;
constexpr float kGroundProbe = 100.0f;
// The field of view's range (16-bit angle units): wider than 20480 the projection degenerates.
constexpr int32_t kFovMin = 256;
constexpr int32_t kFovMax = 20480;
// The axis claims in their pairs: left stick x and y, right stick x and y, and the two further pairs.
constexpr uint32_t kAxisPairs[4] = {0x1u | 0x2u, 0x4u | 0x8u, 0x10u | 0x20u, 0x40u | 0x80u};
// The reset button: start on a pad; the skip key's bit while keyboard and mouse are in use with the keyboard's
// alternative layout. The layout setting alone does not move a pad's button.
constexpr uint32_t kResetPad = 0x100u;
constexpr uint32_t kResetKeyboardVariant = 0x2u;
uint32_t ResetButton() {
    return CameraKeyboardMouseActive() != 0 && CameraKeyboardLayoutVariant() != 0 ? kResetKeyboardVariant : kResetPad;
}

}  // namespace camera_capture
}  // namespace

void CCameraCapturePadListener::SetupMasks() {
    if (m_enabled == 0) return;
    // While the modifier is in use the camera reads every button and both axes of each of the four axis
    // pairs, whatever the listeners above it claimed.
    m_claim.buttons = -1;
    for (const uint32_t pair : camera_capture::kAxisPairs) m_claim.axes |= pair;
}

CCameraCapture::CCameraCapture() {
    m_kind = kCameraKindBase;
    m_orbitHeight = m_height;
    ApplyCaptureParameters();
    m_listener = new CCameraCapturePadListener();
    CActInputDeviceManager::AttachListener(0, m_listener, 7);
    m_listener->SetPriority(5);
}

CCameraCapture::~CCameraCapture() {
    CActInputDeviceManager::DetachListener(m_listener);
    delete m_listener;
}

void CCameraCapture::ApplyCaptureParameters() {
    m_minDistance = 0.1f;
    m_maxDistance = 10.0f;
    m_minHeight = -5.0f;
    m_maxHeight = 5.0f;
    m_followRate = 0.5f;
}

void CCameraCapture::SetDefaults(int32_t argument) {
    CCameraStage::SetDefaults(argument);
    ApplyCaptureParameters();
}

void CCameraCapture::DeriveOrbit() {
    const CameraVec d = CameraVec::Load(m_eye).NoW() - CameraVec::Load(m_target).NoW();
    const float v[4] = {d.x, d.y, d.z, 0.0f};
    UpdateHorizontalDistanceAndYaw(v, &m_orbitDistance, &m_orbitYaw);
    m_orbitHeight = d.y;
    m_savedDistance = m_orbitDistance;
    m_savedYaw = m_orbitYaw;
}

void CCameraCapture::SetEye(const float* position) {
    CCameraBase::SetEye(position);
    DeriveOrbit();
}

void CCameraCapture::SetTarget(const float* position) {
    CCameraBase::SetTarget(position);
    DeriveOrbit();
}

void CCameraCapture::EnterBlended() {
    if (GetCurrentMission() == nullptr || IsMissionNotFinishing() != 0 || g_pActionCameraManager == nullptr) return;
    CCameraBase* previous = g_pActionCameraManager->FindCamera(g_pActionCameraManager->GetPreviousId());
    if (previous != nullptr && previous->IsStageCamera() != 0) {
        float p[4];
        std::memcpy(p, previous->m_target, sizeof p);
        SetTarget(p);
        std::memcpy(p, previous->m_eye, sizeof p);
        SetEye(p);
    }
    if (auto* free = dynamic_cast<CCameraStage*>(g_pActionCameraManager->FindFreeCamera()))
        std::memcpy(m_targetOffset, free->m_targetOffset, sizeof m_targetOffset);
}

void CCameraCapture::Update() {
    if (IsFrozen() != 0) return;
    float followed[4], point[4];
    GetFollowPoint(point);
    FollowTarget(followed, point, m_target, m_followRate);
    std::memcpy(m_target, followed, sizeof m_target);

    const CameraPadView pad = CameraReadPad(m_listener);
    const float n = std::max(static_cast<float>(std::lround(CameraFrameStep())), 1.0f);
    const float x = pad.leftX, y = pad.leftY;
    const int32_t s2 = CSystemData::GetOption(g_pSystemData, 2) != 0 ? 1 : -1;
    const float s1 = CSystemData::GetOption(g_pSystemData, 1) != 0 ? 1.0f : -1.0f;
    m_orbitYaw += s2 * static_cast<int32_t>(std::fabs(x) * x * 640.0f * n);
    m_orbitHeight -= s1 * y * std::fabs(y) * 0.5f * n;
    if (m_listener != nullptr) m_listener->m_enabled = 0;
    if (pad.held & 0x10u) {
        int32_t fov = GetFovAngle16();
        if (pad.held & 0x2000u) fov = std::min(fov + 91, camera_capture::kFovMax);
        else if (pad.held & 0x1000u) fov = std::max(fov - 91, camera_capture::kFovMin);
        if (fov != GetFovAngle16()) SetFovAngle16(fov);
        if (pad.held & 0x4000u) m_roll -= 182;
        else if (pad.held & 0x8000u) m_roll += 182;
        if (pad.held & 0x80u) m_orbitDistance += 0.1f;
        else if (pad.held & 0x20u) m_orbitDistance -= 0.1f;
        if (pad.pressed & camera_capture::ResetButton()) {
            m_orbitDistance = m_distance;
            m_orbitHeight = m_height;
            m_roll = 0;
        }
        m_printFrames = CameraFrameRate();
        if (m_listener != nullptr) m_listener->m_enabled = 1;
    }
    const float upAxis[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    const CameraVec view = (CameraVec::Load(m_target) - CameraVec::Load(m_eye)).Unit3();
    const float axis[4] = {view.x, view.y, view.z, 0.0f};
    RotateAroundAxis(m_up, upAxis, axis, m_roll);

    m_orbitDistance = std::clamp(m_orbitDistance, m_minDistance, m_maxDistance);
    m_orbitHeight = std::clamp(m_orbitHeight, m_minHeight, m_maxHeight);
    const float p[4] = {m_target[0] + vqd::angle16_sin(m_orbitYaw) * m_orbitDistance, m_target[1] + m_targetOffset[1],
                        m_target[2] + vqd::angle16_cos(m_orbitYaw) * m_orbitDistance, 0.0f};
    const float below[4] = {p[0], p[1] - camera_capture::kGroundProbe, p[2], 0.0f};
    // A segment cast: it counts a touch at a polygon's edge as on the face, so the probe finds the ground
    // where polygons meet right under the eye.
    uint8_t hit = 0;
    const Brix::vec4 ground = CheckLineCollision(&hit, Brix::vec4{p[0], p[1], p[2], 0.0f},
                                                 Brix::vec4{below[0], below[1], below[2], 0.0f}, camera_capture::kGroundMask, nullptr);
    m_eye[0] = p[0];
    m_eye[1] = std::max(m_target[1], ground.y) + m_orbitHeight;
    m_eye[2] = p[2];
    m_eye[3] = 0.0f;
}

void CCameraCapture::ApplyToRender() {
    if (m_printFrames > 0) {
        --m_printFrames;
        vqd::gs_debug_printf_at(100.0f, 200.0f, "pers = %f\n", static_cast<double>(GetFovDegrees()));
        vqd::gs_debug_printf_at(100.0f, 220.0f, "dist = %f\n", static_cast<double>(m_orbitDistance));
        vqd::gs_debug_printf_at(100.0f, 240.0f, "roll = %f\n", static_cast<double>(m_roll) * 0.005493164);
    }
    CCameraStage::ApplyToRender();
}
