/*
 * Picks a framing profile from the mission state and supplies what the following cameras share: a
 * follow point, a look-at with a dead zone, blended entry, heading hand-over, shake and stick
 * input. SetDefaults loads the profile that the follow and blend code reads.
 * StartBlendFromPrevious sets the blend length in m_blendFrames, while StepBlend and BlendAt take
 * the frames left as an argument and do not count down themselves. Headings are 16-bit angles with
 * 65536 to a full turn, so their differences have to be wrapped.
 */
#include "src/camera/camera_stage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/action/static_values.h"
#include "src/camera/camera_input.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_math.h"
#include "src/camera/camera_scenario.h"
#include "src/fighter/fighter.h"
#include "src/action/action_fighter_manager.h"
#include "src/mission/mission_flags.h"
#include "src/save_data/system_data.h"
#include "src/stage/stage_action.h"

float g_CameraPitchAccumulator = 0.0f;

namespace {
namespace camera_stage {

constexpr int32_t kStageActionId = 7;
// Scenario flags that pick the city escape profile.
constexpr int32_t kEscapeProfileFlagA = 3378;
// CameraScenarioFlag halves these entry positions, so they select pairs 1689 and 1690.
constexpr int32_t kEscapeProfileFlagB = 3380;

// The look-at height of each profile is one of the five follow presets built at start-up
// (`StageCameraTargetOffsets`); the two mission rows share one.
struct Profile {
    float distance, height;
    int32_t targetOffset;  // index into StageCameraTargetOffsets
    // A 16-bit angle: 10012 * 360 / 65536 is about 55 degrees.
    int32_t fov;
    float minHeight, maxHeight, followRate;
};
constexpr Profile kMissionProfile = {3.3f, 0.9f, 4, 10012, -0.5f, 1.8f, 0.25f};
// Equal minimum and maximum heights leave no range between them, here and in
// kCityEscapeFlagProfile.
constexpr Profile kWideBattleProfile = {6.0f, 0.9f, 4, 12743, 3.0f, 3.0f, 0.25f};
constexpr Profile kEscapeProfile = {2.7f, 0.55f, 3, 10012, -0.5f, 1.8f, 1.0f};
constexpr Profile kCityEscapeProfile = {3.5f, 0.54f, 1, 7736, 1.45f, 1.8f, 0.25f};
constexpr Profile kCityEscapeFlagProfile = {3.04f, 0.4f, 2, 10194, 1.69f, 1.69f, 1.0f};
constexpr Profile kWalkingProfile = {4.1f, 0.6f, 0, 6553, -0.1f, 1.8f, 0.25f};

// The order of the tests is the priority: the mission bit wins over an escape or pursuit, and
// walking is what remains. The city rows need the stage to be found and to be ST_HAZURO; of these,
// the flag row also needs flag A set and flag B clear.
const Profile& ChooseProfile() {
    if (IsMissionFlagBit30() != 0) {
        // The wide battle row is tested before the plain mission row.
        auto* fighters = dynamic_cast<CActionFighterManager*>(GetActionById(kFighterManagerActionId));
        if (fighters != nullptr && fighters->IsWideCameraBattle() != 0) return kWideBattleProfile;
        return kMissionProfile;
    }
    if (IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0) {
        auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
        if (stage == nullptr || stage->GetStageId() != ST_HAZURO) return kEscapeProfile;
        const bool a = CameraScenarioFlag(kEscapeProfileFlagA), b = CameraScenarioFlag(kEscapeProfileFlagB);
        return a && !b ? kCityEscapeFlagProfile : kCityEscapeProfile;
    }
    return kWalkingProfile;
}

// Smoothstep: 0 and 1 map to themselves with zero slope, and 0.25 gives 0.15625. The input is not
// clamped, so callers keep it within 0 to 1.
float Smooth(float x) { return 3.0f * x * x - 2.0f * x * x * x; }

// Adds or takes off one full turn, so 0xF000 becomes -0x1000. A difference of more than one and a
// half turns would stay out of range.
int32_t WrapShort(int32_t diff) {
    if (diff > 0x8000) diff -= 0x10000;
    if (diff < -0x8000) diff += 0x10000;
    return diff;
}

}  // namespace camera_stage
}  // namespace

// Virtual calls do not reach a derived class during construction, so a subclass with its own
// defaults has to apply them itself.
CCameraStage::CCameraStage() { CCameraStage::SetDefaults(0); }

CCameraStage::~CCameraStage() = default;

