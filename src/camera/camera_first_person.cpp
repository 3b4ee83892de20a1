#include "src/camera/camera_first_person.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_collision.h"
#include "src/camera/camera_input.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_math.h"
#include "engine/gs/name_table.h"
#include "engine/model/model_instance.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/fighter/name_key.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh_human.h"
#include "src/motion/human_motion.h"
#include "src/msg/ccc.h"
#include "src/save_data/system_data.h"
#include "src/util/collision_query.h"

namespace {
namespace camera_first_person {

constexpr float kLeaveStickSq = 0.81f;
constexpr float kEyeFollow = 0.02f;
constexpr float kLookDistance = 1.5f;
constexpr float kLookBackDistance = 1.3f;
constexpr int32_t kLookBackPitch = -5376;
constexpr int32_t kShoulderTurn = 6372;
constexpr float kZoomDegrees = 10.0f;
constexpr uint32_t kWideTargetId = 9503237;
constexpr const char* kPasserByName = "Wanderer";
constexpr const char* kAimBone = "face";

// The talk player (action 37), which carries the mission's first-person look target.
CCCC* TalkPlayer() {
    return g_pActionManager != nullptr ? dynamic_cast<CCCC*>(g_pActionManager->GetById(kCCCCActionId)) : nullptr;
}

// The world position of a person's bone found by name in the main model; false without a motion, a loaded
// model or the bone.
bool HumanBonePosition(Human* human, const char* name, float out[4]) {
    if (human == nullptr || human->m_motion == nullptr) return false;
    const CHumanMesh* mesh = human->GetDraw()->GetMainModel();
    if (mesh == nullptr || mesh->model == nullptr || mesh->model->node_names == nullptr) return false;
    vqd::gs_name_key key;
    MakeNameKey(key.bytes, name);
    const int32_t bone = vqd::cgs_name_table_find(mesh->model->node_names, key);
    if (bone < 0 || static_cast<uint32_t>(bone) >= mesh->model->bone_count) return false;
    human->m_motion->GetBonePosition(static_cast<uint32_t>(bone), out);
    return true;
}

CameraVec HeadPoint(Fighter* f, bool atRoot) {
    EntityVec4 q;
    f->GetPosition(&q);
    return {q.x, q.y + (atRoot ? 0.0f : kFirstPersonEyeHeight), q.z, 0.0f};
}

// A non-zero new speed stays within 96 of the previous one; a reversal starts from 0.
int32_t LimitSpeed(int32_t speed, int32_t previous) {
    if (speed == 0) return 0;
    if (previous != 0 && (previous > 0) != (speed > 0))
        return std::clamp(speed, -kFirstPersonSpeedStep, kFirstPersonSpeedStep);
    return std::clamp(speed, previous - kFirstPersonSpeedStep, previous + kFirstPersonSpeedStep);
}

void RequestBack(int32_t transition) {
    if (g_pActionCameraManager != nullptr)
        g_pActionCameraManager->RequestSwitch(g_pActionCameraManager->GetPreviousId(), transition, 0);
}

// A segment cast, not a sweep of a sphere without radius: the sweep misses walls that a slanted line
// crosses.
bool LineBlocked(const CameraVec& a, const CameraVec& b) {
    uint8_t hit = 0;
    CheckLineCollision(&hit, Brix::vec4{a.x, a.y, a.z, 0.0f}, Brix::vec4{b.x, b.y, b.z, 0.0f}, kCameraMaskEye, nullptr);
    return hit != 0;
}

// The signed 16-bit angle from u to v in the plane of the two given components.
int32_t PlaneAngle(float ua, float ub, float va, float vb) {
    const float cross = ua * vb - ub * va;
    const float dot = ua * va + ub * vb;
    return static_cast<int32_t>(std::atan2(cross, dot) * kCameraRadiansToUnits);
}

}  // namespace camera_first_person
}  // namespace

