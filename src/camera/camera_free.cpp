/*
 * Orbits an eye around a smoothed look-at near the player, steering it by input, by the player's
 * movement and by walls. The orbit is held as yaw, horizontal distance and height; OrbitEye turns
 * these into a position and SyncOrbitFromEye reads them back whenever a collision or placement has
 * moved the eye. Update does the work of a frame in a fixed order: look-at, wished distance and
 * height, manual turn, swept eye move, automatic turns, then a reset if the camera is stuck. Wall
 * clearances and squeeze flags found late in one frame steer the manual turn of the next. The
 * look-at that is shown carries extra lifts, so a plain copy is kept in m_carriedLookAt for the
 * next frame to start from.
 */
#include "src/camera/camera_free.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/world_queries.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_collision.h"
#include "src/camera/camera_first_person.h"
#include "src/camera/camera_input.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_math.h"
#include "src/fighter/fighter.h"
#include "src/action/action_fighter_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_state.h"
#include "src/camera/camera_area_ranges.h"

namespace {
namespace camera_free {

constexpr int32_t kSteerFlagSlot = 627;
constexpr int32_t kRestrictedRangeKind = 16;
constexpr int32_t kFighterManagerActionId = 3;
constexpr float kMinPrevDistance = 0.01f;
constexpr float kCloseWallDistance = 0.95f;
// The most the pad's yaw speed may change in one update, in 16-bit angle units.
constexpr int32_t kYawAcceleration = 96;
constexpr float kBlendedEntryTime = 1.2f;
constexpr float kBackFromFirstPersonTime = 0.3f;
constexpr float kPlaceHitMinSq = 1.0f / 65536.0f;  // 2^-16: (2^-8)^2
constexpr uint32_t kAllCollisionKinds = 0xFFFFFFFFu;

// Brings an angle or a difference of angles into -32768..32767, so that a difference gives the
// short way round: 60000 becomes -5536. An exact half turn comes out negative.
int16_t Wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// The field of view in 16-bit units, to the nearest unit: a value set in units reads back as itself, where
// the truncating read can come back one unit short and eat a small step every frame.
int32_t FovUnits(const CCameraBase& camera) {
    return static_cast<int32_t>(std::lround(camera.GetFov() * kCameraRadiansToUnits));
}

int32_t CountBits(uint32_t v) {
    int32_t n = 0;
    // Each pass clears the lowest set bit, so the loop runs once per set bit and zero returns 0.
    for (; v != 0; v &= v - 1) ++n;
    return n;
}

// True when a sphere of the radius swept from a to b touches the world under the mask.
bool Blocked(const CameraVec& a, const CameraVec& b, float radius, uint32_t mask, float* fraction = nullptr) {
    float pa[4], pb[4], hit[4];
    a.NoW().Store(pa);
    b.NoW().Store(pb);
    return CameraSweepSphere(hit, pa, pb, radius, mask, fraction, nullptr);
}

// The line of sight between two points under the look-at mask, tested both ways so that a one-sided
// polygon blocks it from either side.
bool LineBlocked(const float* a, const float* b) {
    const ct::vec4 pa{a[0], a[1], a[2], 0.0f}, pb{b[0], b[1], b[2], 0.0f};
    ct::hit_result hit{};
    if (ct::segment_cast(&hit, ct::make_segment(pa, pb, 0.0f), kCameraMaskTarget) != 0) return true;
    return ct::segment_cast(&hit, ct::make_segment(pb, pa, 0.0f), kCameraMaskTarget) != 0;
}

}  // namespace camera_free
}  // namespace

CCameraFree::CCameraFree() {
    m_kind = kCameraKindFree;
    // The framing values must be in place first, because the look-at and the eye below are built
    // from them.
    CCameraFree::SetDefaults(0);
    const CameraVec look = CameraVec::Load(m_targetOffset).NoW();
    for (float* v : {m_target, m_carriedLookAt, m_frameStartLookAt, m_desiredLookAt, m_pivot, m_nextLookAt,
                     m_lastClearPivot})
        look.Store(v);
    (look + CameraVec{0.0f, m_height, m_distance, 0.0f}).Store(m_eye);
    std::memcpy(m_frameStartEye, m_eye, sizeof m_eye);
    if (g_pActionCameraManager != nullptr) {
        auto* firstPerson = new CCameraFirstPerson();
        firstPerson->SetNameAndRegister("CCameraFirstPerson");
        const uint32_t id = g_pActionCameraManager->AddCamera(firstPerson);
        // A camera the manager refuses still belongs to this constructor and is deleted here.
        // After a successful registration only the id is kept, and removal goes through the
        // manager instead of a delete.
        if (id == kCameraIdFailure) delete firstPerson;
        else m_firstPersonId = static_cast<int32_t>(id);
    }
    // Coming back from the first-person view, EnterBlended takes m_eye as the place to land, which
    // relies on this camera having been updated in the meantime.
    m_flagWord |= kCameraFlagUpdateWithFirstPerson;
}

CCameraFree::~CCameraFree() {
    if (m_firstPersonId != -1 && g_pActionCameraManager != nullptr)
        g_pActionCameraManager->RequestRemove(m_firstPersonId, 0, 0);
}

void CCameraFree::SetDefaults(int32_t argument) {
    // The base class has to run first: the heights, distances and field of view copied below are
    // the ones it leaves behind.
    CCameraStage::SetDefaults(argument);
    m_freeMinHeight = m_minHeight;
    m_freeMaxHeight = m_maxHeight;
    // Giving the base, current, previous and target values one starting value means the first
    // update sees no gap to close.
    m_baseHeight = m_orbitHeight = m_prevHeight = m_targetHeight = m_height;
    m_baseDistance = m_orbitDistance = m_prevDistance = m_targetDistance = m_distance;
    m_stateFlags = 0;
    m_followRate = 0.3f;
    m_targetFov = m_baseFov = camera_free::FovUnits(*this);
    m_yawSpeed = m_prevYawSpeed = m_assistSpeed = m_prevAssistSpeed = 0;
    m_blockedFrames = m_wallTurnFrames = m_settleFrames = 0;
    m_pullInFrames = 0;
    // 30 is the full count: Update scales its distance step by this over 30, so the distance moves
    // at full rate straight after the defaults are set.
    m_framesSinceReset = 30;
    m_centreRequest = 0;
    m_lineBlocked = 0;
    for (float& v : m_lockHeightOffset) v = 0.0f;
}

// Drops a blend, a centring turn or a first-person return that was still under way, so that an
// unblended entry does not carry on with it.
void CCameraFree::Enter() {
    m_blendFrames = 0;
    m_centreRequest = 0;
    m_centreRemainder = 0;
    m_backFromFirstPerson = 0;
    SyncHeadingFromPrevious();
}

// The distance is measured on the ground plane and the height is added apart from it. With a yaw
// of 0x4000, distance 3 and height 1, the eye sits 3 along x and 1 above the look-at.
void CCameraFree::OrbitEye(float* out) const {
    const CameraVec look = CameraVec::Load(m_target).NoW();
    (look + CameraVec{vqd::angle16_sin(m_yaw) * m_orbitDistance, m_orbitHeight, vqd::angle16_cos(m_yaw) * m_orbitDistance,
                      0.0f})
        .Store(out);
}

// The reverse of OrbitEye. It has to follow any change to the eye or look-at made outside the
// orbit, or the next OrbitEye would put the eye back where it was.
void CCameraFree::SyncOrbitFromEye() {
    const CameraVec d = CameraVec::Load(m_eye).NoW() - CameraVec::Load(m_target).NoW();
    const float v[4] = {d.x, d.y, d.z, 0.0f};
    UpdateHorizontalDistanceAndYaw(v, &m_orbitDistance, &m_yaw);
    m_orbitHeight = d.y;
}