void CCameraStage::SetDefaults(int32_t) {
    const camera_stage::Profile& p = camera_stage::ChooseProfile();
    m_distance = p.distance;
    m_height = p.height;
    const StaticVec4& offset = StageCameraTargetOffsets[p.targetOffset];
    m_targetOffset[0] = offset.x;
    m_targetOffset[1] = offset.y;
    m_targetOffset[2] = offset.z;
    m_targetOffset[3] = offset.w;
    SetFovAngle16(p.fov);
    m_minHeight = p.minHeight;
    m_maxHeight = p.maxHeight;
    m_followRate = p.followRate;
    m_minDistance = 2.0f;
    m_maxDistance = 6.0f;
    m_deadZone = 0.25f;
    m_unread = 0.2f;
}

void CCameraStage::Enter() { m_blendFrames = 0; }
void CCameraStage::Update() {}

// The shake moves eye and target only while the base builds the view. Restoring them afterwards
// keeps the offset out of the next frame's following, where it would add up.
void CCameraStage::UpdateView() {
    float eye[4], target[4];
    std::memcpy(eye, m_eye, sizeof eye);
    std::memcpy(target, m_target, sizeof target);
    ApplyShake();
    CCameraBase::UpdateView();
    std::memcpy(m_eye, eye, sizeof eye);
    std::memcpy(m_target, target, sizeof target);
}

void CCameraStage::ApplyToRender() {
    vqd::gs_set_view_matrix(m_view);
    vqd::gs_set_projection_matrix(m_projection);
}

void CCameraStage::OnNotify() {}

// A new shake replaces the running one instead of adding to it. It lasts half a second, which is
// 30 frames at 60 per second.
void CCameraStage::StartShake(int32_t intensity) {
    m_shakeIntensity = std::min(intensity, 20);
    const float rate = g_pActionManager != nullptr ? g_pActionManager->m_framesPerSecondF : 60.0f;
    m_shakeFrames = static_cast<int32_t>(rate * 0.5f);
}

void CCameraStage::ApplyShake() {
    if (m_shakeFrames <= 0) return;
    const int32_t fps = g_pActionManager != nullptr && g_pActionManager->m_framesPerSecond > 0
                            ? g_pActionManager->m_framesPerSecond
                            : 60;
    const float rate = g_pActionManager != nullptr ? g_pActionManager->m_framesPerSecondF : 60.0f;
    const uint32_t counter = g_pActionManager != nullptr ? g_pActionManager->m_frameCounter : 0;
    // Fewer frames per second give a larger step per frame: the factor is 2 at 60 and 4 at 30, so
    // the shake turns equally fast in time. Unsigned arithmetic lets the product wrap without
    // undefined behaviour, and the mask keeps one turn.
    const int32_t theta = static_cast<int32_t>((static_cast<uint32_t>(120 / fps) * counter * 6505u) & 0xFFFF);
    // The strength fades linearly with the frames left: 30 frames at rate 60 with intensity 20
    // give 30 / 60 * 20 * 0.05 = 0.5.
    const float a = static_cast<float>(m_shakeFrames) / rate * static_cast<float>(m_shakeIntensity) * 0.05f;
    const float s = vqd::angle16_sin(theta) * a, c = vqd::angle16_cos(theta) * a;
    // Eye and target get the same offset, so the picture shifts without the view direction
    // changing.
    m_eye[0] += s;
    m_eye[1] += c;
    m_eye[2] += s;
    m_target[0] += s;
    m_target[1] += c;
    m_target[2] += s;
    --m_shakeFrames;
}

int32_t CCameraStage::GetViewHeading() { return m_controlledHeading; }

void CCameraStage::SetHeadingControl(int32_t on) {
    m_headingControl = on != 0 ? 1 : 0;
    m_controlFrames = 0;
}

int32_t CCameraStage::IsStageCamera() const { return 1; }
int32_t CCameraStage::GetLeaveTransition() { return m_leaveTransition; }
int32_t CCameraStage::GetInputHeading() { return m_inputHeading; }
void CCameraStage::OnDataLoaded() {}

Fighter* CCameraStage::GetSubject() { return GetPlayerFighter(); }

