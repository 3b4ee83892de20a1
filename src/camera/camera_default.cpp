/*
 * Lends a stage camera's framing to the free camera and takes it back, and runs the orbit shot of
 * the dead camera. The default camera saves the free camera's values in its own fields and marks
 * itself as the override, which is how the later restore knows the loan is its own. The dead
 * camera is set up by EnterBlended, which picks the fighter, the goals and the turn still to make;
 * Update then spends that turn and closes in on the goals a little per call. Angles are 16-bit
 * units, 65536 to a full turn.
 */
#include "src/camera/camera_default.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_math.h"
#include "src/camera/camera_scenario.h"
#include "src/fighter/fighter.h"
#include "src/action/action_fighter_manager.h"
#include "src/mission/mission_flags.h"
#include "src/motion/human_motion.h"
#include "src/util/collision_query.h"

namespace {
namespace camera_default {

constexpr int32_t kDeadCameraFlagC = 1276;  // scenario flag that makes the dead camera watch the player
constexpr int32_t kMissionTypePlayerOnly = 220;
// The least distance the dead camera's eye keeps from a fighter's kClearanceBone, before the wall
// test.
constexpr float kFighterClearance = 0.75f;
// The bone the dead camera follows, and the bone the default camera's target keeps clear of.
constexpr uint32_t kDeadFollowBone = 12;
constexpr uint32_t kClearanceBone = 11;

CCameraFree* FreeCamera() {
    // Null both without a manager and when the camera found is not a CCameraFree, so callers need
    // a single test.
    return g_pActionCameraManager != nullptr ? dynamic_cast<CCameraFree*>(g_pActionCameraManager->FindFreeCamera())
                                             : nullptr;
}

// The world position of a bone of the fighter's motion; a fighter without a motion answers its position.
CameraVec FighterPoint(Fighter* fighter, uint32_t bone) {
    float q[4];
    fighter->GetBonePosition(static_cast<int32_t>(bone), q);
    return CameraVec{q[0], q[1], q[2], 0.0f};
}

}  // namespace camera_default
}  // namespace

// ---- default and off-street cameras

CCameraDefault::CCameraDefault() { m_kind = kCameraKindDefault; }
CCameraDefault::~CCameraDefault() = default;

void CCameraDefault::OnDataLoaded() {
    if (g_pActionCameraManager != nullptr) g_pActionCameraManager->SetDefaultCamera(this);
}

void CCameraOffStreet::OnDataLoaded() {}

void CCameraDefault::ApplyToFreeCamera() {
    CCameraFree* free = camera_default::FreeCamera();
    // One override at a time: a second camera applied on top would save the first one's values as
    // if they were the free camera's own.
    if (free == nullptr || free->m_override != nullptr) return;
    // Everything is saved whatever the flags say; the flags only decide what is overwritten and
    // later put back.
    m_savedFov = free->m_baseFov;
    m_savedMinHeight = free->m_minHeight;
    m_savedMaxHeight = free->m_maxHeight;
    m_savedHeight = free->m_baseHeight;
    m_savedDistance = free->m_baseDistance;
    m_savedDeadZone = free->m_deadZone;
    m_savedUnread = free->m_unread;
    std::memcpy(m_savedTargetOffset, free->m_targetOffset, sizeof m_savedTargetOffset);

    const uint32_t f = m_dataFlags;
    if (f & kCameraDataFov) free->m_baseFov = GetFovAngle16();
    if (f & kCameraDataMinHeight) free->m_minHeight = m_minHeight;
    if (f & kCameraDataMaxHeight) free->m_maxHeight = m_maxHeight;
    // Height and distance are each written to two fields, the base value and the plain one, and
    // RestoreFreeCamera puts both back in the same way.
    if (f & kCameraDataHeight) free->m_baseHeight = free->m_height = m_height;
    if (f & kCameraDataDistance) free->m_baseDistance = free->m_distance = m_distance;
    if (f & kCameraDataDeadZone) free->m_deadZone = m_deadZone;
    if (f & kCameraDataUnread) free->m_unread = m_unread;
    if (f & kCameraDataTargetOffset) std::memcpy(free->m_targetOffset, m_targetOffset, sizeof m_targetOffset);
    free->m_override = this;
    free->m_overrideCounter = 0;
}

