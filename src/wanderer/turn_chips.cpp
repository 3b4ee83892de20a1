/*
 * Turns a walker on the spot and aims its head. The turn chip stores what to face, measures the
 * angle once on its first step, queues one facing command and then only polls it until it has
 * played. The look chip queues nothing: it aims anew on each step while it runs and lets go of the
 * head on exit. The functions at the end create a chip and set it up in one call.
 */
#include "src/wanderer/turn_chips.h"

#include "src/wanderer/chip_geometry.h"
#include "src/human.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/idle_body.h"
#include "src/wanderer/react_common.h"

namespace {

constexpr uint32_t kTurnWaiting = 159;
constexpr uint32_t kLookFollow = 65;
constexpr uint32_t kLookWithin = 81;
constexpr uint32_t kLookPoint = 90;
constexpr int32_t kTurnStandMotion = 95;
constexpr int32_t kTurnHalf = 0x8000;

}  // namespace

// ---- AIChip_Turn

void AIChip_Turn::BeginToHeading(int32_t heading, int32_t style) {
    m_targetMode = 2;
    m_targetHeading = heading;
    BeginCommon(style);
}

void AIChip_Turn::BeginToEntity(Entity* entity, int32_t style) {
    m_targetMode = 1;
    m_targetEntity.reset(entity);
    if (entity != nullptr) m_targetPoint = ReactPositionOf(entity);
    BeginCommon(style);
}

void AIChip_Turn::BeginToPoint(const EntityVec4& point, int32_t style, int32_t, int32_t) {
    m_targetMode = 0;
    m_targetPoint = point;
    BeginCommon(style);
}

void AIChip_Turn::BeginCommon(int32_t style) {
    ReactBody& body = GetReactBody();
    m_turnStyle = style;
    body.SaveCollision(m_owner, &m_savedCollision);
    body.SetGroundCollision(m_owner, false);
    if (m_owner != nullptr) m_owner->m_statusWord |= kTurnWalkerTurning;
}

// An entity target refreshes the stored point while it lives and then falls into the point case,
// so both share one calculation. A heading needs no owner; a point without an owner gives 0.
int32_t AIChip_Turn::AngleToTarget(int32_t heading) {
    switch (m_targetMode) {
    case 2:
        return AngleDiff16(m_targetHeading, heading);
    case 1:
        // A target that is gone leaves the position it had last.
        if (Entity* target = m_targetEntity.get()) m_targetPoint = ReactPositionOf(target);
        [[fallthrough]];
    case 0:
        return m_owner != nullptr ? SignedAngleTo(m_targetPoint, ReactPositionOf(m_owner), heading) : 0;
    default:
        return 0;
    }
}

void AIChip_Turn::Exit() {
    Human* owner = m_owner;
    if (owner == nullptr) return;
    // Only this style completes a turn that was cut short. The rest is measured again from the
    // present heading and kept within half a turn, 0x8000 either way, so an owner with 0x1000 left
    // gets just that added.
    if (m_turnStyle == kTurnStyleSnap) {
        int32_t rest = AngleToTarget(owner->GetAngle());
        rest = rest > kTurnHalf ? kTurnHalf : (rest < -kTurnHalf ? -kTurnHalf : rest);
        GetReactBody().AddHeading(owner, rest);
    }
    owner->m_statusWord &= ~kTurnWalkerTurning;
}

int32_t AIChip_Turn::Update() {
    ReactBody& body = GetReactBody();
    Human* owner = m_owner;
    if (State() == kAIChipStateBegin) {
        const int32_t angle = owner != nullptr ? AngleToTarget(owner->GetAngle()) : 0;
        // The angle is fixed here: an entity that moves while the command plays is not followed.
        m_motionCommand = body.QueueFacing(owner, angle);
        SetState(kTurnWaiting);
        return kAIChipRunning;
    }
    // A command no module holds (state -1: no motion module) cannot be waited for.
    const int32_t state = body.CommandState(owner, m_motionCommand);
    // States 0 and 1 are still pending; from 2 on the command is over.
    if (state >= 0 && state < 2) return kAIChipRunning;
    body.QueueSetMotion(owner, kTurnStandMotion, false);  // the set's standing motion, when it has one
    return kAIChipDone;
}

// ---- AIChip_LookAt

void AIChip_LookAt::Begin(Entity* entity) {
    m_target.reset(entity);
    m_pointMode = 0;
}

void AIChip_LookAt::BeginWithin(Entity* entity, float distance) {
    m_target.reset(entity);
    m_pointMode = 0;
    m_withinRange = 1;
    // Stored squared so that Update can compare without a root: a distance of 5 is kept as 25, and
    // a target 6 away (36) is out of range.
    m_rangeSquared = distance * distance;
}

void AIChip_LookAt::BeginPoint(const EntityVec4& point) {
    m_lookPoint = point;
    m_pointMode = 1;
}

void AIChip_LookAt::Exit() { GetChipPoseBody().ReleaseLook(m_owner); }

int32_t AIChip_LookAt::Update() {
    ChipPoseBody& pose = GetChipPoseBody();
    Human* owner = m_owner;
    Entity* target = m_target.get();
    if (State() == kAIChipStateBegin) {
        // A live entity wins over a stored point; with neither, the chip ends on its first step.
        if (target == nullptr) {
            if (m_pointMode == 0) return kAIChipDone;
            SetState(kLookPoint);
        } else {
            SetState(m_withinRange != 0 ? kLookWithin : kLookFollow);
        }
    }
    switch (State()) {
    case kLookFollow:
        if (target == nullptr) return kAIChipDone;
        pose.AimLook(owner, pose.RefPosition(target));
        return kAIChipRunning;
    case kLookWithin: {
        if (target == nullptr) {
            if (m_pointMode == 0) return kAIChipDone;
            // The break leads to the aim at the stored point below, so the head changes over in
            // this same step.
            SetState(kLookPoint);
            break;
        }
        const EntityVec4 ref = pose.RefPosition(target);
        // Out of range only the head is released. The chip keeps running and looks again once the
        // target comes back.
        if (owner != nullptr && StreetDistance2(ReactPositionOf(owner), ref) < m_rangeSquared)
            pose.AimLook(owner, ref);
        else
            pose.ReleaseLook(owner);
        return kAIChipRunning;
    }
    default:
        break;
    }
    pose.AimLook(owner, m_lookPoint);
    return kAIChipRunning;
}

AIChip* CreateLookAtChild(Entity* target) {
    auto* look = static_cast<AIChip_LookAt*>(CreateAIChipLookAt());
    if (look != nullptr) look->Begin(target);
    return look;
}
AIChip* CreateTurnToHeadingChild(int32_t heading) {
    auto* turn = static_cast<AIChip_Turn*>(CreateAIChipTurn());
    // Style 0 is not the snapping style, so a turn that is abandoned early stays where it got to.
    if (turn != nullptr) turn->BeginToHeading(heading, 0);
    return turn;
}
AIChip* CreateTurnToPointChild(const EntityVec4& point) {
    auto* turn = static_cast<AIChip_Turn*>(CreateAIChipTurn());
    if (turn != nullptr) turn->BeginToPoint(point, 0);
    return turn;
}