void CCameraStage::GetFollowPoint(float* out) {
    Fighter* subject = GetSubject();
    CameraVec p;
    if (subject != nullptr) {
        EntityVec4 position;
        subject->GetPosition(&position);
        // Across the ground the root bone leads, in height the entity; a human's angle is its motion's heading.
        float root[4];
        subject->GetRootPosition(root);
        const int32_t heading = subject->GetAngle();
        // Heading 0 points along +z, so the point lies 0.18 ahead of the subject; at 0x4000 that
        // is 0.18 along +x.
        p = CameraVec{root[0], position.y, root[2], 0.0f} +
            CameraVec{vqd::angle16_sin(heading), 0.0f, vqd::angle16_cos(heading), 0.0f} * 0.18f;
    } else {
        float player[4];
        GetPlayerPosition(player);
        p = CameraVec::Load(player);
    }
    p += CameraVec::Load(m_targetOffset);
    p.w = 0.0f;
    p.Store(out);
}

// Moves the look-at in two steps: first along the view direction to even out the distance from the
// eye, then straight towards the point until the dead zone is reached. The eye is only read, and
// the result goes to out.
void CCameraStage::FollowTarget(float* out, const float* point, const float* target, float rate) {
    const CameraVec e = CameraVec::Load(m_eye), pp = CameraVec::Load(point);
    CameraVec t = CameraVec::Load(target);
    const float d = m_deadZone;
    // Positive when the follow point is farther from the eye than the look-at is.
    float g = (pp - e).Length3() - (t - e).Length3();
    if (std::fabs(g) > d + 0.1f) {
        g = std::clamp(g, -1.0f, 1.0f);
        const float sign = g >= 0.0f ? 1.0f : -1.0f;
        // A follow rate of zero or below would divide by zero: the factor is then 1.
        const float ratio = m_followRate > 0.0f ? rate / m_followRate : 1.0f;
        CameraVec dir = (t - e).Unit3();
        // Clearing y after normalising leaves height to the second step and shortens this one when
        // the view is steep.
        dir.y = 0.0f;
        // Only the excess over the widened dead zone counts: with a dead zone of 0.25 and g at 0.6
        // the factor is 0.6 - 0.35 = 0.25, times the squared ratio.
        t += dir * ((g - sign * (d + 0.1f)) * ratio * ratio);
    }
    const CameraVec gap = pp - t;
    const float gapSq = gap.LengthSq3();
    // This test also guarantees a length above zero for the division below.
    if (gapSq > d * d) {
        const float len = std::sqrt(gapSq);
        // With a gap of 2, a dead zone of 0.25 and a rate of 0.25 the look-at moves 1.75 * 0.25 =
        // 0.4375. A rate of 1 stops it at the edge of the dead zone, and the cap of 50 bounds a
        // single step.
        t += gap * (1.0f / len) * ((std::min(len, 50.0f) - d) * rate);
    }
    t.Store(out);
}

void CCameraStage::SetPointFov(uint32_t, float degrees) { SetFovDegrees(degrees); }
void CCameraStage::SetPointEye(uint32_t, const float* position) { SetEye(position); }
void CCameraStage::SetPointTarget(uint32_t, const float* position) { SetTarget(position); }
int32_t CCameraStage::IsBlending() const { return m_blendFrames != 0 ? 1 : 0; }
void CCameraStage::SetLinePoint(uint32_t, const float*) {}

// Steps from the current value, so the goal may move during the blend. In the linear case n = 4,
// 3, 2, 1 covers 1/4, 1/3, 1/2 and then all of what is left, which lands exactly on the goal.
float CCameraStage::StepBlend(float p, float q, int32_t n) const {
    if (n <= 1 || !(m_blendTime > 0.0f)) return q;
    if (m_blendCurve == 0 || m_blendCurve == 2) return p + (q - p) / static_cast<float>(n);
    if (m_blendCurve == 1 || m_blendCurve == 3) {
        const float total = m_blendTime * 60.0f;
        const float u = camera_stage::Smooth(1.0f - static_cast<float>(n - 1) / total);
        const float v = camera_stage::Smooth(1.0f - static_cast<float>(n) / total);
        if (!(1.0f - v > 0.0f)) return q;
        // u and v are the curve after and before this frame, and the step is their difference as a
        // share of what remains. With a total of 4 and n = 2, u is 0.84375 and v is 0.5, so 0.6875
        // of the rest is covered.
        return p + (q - p) * (u - v) / (1.0f - v);
    }
    return q;
}

void CCameraStage::StepBlendVec(float* current, const float* goal, int32_t n) const {
    for (int i = 0; i < 3; ++i) current[i] = StepBlend(current[i], goal[i], n);
    current[3] = 0.0f;
}

