/*
 * Frames two groups of living fighters from beside the line that joins them, and blends back to
 * the free camera when that view cannot be had. An update runs the free camera, then one state,
 * then the springs, and copies the spring values into eye, target and field of view. FrameGroups
 * builds the candidate for one side and ComputeFraming chooses between the two sides. Control
 * passes from Tracking through ReturnBlend to Reacquire, then through Hold back to Tracking. The
 * side flag, the returning flag and the yaw offset carry over from frame to frame.
 */
#include "src/camera/camera_if7.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/camera/camera_collision.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_math.h"
#include "src/camera/camera_scenario.h"
#include "src/colosseum/arena.h"
#include "src/fighter/fighter.h"
#include "src/minigame/05Billiard/billiard_camera.h"
#include "src/activity/if7.h"
#include "src/motion/human_motion.h"
#include "src/save_data/system_data.h"

namespace {
namespace camera_if7 {

// The smallest normal float: spring velocities at or below it become exactly zero, so a spring at
// rest does not linger in denormal values.
constexpr float kTiny = 1.1754944e-38f;
constexpr float kSnap = 1.0f / 65536.0f;
// One thirtieth per update, so the blend back to the free camera takes about thirty updates.
constexpr float kReturnStep = 0.033333335f;
// Angles are in radians: 37 degrees of turn and 45 degrees of elevation limit a framing that is
// not required, and the side view is tilted by 4 degrees.
constexpr float kMaxAngle = 0.6457718f;
constexpr float kMaxElevation = 0.7853982f;
constexpr float kTilt = 0.06981317f;
constexpr float kMinFitDistance = 3.0f;
// 32 fighter slots with four outline bones give exactly 128 points, so a full set of fighters
// fits.
constexpr int32_t kMaxPoints = 128;
// The points that outline a fighter: bones 8, 4, 51 and 28 of its skeleton.
constexpr uint32_t kOutlineBones[4] = {8, 4, 51, 28};
// Screen margins (left, top, right, bottom, pixels) the framed fighters stay inside.
constexpr float kFitMargins[4] = {50.0f, 120.0f, 50.0f, 40.0f};
constexpr int32_t kStuckFrames = 120;
constexpr int32_t kScenarioFlagA = 614;
constexpr int32_t kScenarioFlagB = 2104;

// Null without a manager, without a free camera or when the found camera has another type, so
// callers test the result before using it.
CCameraFree* Free() {
    return g_pActionCameraManager != nullptr ? dynamic_cast<CCameraFree*>(g_pActionCameraManager->FindFreeCamera())
                                             : nullptr;
}

// The hit point is written whether or not the sweep was blocked; FrameGroups reads it only after a
// true answer.
bool SweepBlocked(const CameraVec& a, const CameraVec& b, float radius, CameraVec* hit = nullptr) {
    float pa[4], pb[4], h[4];
    a.NoW().Store(pa);
    b.NoW().Store(pb);
    const bool blocked = CameraSweepSphere(h, pa, pb, radius, kCameraMaskEye, nullptr, nullptr);
    if (hit != nullptr) *hit = CameraVec::Load(h).NoW();
    return blocked;
}

CameraVec Position(Fighter* f) {
    EntityVec4 q;
    f->GetPosition(&q);
    return {q.x, q.y, q.z, 0.0f};
}

CameraVec HorizontalUnit(const CameraVec& v) { return CameraVec{v.x, 0.0f, v.z, 0.0f}.Unit3(); }

}  // namespace camera_if7
}  // namespace

// The pull towards the goal is added to the old velocity before damping. With stiffness 0.12 and
// damping 0.5, a component at rest 1.0 away moves 0.06 in the first step and 0.0864 in the second,
// so the motion starts softly.
void IF7VecSpring::Step() {
    for (int i = 0; i < 4; ++i) {
        float v = ((goal[i] - current[i]) * stiffness + velocity[i]) * (1.0f - damping);
        if (std::fabs(v) <= camera_if7::kTiny) v = 0.0f;
        velocity[i] = v;
        const float next = current[i] + v;
        // Within 1/65536 of the goal the value lands on it exactly, which ends the endless
        // approach; the remaining velocity is left to die out through the damping.
        current[i] = std::fabs(next - goal[i]) <= camera_if7::kSnap ? goal[i] : next;
    }
}

