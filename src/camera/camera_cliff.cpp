/*
 * Moves a camera by springs that are seeded from the previous camera's view and pulled towards a
 * stored goal. SetTargetFighter computes the eye goal and has to run before EnterBlended, which
 * copies that goal into the springs. Update then advances the springs and publishes their values,
 * while Hold and StartFinishZoom change what the springs do from outside.
 */
#include "src/camera/camera_cliff.h"

#include <cmath>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_math.h"
#include "src/fighter/fighter.h"

namespace {
namespace camera_cliff {

constexpr float kTinyVelocity = 1.17549435e-38f;  // 2^-126
constexpr float kArrive = 1.0f / 65536.0f;
constexpr int32_t kTimeScaleGroups = 5;
constexpr float kFinishTimeScale = 0.2f;

}  // namespace camera_cliff
}  // namespace

// Advances by one call, with no time step. The velocity is updated before the position: from 0
// towards 8 with the default constants, it becomes 1, is damped to 0.5, and the value moves to
// 0.5.
void SpringVec::Step() {
    using namespace camera_cliff;
    float next[4];
    bool arrived = true;
    for (int i = 0; i < 4; ++i) {
        velocity[i] = (target[i] - current[i]) * stiffness + velocity[i];
        velocity[i] -= velocity[i] * damping;
        // Flushes velocities below the smallest normal float, so a decaying spring does not linger
        // in denormals.
        if (std::fabs(velocity[i]) < kTinyVelocity) velocity[i] = 0.0f;
        next[i] = current[i] + velocity[i];
        if (std::fabs(next[i] - target[i]) > kArrive) arrived = false;
    }
    std::memcpy(current, arrived ? target : next, sizeof current);
}

void SpringVec::Snap() {
    std::memcpy(current, target, sizeof current);
    for (float& v : velocity) v = 0.0f;
}

CCameraCliff::CCameraCliff() { CCameraCliff::SetDefaults(0); }
CCameraCliff::~CCameraCliff() = default;

// Ignores its argument and resets only the springs; the slot, the stored goal and the hold flag
// keep their values.
void CCameraCliff::SetDefaults(int32_t) {
    m_fovSpring = SpringFloat{kDefaultFov, kDefaultFov, 0.0f, 0.125f, 0.5f};
    m_eyeSpring = SpringVec{};
    m_lookSpring = SpringVec{};
}

void CCameraCliff::EnterBlended() {
    if (g_pActionCameraManager != nullptr) {
        // Starting from the previous camera's view with zero velocity makes the picture glide
        // instead of jump.
        if (CCameraBase* previous = g_pActionCameraManager->FindCamera(g_pActionCameraManager->GetPreviousId())) {
            std::memcpy(m_eyeSpring.current, previous->m_eye, sizeof m_eyeSpring.current);
            std::memcpy(m_lookSpring.current, previous->m_target, sizeof m_lookSpring.current);
            for (int i = 0; i < 4; ++i) m_eyeSpring.velocity[i] = m_lookSpring.velocity[i] = 0.0f;
            m_fovSpring.current = previous->GetFov();
            m_fovSpring.velocity = 0.0f;
        }
    }
    std::memcpy(m_eyeSpring.target, m_eyeGoal, sizeof m_eyeGoal);
    std::memcpy(m_lookSpring.target, m_fighterPosition, sizeof m_fighterPosition);
    // The switched flag stays set: entering the cliff camera counts as a cut.
}

void CCameraCliff::Update() {
    // A held camera skips the frozen check and the springs, yet still publishes its values below.
    if (m_hold == 0) {
        if (IsFrozen() != 0) return;
        GetFollowPoint(m_lookSpring.target);
        m_eyeSpring.Step();
        m_lookSpring.Step();
        m_fovSpring.Step(0.0f);
    }
    SetEye(m_eyeSpring.current);
    SetTarget(m_lookSpring.current);
    const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    std::memcpy(m_up, up, sizeof up);
    SetFov(m_fovSpring.current);
}

void CCameraCliff::ApplyToRender() {}
void CCameraCliff::OnNotify() {}

Fighter* CCameraCliff::GetSubject() { return GetFighterBySlot(static_cast<int32_t>(m_fighterSlot)); }

// Stores the slot rather than the pointer, so GetSubject looks the fighter up anew. The eye goal
// lies on a circle around the world origin, in the fighter's direction: x = 6, z = 8 gives (3.15,
// 2, 4.2).
void CCameraCliff::SetTargetFighter(Fighter* fighter) {
    if (fighter == nullptr) return;
    m_fighterSlot = static_cast<uint32_t>(fighter->GetSlot());
    EntityVec4 p;
    fighter->GetPosition(&p);
    CameraVec goal = CameraVec{p.x, 0.0f, p.z, 0.0f}.Unit3() * kOrbitRadius;
    // Set after scaling, so the height does not shorten the horizontal radius.
    goal.y = kEyeHeight;
    goal.Store(m_eyeGoal);
    const float position[4] = {p.x, p.y, p.z, p.w};
    std::memcpy(m_fighterPosition, position, sizeof position);
}

void CCameraCliff::Hold() {
    m_hold = 1;
    m_eyeSpring.Snap();
    m_lookSpring.Snap();
    m_fovSpring.current = m_fovSpring.target;
    m_fovSpring.velocity = 0.0f;
}

void CCameraCliff::StartFinishZoom() {
    m_fovSpring.current = GetFov();
    m_fovSpring.target = kZoomFov;
    // The zoom is already set by now, so it works without an action manager; only the slow motion
    // needs one.
    if (g_pActionManager == nullptr) return;
    for (int32_t group = 0; group < camera_cliff::kTimeScaleGroups; ++group)
        g_pActionManager->SetTimeScale(group, camera_cliff::kFinishTimeScale);
}