// Unlike StepBlend this works from a fixed start value, so it needs no result from the frame
// before. With a total of 60 frames, n = 31 gives x = 0.5.
float CCameraStage::BlendAt(float start, float goal, int32_t n) const {
    if (n <= 1 || !(m_blendTime > 0.0f)) return goal;
    const float x = 1.0f - static_cast<float>(n - 1) / (m_blendTime * 60.0f);
    if (m_blendCurve == 0 || m_blendCurve == 2) return start + (goal - start) * x;
    if (m_blendCurve == 1 || m_blendCurve == 3) return start + (goal - start) * camera_stage::Smooth(x);
    return goal;
}

int32_t CCameraStage::MayBlend() { return GetCurrentMission() != nullptr && IsMissionNotFinishing() == 0 ? 1 : 0; }

int32_t CCameraStage::IsFrozen() {
    return g_pActionManager != nullptr && g_pActionManager->m_gameMode == kCameraGameModeFrozen ? 1 : 0;
}

// The caller must have put this camera's own eye position in m_eye first: a blend speed derives
// the time from the distance to the previous eye, and a started blend then overwrites m_eye. A
// distance of 6 at speed 3 takes 2 seconds, or 120 frames.
int32_t CCameraStage::StartBlendFromPrevious() {
    CCameraBase* previous =
        g_pActionCameraManager != nullptr ? g_pActionCameraManager->FindCamera(g_pActionCameraManager->GetPreviousId()) : nullptr;
    if (previous == nullptr) return 0;
    int32_t started = 0;
    if (m_blendSpeed > 0.0f)
        m_blendTime = (CameraVec::Load(m_eye) - CameraVec::Load(previous->m_eye)).Length3() / m_blendSpeed;
    // Only the linear and smoothstep curves blend; any other curve (the data default among them) cuts.
    const bool curved = m_blendCurve >= 0 && m_blendCurve <= 3;
    // The conversion truncates, so a blend shorter than one frame becomes 0 and is a cut.
    m_blendFrames = curved && m_blendTime > 0.0f ? static_cast<int32_t>(m_blendTime * 60.0f) : 0;
    if (m_blendFrames != 0) {
        SetFovAngle16(previous->GetFovAngle16());
        const CameraVec pe = CameraVec::Load(previous->m_eye);
        // The look-at stays on the previous camera's line of sight but at this camera's own
        // distance, so the direction does not jump.
        const CameraVec dir = (CameraVec::Load(previous->m_target) - pe).Unit3();
        (pe + dir * m_distance).Store(m_target);
        std::memcpy(m_eye, previous->m_eye, sizeof m_eye);
        m_blendPitch = CameraElevationBetween(previous->m_eye, previous->m_target);
        // Half a turn is taken off, which gives the yaw from the target back to the eye.
        m_blendYaw = static_cast<int16_t>(CameraYawBetween(previous->m_eye, previous->m_target) - 0x8000);
        // A blend is no cut: the picture moves on from the previous camera.
        if (g_pActionCameraManager != nullptr) g_pActionCameraManager->m_switched = 0;
        started = 1;
    }
    m_eye[3] = 0.0f;
    m_target[3] = 0.0f;
    SetEye(m_eye);
    return started;
}

void CCameraStage::SyncHeadingFromPrevious() {
    // Switching control off first means that each early return below leaves this camera using its
    // own heading.
    SetHeadingControl(0);
    if (MayBlend() == 0 || g_pActionCameraManager == nullptr) return;
    CCameraBase* previous = g_pActionCameraManager->FindCamera(g_pActionCameraManager->GetPreviousId());
    if (previous == nullptr || previous->IsStageCamera() == 0 || previous->GetKind() == kCameraKindDead ||
        g_pActionCameraManager->IsFirstPersonIdle(previous) != 0)
        return;
    m_controlledHeading = static_cast<int16_t>(previous->GetViewHeading());
    m_inputHeading = static_cast<uint16_t>(previous->GetInputHeading());
    SetHeadingControl(1);
}

// Looks from the eye towards the subject, but leans on the line of sight when the subject is
// close, where a small move would swing the direction widely. At 0.75 across the ground w is 0.5,
// and from 1.5 on the subject alone counts.
int32_t CCameraStage::ComputeOwnHeading() {
    Fighter* subject = GetSubject();
    if (subject == nullptr) return CameraYawBetween(m_eye, m_target);
    EntityVec4 q4;
    subject->GetPosition(&q4);
    const CameraVec q{q4.x, q4.y, q4.z, 0.0f};
    const CameraVec e = CameraVec::Load(m_eye);
    const CameraVec h = e + (CameraVec::Load(m_target) - e).Unit3();
    const float dx = q.x - e.x, dz = q.z - e.z;
    const float w = std::min(std::sqrt(dx * dx + dz * dz), 1.5f) / 1.5f;
    float aim[4];
    (h + (q - h) * w).Store(aim);
    return CameraYawBetween(m_eye, aim);
}