void CCameraFirstPerson::Enter() {
    m_blendFrames = 0;
    SyncHeadingFromPrevious();
    m_baseHeading = 0;
    m_pitchSpeed = m_yawSpeed = 0;
    m_zoomBaseFov = m_zoomTargetFov = 0.0f;
    if (m_eyeAtRoot == 0) {
        m_blendPitch = 0;
        m_blendYaw = 0;
        m_yawOffset = 0;
        if (Fighter* subject = GetSubject()) {
            m_baseHeading = static_cast<int16_t>(subject->GetAngle() - 0x8000);
            if (g_pActionCameraManager != nullptr) {
                EntityVec4 q;
                subject->GetPosition(&q);
                const float p[4] = {q.x, q.y, q.z, 0.0f};
                g_pActionCameraManager->HideObjectsNear(p);
            }
        }
    }
    if (CActLightManager* lights = GetLightManager()) lights->lightsLocked = 1;
}

void CCameraFirstPerson::EnterBlended() {
    if (g_pActionCameraManager == nullptr) return;
    if (g_pActionCameraManager->FindCamera(g_pActionCameraManager->GetPreviousId()) != nullptr) {
        m_blendCurve = 1;
        m_blendTime = 0.5f;
        StartBlendFromPrevious();
        m_yawOffset = static_cast<int16_t>(static_cast<uint16_t>(m_blendYaw - m_baseHeading));
    }
    g_pActionCameraManager->m_switched = 0;
}

void CCameraFirstPerson::Leave() {
    if (CActLightManager* lights = GetLightManager()) lights->lightsLocked = 0;
}

void CCameraFirstPerson::SetTarget(const float* position) {
    CCameraBase::SetTarget(position);
    m_blendPitch = CameraElevationBetween(m_eye, m_target);
    // The yaw offset is kept relative to the base heading, so the view yaw lands on the target.
    m_yawOffset = static_cast<int16_t>(static_cast<uint16_t>(CameraYawBetween(m_eye, m_target) - 0x8000 - m_baseHeading));
}

float CCameraFirstPerson::GetStickX() {
    Fighter* f = GetSubject();
    if (f == nullptr) return 0.0f;
    const float x = f->GetStickZ();
    return CSystemData::GetOption(g_pSystemData, 10) != 0 ? x : -x;
}

float CCameraFirstPerson::GetStickY() {
    Fighter* f = GetSubject();
    if (f == nullptr) return 0.0f;
    const float y = f->GetStickW();
    return CSystemData::GetOption(g_pSystemData, 11) != 0 ? -y : y;
}

int32_t CCameraFirstPerson::IsShoulderLineBlocked(int32_t side) {
    Fighter* f = GetSubject();
    if (f == nullptr) return 0;
    const int32_t direction = f->GetAngle() + (side != 1 ? camera_first_person::kShoulderTurn : -camera_first_person::kShoulderTurn);
    const CameraVec p = camera_first_person::HeadPoint(f, true);
    const CameraVec behind = p - CameraVec{vqd::angle16_sin(direction), 0.0f, vqd::angle16_cos(direction), 0.0f} *
                                     camera_first_person::kLookBackDistance;
    return camera_first_person::LineBlocked(p, behind) ? 1 : 0;
}

void CCameraFirstPerson::GetAimPoint(Entity* target, float out[4]) {
    // A passer-by is aimed at by the face; anyone else, or a passer-by whose model lacks the bone, by the
    // reference position.
    if (std::strcmp(target->GetName(), camera_first_person::kPasserByName) == 0 &&
        camera_first_person::HumanBonePosition(dynamic_cast<Human*>(target), camera_first_person::kAimBone, out)) {
        out[3] = 0.0f;
        return;
    }
    // The reference position: a person's neck, any other entity's position.
    if (const auto* human = dynamic_cast<const Human*>(target)) {
        human->GetKeyBonePosition(out);
        out[3] = 0.0f;
        return;
    }
    EntityVec4 q;
    target->GetPosition(&q);
    out[0] = q.x;
    out[1] = q.y;
    out[2] = q.z;
    out[3] = 0.0f;
}

