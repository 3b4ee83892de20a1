#include "src/minigame/31Shooting2/shooting2_camera.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "src/camera/camera_manager.h"

namespace MGShooting {

namespace {
MGShooting2CamHistory* g_shooting2CamHistory = nullptr;
constexpr float kShooting2CamEpsilon = 1.1920929e-7f;
}  // namespace

MGShooting2CamHistory::MGShooting2CamHistory() {
    for (MGShooting2CamSample& e : m_entries) {
        e.time = 0.0f;
        e.fov = 0.0f;
        for (float* v : {e.eye, e.target})
            for (int32_t i = 0; i < 4; ++i) v[i] = -FLT_MAX;
        for (float* m : {e.view, e.projection})
            for (int32_t i = 0; i < 16; ++i) m[i] = -FLT_MAX;
    }
    g_shooting2CamHistory = this;
}

MGShooting2CamHistory::~MGShooting2CamHistory() { ClearInstance(); }

void MGShooting2CamHistory::ClearInstance() {
    if (g_shooting2CamHistory == this) g_shooting2CamHistory = nullptr;
}

MGShooting2CamHistory* MGShooting2CamHistory::Instance() { return g_shooting2CamHistory; }

void MGShooting2CamHistory::Record(MGShooting2CamSample& entry, const CCameraBase* camera, float time) {
    entry.time = time;
    if (camera == nullptr) return;
    entry.fov = camera->GetFov();
    std::memcpy(entry.eye, camera->m_eye, sizeof entry.eye);
    std::memcpy(entry.target, camera->m_target, sizeof entry.target);
    std::memcpy(entry.view, camera->m_view, sizeof entry.view);
    std::memcpy(entry.projection, camera->m_projection, sizeof entry.projection);
}

void MGShooting2CamHistory::Reset() {
    const CCameraBase* c = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    Record(m_entries[0], c, 0.0f);
    Record(m_entries[1], c, 1.0f);
    m_latest = 1;
    m_clock = 1.0f;
}

void MGShooting2CamHistory::Update(float dt) {
    if (g_pActionCameraManager != nullptr && g_pActionCameraManager->m_cut != 0) {
        Reset();
        return;
    }
    m_latest = m_latest >= 1 ? 0 : m_latest + 1;
    m_clock += dt;
    Record(m_entries[m_latest],
           g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr, m_clock);
}

void MGShooting2CamHistory::Velocity(int32_t which, float* out) const {
    const MGShooting2CamSample& a = m_entries[m_latest];
    const MGShooting2CamSample& b = m_entries[m_latest == 0 ? 1 : 0];
    const float span = a.time - b.time;
    for (int32_t i = 0; i < 4; ++i) out[i] = 0.0f;
    // A stopped clock (time scale 0) gives two samples at one time: no motion rather than a division by 0.
    if (std::fabs(span) <= kShooting2CamEpsilon) return;
    const float* pa = which == 0 ? a.eye : a.target;
    const float* pb = which == 0 ? b.eye : b.target;
    for (int32_t i = 0; i < 3; ++i) out[i] = (pa[i] - pb[i]) / span;
}

void MGShooting2CamHistory::GetEyeVelocity(float* out) const { Velocity(0, out); }
void MGShooting2CamHistory::GetTargetVelocity(float* out) const { Velocity(1, out); }

void RemoveShooting2Camera(CCameraBase* camera) {
    if (camera == nullptr || g_pActionCameraManager == nullptr) return;
    g_pActionCameraManager->RequestRemove(int32_t(camera->GetCameraId()), 0, 0);
}

}  // namespace MGShooting