void IF7VecSpring::Snap() {
    for (int i = 0; i < 4; ++i) {
        current[i] = goal[i];
        velocity[i] = 0.0f;
    }
}

// With current equal to goal and no velocity the next Step changes nothing, so a state that calls
// this every frame decides the picture directly.
void IF7VecSpring::SetBoth(const float* p) {
    for (int i = 0; i < 4; ++i) {
        current[i] = goal[i] = p[i];
        velocity[i] = 0.0f;
    }
}

CCameraIF7::CCameraIF7() {
    m_fovSpring.current = m_fovSpring.target = 0.11111111f;
    m_fovSpring.stiffness = 0.12f;
    m_fovSpring.damping = 0.5f;
}

CCameraIF7::~CCameraIF7() {
    // The heading lock set in Update lives in the free camera and would outlast this object, so it
    // is released here. While the manager is being destroyed its global pointer is already null
    // and this is skipped.
    if (CCameraFree* free = camera_if7::Free()) free->SetHeadingLock(0, 0, 0);
}

void CCameraIF7::SetDefaults(int32_t argument) {
    CCameraStage::SetDefaults(argument);
    m_eyeSpring = IF7VecSpring{};
    m_targetSpring = IF7VecSpring{};
    m_fovSpring = SpringFloat{};
    m_fovSpring.current = m_fovSpring.target = 0.11111111f;
    m_fovSpring.stiffness = 0.12f;
    // The fresh springs start at zero; the flag makes the next Update jump to the goals instead of
    // gliding there from the origin.
    m_if7Flags |= kIF7Snap;
}

// While the framing is active, modes 0 to 2 accept input once a mode has been chosen. During the
// return to the free camera, or before the choice, only mode 2 does.
int32_t CCameraIF7::AcceptsCameraInput() {
    if ((m_if7Flags & kIF7Returning) == 0) {
        if (m_mode > 2) return 0;
        if (m_if7Flags & kIF7ModeChosen) return 1;
    }
    return m_mode == 2 ? 1 : 0;
}

// Mode 2 wins over the others and needs both the arena kind and one of the two scenario flags.
// Otherwise a running fight gives mode 1, and a missing or finished one gives mode 0. The initial
// value 3 stands for no choice yet, which is why other methods test for values above 2.
void CCameraIF7::ChooseMode() {
    auto* sideBattle = g_pActionManager != nullptr
                           ? dynamic_cast<CActionIF7*>(g_pActionManager->GetById(kIF7ActionId))
                           : nullptr;
    if (IsArenaKind13To28() &&
        (CameraScenarioFlag(camera_if7::kScenarioFlagA) || CameraScenarioFlag(camera_if7::kScenarioFlagB)))
        m_mode = 2;
    else
        m_mode = sideBattle != nullptr && sideBattle->IsFightOver() == 0 ? 1 : 0;
    m_if7Flags |= kIF7ModeChosen;
}

int32_t CCameraIF7::IsStickMoving() const {
    Fighter* player = GetPlayerFighter();
    if (m_mode > 2 || player == nullptr) return 0;
    return player->GetStickZ() != 0.0f || player->GetStickW() != 0.0f ? 1 : 0;
}