void CCameraFree::SetEye(const float* position) {
    // The hold protects this placement from the next PlaceAtHeading, which skips its work once and
    // clears the flag.
    if (IsMissionNotFinishing(GetCurrentMission()) != 0) m_stateFlags |= kFreePlacementHold;
    else m_stateFlags &= ~kFreePlacementHold;
    const CameraVec p = CameraVec::Load(position).NoW();
    p.Store(m_frameStartEye);
    CCameraBase::SetEye(m_frameStartEye);
    // The working look-ats are brought back to the current target, so the next update measures its
    // movement from this placement and not from an older one.
    for (float* v : {m_carriedLookAt, m_pivot, m_nextLookAt}) std::memcpy(v, m_target, sizeof m_target);
    SyncOrbitFromEye();
    // Previous values equal to the new ones, together with zero speeds and a zero return weight,
    // keep the old motion from running on after the cut.
    m_prevDistance = m_orbitDistance;
    m_prevYaw = m_yaw;
    m_returnWeight = 0.0f;
    m_yawSpeed = m_assistSpeed = 0;
    m_blockedFrames = m_wallTurnFrames = 0;
    m_prevHeight = m_orbitHeight;
    m_lowerClearance = m_upperClearance = m_leftClearance = m_rightClearance = kFreeNoClearance;
    // Drops every state flag except the hold chosen above, including wall turns and slides that
    // belonged to the old position.
    m_stateFlags &= kFreePlacementHold;
}

// Writes the point to all the look-at copies, because Update starts from m_carriedLookAt and would
// otherwise pull the view back to the old point. The eye stays put, so the orbit is measured again
// from it.
void CCameraFree::SetTarget(const float* position) {
    const CameraVec p = CameraVec::Load(position).NoW();
    p.Store(m_carriedLookAt);
    p.Store(m_desiredLookAt);
    CCameraBase::SetTarget(m_carriedLookAt);
    for (float* v : {m_pivot, m_nextLookAt, m_frameStartLookAt, m_lastClearPivot}) p.Store(v);
    SyncOrbitFromEye();
    m_prevHeight = m_orbitHeight;
    m_prevDistance = m_orbitDistance;
    m_prevYaw = m_yaw;
}

int32_t CCameraFree::IsSteerable() const {
    // The flag allows steering while another camera is current; the conditional applies to the
    // whole "or".
    return IsCurrent() != 0 || CScenarioState::TestNamedFlag(camera_free::kSteerFlagSlot, 1) != 0 ? 1 : 0;
}

void CCameraFree::RemoveFirstPersonCamera() {
    if (m_firstPersonId != -1 && g_pActionCameraManager != nullptr)
        g_pActionCameraManager->RequestRemove(m_firstPersonId, 0, 0);
    // Forgetting the id keeps the destructor from asking for the same removal again and makes
    // Update skip the first-person request.
    m_firstPersonId = -1;
}

void CCameraFree::EyeFromHeading(float* out, const float* point, int32_t yaw) {
    // Besides filling the output, this changes the orbit itself: yaw, height, distance and target
    // distance all take the new framing.
    m_yaw = yaw;
    m_orbitHeight = m_height;
    m_orbitDistance = m_targetDistance = m_distance;
    (CameraVec::Load(point).NoW() +
     CameraVec{vqd::angle16_sin(yaw) * m_orbitDistance, m_orbitHeight, vqd::angle16_cos(yaw) * m_orbitDistance, 0.0f})
        .Store(out);
}

// Cuts to the base framing at a heading. A relative yaw counts from behind the player: 0 gives the
// player's angle less half a turn. An absolute yaw, or a missing player, uses the value as it is.
// A pending hold from SetEye makes one call do nothing but clear the hold.
void CCameraFree::PlaceAtHeading(int32_t yaw, int32_t absolute) {
    if ((m_stateFlags & kFreePlacementHold) == 0) {
        float follow[4], sphere[4], look[4];
        GetFollowPoint(follow);
        std::memcpy(sphere, follow, sizeof sphere);
        sphere[3] = m_collisionRadius;
        // The look-at is pushed out of the walls before the eye is placed, since the sweep below
        // starts from it.
        CameraPushSphereOut(look, sphere, kCameraMaskTarget);
        look[3] = 0.0f;
        CCameraBase::SetTarget(look);
        for (float* v : {m_carriedLookAt, m_desiredLookAt, m_pivot, m_nextLookAt, m_frameStartLookAt, m_lastClearPivot})
            std::memcpy(v, look, sizeof look);
        Fighter* subject = GetSubject();
        const int32_t heading = absolute != 0 || subject == nullptr ? yaw : subject->GetAngle() + yaw - 0x8000;
        // A framing changed since the defaults were set is given up here, because EyeFromHeading
        // reads these two.
        m_height = m_baseHeight;
        m_distance = m_baseDistance;
        float eye[4];
        EyeFromHeading(eye, look, heading);
        float hit[4];
        const bool blocked = CameraSweepSphere(hit, look, eye, 0.1f, kCameraMaskEye, nullptr, nullptr);
        const CameraVec h = CameraVec::Load(hit).NoW();
        // A hit almost on top of the look-at would leave no view direction, so in that case the
        // unobstructed eye is taken.
        const bool useHit = blocked && (h - CameraVec::Load(look)).LengthSq3() > camera_free::kPlaceHitMinSq;
        CCameraBase::SetEye(useHit ? hit : eye);
        m_eye[3] = 0.0f;
        std::memcpy(m_frameStartEye, m_eye, sizeof m_eye);
        SyncOrbitFromEye();
        // With the previous values set to the new ones, the jump does not count as a turn or as
        // movement in the next update.
        m_prevYaw = m_yaw;
        m_prevDistance = m_orbitDistance;
        m_prevHeight = m_orbitHeight;
        if (g_pActionCameraManager != nullptr &&
            (IsCurrent() != 0 || CScenarioState::TestNamedFlag(camera_free::kSteerFlagSlot, 1) != 0))
            g_pActionCameraManager->m_switched = 1;
    }
    m_stateFlags &= ~kFreePlacementHold;
}

// Chooses between a blend and a cut by the camera being left. A motion camera hands over with no
// placement here; a stage camera with a hand-over yaw cuts to that heading; the first-person view
// gets the short blend; any other camera blends if its own line of sight is clear and otherwise
// cuts to behind the player. Without a previous camera or a mission the orbit stays as it is and
// the entry counts as a cut.
void CCameraFree::EnterBlended() {
    int32_t blended = 0;
    CActionCameraManager* manager = g_pActionCameraManager;
    CCameraBase* previous = manager != nullptr ? manager->FindCamera(manager->GetPreviousId()) : nullptr;
    const CMission* mission = GetCurrentMission();
    // A mission out of play (or behind a fade) still blends while the mission manager hands over to the
    // next one.
    const CMissionVal* globals = GetMissionVal();
    const bool handingOver = globals != nullptr && globals->handOver != 0;
    const bool mayBlend = mission != nullptr && (IsMissionNotFinishing() == 0 || handingOver);
    if (mayBlend && previous != nullptr) {
        if (previous->GetKind() == kCameraKindAutoMotion || previous->GetKind() == kCameraKindMotion) {
            blended = 1;
        } else {
            const auto* stage = previous->IsStageCamera() != 0 ? dynamic_cast<CCameraStage*>(previous) : nullptr;
            const float handOver = stage != nullptr ? stage->m_handOverYaw : -1000.0f;
            // -1000 marks a camera that has no hand-over yaw. Other values are degrees, relative
            // to the player: 90 times 182.04445 gives 16384, a quarter turn.
            if (handOver != -1000.0f) {
                PlaceAtHeading(static_cast<int32_t>(handOver * 182.04445f), 0);
            } else if (previous->GetKind() == kCameraKindFirstPerson) {
                // The orbit kept updating behind the first-person view: its eye is where the blend lands.
                m_backFromFirstPerson = 1;
                m_blendCurve = 1;
                m_blendTime = camera_free::kBackFromFirstPersonTime;
                // Saved apart from m_eye, because the blend steps in Update write m_eye and the
                // goal has to stay where it is.
                std::memcpy(m_firstPersonEye, m_eye, sizeof m_firstPersonEye);
                m_firstPersonEye[3] = 0.0f;
                blended = StartBlendFromPrevious();
            } else if (!camera_free::Blocked(CameraVec::Load(previous->m_target), CameraVec::Load(previous->m_eye),
                                             0.1f, kCameraMaskTarget)) {
                m_blendCurve = 1;
                m_blendTime = camera_free::kBlendedEntryTime;
                blended = StartBlendFromPrevious();
                // Makes the first blended update move the look-at to the player's distance along
                // the view taken over.
                if (blended != 0) m_stateFlags |= kFreeReaim;
            } else {
                PlaceAtHeading(0, 0);
            }
        }
    }
    // A blend that was tried but refused also counts as a cut.
    if (manager != nullptr) manager->m_switched = blended != 0 ? 0 : 1;
}

