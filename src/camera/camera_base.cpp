#include "src/camera/camera_base.h"

#include "src/scene/visibility_jobs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/matrix_affine.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/transform_state.h"
#include "port/graphics_settings.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_math.h"
#include "src/scene/culling.h"
#include "src/scene/occlusion.h"
#include "src/scene/scene_frame.h"
#include "src/scene/scene_pass.h"
#include "src/scene/water.h"
#include "src/util/math_helper.h"

namespace {
namespace camera_base {

constexpr float kDegenerate = 2.3283064e-10f;  // 2^-32

// The view matrix of a camera at eye looking at target (row layout, the same build as the renderer's).
void BuildLookAt(float* out, const float* eye, const float* target, const float* up) {
    float v[4][4];
    vqd::MatrixLookAt(v, eye, target, up);
    std::memcpy(out, v, sizeof v);
}

// A reversed-depth perspective (distance n maps to 1, f to 0), as the renderer builds it.
void BuildPerspective(float* out, float fov, float n, float f, float aspect) {
    const float cot = 1.0f / std::tan(fov * 0.5f);
    float p[16] = {};
    p[0] = cot / aspect;
    p[5] = cot;
    p[10] = static_cast<float>(-(double(f) / (double(n) - double(f))) - 1.0);
    p[11] = -1.0f;
    p[14] = static_cast<float>(-(double(f) * double(n) / (double(n) - double(f))));
    std::memcpy(out, p, sizeof p);
}

Brix::vec4 AsBrix(const float* p) { return Brix::vec4{p[0], p[1], p[2], p[3]}; }

// out := a x b for the mirror and view matrices (both affine, row layout).
void MultiplyRows(float* out, const float* a, const float* b) {
    float m[4][4], l[4][4], r[4][4];
    std::memcpy(l, a, sizeof l);
    std::memcpy(r, b, sizeof r);
    vqd::MulMatrixAffine(m, l, r);
    std::memcpy(out, m, sizeof m);
}

constexpr float kReflectionCameraNear = 0.1f;
constexpr float kReflectionCameraFar = 100.0f;

// Scene camera 1 draws the reflection pass. With a reflection plane it sees the world mirrored in the plane:
// the mirror matrix applied before the view. The view is the main camera's, or the reflection camera's own
// (its data block holds a view matrix, row layout) when one is set, which then also gets a short perspective.
// Without a reflection the slot follows the main view.
void PublishReflectionCamera(const float* view, const float* projection, float fov) {
    float mirror[16];
    if (WaterState::GetReflectionMatrix(mirror) == 0) {
        std::memcpy(SceneCameras.view[1], view, 64);
        std::memcpy(SceneCameras.projection[1], projection, 64);
        return;
    }
    uint32_t block[16];
    if (WaterState::GetReflectionCamera(block) != 0) {
        float own[16];
        std::memcpy(own, block, sizeof own);
        MultiplyRows(SceneCameras.view[1], mirror, own);
        BuildPerspective(SceneCameras.projection[1], fov, kReflectionCameraNear, kReflectionCameraFar, kCameraViewAspect);
        return;
    }
    MultiplyRows(SceneCameras.view[1], mirror, view);
    std::memcpy(SceneCameras.projection[1], projection, 64);
}

}  // namespace camera_base
}  // namespace

CCameraBase::CCameraBase() { CCameraBase::SetFov(kCameraDefaultFov); }

CCameraBase::~CCameraBase() = default;

EntityVec4* CCameraBase::GetPosition(EntityVec4* out) {
    *out = EntityVec4{m_eye[0], m_eye[1], m_eye[2], m_eye[3]};
    return out;
}

void CCameraBase::SetPosition(const EntityVec4& position, int64_t, int64_t) {
    const float copy[4] = {position.x, position.y, position.z, position.w};
    SetEye(copy);
}

EntityVec4* CCameraBase::GetCentrePoint(EntityVec4* out) {
    *out = EntityVec4{};
    return out;
}

void CCameraBase::OnPositionChanged() {}

EntityVec4 CCameraBase::GetHeadingDir0() { return GetViewDirection(); }

void CCameraBase::SetDefaults(int32_t) {}
void CCameraBase::Enter() {}

void CCameraBase::EnterBlended() {
    // A blended entry of a plain camera does not count as a cut.
    if (g_pActionCameraManager != nullptr) g_pActionCameraManager->m_switched = 0;
}

void CCameraBase::EnterCut() {}
void CCameraBase::Leave() {}