bool CCameraIF7::FrameGroups(bool side, IF7Framing* out) {
    // 1. The two groups of alive fighters, their centres and the points the picture must hold.
    CameraVec sums[2] = {};
    int32_t counts[2] = {};
    CameraVec points[camera_if7::kMaxPoints];
    int32_t pointCount = 0;
    for (int32_t slot = 0; slot < 32; ++slot) {
        Fighter* f = GetFighterBySlot(slot);
        if (f == nullptr || f->IsDead() != 0) continue;
        int32_t group;
        if (m_mode == 2) {
            // In mode 2 the player is left out and the spawn records split the remaining fighters.
            // In the other modes the player's role forms group 0 and everybody else group 1.
            if (f->GetRole() == kRolePlayer) continue;
            group = f->GetSpawnRecord().group != 0 ? 1 : 0;
        } else {
            group = f->GetRole() == kRolePlayer ? 0 : 1;
        }
        const CameraVec p = camera_if7::Position(f);
        // The group's centre gathers the body centres; a fighter without a motion stands in with a point a
        // metre above its feet.
        if (f->m_motion != nullptr) {
            float centre[4];
            f->GetCenterPosition(centre);
            sums[group] += CameraVec::Load(centre).NoW();
        } else {
            sums[group] += p + CameraVec{0.0f, 1.0f, 0.0f, 0.0f};
        }
        ++counts[group];
        // Four bones outline the fighter; without a motion its feet and head stand in.
        if (f->m_motion != nullptr) {
            for (uint32_t bone : camera_if7::kOutlineBones) {
                float q[4];
                f->GetBonePosition(static_cast<int32_t>(bone), q);
                if (pointCount < camera_if7::kMaxPoints) points[pointCount++] = CameraVec::Load(q).NoW();
            }
        } else {
            for (float h : {0.0f, 1.7f}) {
                if (pointCount < camera_if7::kMaxPoints) points[pointCount++] = p + CameraVec{0.0f, h, 0.0f, 0.0f};
            }
        }
    }
    // 2-3. Both groups are needed, and the middle must be visible from the first.
    if (counts[0] == 0 || counts[1] == 0) return false;
    const CameraVec c = sums[0] * (1.0f / static_cast<float>(counts[0]));
    const CameraVec d = sums[1] * (1.0f / static_cast<float>(counts[1]));
    // The middle of both centres is raised by 1.2 for the visibility test; the look point o below
    // sits 0.15 lower, so 1.05 above the middle.
    const CameraVec e = (c + d) * 0.5f + CameraVec{0.0f, 1.2f, 0.0f, 0.0f};
    if (camera_if7::SweepBlocked(c, e, 0.1f)) return false;
    // 4-5. The side direction, tilted a little about the line between the groups.
    CameraVec f = d - c;
    f.y = 0.0f;
    if (m_mode == 2) f = RotateVectorY16(f, m_yawOffset);
    // Groups less than a thousandth of a unit apart on the ground give no usable direction, and
    // normalising one would be meaningless.
    if (f.LengthSq3() < 1e-6f) return false;
    const CameraVec h = f.Unit3();
    const float sign = side ? 1.0f : -1.0f;
    // The horizontal perpendicular of the group line: for h = (0, 0, 1) it is (1, 0, 0) with side
    // set and (-1, 0, 0) without.
    const float sideDir[4] = {h.z * sign, 0.0f, -h.x * sign, 0.0f};
    const float axis[4] = {h.x, h.y, h.z, 0.0f};
    float tilted[4];
    // Both the direction and the angle change sign with the side, so the two candidates tilt the
    // same way vertically instead of one rising and the other sinking.
    RotateAroundAxisRadians(tilted, sideDir, axis, camera_if7::kTilt * sign);
    const CameraVec dir = CameraVec::Load(tilted).Unit3();
    const CameraVec o = e - CameraVec{0.0f, 0.15f, 0.0f, 0.0f};
    // 6. The eye slides along the side direction until every point sits inside the screen margins; it keeps
    // at least the minimum distance from the look point.
    float fitPoints[camera_if7::kMaxPoints][4];
    for (int32_t i = 0; i < pointCount; ++i) points[i].NoW().Store(fitPoints[i]);
    float start[4], look[4], fitted[4];
    (o + dir).NoW().Store(start);
    o.NoW().Store(look);
    FitCameraEyeToPoints(fitPoints, static_cast<uint32_t>(pointCount), start, look, kIF7Fov,
                         camera_if7::kFitMargins, fitted);
    // A fit that passed the look point, or came too near it, is pushed out to the minimum on the side.
    if ((CameraVec::Load(fitted).NoW() - o).Dot3(dir) < camera_if7::kMinFitDistance)
        (o + dir * camera_if7::kMinFitDistance).NoW().Store(fitted);
    PushPointOut(fitted, look, camera_if7::kMinFitDistance);
    CameraVec eye = CameraVec::Load(fitted).NoW();
    // The test on the side direction has already put the eye at least 3 units out, which keeps
    // this length usable as a divisor below.
    const float distance = (eye - o).Length3();
    // 7. A blocked view turns the eye about the line between the groups.
    CameraVec hit;
    if (camera_if7::SweepBlocked(o, eye, 0.1f, &hit)) {
        const float reach = (hit - o).Length3();
        // The angle grows as the obstacle comes closer to the look point: a hit at 3 of 5 units
        // gives acos(0.6), about 53 degrees. The clamp keeps rounding from pushing the ratio
        // outside the range of acos.
        const float angle = std::acos(std::clamp(reach / distance, -1.0f, 1.0f));
        const float offset[4] = {eye.x - o.x, eye.y - o.y, eye.z - o.z, 0.0f};
        float turned[4];
        RotateAroundAxisRadians(turned, offset, axis, angle * sign);
        const CameraVec t = CameraVec::Load(turned).NoW();
        // Turning keeps the distance, and 0.1 is added outward. The new position is not swept
        // here; ComputeFraming tests the finished candidate and may still refuse it.
        eye = o + t + t.Unit3() * 0.1f;
    }
    eye.NoW().Store(out->eye);
    o.NoW().Store(out->target);
    const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    std::memcpy(out->up, up, sizeof up);
    out->fov = kIF7Fov;
    return true;
}