// Lets walls on both sides override the player's turn. It works on the squeeze flags, wall points
// and clearances that AutoTurnAroundObstacles left in the previous update, and its frame count
// feeds the stuck test in Update.
void CCameraFree::ApplyWallTurn() {
    if (m_yawSpeed > 0) m_stateFlags &= ~kFreeWallLockNegative;
    if (m_yawSpeed < 0) m_stateFlags &= ~kFreeWallLockPositive;
    if ((m_stateFlags & kFreeWallLockPositive) && m_yawSpeed > 0) m_yawSpeed = 0;
    if ((m_stateFlags & kFreeWallLockNegative) && m_yawSpeed < 0) m_yawSpeed = 0;
    const auto resetTurn = [this]() {
        m_wallTurnFrames = 0;
        if ((m_stateFlags & (kFreeSlideNegative | kFreeSlidePositive | kFreeSlideSweepHit)) == 0)
            m_stateFlags &= ~(kFreeWallTurnNegative | kFreeWallTurnPositive);
    };
    if ((m_stateFlags & kFreeSqueezedNegative) && (m_stateFlags & kFreeSqueezedPositive)) {
        const CameraVec e = CameraVec::Load(m_eye).NoW();
        const CameraVec view = (CameraVec::Load(m_target).NoW() - e).Unit3();
        // How far ahead of the eye each wall point lies along the view. The turn goes toward the
        // side with the nearer one: left 0.5 and right 2.0 give a negative turn.
        const float left = (CameraVec::Load(m_leftWall).NoW() - e).Dot3(view);
        const float right = (CameraVec::Load(m_rightWall).NoW() - e).Dot3(view);
        const float nearer = std::min(left, right), farther = std::max(left, right);
        if (nearer > 0.25f || farther > 1.8f) {
            if (left <= right) {
                // A turn already running the other way is not reversed, which stops the camera
                // from swinging to and fro between two walls.
                if ((m_stateFlags & kFreeWallTurnPositive) == 0) m_stateFlags |= kFreeWallTurnNegative | kFreeWallLockPositive;
            } else if ((m_stateFlags & kFreeWallTurnNegative) == 0) {
                m_stateFlags |= kFreeWallTurnPositive | kFreeWallLockNegative;
            }
            m_wallTurnFrames = static_cast<uint16_t>(std::min<int32_t>(m_wallTurnFrames + 1, 300));
        } else {
            resetTurn();
        }
    } else if (m_leftClearance == 0.0f || m_rightClearance == 0.0f) {
        // A side with no clearance at all counts toward being stuck but picks no direction to
        // turn.
        m_wallTurnFrames = static_cast<uint16_t>(std::min<int32_t>(m_wallTurnFrames + 1, 300));
    } else {
        resetTurn();
    }
    // The wall turn replaces the player's speed outright instead of adding to it.
    if (m_stateFlags & kFreeWallTurnNegative) m_yawSpeed = -m_turnAssistSpeed;
    if (m_stateFlags & kFreeWallTurnPositive) m_yawSpeed = m_turnAssistSpeed;
}

// Turns the camera when the eye comes within 0.95 of the pivot on the ground plane, faster the
// closer it is. At 0.55 the gap of 0.4 times 1.5 gives 60 percent of the assist speed; from about
// 0.28 inward it is the full speed.
void CCameraFree::TurnFromCloseWall() {
    const float dx = m_pivot[0] - m_eye[0], dz = m_pivot[2] - m_eye[2];
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d >= camera_free::kCloseWallDistance) {
        m_stateFlags &= ~(kFreeCloseWallNegative | kFreeCloseWallPositive);
        return;
    }
    const int32_t speed = static_cast<int32_t>(
        static_cast<float>(m_turnAssistSpeed) * std::min((camera_free::kCloseWallDistance - d) * 1.5f, 1.0f));
    if ((m_stateFlags & (kFreeCloseWallNegative | kFreeCloseWallPositive)) == 0) {
        // Equal clearances choose no side, and the yaw speed is then left alone.
        if (m_leftClearance > m_rightClearance) m_stateFlags |= kFreeCloseWallNegative;
        else if (m_leftClearance < m_rightClearance) m_stateFlags |= kFreeCloseWallPositive;
    }
    // Taking the stronger of the two speeds means a player already turning faster that way is not
    // slowed down.
    if (m_stateFlags & kFreeCloseWallNegative) m_yawSpeed = std::min(m_yawSpeed, -speed);
    else if (m_stateFlags & kFreeCloseWallPositive) m_yawSpeed = std::max(m_yawSpeed, speed);
}

// Replaces whatever turn was chosen before with one toward the locked heading, the short way
// round. The clamp lets the last step land exactly: 100 units to go at a speed of 256 turns 100.
// The lock speed must not be negative, since std::clamp needs its bounds in order.
void CCameraFree::ApplyHeadingLock() {
    const int32_t diff = camera_free::Wrap16(static_cast<int32_t>(m_lockedHeading) - GetHeading());
    m_yawSpeed = std::clamp(diff, -m_headingLockSpeed, m_headingLockSpeed);
}