void CCameraDefault::RestoreFreeCamera() {
    CCameraFree* free = camera_default::FreeCamera();
    if (free == nullptr || free->m_override != this) return;
    // The same flags choose what is put back, so m_dataFlags must not change between applying and
    // restoring. A field without its flag keeps whatever value the free camera has by now.
    const uint32_t f = m_dataFlags;
    if (f & kCameraDataFov) free->m_baseFov = m_savedFov;
    if (f & kCameraDataMinHeight) free->m_minHeight = m_savedMinHeight;
    if (f & kCameraDataMaxHeight) free->m_maxHeight = m_savedMaxHeight;
    if (f & kCameraDataHeight) free->m_baseHeight = free->m_height = m_savedHeight;
    if (f & kCameraDataDistance) free->m_baseDistance = free->m_distance = m_savedDistance;
    if (f & kCameraDataDeadZone) free->m_deadZone = m_savedDeadZone;
    if (f & kCameraDataUnread) free->m_unread = m_savedUnread;
    if (f & kCameraDataTargetOffset) std::memcpy(free->m_targetOffset, m_savedTargetOffset, sizeof m_savedTargetOffset);
    free->m_override = nullptr;
    free->m_overrideCounter = 0;
}

// ---- dead camera

CCameraDead::CCameraDead() {
    m_kind = kCameraKindDead;
    // Mode, yaw and goals already start at zero from the class's initialisers, so only the base
    // defaults and the copies taken from them are needed here.
    CCameraStage::SetDefaults(0);
    std::memcpy(m_storedEye, m_eye, sizeof m_storedEye);
    std::memcpy(m_storedTarget, m_target, sizeof m_storedTarget);
    for (float& c : m_targetOffset) c = 0.0f;
}

CCameraDead::~CCameraDead() = default;

void CCameraDead::SetDefaults(int32_t argument) {
    // The base runs first because the stored copies below are taken from the m_eye and m_target it
    // leaves. m_timer is not reset here.
    CCameraStage::SetDefaults(argument);
    std::memcpy(m_storedEye, m_eye, sizeof m_storedEye);
    std::memcpy(m_storedTarget, m_target, sizeof m_storedTarget);
    for (float& c : m_targetOffset) c = 0.0f;
    m_mode = 0;
    m_yaw = 0;
    m_storedYaw = 0;
    m_pendingTurn = 0;
    m_stopped = 0;
    m_goalDistance = 0.0f;
    m_goalHeight = 0.0f;
}

// These empty overrides keep the base class's versions from running for this camera.
void CCameraDead::ApplyToRender() {}
void CCameraDead::OnNotify() {}
void CCameraDead::ApplyShake() {}

void CCameraDead::SetEye(const float* position) {
    CCameraBase::SetEye(position);
    // Copied from m_eye rather than from position, so the copies hold what the base setter
    // actually stored.
    std::memcpy(m_storedEye, m_eye, sizeof m_storedEye);
    std::memcpy(m_orbitEye, m_eye, sizeof m_orbitEye);
}

void CCameraDead::SetTarget(const float* position) {
    CCameraBase::SetTarget(position);
    std::memcpy(m_storedTarget, m_target, sizeof m_storedTarget);
}

int32_t CCameraDead::StoreOrbit() {
    std::memcpy(m_orbitEye, m_eye, sizeof m_orbitEye);
    m_storedYaw = m_yaw;
    return m_yaw;
}

// Places the eye level with the stored target, m_maxDistance away. Angle 0 has sine 0 and cosine
// 1, so the eye lands at z - m_maxDistance with x unchanged. m_yaw is not touched.
void CCameraDead::OrbitTo(int32_t angle) {
    const float target[4] = {m_storedTarget[0], m_storedTarget[1], m_storedTarget[2], 0.0f};
    SetTarget(target);
    const float eye[4] = {target[0] - vqd::angle16_sin(angle) * m_maxDistance, target[1],
                          target[2] - vqd::angle16_cos(angle) * m_maxDistance, 0.0f};
    SetEye(eye);
}

