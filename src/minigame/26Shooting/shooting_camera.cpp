#include "src/minigame/26Shooting/shooting_camera.h"

#include <cmath>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"

namespace MGShooting {

namespace {
MGShootingCamHistory* g_shootingCamHistory = nullptr;
constexpr float kShootingCamEpsilon = 1.1920929e-7f;

const float* SampleEye(const MGShootingCamSample& s) { return s.eye; }
const float* SampleTarget(const MGShootingCamSample& s) { return s.target; }

// Creates a gallery camera, registers it under the name the galleries use and gives it its manager id.
template <class T>
T* CreateShootingCamera() {
    if (g_pActionCameraManager == nullptr) return nullptr;
    T* camera = new T;
    if (camera == nullptr) return nullptr;
    camera->SetNameAndRegister("Class");
    const uint32_t id = g_pActionCameraManager->AddCamera(camera);
    T* found = dynamic_cast<T*>(g_pActionCameraManager->FindCamera(int32_t(id)));
    if (found != nullptr) found->m_id = int32_t(id);
    return found;
}

template <class T>
T* SwitchToShootingCamera(T* camera) {
    if (camera != nullptr) g_pActionCameraManager->RequestSwitch(camera->m_id, 1, 0);
    return camera;
}
}  // namespace

MGShootingCamHistory::MGShootingCamHistory() { g_shootingCamHistory = this; }
MGShootingCamHistory::~MGShootingCamHistory() { ClearInstance(); }
void MGShootingCamHistory::ClearInstance() {
    if (g_shootingCamHistory == this) g_shootingCamHistory = nullptr;
}
MGShootingCamHistory* MGShootingCamHistory::Instance() { return g_shootingCamHistory; }

void MGShootingCamHistory::Record(MGShootingCamSample& entry, const CCameraBase* camera, float time) {
    entry.time = time;
    if (camera == nullptr) return;
    std::memcpy(entry.eye, camera->m_eye, sizeof entry.eye);
    std::memcpy(entry.target, camera->m_target, sizeof entry.target);
    std::memcpy(entry.view, camera->m_view, sizeof entry.view);
    std::memcpy(entry.projection, camera->m_projection, sizeof entry.projection);
}

void MGShootingCamHistory::Reset() {
    const CCameraBase* c = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    Record(m_entries[0], c, 0.0f);
    Record(m_entries[1], c, 1.0f);
    m_latest = 1;
    m_clock = 1.0f;
}

void MGShootingCamHistory::Update(float dt) {
    if (g_pActionCameraManager != nullptr && g_pActionCameraManager->m_cut != 0) {
        Reset();
        return;
    }
    m_latest = m_latest >= 1 ? 0 : m_latest + 1;
    m_clock += dt;
    Record(m_entries[m_latest], g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr,
           m_clock);
}

void MGShootingCamHistory::Velocity(const float* (*pick)(const MGShootingCamSample&), float* out) const {
    const MGShootingCamSample& a = m_entries[m_latest];
    const MGShootingCamSample& b = m_entries[m_latest == 0 ? 1 : 0];
    const float span = a.time - b.time;
    for (int32_t i = 0; i < 4; ++i) out[i] = 0.0f;
    // A stopped clock (time scale 0) gives two samples at one time: no motion rather than a division by 0.
    if (std::fabs(span) <= kShootingCamEpsilon) return;
    for (int32_t i = 0; i < 3; ++i) out[i] = (pick(a)[i] - pick(b)[i]) / span;
}

void MGShootingCamHistory::GetEyeVelocity(float* out) const { Velocity(SampleEye, out); }
void MGShootingCamHistory::GetTargetVelocity(float* out) const { Velocity(SampleTarget, out); }

void MGShootingCamBase::StoreLookAt() {
    float z[3] = {m_eye[0] - m_target[0], m_eye[1] - m_target[1], m_eye[2] - m_target[2]};
    float n = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    if (n <= kShootingCamEpsilon) return;
    for (float& v : z) v /= n;
    float x[3] = {m_up[1] * z[2] - m_up[2] * z[1], m_up[2] * z[0] - m_up[0] * z[2], m_up[0] * z[1] - m_up[1] * z[0]};
    n = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    if (n <= kShootingCamEpsilon) return;
    for (float& v : x) v /= n;
    const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    for (int32_t r = 0; r < 3; ++r) {
        m_view[4 * r + 0] = x[r];
        m_view[4 * r + 1] = y[r];
        m_view[4 * r + 2] = z[r];
        m_view[4 * r + 3] = 0.0f;
    }
    auto dot = [this](const float* a) { return a[0] * m_eye[0] + a[1] * m_eye[1] + a[2] * m_eye[2]; };
    m_view[12] = -dot(x);
    m_view[13] = -dot(y);
    m_view[14] = -dot(z);
    m_view[15] = 1.0f;
}

void MGShootingCamBase::SetUpFromHistory() {
    const MGShootingCamHistory* h = MGShootingCamHistory::Instance();
    if (h == nullptr) return;
    const MGShootingCamSample& s = h->Latest();
    std::memcpy(m_eye, s.eye, sizeof m_eye);
    std::memcpy(m_target, s.target, sizeof m_target);
    m_up[0] = s.view[1];
    m_up[1] = s.view[5];
    m_up[2] = s.view[9];
    m_up[3] = 0.0f;
    h->GetEyeVelocity(m_eyeVelocity);
    h->GetTargetVelocity(m_targetVelocity);
    StoreLookAt();
}

MGShootingCamEnemy* MGShootingCamEnemy::Start(const MGShootingCamEnemyParams* params) {
    MGShootingCamEnemy* c = CreateShootingCamera<MGShootingCamEnemy>();
    if (c == nullptr) return nullptr;
    if (params != nullptr) c->m_params = *params;
    c->SetUpFromHistory();
    if (c->m_params.motionMode == 1) {
        c->m_eyeOffset[0] = -0.5f;
        c->m_eyeOffset[2] = -2.0f;
    }
    return SwitchToShootingCamera(c);
}

bool ShootingCamerasFrozen() {
    return g_pActionManager != nullptr && g_pActionManager->m_gameMode == kShootingFrozenGameMode;
}

MGShootingCamLerp* MGShootingCamLerp::Start(CCameraBase* destination, float frames) {
    MGShootingCamLerp* c = CreateShootingCamera<MGShootingCamLerp>();
    if (c == nullptr) return nullptr;
    c->m_framesLeft = frames;
    c->m_destination = destination;
    c->SetUpFromHistory();
    return SwitchToShootingCamera(c);
}

void MGShootingCamLerp::Update() {
    if (ShootingCamerasFrozen() || m_destination == nullptr) return;
    const float* ge = m_destination->m_eye;
    const float* gt = m_destination->m_target;
    const float* gu = m_destination->m_up;
    if (m_framesLeft <= 0.0f) {
        std::memcpy(m_eye, ge, sizeof m_eye);
        std::memcpy(m_target, gt, sizeof m_target);
        std::memcpy(m_up, gu, sizeof m_up);
        return;
    }
    const float k = 1.0f / (m_framesLeft * 0.5f + 1.0f);
    m_framesLeft -= 1.0f;
    const float y[3] = {m_view[1], m_view[5], m_view[9]};
    float up[3];
    for (int32_t i = 0; i < 3; ++i) {
        m_eyeVelocity[i] *= 1.0f - k;
        m_targetVelocity[i] *= 1.0f - k;
        const float e1 = m_eye[i] + m_eyeVelocity[i];
        const float t1 = m_target[i] + m_targetVelocity[i];
        m_eye[i] = e1 + (ge[i] - e1) * k;
        m_target[i] = t1 + (gt[i] - t1) * k;
        up[i] = y[i] + (gu[i] - y[i]) * k;
    }
    const float len = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    if (len > kShootingCamEpsilon)
        for (int32_t i = 0; i < 3; ++i) m_up[i] = up[i] / len;
}

MGShootingCamPlayer* MGShootingCamPlayer::Start(int32_t variant) {
    MGShootingCamPlayer* c = CreateShootingCamera<MGShootingCamPlayer>();
    if (c == nullptr) return nullptr;
    c->m_variant = variant;
    c->SetUpFromHistory();
    return SwitchToShootingCamera(c);
}

MGShootingCamTitle* MGShootingCamTitle::Start() {
    MGShootingCamTitle* c = CreateShootingCamera<MGShootingCamTitle>();
    if (c == nullptr) return nullptr;
    c->SetUpFromHistory();
    return SwitchToShootingCamera(c);
}

float ShootingRollRate(int32_t level) {
    if (level > 50) return 0.01f;
    return 0.06f - float(level) * 0.019607844f * 0.05f;
}

void RemoveShootingCamera(CCameraBase* camera) {
    if (camera == nullptr || g_pActionCameraManager == nullptr) return;
    const auto* own = dynamic_cast<const MGShootingCamBase*>(camera);
    g_pActionCameraManager->RequestRemove(own != nullptr ? own->m_id : int32_t(camera->GetCameraId()), 0, 0);
}

}  // namespace MGShooting
