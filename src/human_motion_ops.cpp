// What a human asks of its motion directly: the head look's stiffness and release, starting a pending motion
// at once (one human or every active one), and the pose of a drawn human evaluated and finished; the
// placement it gives effect players, its sounds, and whether the camera looks through the player's eyes.
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_play.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/sound_category.h"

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

void Human::FillEffectPlacement(EffectPlacement* record) {
    if (record == nullptr) return;
    GetWorldMatrix(record->world);
    GetRootPosition(record->root);
    record->heading = GetAngle();
    record->kind = 3;
    record->id = 0xFFFF;
    record->values[0] = 100;
    record->values[1] = 100;
    record->flags |= kEffectPlacementHuman;
}

bool IsFirstPersonCamera() {
    const CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    return camera != nullptr && camera->GetKind() == kCameraKindFirstPerson;
}

int32_t Human::PlaySound(uint32_t cue) {
    snd_cue::Emitter emitter{};
    GetRootPosition(emitter.position);
    return snd_cue::PlayWithEmitter(cue, &emitter, nullptr, 0, kSoundCategoryAuto);
}