Fighter* CCameraDead::ChooseSubject(int32_t withFraming) {
    using namespace camera_default;
    auto* fighters = dynamic_cast<CActionFighterManager*>(GetActionById(kFighterManagerActionId));
    // Rule 0 takes the camera's own subject, 1 the fighter in the lowest slot of npcMask, 2 the
    // enemy retired last. Rule 1 survives only in mode 2, with the player not found dead, npcMask
    // non-empty and activeNpcMask empty.
    int32_t rule = 1;
    const CMission* mission = GetCurrentMission();
    if (CameraScenarioFlag(kDeadCameraFlagC) || (mission != nullptr && mission->m_kind == kMissionTypePlayerOnly)) {
        rule = 0;
    } else if (m_mode == 2) {
        Fighter* player = GetPlayerFighter();
        if (player != nullptr && player->IsDead() != 0)
            rule = 0;
        else if (!(fighters != nullptr && fighters->npcMask != 0 && fighters->activeNpcMask == 0))
            rule = 0;
    } else {
        rule = 2;
    }
    if (rule == 0) {
        // Goals are written only on request: the calls made on every update pass 0 and leave the
        // goals chosen on entry alone.
        if (withFraming != 0) {
            m_goalDistance = m_mode == 2 ? 1.4f : 1.0f;
            m_goalHeight = m_mode == 2 ? 1.0f : 0.1f;
        }
        return GetSubject();
    }
    Fighter* chosen = nullptr;
    if (fighters != nullptr) {
        if (rule == 1) {
            // The partner of the lowest slot (slot n is bit 31 - n); when it is gone, the player.
            const int32_t lowest = std::countl_zero(fighters->npcMask);
            // A mask of 0x30000000 has two leading zeros and gives slot 2. An empty mask gives 32,
            // which is no slot, so the lookup is skipped.
            if (lowest < 32) chosen = GetFighterBySlot(lowest);
        } else if (fighters->lastRetiredEnemySlot != 0xFF) {
            // The empty slot is checked before the fighter is looked up.
            chosen = GetFighterBySlot(static_cast<int32_t>(fighters->lastRetiredEnemySlot));
        }
    }
    if (chosen == nullptr) chosen = GetPlayerFighter();
    if (withFraming != 0) {
        m_goalDistance = 0.15f;
        m_goalHeight = 1.2f;
    }
    return chosen;
}

void CCameraDead::GetFollowPoint(float* out) {
    Fighter* subject = ChooseSubject(0);
    if (subject == nullptr) {
        // With nobody to follow, the answer is the present target, so the camera stays aimed where
        // it was.
        std::memcpy(out, m_target, sizeof(float) * 4);
        return;
    }
    camera_default::FighterPoint(subject, camera_default::kDeadFollowBone).Store(out);
}

void CCameraDead::EnterBlended() {
    // Leaving here skips the starting yaw, the turn and the goals alike.
    if (MayBlend() == 0 || g_pActionCameraManager == nullptr) return;
    float point[4];
    GetFollowPoint(point);
    SetTarget(point);
    if (CCameraBase* previous = g_pActionCameraManager->FindCamera(g_pActionCameraManager->GetPreviousId()))
        SetEye(previous->m_eye);
    // Needs the new target and the previous camera's eye in place, so that the orbit starts from
    // the direction the last picture was seen from.
    m_yaw = CameraYawBetween(m_target, m_eye);
    m_pendingTurn = 0;
    if (Fighter* subject = ChooseSubject(1)) {
        // The wrap to 16 bits picks the shorter way round: a difference of 59000 becomes -6536,
        // and the minimum swing below makes it -14728. A difference of 0 becomes +8192.
        int32_t turn = static_cast<int16_t>(static_cast<uint16_t>(subject->GetAngle() - m_yaw));
        // The camera always swings at least an eighth of a turn toward the subject's front.
        if (turn < 8192 && turn > -8192) turn = turn < 0 ? turn - 8192 : turn + 8192;
        m_pendingTurn = turn;
    }
}