// Candidate 0 is the present side and candidate 1 the opposite one; both must be buildable even
// when only the present side may be chosen. A required framing skips the limits on turn and
// elevation but not the test for a clear view. On failure neither the output nor the side flag
// changes.
bool CCameraIF7::ComputeFraming(bool otherSide, bool required, IF7Framing* out) {
    const bool sideFlag = (m_if7Flags & kIF7Side) != 0;
    IF7Framing candidates[2];
    if (!FrameGroups(sideFlag, &candidates[0]) || !FrameGroups(!sideFlag, &candidates[1])) return false;
    bool clear[2];
    float a[2], e[2];
    // Measured from the spring goals, not from the lagging current values, so a turn still in
    // progress does not count against a candidate.
    const CameraVec goalView = CameraVec::Load(m_targetSpring.goal) - CameraVec::Load(m_eyeSpring.goal);
    for (int i = 0; i < 2; ++i) {
        const CameraVec target = CameraVec::Load(candidates[i].target), eye = CameraVec::Load(candidates[i].eye);
        clear[i] = !camera_if7::SweepBlocked(target, eye, 0.1f);
        const CameraVec view = target - eye;
        const float dot = camera_if7::HorizontalUnit(view).Dot3(camera_if7::HorizontalUnit(goalView));
        a[i] = std::acos(std::clamp(dot, -1.0f, 1.0f));
        // The elevation is the eye's above the target along the line of sight that was tested, so an eye
        // lifted over a wall counts as steep.
        const CameraVec sight = eye - target;
        const float lengthSight = sight.Length3();
        // An eye 3 above and 4 beside the target has a ratio of 0.6 and an elevation of about 37
        // degrees, which is within the limit.
        e[i] = lengthSight > 0.0f ? 1.5707964f - std::acos(std::clamp(sight.y / lengthSight, -1.0f, 1.0f)) : 0.0f;
    }
    if (!clear[0] && !clear[1]) return false;
    int chosen = 0;
    if (otherSide) {
        // The opposite side is taken when the present one is blocked, or when both are clear and
        // it needs no larger turn. With turns of 1.2 and 0.3 candidate 1 wins.
        if (!clear[0] || (clear[1] && a[1] <= a[0])) chosen = 1;
    } else if (!clear[0]) {
        return false;
    }
    if (!required && !(a[chosen] < camera_if7::kMaxAngle && e[chosen] < camera_if7::kMaxElevation)) return false;
    *out = candidates[chosen];
    // The flag is relative to the side just used, so it flips only when the opposite candidate was
    // accepted; the next call then starts from the new side.
    if (chosen == 1) m_if7Flags ^= kIF7Side;
    return true;
}

void CCameraIF7::SetGoals(const IF7Framing& f) {
    std::memcpy(m_eyeSpring.goal, f.eye, sizeof f.eye);
    std::memcpy(m_targetSpring.goal, f.target, sizeof f.target);
    m_fovSpring.target = f.fov;
}