// Applies this frame's yaw. Two sweeps find the walls on either side, the player's turn is limited
// by them, and an assist turn is added when the view is blocked or lies past a wall. It needs the
// eye, look-at, pivot and m_lineBlocked of the current frame.
void CCameraFree::AutoTurnAroundObstacles() {
    const int32_t limit = static_cast<int32_t>(768.0f * CameraFrameStep());
    const CameraVec e = CameraVec::Load(m_eye).NoW(), pivot = CameraVec::Load(m_pivot).NoW();
    const CameraVec look = CameraVec::Load(m_target).NoW();
    const CameraVec u = (pivot - e).Unit3();
    const CameraVec s = CameraVec{u.z, 0.0f, -u.x, 0.0f}.Unit3();  // sideways, horizontal
    // 2. The two side probes: segments from the pivot to points near the eye, swept to either side. The
    // probe on the side the camera turns to reaches past the eye so the turn sees the wall coming.
    CameraVec v = e + u * 0.2f, w;
    if (m_centreRequest != 0) {
        if (m_yawSpeed < 0) {
            w = look - u;
        } else {
            w = v;
            if (m_yawSpeed > 0) v = look - u;
        }
    } else {
        // One probe ends 0.2 in front of the eye and the other a further 0.15 or 0.2 toward the
        // pivot; the turn or slide direction decides which side gets which. With neither a turn
        // nor a slide both end 0.2 in front.
        w = v + u * ((m_stateFlags & (kFreeWallTurnNegative | kFreeWallLockNegative)) ? 0.15f : 0.2f);
        if (m_yawSpeed >= 0 && (m_stateFlags & kFreeSlideNegative) == 0) {
            if (m_yawSpeed > 0 || (m_stateFlags & kFreeSlidePositive)) std::swap(v, w);
            else w = v;
        }
    }
    bool noClearView = m_lineBlocked != 0;
    if (noClearView) {
        // Zero on both sides also makes ApplyWallTurn count a wall-turn frame in the next update.
        m_leftClearance = m_rightClearance = 0.0f;
    } else {
        float a[4], b[4], move[4];
        pivot.Store(a);
        w.Store(b);
        s.Store(move);
        CameraSweepSegment(m_leftWall, a, b, move, kCameraMaskTarget, &m_leftClearance, nullptr);
        v.Store(b);
        (s * -1.0f).Store(move);
        CameraSweepSegment(m_rightWall, a, b, move, kCameraMaskTarget, &m_rightClearance, nullptr);
    }
    // 3. The walls on either side and how far the yaw may go between them.
    bool haveTarget = false;
    int32_t turnTarget = 0;
    // Under 0.75 from the look-at the walls set no limit, and the player's turn goes through
    // unchanged.
    if (!noClearView && m_orbitDistance >= 0.75f) {
        CameraVec left = CameraVec::Load(m_leftWall).NoW(), right = CameraVec::Load(m_rightWall).NoW();
        // Wall points less than 0.05 apart (0.0025 is its square), or no clearance on either side,
        // leave no gap to look through and are treated like a blocked line.
        if ((left - right).LengthSq3() < 0.0025f || !(m_leftClearance > 0.0f || m_rightClearance > 0.0f)) {
            noClearView = true;
        } else {
            const bool leftHit = m_leftClearance < kCameraNoHitFraction;
            const bool rightHit = m_rightClearance < kCameraNoHitFraction;
            // The wall points move inward by this margin to keep the eye off the walls. It widens
            // with little room above: an upper clearance of 0.1 gives 0.4 instead of 0.3.
            const float margin = std::max((m_stateFlags & (kFreeWallTurnNegative | kFreeWallTurnPositive)) ? 0.35f : 0.3f,
                                          0.5f - m_upperClearance);
            if (leftHit) left = left - s * margin;
            if (rightHit) right = right + s * margin;
            // The yaws of the two wall points seen from the pivot.
            float dist = 0.0f;
            int32_t yawL = m_yaw, yawR = m_yaw;
            const CameraVec dl = left - pivot, dr = right - pivot;
            const float vl[4] = {dl.x, dl.y, dl.z, 0.0f}, vr[4] = {dr.x, dr.y, dr.z, 0.0f};
            UpdateHorizontalDistanceAndYaw(vl, &dist, &yawL);
            UpdateHorizontalDistanceAndYaw(vr, &dist, &yawR);
            // Both are offsets from the current yaw. In an open gap the right wall lies at a
            // positive offset and the left wall at a negative one, so d below e2 means the margins
            // overlap.
            const int32_t d = camera_free::Wrap16(yawR - m_yaw), e2 = camera_free::Wrap16(yawL - m_yaw);
            if (d < e2) {
                // The wall points cross the view: meet in the middle and ease the assist.
                if (std::abs(m_assistSpeed) > 3) m_assistSpeed /= 2;
                m_stateFlags |= kFreeSqueezedNegative | kFreeSqueezedPositive;
                // Both limits become the middle of the overlap: offsets of -400 and 200 give -100,
                // which the code below turns into a small turn back if the right side has the less
                // room.
                yawL = yawR = m_yaw + (d + e2) / 2;
            } else if (m_yawSpeed > 0) {
                // A turn may cover at most half of what is left to the wall in one frame, so the
                // eye closes in without reaching it: 1000 units left allow 500. Past the wall the
                // offset is negative and so is the speed, which brings the eye back.
                const int32_t stop = -static_cast<int32_t>(static_cast<float>(d) * -0.5f);
                if (rightHit && m_yawSpeed > stop) {
                    m_yawSpeed = stop;
                    m_stateFlags |= kFreeSqueezedPositive;
                }
            } else if (m_yawSpeed < 0) {
                const int32_t stop = -static_cast<int32_t>(static_cast<float>(e2) * -0.5f);
                if (leftHit && m_yawSpeed < stop) {
                    m_yawSpeed = stop;
                    m_stateFlags |= kFreeSqueezedNegative;
                }
            } else {
                // Framing the opponent waits until the player is not turning, so that it does not
                // compete with the stick.
                FrameLockOnTarget();
            }
            const int32_t toLeft = camera_free::Wrap16(yawL - m_yaw), toRight = camera_free::Wrap16(yawR - m_yaw);
            // A left limit on the positive side means the view has passed the left wall, and the
            // offset is the turn that brings it back. The right side works the same way with the
            // signs reversed.
            if (toLeft > 0 && m_leftClearance < m_rightClearance) {
                haveTarget = true;
                turnTarget = toLeft;
            } else if (toRight < 0 && m_rightClearance < m_leftClearance) {
                haveTarget = true;
                turnTarget = toRight;
            }
        }
    }
    // Added once the walls have had their say on the speed; the assist turn is added separately
    // below.
    m_yaw += m_yawSpeed;
    // 4. The turn amount.
    int32_t turn = haveTarget ? turnTarget : 0;
    if (noClearView) {
        // No clear view: keep turning the way the assist turned, else toward the side of the last clear pivot.
        int32_t side = m_prevAssistSpeed > 0 ? 1 : (m_prevAssistSpeed < 0 ? -1 : 0);
        if (side == 0) side = (CameraVec::Load(m_lastClearPivot).NoW() - e).Dot3(s) >= 0.0f ? 1 : -1;
        // With no view there is no wall to measure a turn from, so the full limit is asked for and
        // the smoothing below shapes it.
        turn = limit * side;
        m_stateFlags |= kFreeTurnFromFreeSide;
    }
    // 5. The assist speed decays toward 0 by at most 256 a frame and eases toward the turn.
    if (m_assistSpeed > 0) m_assistSpeed = std::max(m_assistSpeed - 256, 0);
    else if (m_assistSpeed < 0) m_assistSpeed = std::min(m_assistSpeed + 256, 0);
    if (turn != 0) {
        // A change of direction starts from rest, so the old turn cannot hold back the new one.
        if ((turn > 0) != (m_assistSpeed > 0) && m_assistSpeed != 0) m_assistSpeed = 0;
        // An assist already faster than the turn asked for, in the same direction, keeps its
        // speed.
        if (std::abs(m_assistSpeed) > std::abs(turn) && (turn > 0) == (m_assistSpeed > 0)) turn = m_assistSpeed;
        // Closes three quarters of the difference, at most 384 a frame. From rest, with a turn and
        // limit of 768, the first frame gives 384; the next decays to 128 and climbs to 512.
        const int32_t step = std::clamp(static_cast<int32_t>(static_cast<float>(turn - m_assistSpeed) * 0.75f), -384, 384);
        m_assistSpeed = std::clamp(m_assistSpeed + step, -limit, limit);
    }
    m_yaw += m_assistSpeed;
}

// Reports how far the new eye must shift to stay out of walls, and leaves applying it to the
// caller. The look-at must be this frame's, since it sets the direction in which the swept points
// are moved in.
void CCameraFree::SweepEyeMove(const float* from, const float* to, float* correction) {
    for (int i = 0; i < 4; ++i) correction[i] = 0.0f;
    const CameraVec a = CameraVec::Load(from).NoW(), b = CameraVec::Load(to).NoW();
    const float moveSq = (b - a).LengthSq3();
    // Moves of 100 units or more are taken as jumps and not swept. Written as a negation, the test
    // also turns away a NaN. A zero move has nothing to sweep.
    if (!(moveSq < 10000.0f) || moveSq == 0.0f) return;
    const CameraVec look = CameraVec::Load(m_target).NoW();
    // Both ends shift 0.2 toward the look-at, the radius of the sphere, so the sphere touches the
    // eye from the inner side instead of being centred on it.
    const CameraVec a2 = a + (look - a).Unit3() * 0.2f;
    const CameraVec b2 = b + (look - b).Unit3() * 0.2f;
    float pa[4], pb[4], out[4];
    a2.Store(pa);
    b2.Store(pb);
    CameraSweepAndPush(out, pa, pb, 0.2f, kCameraMaskEye);
    (CameraVec::Load(out).NoW() - b2).Store(correction);
    correction[3] = 0.0f;
}