void CCameraFirstPerson::AimZoom() {
    CCCC* talk = camera_first_person::TalkPlayer();
    if (talk != nullptr && talk->m_lookZoomRequest != 0) {
        if (m_zoomTargetFov == 0.0f) {
            m_zoomBaseFov = GetFovDegrees();
            m_zoomBaseRadians = GetFov();
            m_zoomTargetFov = m_zoomBaseFov - camera_first_person::kZoomDegrees;
        }
        const float fov = GetFovDegrees();
        // Ten percent of the way each frame; within 0.01 degree it lands on the zoom exactly.
        float next = fov + (m_zoomTargetFov - fov) * 0.1f;
        if (std::fabs(m_zoomTargetFov - next) < 0.01f) next = m_zoomTargetFov;
        SetFovDegrees(next);
        Entity* target = g_pEntityManager != nullptr ? g_pEntityManager->FindById(talk->m_lookTargetId) : nullptr;
        if (target == nullptr) return;
        float point[4];
        GetAimPoint(target, point);
        const CameraVec e = CameraVec::Load(m_eye).NoW();
        const CameraVec toLook = CameraVec::Load(m_target).NoW() - e;
        const CameraVec toTarget = CameraVec::Load(point).NoW() - e;
        // The angles in the view's own frame: yaw about the vertical, pitch about the view's side axis. They
        // are not measured after the projection: this renderer's projection keeps depth reversed and nearly
        // flat (a metre of distance moves the projected depth by about near / (far - near), 1e-4 here, and
        // the eye itself lands at w = 0), so the projected x-z and y-z angles of any point off the axis come
        // out near a quarter turn. The turn by a tenth of them would then overshoot every frame and the
        // on-target windows would never be met; the view-frame angles are the offsets the turn corrects.
        const CameraVec lookLocal = RotateVectorY16(toLook, -(m_baseHeading + m_yawOffset));
        const CameraVec targetLocal = RotateVectorY16(toTarget, -(m_baseHeading + m_yawOffset));
        const int32_t a = camera_first_person::PlaneAngle(lookLocal.z, lookLocal.x, targetLocal.z, targetLocal.x);
        const int32_t b = camera_first_person::PlaneAngle(-lookLocal.z, lookLocal.y, -targetLocal.z, targetLocal.y);
        if (std::fabs(GetFovDegrees() - m_zoomTargetFov) > 1.0f) {
            m_blendPitch += b / 10;
            m_yawOffset += a / 10;
            talk->m_lookOnTarget = 0;
        } else {
            const int32_t window = talk->m_lookTargetId == camera_first_person::kWideTargetId ? 3072 : 1024;
            talk->m_lookOnTarget = std::abs(a) + std::abs(b) < window ? 1 : 0;
        }
        return;
    }
    if (m_zoomTargetFov != 0.0f) {
        const float fov = GetFovDegrees();
        float next = fov + (m_zoomBaseFov - fov) * 0.1f;
        if (std::fabs(m_zoomBaseFov - next) < 0.01f) {
            SetFov(m_zoomBaseRadians);
            m_zoomBaseFov = m_zoomTargetFov = 0.0f;
        } else {
            SetFovDegrees(next);
        }
        if (talk != nullptr) talk->m_lookOnTarget = 0;
    }
}