// Pins the springs to the free camera. Update has already run that camera this frame, so the
// picture does not trail it.
void CCameraIF7::FollowFree(CCameraFree* free) {
    if (free == nullptr) return;
    m_eyeSpring.SetBoth(free->m_eye);
    m_targetSpring.SetBoth(free->m_target);
    m_fovSpring.current = m_fovSpring.target = free->GetFov();
    m_fovSpring.velocity = 0.0f;
}

// Starts directly on the framing with springs at rest. When no framing exists everything keeps its
// old value.
void CCameraIF7::EnterBlended() {
    IF7Framing f;
    if (!ComputeFraming(false, true, &f)) return;
    m_eyeSpring.SetBoth(f.eye);
    m_targetSpring.SetBoth(f.target);
    m_fovSpring.current = m_fovSpring.target = f.fov;
    m_fovSpring.velocity = 0.0f;
    std::memcpy(m_eye, f.eye, sizeof m_eye);
    std::memcpy(m_target, f.target, sizeof m_target);
    std::memcpy(m_up, f.up, sizeof m_up);
    SetFov(f.fov);
}

void CCameraIF7::Tracking() {
    m_if7Flags &= ~kIF7Returning;
    // The counter is tested before it is raised: starting from 0 with a mode chosen, mode 1 tracks
    // for 121 updates and gives up on the next.
    const bool stuck = m_mode == 1 && m_frameCounter > camera_if7::kStuckFrames;
    if (m_if7Flags & kIF7ModeChosen) ++m_frameCounter;
    IF7Framing f;
    if (m_mode != 0 && !stuck) {
        if (Fighter* player = GetPlayerFighter()) {
            if (m_returning != 0) {
                // A step towards 0, then the snap once it lands near enough.
                const int32_t off = m_yawOffset;
                // Brings the offset back to 0 by 3072 units a frame, where 65536 units are a full
                // turn. From a half turn, -32768, the tenth step reaches -2048, which lies inside
                // one step and becomes 0.
                const int32_t stepped = off > 0 ? off - 3072 : off < 0 ? off + 3072 : 0;
                m_yawOffset = static_cast<int16_t>(stepped);
                if (std::abs(stepped) <= 3071) {
                    m_yawOffset = 0;
                    m_returning = 0;
                }
            } else {
                const float x = player->GetStickZ();
                if (x != 0.0f) {
                    // Full deflection turns the view by 1024 units a frame, half deflection by
                    // 512; option 2 at zero reverses the direction.
                    int32_t add = static_cast<int32_t>(x * 1024.0f);
                    if (CSystemData::GetOption(g_pSystemData, 2) == 0) add = -add;
                    m_yawOffset = static_cast<int16_t>(m_yawOffset + add);
                } else {
                    // Read as unsigned so that small negative offsets appear near 65536. With the
                    // stick released, offsets within 6143 of 0 or of a half turn snap there: 38000
                    // is 5232 away from 32768 and snaps, while 40000 stays.
                    const int32_t off = static_cast<uint16_t>(m_yawOffset);
                    if (off <= 6143 || off >= 0x10000 - 6143) m_yawOffset = 0;
                    else if (std::abs(off - 0x8000) <= 6143) m_yawOffset = static_cast<int16_t>(0x8000);
                }
                if (player->IsTurningBack()) m_returning = 1;
            }
        }
        // A failed framing hands back to the free camera in every mode.
        if (!ComputeFraming(false, true, &f)) {
            StartReturn();
            return;
        }
    } else {
        // Mode 0, and mode 1 once its time is up, ask for a framing within the turn and elevation
        // limits. Stick movement ends the tracking here, whereas the branch above uses the stick
        // to turn the view.
        const bool found = ComputeFraming(false, false, &f);
        if (!found || (m_if7Flags & kIF7Lost) != 0 || IsStickMoving() != 0 || stuck) {
            StartReturn();
            return;
        }
    }
    SetGoals(f);
}