// Adds a fifth of the rise of the ground to the target height, up to 0.3: ground 0.5 higher under
// the eye adds 0.1. If either ray finds no ground nothing is added. It has to run before the
// height step in Update, which uses the result.
void CCameraFree::ProbeGround() {
    // Rays straight down from the look-at and from the eye, against every collision kind.
    ct::hit_result lookGround{}, eyeGround{};
    const ct::ray lookRay{{m_target[0], m_target[1], m_target[2], 0.0f}, {0.0f, -1.0f, 0.0f, 0.0f}};
    const ct::ray eyeRay{{m_eye[0], m_eye[1], m_eye[2], 0.0f}, {0.0f, -1.0f, 0.0f, 0.0f}};
    if (ct::ray_cast(&lookGround, lookRay, camera_free::kAllCollisionKinds) == 0) return;
    if (ct::ray_cast(&eyeGround, eyeRay, camera_free::kAllCollisionKinds) == 0) return;
    // On a slope of one surface rising behind the player the camera lifts a little; a step onto another
    // surface (a kerb, a crate) does not lift it.
    if (eyeGround.point.y > lookGround.point.y && lookGround.normal.y != 1.0f &&
        eyeGround.attribute == lookGround.attribute)
        m_targetHeight += std::min(std::max((eyeGround.point.y - lookGround.point.y) * 0.2f, 0.0f), 0.3f);
}

void CCameraFree::StepFieldOfView(Fighter* fighter, float& /*m*/) {
    const bool bit31 = IsMissionFlagBit31() != 0;
    const int32_t current = camera_free::FovUnits(*this);
    int32_t target = m_baseFov;
    int32_t step = 0;
    if (bit31 && (IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0)) {
        if (m_noWidening == 0 && (fighter->IsNeutralMode7() || fighter->GetState() == 21)) {
            ++m_runFrames;
            // The wider view waits for 12 frames of running in a row, so a short burst leaves the
            // field alone. 1820 units of 65536 to the turn are about 10 degrees.
            if (m_runFrames >= 12) target = m_baseFov + 1820;
        } else {
            m_runFrames = 0;
        }
        // A tenth of the gap, at most 64 units: the full 1820 would ask for 182 and gets 64.
        // Truncation gives a zero step once the gap is below 10.
        step = std::clamp(static_cast<int32_t>(static_cast<float>(target - current) * 0.1f), -64, 64);
    } else {
        float rate = 0.1f;
        if (bit31) {
            // At one hundredth the change is much slower, and a gap below 100 units gives no step
            // at all.
            rate = 0.01f;
            const bool offCentre = std::fabs(fighter->GetStickX()) > 1.1920929e-7f ||
                                   std::fabs(fighter->GetStickY()) > 1.1920929e-7f;
            if (m_noWidening == 0 && fighter->IsNeutralMode5() && !fighter->IsNeutralMode4() && offCentre) {
                if (m_runFrames == 0) {
                    m_runFrames = 1;
                } else {
                    target = m_baseFov + 1365;
                    // Replaces the target distance Update has just worked out, its lag included.
                    // Over 15 frames the camera comes in by up to 0.375, and the other branch lets
                    // it out again a frame at a time.
                    m_targetDistance = m_distance - static_cast<float>(m_pullInFrames) * 0.375f / 15.0f;
                    if (m_pullInFrames < 15) ++m_pullInFrames;
                }
            } else {
                if (m_pullInFrames != 0) {
                    --m_pullInFrames;
                    m_targetDistance = m_distance - static_cast<float>(m_pullInFrames) * 0.375f / 15.0f;
                }
                m_runFrames = 0;
            }
        }
        step = std::clamp(static_cast<int32_t>(static_cast<float>(target - current) * rate), -128, 128);
    }
    // Also the goal that Update's blend steps the field of view toward.
    m_targetFov = target;
    if (step != 0) SetFovAngle16(current + step);
}

// Measures the room on either side for a centring turn; ManualControl takes the smaller value as
// the side with less room.
void CCameraFree::CentringSideFractions(float* minus, float* plus) const {
    // A segment along the view line, from one distance toward the eye to half a distance beyond the look-at,
    // at the mean height of eye and look-at, swept 3.0 to either side.
    const CameraVec look = CameraVec::Load(m_target).NoW(), eye = CameraVec::Load(m_eye).NoW();
    const CameraVec toEye = CameraVec{eye.x - look.x, 0.0f, eye.z - look.z, 0.0f}.Unit3();
    const float y = (eye.y + look.y) * 0.5f;
    CameraVec a = look + toEye * m_orbitDistance, b = look - toEye * (m_orbitDistance * 0.5f);
    a.y = b.y = y;
    float pa[4], pb[4], move[4], hit[4];
    a.Store(pa);
    b.Store(pb);
    (RotateVectorY16(toEye, -0x4000) * 3.0f).Store(move);
    CameraSweepSegment(hit, pa, pb, move, kCameraMaskEye, minus, nullptr);
    (RotateVectorY16(toEye, 0x4000) * 3.0f).Store(move);
    CameraSweepSegment(hit, pa, pb, move, kCameraMaskEye, plus, nullptr);
}

// Turns input into m_yawSpeed and m_targetHeight, where m is the resting height. Nothing moves
// here: Update still brakes, limits and applies both values.
void CCameraFree::ManualControl(Fighter* fighter, float m) {
    // Centring behind the player.
    if (fighter->WantsCameraCentre()) {
        m_centreRequest = 1;
        // The turn that brings the eye opposite the way the player faces, taken the short way
        // round.
        m_centreRemainder = camera_free::Wrap16(fighter->GetAngle() - m_yaw - 0x8000);
        if (std::abs(m_centreRemainder) > 0x6000) {
            // Nearly a half turn: go round the side with more room.
            float minus = kCameraNoHitFraction, plus = kCameraNoHitFraction;
            CentringSideFractions(&minus, &plus);
            // Adding or taking a full turn reverses the direction but not the destination: 0x7000
            // becomes -0x9000. The clamp further down then keeps the remainder within half a turn.
            if (minus < plus && m_centreRemainder > 0x6000) m_centreRemainder -= 0x10000;
            else if (plus < minus && m_centreRemainder < -0x6000) m_centreRemainder += 0x10000;
        }
        // The last 1792 units, about 10 degrees, are left out, so a camera already nearly behind
        // the player does not turn at all.
        if (m_centreRemainder > 0) m_centreRemainder = std::max(m_centreRemainder - 1792, 0);
        else m_centreRemainder = std::min(m_centreRemainder + 1792, 0);
        m_centreRemainder = std::clamp(m_centreRemainder, -0x8000, 0x8000);
    } else if (m_prevYawSpeed == 0) {
        // Once the camera has stopped turning, nothing remains of an earlier centring.
        m_centreRemainder = 0;
    }
    if (IsBlending() == 0) {
        const float c = GetYawInput();
        // Multiplying by the current distance over the previous one raises the turn speed while
        // the look-at draws away from the eye and lowers it as they close.
        const float dx = m_target[0] - m_eye[0], dz = m_target[2] - m_eye[2];
        const float horizontal = std::sqrt(dx * dx + dz * dz);
        // A previous distance near zero would blow the speed up: it counts as at least 0.01.
        const float previous = std::max(m_prevDistance, camera_free::kMinPrevDistance);
        const float tenths = static_cast<float>(CameraKeyboardMouseActive() != 0 ? CameraMouseSensitivity() / 10
                                                                                 : CameraPadSensitivity() / 10);
        if (CameraKeyboardMouseActive() != 0) {
            // The middle setting, 5 tenths, gives a factor of 4; each tenth more or less changes
            // it by 0.6. The mouse speed is linear in the input.
            const float s = (tenths - 5.0f) * 0.6f + 4.0f;
            m_yawSpeed = static_cast<int32_t>(horizontal * static_cast<float>(static_cast<int32_t>(c * 2048.0f * s / 7.0f)) /
                                              previous);
        } else {
            const float s = (tenths - 5.0f) * 0.5f + 3.0f;
            // Input times its own size keeps the sign and softens small movements: half deflection
            // gives a quarter of the speed.
            m_yawSpeed = static_cast<int32_t>(
                horizontal *
                static_cast<float>(static_cast<int32_t>(std::fabs(c) * c * static_cast<float>(m_turnAssistSpeed) * s * 0.5f)) /
                previous);
            if (CameraDoubleStep() != 0) m_yawSpeed *= 2;
        }
        // Must follow the input, because a wall turn overrides the speed just computed.
        ApplyWallTurn();
    }
    if (m_centreRequest != 0) {
        const int32_t tenth = m_centreRemainder / 10;
        if (std::abs(tenth) > 31) {
            // The player takes over only by turning the same way faster than the centring does. A
            // slower turn, or one the other way, is replaced by the centring speed.
            const bool manualWins = m_yawSpeed != 0 && (m_yawSpeed > 0) == (tenth > 0) && std::abs(m_yawSpeed) > std::abs(tenth);
            if (manualWins) {
                m_centreRequest = 0;
            } else {
                m_yawSpeed = tenth;
                // The remainder falls by the speed of the previous update. A remainder of 14592
                // gives 1459 a frame, and the turn ends when a tenth of it is 31 or less.
                m_centreRemainder -= m_prevYawSpeed;
            }
        } else {
            m_centreRequest = 0;
        }
    }
    const float v = GetPitchInput();
    // The largest of the three reaches lets full input get to either bound from m. With m at 0.5
    // and bounds -0.5 and 2.0 the reach is 1.5: full input one way asks for 2.0, the other way for
    // -1.0, which Update clamps.
    m_targetHeight = m - std::max({m - m_freeMinHeight, m_freeMaxHeight - m, 1.45f}) * v;
}