void CCameraFirstPerson::Update() {
    Fighter* f = GetSubject();
    if (IsFrozen() != 0 || f == nullptr || m_frozen != 0) return;
    const CameraVec o = camera_first_person::HeadPoint(f, m_eyeAtRoot != 0);

    if (m_blendFrames > 0) {
        float goal[4];
        o.Store(goal);
        StepBlendVec(m_eye, goal, m_blendFrames);
        m_blendPitch = static_cast<int32_t>(StepBlend(static_cast<float>(m_blendPitch), 0.0f, m_blendFrames));
        m_yawOffset = static_cast<int32_t>(StepBlend(static_cast<float>(m_yawOffset), 0.0f, m_blendFrames));
        --m_blendFrames;
        if (CCCC* talk = camera_first_person::TalkPlayer()) talk->m_lookOnTarget = 0;
    } else if (m_lookMode == 1 || m_lookMode == 2) {
        if (f->IsNeutralMode7() && (f->IsButtonPressed4() || f->IsButtonPressed5())) {
            if (m_lookMode == 1 && !f->IsButtonPressed4()) m_lookMode = 2;
            else if (m_lookMode == 2 && !f->IsButtonPressed5()) m_lookMode = 1;
        } else {
            camera_first_person::RequestBack(0);
        }
        m_blendPitch = camera_first_person::kLookBackPitch;
        m_yawOffset = m_lookMode == 1 ? kFirstPersonLookBackYaw : -kFirstPersonLookBackYaw;
        m_baseHeading = static_cast<int16_t>(f->GetAngle() - 0x8000);
        o.Store(m_eye);
    } else {
        if (m_eyeAtRoot == 0) {
            const float mx = f->GetStickX(), my = f->GetStickY();
            if (f->WantsFirstPerson() || f->IsReturnButtonHeld() || mx * mx + my * my > camera_first_person::kLeaveStickSq)
                camera_first_person::RequestBack(1);
        }
        // One inversion option per axis: option 10 for the horizontal, option 11 for the vertical, for the
        // stick and the mouse alike.
        float g = GetStickX(), h = GetStickY();
        if (CameraMouseLook() != 0) {
            g -= CameraMouseMoveX() * (CSystemData::GetOption(g_pSystemData, 10) != 0 ? -1.0f : 1.0f);
            h += CameraMouseMoveY() * (CSystemData::GetOption(g_pSystemData, 11) != 0 ? -1.0f : 1.0f);
        }
        const float k = CameraFrameStep();
        const int32_t pitchSpeed =
            camera_first_person::LimitSpeed(static_cast<int32_t>(std::fabs(h) * h * k * 512.0f), m_pitchSpeed);
        const int32_t yawSpeed =
            camera_first_person::LimitSpeed(static_cast<int32_t>(std::fabs(g) * g * k * 768.0f), m_yawSpeed);
        m_yawOffset += yawSpeed;
        m_blendPitch = std::clamp(m_blendPitch - pitchSpeed, -kFirstPersonPitchLimit, kFirstPersonPitchLimit);
        m_pitchSpeed = pitchSpeed;
        m_yawSpeed = yawSpeed;
        AimZoom();
        if (m_eyeAtRoot == 0) {
            const CameraVec e = CameraVec::Load(m_eye).NoW();
            const CameraVec d = e - o;
            if (d.LengthSq3() > camera_first_person::kEyeFollow * camera_first_person::kEyeFollow)
                (o + d.Unit3() * camera_first_person::kEyeFollow).Store(m_eye);
        }
    }

    const CameraVec forward =
        RotateVectorY16(RotateVectorPitch16(CameraVec{0.0f, 0.0f, -1.0f, 0.0f}, m_blendPitch), m_baseHeading + m_yawOffset);
    if (m_lookMode == 1 || m_lookMode == 2) {
        const CameraVec back = CameraVec::Load(m_eye).NoW() - forward * camera_first_person::kLookBackDistance;
        back.Store(m_eye);
        if (camera_first_person::LineBlocked(o, back)) camera_first_person::RequestBack(0);
    }
    const CameraVec e = CameraVec::Load(m_eye).NoW();
    const CameraVec ahead = e + forward * camera_first_person::kLookDistance;
    uint8_t hit = 0;
    const Brix::vec4 at = CheckLineCollision(&hit, Brix::vec4{e.x, e.y, e.z, 0.0f},
                                             Brix::vec4{ahead.x, ahead.y, ahead.z, 0.0f}, kCameraMaskTarget, nullptr);
    CameraVec{at.x, at.y, at.z, 0.0f}.Store(m_target);
    m_eye[3] = m_target[3] = 0.0f;
}
