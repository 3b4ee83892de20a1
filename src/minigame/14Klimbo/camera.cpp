/*
 * Takes the view over from the game's current camera, follows targets set by the mode through
 * damped springs, and hands the view back at the end. Messages choose the mode; Step sets the
 * targets, moves the springs and copies the result to the camera object. Sway is a further spring
 * that shifts the targets in modes 4 to 7 and, past a limit, swaps the sideways view for the depth
 * view or back. The camera object belongs to the manager once objectId is not 0, and to this task
 * before that.
 */
#include "src/minigame/14Klimbo/camera.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_guide_line.h"
#include "src/camera/camera_manager.h"
#include "src/minigame/14Klimbo/human_audience.h"
#include "src/minigame/14Klimbo/organizer.h"

namespace mg_ufo {

const camera_spring_params kCameraSpringA{0.0178571f, 0.2f, 0.535714f, 0};
const camera_spring_params kCameraSpringB{0.0125f, 0.166667f, 0.375f, 0};
const camera_spring_params kCameraSpringC{0.0078125f, 0.2f, 0.234375f, 0};

namespace {

constexpr float kBoothFov = 0.9599311f;
constexpr float kSwayStiffness = 0.666667f;
constexpr float kSwayDamping = 0.833333f;
constexpr uint32_t kNoCameraGameMode = 19;
constexpr float kReturnTargetDistance = 20.0f;
// The returning camera glides back over this long when asked to; otherwise it cuts.
constexpr float kReturnBlendTime = 1.25f;
constexpr int32_t kReturnBlendCurve = 1;
// The stand-alone field camera looks this far above the point it follows.
constexpr float kQuadLookOffset[4] = {0, 0.9f, 0, 0};

// Cameras are made in the instance category, 16-byte aligned, and their blocks carry the camera module's
// source position like every camera's, so a heap report shows them with the other cameras.
constexpr const char* kCameraSource = "src/camera/camera";
constexpr int kCameraSourceLine = 98;

template <class T>
T* NewCamera() {
    // Remembered so that the pop below matches a push that worked; otherwise it could take off a
    // category pushed elsewhere.
    const bool pushed = vqd::heap_push_category(2, 0) != vqd::kHeapFail;
    void* block = vqd::heap_alloc_aligned_tagged(sizeof(T), std::max<size_t>(16, alignof(T)), kCameraSource,
                                                 kCameraSourceLine);
    T* made = block != nullptr ? ::new (block) T() : nullptr;
    if (pushed) vqd::heap_pop_category();
    return made;
}

// Targets of the modes that hold still. Eye and look point share one z, picked by machine, so the
// line of sight does not turn towards z.
struct FixedModeTargets {
    int32_t mode;
    float eye[2], look[2], z[2], fov;
};
constexpr FixedModeTargets kFixedModes[] = {
    {2, {0.414f, 1.756f}, {-2.992f, 1.083f}, {-1.34f, -2.1f}, kBoothFov},
    {3, {0.254f, 1.272f}, {-1.924f, 1.043f}, {-1.34f, -2.1f}, kBoothFov},
    {9, {0.006f, 1.521f}, {-1.931f, 1.261f}, {-1.34f, -2.1f}, kBoothFov},
    {10, {-0.338f, 0.892f}, {-1.795f, 0.396f}, {-1.34f, -2.1f}, 1.0471976f},
};

void Set3(float* out, float x, float y, float z) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

}  // namespace

// One step of a damped spring on x, y and z, not scaled by time; a fourth value is left alone.
// Damping acts on the velocity after the pull: at distance 1 with set A, 0.0178571 * 0.8 gives a
// first move of about 0.0143.
void StepCameraSpring(float* current, const float* target, float* velocity, const camera_spring_params& p) {
    for (int i = 0; i < 3; ++i) {
        velocity[i] += (target[i] - current[i]) * p.stiffness;
        velocity[i] -= velocity[i] * p.damping;
        // Drops velocities too small for a normal float, which would otherwise linger as
        // denormals.
        if (std::fabs(velocity[i]) <= 1.1754944e-38f) velocity[i] = 0;
        // Within 1/65536 of the target the value lands on it exactly instead of creeping closer.
        current[i] = std::fabs(current[i] + velocity[i] - target[i]) <= 1.0f / 65536.0f ? target[i]
                                                                                       : current[i] + velocity[i];
    }
}

camera::~camera() {
    // A camera the manager never took is the task's own.
    if (object != nullptr && objectId == 0) delete object;
    object = nullptr;
}

// The answer is an index into two-entry tables, so it is 0 or 1, and 0 without an organizer.
int32_t camera::Machine() const { return organizer != nullptr && organizer->machine == 1 ? 1 : 0; }

void camera::OnStart() {
    mode = 1;
    modeFrames = 0;
    object = NewCamera<camera_object>();
    objectId = 0;
    if (object != nullptr && g_pActionCameraManager != nullptr) {
        ActivateEntity(object, "camera_object");
        const uint32_t id = g_pActionCameraManager->AddCamera(object);
        // An id of 0 means not registered, and then the object stays the task's own to delete.
        objectId = id == kCameraIdFailure ? 0 : int32_t(id);
    }
    const float e[4] = {0, 0, 0, 0}, t[4] = {0, 0, 1, 0};
    // Without room for the camera the springs still start where its view would have.
    if (object != nullptr) {
        object->SetEye(e);
        object->SetTarget(t);
        object->SetFov(0.55f);
    }
    for (int i = 0; i < 4; ++i) {
        eye[i] = eyeTarget[i] = e[i];
        look[i] = lookTarget[i] = t[i];
        eyeVelocity[i] = lookVelocity[i] = 0;
    }
    UseParams(kCameraSpringA);
    fov = SpringFloat{};
    fov.current = fov.target = object != nullptr ? object->GetFov() : 0.55f;
    fov.velocity = 0;
    fov.stiffness = 0.0178571f;
    fov.damping = 0.2f;
    sway.velocity = 0;
    sway.stiffness = 0.0625f;
    sway.damping = 0.25f;
}

void camera::OnEnd() {
    if (object == nullptr) return;
    // A registered camera is the manager's: removed through it, or already gone with it.
    if (objectId != 0) {
        if (g_pActionCameraManager != nullptr) g_pActionCameraManager->RequestRemove(objectId, 0, 0);
    } else {
        delete object;
    }
    object = nullptr;
    objectId = 0;
}

void camera::OnPostUpdate() {
    if (g_pActionManager != nullptr && g_pActionManager->m_gameMode == kNoCameraGameMode) return;
    Step();
}

void camera::OnMessage(const task_event& message) {
    if (message.id == 1) {
        // Repeating the present mode changes nothing; a new one is stepped at once, without
        // waiting for the next update.
        if (message.value == mode) return;
        SetMode(message.value);
        Step();
    } else if (message.id == 2) {
        // Has to arrive before the change to mode 1, since HandBack reads it there.
        smoothReturn = message.value;
    }
}

// Remembers the camera that HandBack will return to: a free one if the manager finds it, else the
// current one.
void camera::TakeCamera() {
    CActionCameraManager* cm = g_pActionCameraManager;
    if (cm == nullptr) return;
    if (CCameraBase* free = cm->FindFreeCamera()) returnId = int32_t(free->GetCameraId());
    else returnId = cm->GetCurrentCameraId();
}

void camera::ResetSway(float value, float velocity) {
    sway.current = sway.target = value;
    sway.velocity = velocity;
    sway.stiffness = kSwayStiffness;
    sway.damping = kSwayDamping;
}

void camera::SetMode(int32_t m) {
    previousMode = mode;
    mode = m;
    modeFrames = 0;
    // Mode 7 has no case of its own, so it carries on with the sway and springs already in force.
    switch (m) {
    case 1: HandBack(); break;
    case 2: TakeOver(); break;
    case 3:
    case 8:
    case 10: UseParams(kCameraSpringA); break;
    case 4:
        ResetSway(0, 0);
        UseParams(kCameraSpringA);
        break;
    case 5:
        ResetSway(-0.4f, 0);
        UseParams(kCameraSpringB);
        break;
    case 6:
        ResetSway(-0.15f, 0);
        UseParams(kCameraSpringB);
        break;
    case 9: UseParams(kCameraSpringC); break;
    default: break;
    }
}

void camera::HandBack() {
    CActionCameraManager* cm = g_pActionCameraManager;
    // With no remembered camera, or one that is no longer found, the view is left as it is.
    if (returnId == 0 || cm == nullptr) return;
    CCameraBase* back = cm->FindCamera(returnId);
    if (back == nullptr) return;
    auto* stage = dynamic_cast<CCameraStage*>(back);
    if (smoothReturn != 0 && object != nullptr) {
        // The returning camera looks on along this camera's line of sight.
        const float* e = object->GetEye();
        const float* t = object->GetTarget();
        float d[3] = {t[0] - e[0], t[1] - e[1], t[2] - e[2]};
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // A zero length would divide by zero, so the target is then left alone. With the eye at
        // the origin and the view along z, it becomes (0, 0, 20).
        if (len > 0) {
            const float p[4] = {e[0] + d[0] / len * kReturnTargetDistance, e[1] + d[1] / len * kReturnTargetDistance,
                                e[2] + d[2] / len * kReturnTargetDistance, 0};
            back->SetTarget(p);
        }
        if (stage != nullptr) {
            stage->m_blendCurve = kReturnBlendCurve;
            stage->m_blendTime = kReturnBlendTime;
        }
        smoothReturn = 0;
    } else if (stage != nullptr) {
        // Clears a blend time that an earlier smooth return may have left, which would turn the
        // cut into a glide.
        stage->m_blendTime = 0;
    }
    cm->SetCurrentCamera(returnId, 1);
    cm->PublishCurrentMatrices();
}

// Starts the springs at the current camera's view with no velocity, so the picture eases from
// there to the targets of mode 2 without a jump. A camera that was not registered has no id to
// switch to.
void camera::TakeOver() {
    CActionCameraManager* cm = g_pActionCameraManager;
    CCameraBase* current = cm != nullptr ? cm->GetCurrentCamera() : nullptr;
    if (current != nullptr) {
        for (int i = 0; i < 3; ++i) {
            eye[i] = eyeTarget[i] = current->GetEye()[i];
            look[i] = lookTarget[i] = current->GetTarget()[i];
        }
        fov.current = fov.target = current->GetFov();
    }
    for (int i = 0; i < 4; ++i) eyeVelocity[i] = lookVelocity[i] = 0;
    UseParams(kCameraSpringA);
    fov.velocity = 0;
    fov.stiffness = 0.0178571f;
    fov.damping = 0.2f;
    if (cm != nullptr && objectId != 0) cm->RequestSwitch(objectId, 1, 0);
}

void camera::AddSway(float amount) {
    // For machine 0 the sign is turned in modes 5 and 6, and a call adds at most 1: an amount of 3
    // there gives -1.
    if (Machine() == 0 && (mode == 5 || mode == 6)) amount = -amount;
    sway.target += std::clamp(amount, -1.0f, 1.0f);
}

void camera::ApplyToObject() {
    if (object == nullptr) return;
    object->SetEye(eye);
    object->SetTarget(look);
    object->SetFov(fov.current);
}

void camera::StepSprings(bool withSway) {
    StepCameraSpring(eye, eyeTarget, eyeVelocity, eyeParams);
    StepCameraSpring(look, lookTarget, lookVelocity, lookParams);
    fov.Step(0);
    // Sway moves after the targets were worked out from it, so its change shows in them one step
    // later.
    if (withSway) sway.Step(0);
    ApplyToObject();
}

void camera::StepFixed(int32_t m) {
    const int32_t k = Machine();
    for (const FixedModeTargets& t : kFixedModes) {
        if (t.mode != m) continue;
        Set3(eyeTarget, t.eye[0], t.eye[1], t.z[k]);
        Set3(lookTarget, t.look[0], t.look[1], t.z[k]);
        fov.target = t.fov;
    }
    StepSprings(false);
}

void camera::StepSideways() {
    const int32_t k = Machine();
    const float s = sway.current;
    // Past the limit the view changes to mode 5 within the same step. The new sway of -0.4 is
    // above the -0.45 at which StepDepth goes back, and StepDepth restarts it at 0, so the two
    // cannot call each other in a circle.
    if ((k == 0 && s < -0.3f) || (k == 1 && s > 0.3f)) {
        previousMode = 4;
        mode = 5;
        modeFrames = 0;
        ResetSway(-0.4f, 0);
        UseParams(kCameraSpringB);
        StepDepth();
        return;
    }
    // On the side that changes the view the target may reach 0.35 in size, past the 0.3 that
    // triggers the change; the other side just stops at 0.4.
    sway.target = k == 0 ? std::clamp(sway.target, -0.35f, 0.4f) : std::clamp(sway.target, -0.4f, 0.35f);
    const float z = (k == 0 ? -1.34f : -2.15f) - s;
    Set3(eyeTarget, 0.006f, 1.521f, z);
    Set3(lookTarget, -1.931f, 1.261f, z);
    fov.target = kBoothFov;
    StepSprings(true);
}

void camera::StepDepth() {
    const int32_t k = Machine();
    const float s = sway.current;
    if (s < -0.45f) {
        previousMode = mode;
        mode = 4;
        modeFrames = 0;
        ResetSway(0, 0);
        UseParams(kCameraSpringB);
        StepSideways();
        return;
    }
    sway.target = std::clamp(sway.target, -0.47f, 0.2f);
    // Sway shifts eye and look point together along x: at -0.4 the eye is at -0.868. Machine 0 is
    // viewed towards negative z, machine 1 towards positive z.
    Set3(eyeTarget, -1.268f - s, 1.586f, k == 0 ? -0.217f : -3.172f);
    Set3(lookTarget, -1.267f - s, 1.35f, k == 0 ? -1.598f : -1.843f);
    fov.target = kBoothFov;
    StepSprings(true);
}

void camera::Step() {
    switch (mode) {
    case 2:
    case 3:
    case 9:
    case 10: StepFixed(mode); break;
    case 8:
        Set3(eyeTarget, -0.348f + focus[0], 1.563f + focus[1], -1.74647f + focus[2]);
        Set3(lookTarget, -1.5f + focus[0], 1.164f + focus[1], -1.74647f + focus[2]);
        fov.target = 1.0122911f;
        StepSprings(false);
        break;
    case 4: StepSideways(); break;
    case 5:
    case 6: StepDepth(); break;
    case 7:
        // Drives the depth view to its end without input: from 0.2 the target drops to -0.8,
        // StepDepth clamps it to -0.47, and a sway below -0.45 turns the mode to 4.
        sway.target -= 1.0f;
        StepDepth();
        break;
    default: break;
    }
    // At 60 frames a second the view is rebuilt every second frame; at half rate, or on a frame that
    // covered more than one 60 Hz step, every frame.
    const bool halved = g_pActionManager != nullptr && g_pActionManager->IsFrameRateHalved();
    const bool caughtUp = g_pActionManager != nullptr && g_pActionManager->m_gameSpeed > 1;
    // modeFrames restarts at 0 with a new mode, so at full rate the first step just moves the
    // springs and the second rebuilds the view.
    if (object != nullptr && (halved || caughtUp || (modeFrames & 1u) != 0)) {
        object->Update();
        object->UpdateView();
        if (g_pActionCameraManager != nullptr) g_pActionCameraManager->PublishCurrentMatrices();
    }
    ++modeFrames;
}

void camera::CreateQuadCamera() {
    CActionCameraManager* cm = g_pActionCameraManager;
    if (cm == nullptr) return;
    auto* quad = NewCamera<CCameraQuad>();
    if (quad == nullptr) return;
    ActivateEntity(quad, "CCameraQuad");
    const uint32_t id = cm->AddCamera(quad);
    if (id == kCameraIdFailure) {
        // The manager did not take the camera, so it has to be freed here.
        delete quad;
        return;
    }
    static constexpr float kEyes[4][4] = {
        {1.68f, 2.6f, 1.968f, 0}, {5.212f, 2.6f, 1.013f, 0}, {-1.645f, 2.6f, -3.421f, 0}, {3.71f, 2.6f, -4.328f, 0}};
    static constexpr float kCorners[4][4] = {{-1.7703f, 0, -4.29255f, 0},
                                             {-1.7703f, 0, 1.6635f, 0},
                                             {5.457f, 0, -4.29255f, 0},
                                             {5.457f, 0, 1.6635f, 0}};
    for (uint32_t i = 0; i < 4; ++i) {
        quad->SetPointFov(i, 50.0f);
        quad->SetPointEye(i, kEyes[i]);
        quad->SetLinePoint(i, kCorners[i]);
    }
    for (int i = 0; i < 4; ++i) quad->m_targetOffset[i] = kQuadLookOffset[i];
    quadId = int32_t(id);
    cm->RequestSwitch(quadId, 1, 0);
    // A later HandBack returns to this field camera, unless TakeCamera picks another first.
    returnId = quadId;
}

void camera::RemoveQuadCamera() {
    // Zeroing the id makes a second call do nothing. returnId keeps its value, and HandBack gives
    // up if that camera is not found.
    if (quadId != 0 && g_pActionCameraManager != nullptr) g_pActionCameraManager->RequestRemove(quadId, 0, 0);
    quadId = 0;
}

}  // namespace mg_ufo
