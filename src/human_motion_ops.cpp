// What a human asks of its motion directly: the head look's stiffness and release, starting a pending motion
// at once (one human or every active one), and the pose of a drawn human evaluated and finished.
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"

namespace {
namespace human_motion_ops {

constexpr int32_t kHeadLook = 1;  // the motion's look solvers: 0 chest, 1 head

Motion::ILookSolver* HeadLook(Motion::HumanMotion* motion) {
    return motion != nullptr ? motion->lookSolvers[kHeadLook] : nullptr;
}

}  // namespace human_motion_ops
}  // namespace

void Human::SetHeadLookStiffness(int32_t kind, float x) {
    Motion::ILookSolver* head = human_motion_ops::HeadLook(m_motion);
    if (head == nullptr) return;
    switch (kind) {
        case 0: head->SetStiffness(x / 32.0f); break;
        case 2: head->SetStiffness(x / 2.0f); break;
        case 3: head->Reset(); break;
        default: head->SetStiffness(x / 8.0f); break;
    }
}

void Human::ReleaseHeadLook() {
    if (Motion::ILookSolver* head = human_motion_ops::HeadLook(m_motion)) head->Release();
}

void Human::ApplyMotionNow() {
    if (m_motion != nullptr) {
        if (m_motion->pendingId != 0) m_motion->ApplyNow();
        m_motion->ResetBlend();
    }
    m_fade = 1.0f;
}

void ApplyAllHumanMotions() {
    if (g_pEntityManager == nullptr) return;
    for (uint64_t i = 0; i < g_pEntityManager->UpdateCount(); ++i) {
        Entity* e = g_pEntityManager->UpdateAt(i);
        if (e == nullptr || (e->GetFlags() & kEntityFlagActive) == 0) continue;
        if (auto* human = dynamic_cast<Human*>(e)) human->ApplyMotionNow();
    }
}

void Human::FinishPoseForDraw() {
    if (m_motion == nullptr || !IsDrawnInAnyPass()) return;
    m_motion->EvaluatePose(0);
    m_motion->FinishFrame();
}