void CCameraBase::UpdateView() {
    using namespace camera_base;
    const CameraVec eye = CameraVec::Load(m_eye), target = CameraVec::Load(m_target), up = CameraVec::Load(m_up);
    const CameraVec forward = target - eye;
    if (forward.LengthSq3() < kDegenerate || up.Cross3(forward).LengthSq3() < kDegenerate) {
        const float e[3] = {0, 0, 0}, t[3] = {0, 0, 1}, u[3] = {0, 1, 0};
        BuildLookAt(m_view, e, t, u);
    } else {
        BuildLookAt(m_view, m_eye, m_target, m_up);
    }
    BuildPerspective(m_projection, GetFov(), m_near, m_far, kCameraViewAspect);
    vqd::gs_set_view_matrix(m_view);
    vqd::gs_set_projection_matrix(m_projection);

    if (!IsCurrent()) return;
    SetupCulling();
    // On a display narrower than the output the picture's projection narrows by the aspect ratio.
    const float renderAspect = Brix::get_render_aspect();
    const float outputAspect = Brix::graphics_settings::instance().get_output_aspect(false);
    const bool narrow = renderAspect > 0.0f && renderAspect < outputAspect;
    if (narrow) {
        const float scale = renderAspect / outputAspect;
        m_projection[0] *= scale;
        m_projection[5] *= scale;
    }
    // Every scene camera sees through this camera; the reflection pass's camera then takes its mirrored view.
    for (int32_t c = 0; c < kSceneCameraCount; ++c) {
        std::memcpy(SceneCameras.view[c], m_view, sizeof m_view);
        std::memcpy(SceneCameras.projection[c], m_projection, sizeof m_projection);
    }
    PublishReflectionCamera(m_view, m_projection, GetFov());
}

void CCameraBase::SetupCulling() {
    // The culling camera stands at the eye. On a display narrower than the output the picture takes in more
    // than the camera's field of view (its projection narrows below), so the culling view widens by the
    // aspect ratio, unless one of the two display flags is set.
    float* culling = CullingCameraPosition();
    for (int i = 0; i < 3; ++i) culling[i] = m_eye[i];
    const float renderAspect = Brix::get_render_aspect();
    const float outputAspect = Brix::graphics_settings::instance().get_output_aspect(false);
    const bool held = g_CameraCullingDisplayFlags.viewAspect != 0 || g_CameraCullingDisplayFlags.platform != 0;
    int32_t units = GetFovAngle16();
    if (renderAspect > 0.0f && renderAspect < outputAspect && !held)
        units = static_cast<int32_t>(outputAspect / renderAspect * static_cast<float>(units));
    if (g_pCullingFOV != nullptr)
        g_pCullingFOV->SetPerspective(static_cast<uint32_t>(units), m_near, m_far, std::max(kCameraViewAspect, renderAspect));
    OnViewSet(m_view);
    // The visibility kernels stop at the nearer of this camera's far distance and the view volume's own.
    float limit = -m_far;
    if (g_pPackedView != nullptr) limit = std::fmax(limit, g_pPackedView->farDepth[0]);
    g_CullFarLimit = limit;
}

void CCameraBase::ApplyToRender() {}
void CCameraBase::OnNotify() {}

void CCameraBase::SetEye(const float* position) {
    for (int i = 0; i < 3; ++i) m_eye[i] = position[i];
    m_eye[3] = 0.0f;
    m_position = EntityVec4{m_eye[0], m_eye[1], m_eye[2], 0.0f};
}

void CCameraBase::SetTarget(const float* position) {
    for (int i = 0; i < 3; ++i) m_target[i] = position[i];
    m_target[3] = 0.0f;
}

void CCameraBase::SetFov(float radians) {
    m_fov = radians;
    m_tanHalfFov = std::tan(radians * 0.5f);
    m_cotHalfFov = 1.0f / m_tanHalfFov;
}

void CCameraBase::SetFovAngle16(int32_t angle) {
    // Only the low 23 bits count, bit 22 being their sign.
    const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(angle) << 9) >> 9;
    SetFov(static_cast<float>(low) * kCameraUnitsToRadians);
}

void CCameraBase::SetFovDegrees(float degrees) { SetFov(degrees * kCameraDegreesToRadians); }
float CCameraBase::GetFov() const { return m_fov; }
int32_t CCameraBase::GetFovAngle16() const { return static_cast<int32_t>(GetFov() * kCameraRadiansToUnits); }
float CCameraBase::GetFovDegrees() const { return GetFov() * kCameraRadiansToDegrees; }
void CCameraBase::StartShake(int32_t) {}

int32_t CCameraBase::GetPreviousCameraId() {
    return g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetPreviousId() : -1;
}

int32_t CCameraBase::GetViewHeading() { return GetHeading(); }
void CCameraBase::TurnToHeading(int32_t) {}
void CCameraBase::SetHeadingControl(int32_t) {}
int32_t CCameraBase::IsStageCamera() const { return 0; }
int32_t CCameraBase::AcceptsCameraInput() { return 0; }
int32_t CCameraBase::GetLeaveTransition() { return 1; }
void CCameraBase::OnViewSet(const float* view) {
    // The scene's visibility pass for this view: the occluders are rebuilt against it (nothing without an
    // occluder set).
    OccluderSet::Rebuild(reinterpret_cast<const float (*)[4]>(view));
}
int32_t CCameraBase::CanHandOver(CCameraBase*, int32_t) { return 1; }
int32_t CCameraBase::GetInputHeading() { return 0; }