// One frame of the orbit. The order matters: the previous values are saved before anything
// changes, and a later step often reads what an earlier one wrote. A frozen game or a missing
// player ends it early.
void CCameraFree::Update() {
    // 1-2. Frozen game mode; the previous values and the frame's start.
    if (IsFrozen() != 0) return;
    m_prevDistance = m_orbitDistance;
    m_prevPitch = m_pitch;
    m_prevYaw = m_yaw;
    m_prevHeight = m_orbitHeight;
    m_prevAssistSpeed = m_assistSpeed;
    m_prevYawSpeed = m_yawSpeed;
    std::memcpy(m_frameStartLookAt, m_target, sizeof m_target);
    // The shown target still holds last frame's lifts. Starting from the plain copy keeps them
    // from piling up frame after frame.
    std::memcpy(m_target, m_carriedLookAt, sizeof m_target);
    std::memcpy(m_frameStartEye, m_eye, sizeof m_eye);
    m_yawSpeed = 0;

    // 3-4. The subject and its movement (a chase that is still opening runs the fighter on its own).
    Fighter* fighter = GetSubject();
    if (fighter == nullptr) return;
    const bool moving = fighter->IsNeutralMode4() || fighter->IsNeutralMode5() || fighter->IsNeutralMode7() ||
                        (fighter->IsChasing() && fighter->IsInChaseIntro());
    if (moving) m_stateFlags |= kFreePlayerMoving;
    else m_stateFlags &= ~kFreePlayerMoving;
    m_inRestrictedRange = CameraInRangeOfKind(camera_free::kRestrictedRangeKind) ? 1 : 0;
    const bool keyboard = CameraKeyboardMouseActive() != 0;

    // 5. The first-person request.
    if (IsSteerable() != 0 && IsBlending() == 0 && IsMissionFlagBit31() != 0 && m_inRestrictedRange == 0 &&
        m_firstPersonId != -1 && g_pActionCameraManager != nullptr) {
        // Looked up by id each time; a camera that is gone or of another type gives null, and the
        // request is skipped.
        auto* firstPerson = dynamic_cast<CCameraFirstPerson*>(g_pActionCameraManager->FindCamera(m_firstPersonId));
        if (firstPerson != nullptr && fighter->WantsFirstPerson() && fighter->IsNeutralMode1() &&
            IsEscapeMissionActive() == 0 && IsPursuitMissionActive() == 0) {
            g_pActionCameraManager->RequestSwitch(m_firstPersonId, 1, 0);
            firstPerson->m_lookMode = 0;
            firstPerson->m_eyeAtRoot = 0;
        }
    }

    // 6. Lock-on counter.
    // The engaged opponents are those that have joined the fight.
    const CActionFighterManager* fighters = GetFighterManager();
    const int32_t engaged = fighters != nullptr ? camera_free::CountBits(fighters->activeOpponentMask) : 0;
    if (IsMissionFlagBit30() != 0 && engaged == 1 && fighter->IsButtonPressed5()) {
        // The counter runs from 0 to 30 and serves as a weight over 30 for the framing height and
        // look-at lift, so that locking on and letting go both take 30 frames.
        if (m_lockOnCounter < 30) ++m_lockOnCounter;
    } else if (m_lockOnCounter > 0) {
        --m_lockOnCounter;
    }

    // 7. Desired look-at, look-at and pivot.
    float follow[4];
    GetFollowPoint(follow);
    // The fourth component carries the sphere's radius into the push and is cleared again
    // afterwards.
    follow[3] = m_collisionRadius;
    CameraPushSphereOut(m_desiredLookAt, follow, kCameraMaskTarget);
    m_desiredLookAt[3] = 0.0f;
    float r = m_followRate;
    if (IsBlending() != 0) {
        r = BlendAt(0.2f * m_followRate, m_followRate, m_blendFrames);
        if (m_stateFlags & kFreeReaim) {
            const CameraVec e = CameraVec::Load(m_eye).NoW();
            const float reach = (CameraVec::Load(m_desiredLookAt) - e).NoW().Length3();
            (e + (CameraVec::Load(m_target).NoW() - e).Unit3() * reach).Store(m_target);
            SyncOrbitFromEye();
            m_stateFlags &= ~kFreeReaim;
        }
    }
    float look[4];
    FollowTarget(look, m_desiredLookAt, m_target, r);
    look[3] = 0.0f;
    std::memcpy(m_target, look, sizeof look);
    if (IsBlending() != 0) {
        std::memcpy(m_pivot, m_target, sizeof m_pivot);
    } else {
        float sphere[4] = {m_target[0], m_target[1], m_target[2], m_collisionRadius};
        CameraPushSphereOut(m_pivot, sphere, kCameraMaskTarget);
        m_pivot[3] = 0.0f;
    }

    // 8. Counters.
    if (m_framesSinceReset < 30) ++m_framesSinceReset;
    // Counts the frames since the last wall slide. Up to 15 it holds back the growth of the
    // distance below.
    if (m_stateFlags & (kFreeSlideNegative | kFreeSlidePositive)) m_settleFrames = 0;
    else if (m_settleFrames < 15) ++m_settleFrames;

    // 9-10. Target distance and target height.
    if (m_settleFrames > 0) {
        const float gap = (CameraVec::Load(m_desiredLookAt) - CameraVec::Load(m_target)).NoW().Length3();
        // The camera drops back as the player runs ahead of the look-at, by the gap beyond the
        // dead zone. A gap of 1.0 with a dead zone of 0.2 gives 0.8, or 0.4 with at most one
        // opponent engaged.
        float lag = std::max(gap - m_deadZone, 0.0f);
        if (engaged <= 1) lag *= 0.5f;
        m_targetDistance = m_distance + lag;
        if (!IsOpenAroundPivot()) {
            // Hemmed in: the crowd's push toward the eye pulls the camera back as well.
            const CameraVec back = (CameraVec::Load(m_eye).NoW() - CameraVec::Load(m_target).NoW()).Unit3();
            m_targetDistance += CameraVec::Load(m_crowdGoal).NoW().Dot3(back);
        }
        m_targetDistance = std::min(m_targetDistance, kFreeMaxTargetDistance);
    }
    // At a full lock-on count m_height cancels out and m is 1.7 less the look-at offset, whatever
    // the normal framing is; at 15 it is halfway there.
    float m = m_height + (1.7f - (m_targetOffset[1] + m_height)) * static_cast<float>(m_lockOnCounter) / 30.0f;

    // 11. Field of view.
    StepFieldOfView(fighter, m);

    // 12. A running blend.
    if (m_blendFrames > 0) {
        const float degrees = StepBlend(GetFovDegrees(), static_cast<float>(m_targetFov) * kCameraUnitsToRadians *
                                                             kCameraRadiansToDegrees,
                                        m_blendFrames);
        SetFovDegrees(degrees);
        if (m_backFromFirstPerson != 0) {
            const CameraVec fp = CameraVec::Load(m_firstPersonEye).NoW();
            const CameraVec d = CameraVec::Load(m_desiredLookAt).NoW() - fp;
            const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
            // The orbit takes the framing of the landing point at once, so normal updates go on
            // from there when the blend ends.
            m_orbitHeight = -d.y;
            m_orbitDistance = m_targetDistance = horizontal;
            const float zero[4] = {0, 0, 0, 0}, dv[4] = {d.x, d.y, d.z, 0.0f};
            const int32_t pitchGoal = CameraElevationBetween(zero, dv);
            int32_t yawGoal = CameraYawBetween(zero, dv) - 0x8000;
            // Whole turns are added until the two yaws are at most half a turn apart, or the blend
            // would go the long way. From -30000 to 30000 the start becomes 35536, leaving 5536 to
            // turn.
            int32_t blendYaw = m_blendYaw;
            while (yawGoal - blendYaw > 0x8000) blendYaw += 0x10000;
            while (yawGoal - blendYaw < -0x8000) blendYaw -= 0x10000;
            m_blendPitch = static_cast<int32_t>(StepBlend(static_cast<float>(m_blendPitch), static_cast<float>(pitchGoal),
                                                          m_blendFrames));
            blendYaw = static_cast<int32_t>(StepBlend(static_cast<float>(blendYaw), static_cast<float>(yawGoal), m_blendFrames));
            m_blendYaw = static_cast<int16_t>(blendYaw);
            m_yaw = blendYaw;
            StepBlendVec(m_eye, m_firstPersonEye, m_blendFrames);
            const float length = d.Length3();
            const CameraVec ahead = RotateVectorY16(RotateVectorPitch16(CameraVec{0.0f, 0.0f, -length, 0.0f}, m_blendPitch),
                                                    m_blendYaw);
            (CameraVec::Load(m_eye).NoW() + ahead).Store(m_nextLookAt);
            // The return below skips the end of the function, so the look-at for the next frame
            // has to be handed on here.
            std::memcpy(m_carriedLookAt, m_nextLookAt, sizeof m_nextLookAt);
            --m_blendFrames;
            return;
        }
        // Any other blend starts from the previous camera's view and lets the orbit carry the eye to its own
        // framing: the yaw follows the eye fully while it runs.
        --m_blendFrames;
        m_returnWeight = 1.0f;
    }

    // 13. Return weight: how strongly the yaw follows the player's movement.
    const float seconds = CameraFrameSeconds();
    if (m_lockOnCounter != 0 || (IsBlending() == 0 && (m_stateFlags & kFreePlayerMoving) == 0)) {
        // The weight fades within a second when the player stands still or is locked on. From zero
        // it fills in half a second in mode 7, one second in mode 5 and a second and a half
        // otherwise.
        if (m_returnWeight > 0.0f) m_returnWeight -= seconds;
    } else if (fighter->IsNeutralMode7()) {
        m_returnWeight += 2.0f * seconds;
    } else if (fighter->IsNeutralMode5()) {
        m_returnWeight += seconds;
    } else {
        m_returnWeight += seconds * (2.0f / 3.0f);
    }
    m_returnWeight = std::clamp(m_returnWeight, 0.0f, 1.0f);
    {
        const float eyeNow[4] = {m_eye[0], m_eye[1], m_eye[2], 0.0f};
        // The look-at has moved on while the eye has not, so this yaw is that of a camera dragged
        // behind the player.
        const int32_t measured = CameraYawBetween(m_target, eyeNow);
        const int32_t diff = camera_free::Wrap16(measured - m_prevYaw);
        // At weight 0 the old yaw is kept and the camera moves along in parallel; at 1 it trails
        // fully. Squaring softens the start: half weight follows a quarter of the difference.
        m_yaw = m_prevYaw + static_cast<int32_t>(m_returnWeight * m_returnWeight * static_cast<float>(diff));
    }

    // 14-15. Manual control.
    if (IsSteerable() == 0 || IsFighterManagerLocked()) m_manualControl = 0;
    // The resting height stands unless ManualControl replaces it.
    m_targetHeight = m;
    if (m_manualControl != 0) ManualControl(fighter, m);
    // Set again on each full update, so a zero written elsewhere holds manual control off for one
    // update.
    m_manualControl = 1;

    // 16. Close to the player: the height bounds of this frame (the raised minimum does not stick).
    float minHeight = m_freeMinHeight, maxHeight = m_freeMaxHeight;
    if (IsBlending() == 0) {
        // The root follows the body through its motion, where the entity position may lag behind.
        float root[4];
        fighter->GetRootPosition(root);
        const float d = (CameraVec::Load(m_eye).NoW() - CameraVec::Load(root).NoW()).Length3();
        // The closer the eye is to the player's root, the higher the floor: 0.35 at a distance of
        // 1.6, 0.86 at 1.0, and 1.2 from 0.6 inward. Farther out it falls away and the normal
        // minimum counts.
        const float a = std::min((1.6f - d) * 0.85f, 0.85f) + 0.35f;
        m_orbitHeight = std::max(m_orbitHeight, a);
        m_targetHeight = std::max(m_targetHeight, a);
        minHeight = std::max(minHeight, a);
        // A ceiling under the raised floor meets it. (Capping it at 1.0 as well would leave it under a floor
        // raised above 1.0: an inverted range.)
        if (maxHeight < minHeight) maxHeight = minHeight;
    }
    m_targetHeight = std::clamp(m_targetHeight, minHeight, std::max(maxHeight, minHeight));

    // 17-18. Close walls, the heading lock, and the overshoot brake.
    TurnFromCloseWall();
    // Comes after the other turns because it replaces the speed they chose.
    if (m_headingLock != 0) ApplyHeadingLock();
    if (!keyboard && m_yawSpeed != 0) {
        // Slows a pad turn while the orbit is stretched well past its target. With a target of 3
        // and a distance of 4.4 the excess is 0.5 and half the speed goes; from 4.9 the turn
        // stops.
        const float b = m_orbitDistance - 1.3f * m_targetDistance;
        if (b > 0.0f) m_yawSpeed -= static_cast<int32_t>(static_cast<float>(m_yawSpeed) * std::min(b, 1.0f));
    }

    // 19. Distance.
    float step = (m_targetDistance - m_orbitDistance) * (1.0f / 7.0f) * 0.5f;
    // Only moving out is held back by the settle count; pulling in is not delayed.
    if (step > 0.0f) step *= static_cast<float>(m_settleFrames) / 15.0f;
    step *= static_cast<float>(m_framesSinceReset) / 30.0f;
    m_orbitDistance += std::clamp(step, -0.5f, 0.5f);
    // A blend may begin at another camera's distance, which the bounds would otherwise cut short
    // with a jump.
    if (IsBlending() == 0) m_orbitDistance = std::clamp(m_orbitDistance, kFreeMinDistance, kFreeMaxDistance);
    // These three describe a single frame, so they are cleared before the later steps can set
    // them.
    m_stateFlags &= ~(kFreeTurnFromFreeSide | kFreeHeightLimitedAbove | kFreeHeightLimitedBelow);

    // 20. Yaw acceleration (pad, no centring).
    if (!keyboard && m_centreRequest == 0 && m_yawSpeed != 0) {
        // A reversal starts from zero; otherwise the speed moves at most 96 from the last one.
        // After 500, a wish for 900 gives 596 and a wish for -300 gives -96. A zero speed skips
        // this, so letting go stops the turn at once.
        if (m_prevYawSpeed != 0 && (m_prevYawSpeed > 0) != (m_yawSpeed > 0))
            m_yawSpeed = std::clamp(m_yawSpeed, -camera_free::kYawAcceleration, camera_free::kYawAcceleration);
        else
            m_yawSpeed = std::clamp(m_yawSpeed, m_prevYawSpeed - camera_free::kYawAcceleration,
                                    m_prevYawSpeed + camera_free::kYawAcceleration);
    }

    // 21. Eye from the orbit, the eye probe point and the swept move.
    OrbitEye(m_eye);
    const CameraVec e = CameraVec::Load(m_eye).NoW();
    (e + (CameraVec::Load(m_target).NoW() - e).Unit3() * 0.2f).Store(m_eyeProbe);
    float correction[4];
    // Swept from where the eye stood when the frame began, so a wall between the two places is not
    // jumped over.
    SweepEyeMove(m_frameStartEye, m_eye, correction);
    (CameraVec::Load(m_eye) + CameraVec::Load(correction)).NoW().Store(m_eye);
    // The correction may have changed distance, height and yaw, and the steps below read the
    // orbit.
    SyncOrbitFromEye();

    // 22. Line of sight from the pivot to the eye.
    m_lineBlocked = camera_free::LineBlocked(m_pivot, m_eye) ? 1 : 0;
    // During a blend the line counts as clear, which keeps the stuck test from breaking the blend
    // off.
    if (m_lineBlocked == 0 || IsBlending() != 0) {
        std::memcpy(m_lastClearPivot, m_pivot, sizeof m_pivot);
        m_blockedFrames = 0;
    } else if (m_blockedFrames < 0xFFFF) {
        ++m_blockedFrames;
    }

    // 23. The ground under look-at and eye.
    if (IsBlending() == 0) {
        ProbeGround();
        LimitHeightByGeometry();
    }

    // 24. Height and pitch.
    if (keyboard) m_orbitHeight = m_targetHeight;
    else m_orbitHeight += (m_targetHeight - m_orbitHeight) / 7.0f;
    {
        // The pitch depends only on height and distance, so it is measured in a plane of its own
        // with the yaw left out.
        const float zero[4] = {0, 0, 0, 0}, v[4] = {0.0f, -m_orbitHeight, m_orbitDistance, 0.0f};
        m_pitch = CameraElevationBetween(zero, v);
    }
    OrbitEye(m_eye);

    // 25. Automatic turns.
    if (IsBlending() == 0) {
        SlideAlongWall();
        // Cleared just before the walls are measured again; what is set now is read by
        // ApplyWallTurn in the next update.
        m_stateFlags &= ~(kFreeSqueezedNegative | kFreeSqueezedPositive);
        AutoTurnAroundObstacles();
        float before[4];
        // The second sweep covers just the automatic turn; the move up to here has already been
        // swept.
        std::memcpy(before, m_eye, sizeof before);
        OrbitEye(m_eye);
        SweepEyeMove(before, m_eye, correction);
        (CameraVec::Load(m_eye) + CameraVec::Load(correction)).NoW().Store(m_eye);
        SyncOrbitFromEye();
        if ((m_stateFlags & kFreePlayerMoving) && (m_stateFlags & (kFreeCloseWallPositive | kFreeCloseWallNegative)) == 0) {
            // A running player takes the wall slide the way the obstacle turn goes.
            if (m_yawSpeed == 0) m_stateFlags &= ~(kFreeSlideNegative | kFreeSlidePositive);
            if (m_assistSpeed > 0 && (m_stateFlags & kFreeSlideNegative))
                m_stateFlags = (m_stateFlags & ~kFreeSlideNegative) | kFreeSlidePositive;
            else if (m_assistSpeed < 0 && (m_stateFlags & kFreeSlidePositive))
                m_stateFlags = (m_stateFlags & ~kFreeSlidePositive) | kFreeSlideNegative;
        }
        // Cleared at the end of the turns, so the next update decides on them afresh.
        m_stateFlags &= ~(kFreeCloseWallPositive | kFreeCloseWallNegative | kFreeWallLockNegative | kFreeWallLockPositive);
    } else {
        m_stateFlags &= ~(kFreeSqueezedNegative | kFreeSqueezedPositive);
    }

    // 26. Stuck: put the camera back at its base framing, away from the nearer wall.
    {
        float fraction = kCameraNoHitFraction;
        const bool hit = camera_free::Blocked(CameraVec::Load(m_target), CameraVec::Load(m_eye), 0.1f, kCameraMaskEye, &fraction);
        const int32_t yawChange = std::abs(static_cast<int32_t>(camera_free::Wrap16(m_yaw - m_prevYaw)));
        const float moved = (CameraVec::Load(m_eye) - CameraVec::Load(m_frameStartEye)).NoW().Length3();
        const float reach = (CameraVec::Load(m_eye) - CameraVec::Load(m_target)).NoW().Length3();
        // Four signs of being stuck: the line blocked for more than 3 frames with hardly any turn,
        // a wall turn of over 10 frames that does not move the eye, one of over 30 frames in any
        // case, or a blocked view from more than 7.2 away.
        const bool stuck = (m_blockedFrames > 3 && yawChange < 512) || (m_wallTurnFrames > 10 && moved < 0.05f) ||
                           m_wallTurnFrames > 30 || (hit && reach > 7.2f);
        if (stuck) {
            const CameraVec look = CameraVec::Load(m_target).NoW();
            const CameraVec dir = (CameraVec::Load(m_eye).NoW() - look).Unit3() * 3.0f;
            float fPlus = kCameraNoHitFraction, fMinus = kCameraNoHitFraction;
            // Two probes of length 3.0, about 34 degrees to either side of the present view,
            // compare the room there.
            camera_free::Blocked(look, look + RotateVectorY16(dir, 6144), 0.15f, kCameraMaskEye, &fPlus);
            camera_free::Blocked(look, look + RotateVectorY16(dir, -6144), 0.15f, kCameraMaskEye, &fMinus);
            // With both sides blocked right at the look-at there is nowhere better to go, and the
            // camera stays.
            if (std::max(std::min(fPlus, 1.0f), std::min(fMinus, 1.0f)) > 0.01f) {
                const int32_t heading = GetHeading();
                // The two headings lie 0x1800, the same 6144 units as the probes, to either side
                // of half a turn. They are absolute, so the way the player faces does not matter.
                PlaceAtHeading(fPlus < fMinus ? heading + 0x6800 : heading + 0x9800, 1);
                SetHeadingControl(1);
            }
        }
    }

    // 27. The look-at the next frame starts from.
    std::memcpy(m_nextLookAt, m_target, sizeof m_target);

    // 28-29. The look-at's height and the lock-on lift.
    if (IsMissionFlagBit30() == 0) {
        const float b = IsBlending() != 0 ? BlendAt(0.0f, 1.0f, m_blendFrames) : 1.0f;
        // Close up the look-at rises, by 0.1 from a distance of 1.0 inward. It also moves against
        // the camera's height by a tenth of the difference from m: at distance 2, an eye 1.0 above
        // m lowers it by 0.1.
        m_target[1] += std::min(std::max(2.0f - m_orbitDistance, 0.0f), 1.0f) * 0.1f -
                       (m_orbitHeight - m) * 0.1f * std::min(m_orbitDistance * 0.5f, 1.0f) * b;
    }
    const float lift = (1.1f - m_targetOffset[1]) * static_cast<float>(m_lockOnCounter) / 30.0f;
    // Eased by a seventh a frame, also when the count is back at zero, so the lift dies away
    // instead of dropping.
    m_lockHeightOffset[1] += (lift - m_lockHeightOffset[1]) / 7.0f;
    m_target[1] += m_lockHeightOffset[1];
    AvoidCrowd(m_target);
    m_eye[3] = m_target[3] = m_nextLookAt[3] = 0.0f;
    // Takes the copy made before the lifts and the crowd shift, which therefore affect what is
    // shown but not the next frame's starting point.
    std::memcpy(m_carriedLookAt, m_nextLookAt, sizeof m_nextLookAt);
}