void CCameraIF7::StartReturn() {
    m_if7Flags &= ~kIF7Lost;
    m_holdFrames = kIF7HoldFrames;
    // The return starts from the picture on screen, at the beginning of the blend.
    m_returnPosition = 0.0f;
    // Taken from the manager's current camera, not from the springs, so the blend begins with what
    // is being shown even if another camera is current.
    if (CCameraBase* current = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr) {
        std::memcpy(m_savedEye, current->m_eye, sizeof m_savedEye);
        std::memcpy(m_savedTarget, current->m_target, sizeof m_savedTarget);
        m_savedFov = current->GetFov();
    }
    m_state = State::ReturnBlend;
}

void CCameraIF7::ReturnBlend() {
    m_if7Flags |= kIF7Returning;
    m_returnPosition += camera_if7::kReturnStep;
    if (m_returnPosition >= 1.0f) {
        m_returnPosition = 1.0f;
        m_state = State::Reacquire;
    }
    CCameraFree* free = camera_if7::Free();
    if (free == nullptr) return;
    const float d = 1.0f - m_returnPosition;
    // Eases out: halfway through, the blend has covered 0.75 of the way. The free camera is read
    // anew each frame, so the blend ends exactly on it even while it moves.
    const float f = 1.0f - d * d;
    const CameraVec eye = CameraVec::Load(m_savedEye) + (CameraVec::Load(free->m_eye) - CameraVec::Load(m_savedEye)) * f;
    const CameraVec target =
        CameraVec::Load(m_savedTarget) + (CameraVec::Load(free->m_target) - CameraVec::Load(m_savedTarget)) * f;
    float e[4], t[4];
    eye.Store(e);
    target.Store(t);
    m_eyeSpring.SetBoth(e);
    m_targetSpring.SetBoth(t);
    m_fovSpring.current = m_fovSpring.target = m_savedFov + (free->GetFov() - m_savedFov) * f;
    m_fovSpring.velocity = 0.0f;
}

void CCameraIF7::Reacquire() {
    m_if7Flags |= kIF7Returning;
    IF7Framing f;
    // Mode 1 never leaves this state through a new framing and keeps following the free camera;
    // the other modes wait until the stick is at rest.
    if (ComputeFraming(true, false, &f) && m_mode != 1 && IsStickMoving() == 0) {
        // The hold keeps the 60 frames set when the return began.
        SetGoals(f);
        m_state = State::Hold;
        return;
    }
    FollowFree(camera_if7::Free());
}

void CCameraIF7::Update() {
    // 1. The free camera runs under this camera's heading while the framing is active.
    if (CCameraFree* free = camera_if7::Free()) {
        const int32_t heading = CameraYawBetween(m_eye, m_target);
        // The state runs after this, so the lock reflects the returning flag as the previous
        // update left it.
        free->SetHeadingLock((m_if7Flags & kIF7Returning) == 0 ? 1 : 0, heading, 0xFFFF);
        free->Update();
    }
    // 2. The state.
    switch (m_state) {
        case State::Idle:
            m_frameCounter = 0;
            m_state = State::Tracking;
            break;
        case State::Tracking:
            Tracking();
            break;
        case State::ReturnBlend:
            ReturnBlend();
            break;
        case State::Reacquire:
            Reacquire();
            break;
        case State::Hold:
            m_if7Flags &= ~kIF7Returning;
            // The goals stay untouched while the count runs down, giving the springs time to
            // settle before Tracking may refuse the framing again.
            if (m_holdFrames > 0) {
                --m_holdFrames;
            } else {
                m_frameCounter = 0;
                m_state = State::Tracking;
            }
            break;
    }
    // 3-5. The springs and the view.
    m_eyeSpring.Step();
    m_targetSpring.Step();
    m_fovSpring.Step(0.0f);
    // Done after the state has set its goals and the springs have stepped, so the jump lands on
    // this frame's goals; the flag serves once.
    if (m_if7Flags & kIF7Snap) {
        m_eyeSpring.Snap();
        m_targetSpring.Snap();
        m_fovSpring.Snap();
        m_if7Flags &= ~kIF7Snap;
    }
    std::memcpy(m_eye, m_eyeSpring.current, sizeof m_eye);
    std::memcpy(m_target, m_targetSpring.current, sizeof m_target);
    SetFov(m_fovSpring.current);
    m_up[0] = 0.0f;
    m_up[1] = 1.0f;
    m_up[2] = 0.0f;
    m_up[3] = 0.0f;
}