void CCameraDead::Update() {
    using namespace camera_default;
    if (IsFrozen() != 0) return;
    Fighter* subject = ChooseSubject(0);
    if (m_timer > 0) --m_timer;
    const CameraVec oldTarget = CameraVec::Load(m_target), eye = CameraVec::Load(m_eye);
    // Distance and height are measured against the old target, before SetTarget moves it. The
    // fighter's own movement thus carries the eye along instead of changing the orbit's size.
    float g = std::sqrt((eye.x - oldTarget.x) * (eye.x - oldTarget.x) + (eye.z - oldTarget.z) * (eye.z - oldTarget.z));
    float h = eye.y - oldTarget.y;
    float point[4];
    GetFollowPoint(point);
    SetTarget(point);
    // A 64th of what is left, so the swing slows down: 8192 gives steps of 128, then 126. Integer
    // division makes the step 0 once fewer than 64 units remain.
    const int32_t step = m_pendingTurn / 64;
    m_pendingTurn -= step;
    // The pending turn is used up even while stopped, so the camera does not catch up on it later.
    if (m_stopped == 0) m_yaw += step;
    // Two percent of the gap per update: from 3.0 toward 0.15 the first step gives 2.943.
    g += (m_goalDistance - g) * 0.02f;
    h += (m_goalHeight - h) * 0.02f;
    const CameraVec target = CameraVec::Load(m_target);
    CameraVec u = target + CameraVec{vqd::angle16_sin(m_yaw) * g, h, vqd::angle16_cos(m_yaw) * g, 0.0f};
    if (subject != nullptr) {
        EntityVec4 sp;
        subject->GetPosition(&sp);
        const float cap = sp.y + m_targetOffset[1] + m_maxHeight;
        if (u.y > cap) u.y = cap;
        auto* fighters = dynamic_cast<CActionFighterManager*>(GetActionById(kFighterManagerActionId));
        if (fighters != nullptr) {
            // Moves the eye straight away from w to exactly the clearance: at 0.5 the offset is
            // scaled by 1.5 to reach 0.75. An eye practically on the point has no direction to
            // scale, so it goes along +x, which also avoids dividing by zero.
            const auto pushOut = [&u](const CameraVec& w) {
                const CameraVec d = u - w;
                const float len = d.Length3();
                if (!(len < kFighterClearance)) return;
                if (len <= 1.1920929e-07f)
                    u = w + CameraVec{kFighterClearance, 0.0f, 0.0f, 0.0f};
                else
                    u = w + d * (kFighterClearance / len);
            };
            // The other fighters in the fight around the subject (alive, active, not pending), then the subject.
            FighterDistanceEntry listed[kFighterSlots];
            // Capped at kFighterSlots so the list cannot outgrow the array.
            const int32_t capacity = std::min(std::popcount(fighters->aliveMask), kFighterSlots);
            const int32_t n = fighters->ListOtherFighters(subject->GetSlot(), listed, capacity, 0, 0);
            for (int32_t i = 0; i < n; ++i)
                if (Fighter* other = GetFighterBySlot(static_cast<int32_t>(listed[i].slot)))
                    pushOut(FighterPoint(other, kClearanceBone));
            // The pushes run one after another and a later one can undo an earlier one. The
            // subject comes last, so its clearance is the one that holds.
            pushOut(FighterPoint(subject, kClearanceBone));
        }
    }
    uint8_t hit = 0;
    const Brix::vec4 from{target.x, target.y, target.z, 0.0f}, to{u.x, u.y, u.z, 0.0f};
    const Brix::vec4 at = CheckLineCollision(&hit, from, to, kDeadCameraLineMask, nullptr);
    if (hit != 0) {
        // A blocked line ends the turning until SetDefaults clears the flag. Only x and z come
        // from the hit point; the eye keeps its computed height.
        m_stopped = 1;
        u.x = at.x;
        u.z = at.z;
    }
    float e[4];
    u.NoW().Store(e);
    // The base setter is named because this class's SetEye would also overwrite m_storedEye.
    // StoreOrbit then records the new eye and yaw.
    CCameraBase::SetEye(e);
    StoreOrbit();
}
