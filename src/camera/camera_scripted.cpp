/*
 * Takes camera views from recorded tracks: one camera copies the sample of the current action
 * event, the other evaluates a motion and carries it through a base matrix. Neither moves while
 * the cameras are frozen. The second publishes itself in g_pHeatActionCamera before it runs the
 * manager's camera step and evaluates only afterwards, so a time, source or matrix set during that
 * step counts in the same frame.
 */
#include "src/camera/camera_scripted.h"

#include <cstring>

#include "engine/gs/transform_state.h"
#include "engine/model/camera_clip.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_stage.h"
#include "src/action/action_event.h"
#include "src/hact/hact_manager.h"

CCameraHAct* g_pHeatActionCamera = nullptr;

namespace {
namespace camera_scripted {

constexpr int32_t kHActManagerId = 112;
constexpr int32_t kHActPlaying = 3;

CActionHActManager* HeatActions() {
    return g_pActionManager != nullptr ? dynamic_cast<CActionHActManager*>(g_pActionManager->GetById(kHActManagerId))
                                       : nullptr;
}

// p.x row 0 + p.y row 1 + p.z row 2 (+ row 3 for a point).
void Place(float* out, const float* m, const float* p, bool point) {
    // out must not overlap p, because all of p is read again for each component written.
    for (int c = 0; c < 3; ++c) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + (point ? m[12 + c] : 0.0f);
    out[3] = 0.0f;
}

}  // namespace camera_scripted
}  // namespace

void CCameraAuth::Update() {
    if (CCameraStage::IsFrozen() != 0) return;
    CActionEvent* event = GetActionEvent();
    if (event == nullptr) return;
    AuthCameraRecord record{};
    // Each early return keeps the view of the last successful evaluation.
    if (event->EvaluateCameras(&record) == 0) return;
    std::memcpy(m_eye, record.sample.eye, sizeof m_eye);
    std::memcpy(m_target, record.sample.target, sizeof m_target);
    std::memcpy(m_up, record.sample.up, sizeof m_up);
    SetFov(record.sample.field_of_view);
}

void CCameraAuth::ApplyToRender() {
    vqd::gs_set_view_matrix(m_view);
    vqd::gs_set_projection_matrix(m_projection);
}

CCameraHAct::~CCameraHAct() {
    // The test keeps the destruction of one camera from clearing a pointer that another has since
    // claimed.
    if (g_pHeatActionCamera == this) g_pHeatActionCamera = nullptr;
}

void CCameraHAct::SetBaseMatrix(const float* matrix) { std::memcpy(m_base, matrix, sizeof m_base); }

void CCameraHAct::EvaluateAt(float seconds) {
    if (m_source == nullptr) return;
    // The motion's clock counts seconds; the path's keys come at its own rate per second.
    float rate = 0.0f;
    // The rate is the float in the first bytes of entry. At a rate of 30, 2 seconds become key
    // position 60.
    std::memcpy(&rate, m_source->entry, sizeof rate);
    vqd::cgs_camera_sample s{};
    vqd::cgs_camera_motion_evaluate(m_source, &s, seconds * rate);
    camera_scripted::Place(m_eye, m_base, s.eye, true);
    camera_scripted::Place(m_target, m_base, s.target, true);
    // The up vector is a direction, so the matrix's translation must stay out of it.
    camera_scripted::Place(m_up, m_base, s.up, false);
    SetFov(s.field_of_view);
}

void CCameraHAct::Update() {
    if (CCameraStage::IsFrozen() != 0) return;
    CActionHActManager* manager = camera_scripted::HeatActions();
    if (manager == nullptr || manager->m_state != camera_scripted::kHActPlaying) return;
    g_pHeatActionCamera = this;
    manager->RunCameraStep();
    EvaluateAt(m_time);
}

void CCameraHAct::OnViewSet(const float* view) {
    CCameraBase::OnViewSet(view);
    if (m_record != nullptr)
        if (CActionHActManager* manager = camera_scripted::HeatActions()) manager->OnCameraView(m_record, view);
}