void CCameraStage::TurnToHeading(int32_t a) {
    using camera_stage::WrapShort;
    if (m_headingControl != 0) {
        // x is how far the stick heading has turned since the last call, taken the shorter way
        // round. Widening before abs keeps -32768 valid.
        const int32_t x = std::abs(static_cast<int32_t>(static_cast<int16_t>(static_cast<uint16_t>(m_inputHeading - a))));
        // A turn of the stick by 45 degrees or more ends the held heading at once.
        if (x >= 8192) {
            m_headingControl = 0;
        } else {
            const int32_t own = ComputeOwnHeading();
            const int32_t diff = WrapShort(own - static_cast<int32_t>(m_controlledHeading));
            const int32_t f = std::abs(diff);
            // Control is also released once the two headings nearly agree: within 0x1000 while the
            // stick is turning, or within 0x400 after more than 60 frames.
            if ((x >= 1152 && f <= 0x1000) || (f < 0x400 && m_controlFrames > 60)) {
                m_headingControl = 0;
            } else if (f <= 0x6000) {
                // The held heading drifts faster the longer it is held and the more the stick
                // turns: 60 frames and a change of 7168 give 0.5 * 0.5 = 0.25. Differences above
                // 0x6000 skip this and keep the heading as it is.
                const float t = std::clamp(static_cast<float>(m_controlFrames) / 120.0f * static_cast<float>(x) / 14336.0f,
                                           0.005f, 1.0f);
                m_controlledHeading = static_cast<int16_t>(m_controlledHeading + static_cast<int32_t>(diff * t));
            }
        }
        if (m_controlFrames < 120) ++m_controlFrames;
    }
    // Tested again rather than joined with an else, because control may have been released just
    // above.
    if (m_headingControl == 0) m_controlledHeading = static_cast<int16_t>(ComputeOwnHeading());
    // Stored last, since the change in the stick is measured against the previous call's value.
    m_inputHeading = static_cast<uint16_t>(a);
}

float CCameraStage::GetYawInput() {
    Fighter* subject = GetSubject();
    if (subject == nullptr) return 0.0f;
    const bool negate = CSystemData::GetOption(g_pSystemData, 2) == 0;
    if (CameraMouseLook() != 0) {
        // The mouse adds its movement to the stick; the sum is not clamped.
        const float x = subject->m_cameraStick[0] + CameraMouseMoveX();
        return negate ? -x : x;
    }
    const float x = negate ? -subject->m_cameraStick[0] : subject->m_cameraStick[0];
    return std::clamp(x, -1.0f, 1.0f);
}

float CCameraStage::GetPitchInput() {
    Fighter* subject = GetSubject();
    if (subject == nullptr) return 0.0f;
    float y;
    if (CameraMouseLook() != 0) {
        const int32_t tenths = CameraMouseSensitivity() / 10;  // the division truncates
        // A sensitivity of 75 gives 7 tenths and so a scale of 0.6 * 2 + 4 = 5.2.
        const float scale = 0.6f * static_cast<float>(tenths - 5) + 4.0f;
        const float rate = CameraDoubleStep() != 0 ? 2.0f : 1.0f;
        y = (subject->m_cameraStick[1] + CameraMouseMoveY()) / 20.0f * scale * rate;
    } else {
        // Clearing the accumulator makes the stick's result its current value alone, while mouse
        // movement adds up over calls and holds when the mouse stops.
        g_CameraPitchAccumulator = 0.0f;
        y = subject->m_cameraStick[1];
    }
    if (CSystemData::GetOption(g_pSystemData, 1) == 0) y = -y;
    g_CameraPitchAccumulator = std::clamp(g_CameraPitchAccumulator + y, -1.0f, 1.0f);
    return g_CameraPitchAccumulator;
}

// Update is virtual, so the derived class's movement runs here. The restore also discards any
// follow rate that Update sets itself.
void CCameraStage::UpdateWithFullFollow() {
    const float saved = m_followRate;
    m_followRate = 1.0f;
    Update();
    m_followRate = saved;
}