uint32_t CCameraBase::AssignId(uint32_t id) {
    const uint32_t previous = m_registration;
    if ((m_registration & kCameraRegistered) == 0) {
        m_cameraId = id;
        m_registration |= kCameraRegistered;
    }
    return previous;
}

int32_t CCameraBase::GetHeading() const { return CameraYawBetween(m_eye, m_target); }

int32_t CCameraBase::IsCurrent() const {
    return g_pActionCameraManager != nullptr &&
                   g_pActionCameraManager->GetCurrentCameraId() == static_cast<int32_t>(m_cameraId) &&
                   g_pActionCameraManager->GetCurrentCamera() == this
               ? 1
               : 0;
}

float CCameraBase::GetEyeTargetDistance() const {
    return (CameraVec::Load(m_target) - CameraVec::Load(m_eye)).Length3();
}

EntityVec4 CCameraBase::GetViewDirection() const {
    const CameraVec d = CameraVec::Load(m_target) - CameraVec::Load(m_eye);
    const float dd = d.LengthSq3();
    if (!(dd > 0.0f)) return EntityVec4{};
    // One reciprocal square root refined by one Newton step.
    float r = 1.0f / std::sqrt(dd);
    r = r * 0.5f * (3.0f - dd * r * r);
    return EntityVec4{d.x * r, d.y * r, d.z * r, 0.0f};
}

// ---- helpers

void RotateAroundAxisRadians(float* out, const float* vector, const float* axis, float radians) {
    const CameraVec v = CameraVec::Load(vector).NoW(), k = CameraVec::Load(axis).NoW();
    const float s = std::sin(radians), c = std::cos(radians);
    const CameraVec r = v * c + k.Cross3(v) * s + k * (k.Dot3(v) * (1.0f - c));
    r.Store(out);
}

void RotateAroundAxis(float* out, const float* vector, const float* axis, int32_t angle) {
    const CameraVec v = CameraVec::Load(vector).NoW(), k = CameraVec::Load(axis).NoW();
    const float s = vqd::angle16_sin(angle), c = vqd::angle16_cos(angle);
    const CameraVec r = v * c + k.Cross3(v) * s + k * (k.Dot3(v) * (1.0f - c));
    r.Store(out);
}

void ClosestPointOnLine(float* out, const float* point, const float* a, const float* b) {
    const CameraVec pa = CameraVec::Load(a).NoW();
    const CameraVec d = (CameraVec::Load(b) - CameraVec::Load(a)).Unit3();
    const CameraVec r = pa + d * (CameraVec::Load(point) - pa).Dot3(d);
    r.NoW().Store(out);
}

void UpdateHorizontalDistanceAndYaw(const float* vector, float* distance, int32_t* yaw) {
    if (distance != nullptr) *distance = std::sqrt(vector[0] * vector[0] + vector[2] * vector[2]);
    if (yaw == nullptr) return;
    const float zero[4] = {0, 0, 0, 0};
    const int32_t computed = CameraYawBetween(zero, vector);
    const int32_t diff = static_cast<int16_t>(static_cast<uint16_t>(computed - *yaw));
    if (diff > 1 || diff < -1) *yaw = computed;
}

int32_t CameraYawBetween(const float* from, const float* to) {
    return CalcYawAngle16(camera_base::AsBrix(from), camera_base::AsBrix(to));
}

int32_t CameraElevationBetween(const float* from, const float* to) {
    return CalcElevationAngle16(camera_base::AsBrix(from), camera_base::AsBrix(to));
}

void LoadPositionAndDirection(const float* position, const float* direction, float* out) {
    const float horizontal = direction[0] * direction[0] + direction[2] * direction[2];
    float yaw = 0.0f;
    if (horizontal >= 1e-5f) yaw = std::atan2(direction[0], direction[2]);
    const float pitch = std::atan2(-direction[1], std::sqrt(horizontal));
    const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    // Rows: the x axis (yaw only), the y axis and the z axis (yaw and pitch), then the position.
    const float m[16] = {cy,           0.0f, -sy,         0.0f,  //
                         sp * sy,      cp,   sp * cy,     0.0f,  //
                         cp * sy,      -sp,  cp * cy,     0.0f,  //
                         position[0],  position[1], position[2], 1.0f};
    if (vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack()) stack->load(m);
    if (out != nullptr) std::memcpy(out, m, sizeof m);
}

CameraVec RotateVectorY16(const CameraVec& v, int32_t angle) {
    const float s = vqd::angle16_sin(angle), c = vqd::angle16_cos(angle);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c, v.w};
}

CameraVec RotateVectorPitch16(const CameraVec& v, int32_t angle) {
    const float s = vqd::angle16_sin(angle), c = vqd::angle16_cos(angle);
    return {v.x, v.y * c - v.z * s, v.y * s + v.z * c, v.w};
}
