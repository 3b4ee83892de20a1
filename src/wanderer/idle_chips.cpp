/*
 * Runs the chips that keep a human standing: a lasting idle, a randomly changing one, a
 * placeholder and a timed wait. A Begin method stores the choice of motion, then Update is called
 * repeatedly and steps through the chip's state until it reports done. The placeholder puts a
 * lasting idle in front of itself and finishes, while the wait starts one as its child and counts
 * down beside it. Motions, collision and looks go through the two replaceable bodies, ReactBody
 * and ChipPoseBody.
 */
#include "src/wanderer/idle_chips.h"

#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/idle_body.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"

namespace {

constexpr uint32_t kIdleModuleBit30 = 1u << 30;
constexpr uint32_t kIdleModuleBit31 = 1u << 31;
constexpr uint32_t kIdleResumeStep = 171;
constexpr uint32_t kRandomIdleDraw = 72;
constexpr uint32_t kRandomIdleWait = 73;
constexpr uint32_t kDummyIdleWaiting = 2;
constexpr uint32_t kWaitCounting = 72;
// The ground probe of the placeholder idle: from a little above the feet to far below them.
constexpr float kDummyIdleLift = 0.2f;
constexpr float kDummyIdleDepth = 100.0f;
constexpr uint32_t kDummyIdleGroundMask = 0xFFFF;

// The command the idle queues: the action set's own idle in mode 2, its motion otherwise.
int32_t IdleQueuedMotion(const AIChip_Idle* idle) { return idle->m_idleMode == 2 ? 0 : idle->m_idleMotion; }

}  // namespace

// ---- AIChip_Idle

int32_t AIChip_Idle::StandingMotionOf(Human* owner) {
    // Zero and negative answers both become 0, which the callers take as no motion.
    const int32_t motion = GetReactBody().ActionSetMotion(owner, kIdleStandEntry);
    return motion > 0 ? motion : 0;
}

void AIChip_Idle::Begin(int32_t motion) {
    Human* owner = m_owner;
    ReactBody& body = GetReactBody();
    ChipPoseBody& pose = GetChipPoseBody();
    // In mode 2 the standing motion is still stored, since the property lookup below needs a real
    // id, but the queued command carries 0. If the standing entry is 310, Begin(0) queues 0 and
    // reads the properties of 310.
    m_idleMode = motion != 0 ? 1 : 2;
    m_idleMotion = motion != 0 ? motion : StandingMotionOf(owner);
    m_motionCommand = body.QueueIdle(owner, IdleQueuedMotion(this));

    const uint32_t properties = pose.MotionPropertyFlags(m_idleMotion);
    float parameter = kIdleParameterLow;
    // The held status wins over the motion's property: a held owner gets the held parameter even
    // when the middle bit is set.
    if (owner != nullptr && (owner->m_statusWord & kIdleWalkerHeld) != 0)
        parameter = kIdleParameterHeld;
    else if ((properties & kIdlePropertyMiddle) != 0)
        parameter = kIdleParameterMiddle;
    pose.SetIdleParameter(owner, parameter);

    pose.SetModuleFlag(owner, kIdleModuleBit30, true);
    // Without a placement record bit 31 is left as it was, neither set nor cleared.
    if (owner != nullptr && owner->HasPlacementRecord() != 0)
        pose.SetModuleFlag(owner, kIdleModuleBit31, (owner->m_placementFlags & kIdlePlacementNoModuleBit) == 0);

    // The motion flag is set only if the motion does not forbid it and neither of the two actions
    // is live. It is never cleared here.
    if ((properties & kIdlePropertyKeepMotionFlag) == 0 && !pose.ActionExists(kIdleCabaretActionId) &&
        !pose.ActionExists(kIdleKaraokeActionId))
        pose.SetHumanMotionFlag(owner, kIdleHumanMotionFlag);
    m_lookingAtPlayer = 0;
}

void AIChip_Idle::BeginByName(const char* motionName) {
    m_motionName = motionName;
    Begin(GetChipPoseBody().MotionIdByName(m_owner, motionName));
}

void AIChip_Idle::BeginDefault() {
    // Queues no command and leaves the module's parameter and flags alone. The motion is first
    // queued by Update, once the command state reads 2 or more.
    m_idleMode = 2;
    m_idleMotion = StandingMotionOf(m_owner);
    m_lookingAtPlayer = 0;
}

void AIChip_Idle::Exit() {
    GetReactBody().ResetModuleCollision(m_owner);
    // A released idle must not leave the head turned to the player.
    if (m_lookingAtPlayer != 0) GetChipPoseBody().ReleaseLook(m_owner);
    m_lookingAtPlayer = 0;
}

int32_t AIChip_Idle::Update() {
    Human* owner = m_owner;
    ReactBody& body = GetReactBody();
    ChipPoseBody& pose = GetChipPoseBody();
    if (State() == kAIChipStateBegin) {
        body.ResetModuleCollision(owner);
        // Brings the chip's own record in line with the module just reset; the distance test
        // further down may switch collision off again in this same call.
        m_collisionOn = 1;
        SetState(kIdleResumeStep);
    }
    if (owner == nullptr) return kAIChipRunning;
    const EntityVec4 own = ReactPositionOf(owner);

    // The conversation partner looks at the player while the player stands in front of it.
    const int32_t state = pose.ConversationState();
    // The look is released only when the conversation is over. In other states the last aim stays,
    // even if the player has walked behind the owner.
    if (state == kConversationStateNone && m_lookingAtPlayer != 0) {
        pose.ReleaseLook(owner);
        m_lookingAtPlayer = 0;
    } else if (state == kConversationStateTalking && pose.ConversationPartnerId() == owner->GetId() &&
               (owner->m_placementFlags & kIdlePlacementNoLook) == 0) {
        if (Entity* player = body.Player()) {
            const EntityVec4 facing = owner->GetHeadingDir0();
            const EntityVec4 p = ReactPositionOf(player);
            // Only the sign counts, so nothing is normalised. Facing (0, 0, 1), a player offset by
            // (3, 0, 0.5) gives 0.5 and is looked at; one at (3, 0, -0.5) is not.
            const float dot = facing.x * (p.x - own.x) + facing.y * (p.y - own.y) + facing.z * (p.z - own.z);
            if (dot > 0.0f) {
                pose.AimLook(owner, pose.KeyBonePosition(player));
                m_lookingAtPlayer = 1;
            }
        }
    }

    // An idle command the module ended (another motion was forced) is queued again.
    if (body.CommandState(owner, m_motionCommand) >= 2) m_motionCommand = body.QueueIdle(owner, IdleQueuedMotion(this));

    // Motion collision by the player's distance, with a gap between switching off and on.
    const EntityVec4& player = GetWandererPlayerCache().position;
    const float dx = player.x - own.x, dy = player.y - own.y, dz = player.z - own.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    // The stored flag limits the calls to real changes, and between the two distances the present
    // setting holds, so a player lingering near one limit does not toggle it.
    if (m_collisionOn != 0 && d2 > kIdleCollisionOffSquared) {
        body.SetCollisionOn(owner, false);
        m_collisionOn = 0;
    } else if (m_collisionOn == 0 && d2 < kIdleCollisionOnSquared) {
        body.ResetModuleCollision(owner);
        m_collisionOn = 1;
    }
    return kAIChipRunning;
}

// ---- AIChip_RandomIdle

int32_t AIChip_RandomIdle::Update() {
    ReactBody& body = GetReactBody();
    Human* owner = m_owner;
    if (State() == kRandomIdleWait) {
        // The motion's end is asked for only after the command has left state 0, so an end
        // reported before that cannot trigger a new draw.
        if (body.CommandState(owner, m_motionCommand) == 0 || !body.MotionEnded(owner)) return kAIChipRunning;
        SetState(kRandomIdleDraw);
    }
    const int32_t x = Random15();
    // The mask picks entries 0 to 3 and the remainder 0 to 11, which needs a non-negative draw: 29
    // gives entry 1 of the short list or 5 of the full one. The same motion may come up twice
    // running.
    const int32_t motion = m_shortList != 0 ? kShortList[x & 3] : kFullList[x % 12];
    m_motionCommand = body.QueueSetMotion(owner, motion, false);
    SetState(kRandomIdleWait);
    return kAIChipRunning;
}

// ---- AIChip_DummyIdle

int32_t AIChip_DummyIdle::Update() {
    if (State() != kAIChipStateBegin) return kAIChipRunning;
    // Set before anything can fail, so the work below is tried once; if no idle can be made or
    // pushed, later updates just keep running.
    SetState(kDummyIdleWaiting);
    // Something queued behind takes over.
    if (m_next != nullptr) return kAIChipDone;

    Human* owner = m_owner;
    ReactBody& body = GetReactBody();
    if (owner != nullptr) {
        const EntityVec4 p = ReactPositionOf(owner);
        const EntityVec4 from{p.x, p.y + kDummyIdleLift, p.z, 1.0f};
        const EntityVec4 to{p.x, from.y - kDummyIdleDepth, p.z, 1.0f};
        EntityVec4 hit{};
        // The probe reaches far down, but only ground at most 0.2 below the feet is accepted. At
        // height 10 it runs from 10.2 to -89.8, and a hit at 9.9 moves the owner while one at 9
        // leaves him in place.
        if (body.LineHit(from, to, kDummyIdleGroundMask, &hit) && hit.y >= p.y - kDummyIdleLift)
            body.WarpTo(owner, EntityVec4{hit.x, hit.y, hit.z, 1.0f});
    }
    auto* idle = static_cast<AIChip_Idle*>(CreateAIChipIdle());
    // Without an idle the placeholder stays, so the owner keeps a chip.
    if (idle == nullptr) return kAIChipRunning;
    idle->BeginDefault();
    if (!ReactPushFront(this, idle)) return kAIChipRunning;
    return kAIChipDone;
}

// ---- AIChip_Wait

void AIChip_Wait::Begin(float seconds) { BeginWithMotion(seconds, AIChip_Idle::StandingMotionOf(m_owner)); }

void AIChip_Wait::BeginWithMotionName(float seconds, const char* motionName) {
    // An unknown name gives motion 0, so the wait still runs, with the action set's own idle.
    BeginWithMotion(seconds, GetChipPoseBody().MotionIdByName(m_owner, motionName));
}

void AIChip_Wait::BeginWithMotion(float seconds, int32_t motion) {
    // Seconds become updates at 60 a second.
    m_framesLeft = seconds * 60.0f;
    m_waitMotion = motion;
}

int32_t AIChip_Wait::Update() {
    if (State() == kAIChipStateBegin) {
        // If no idle can be made the wait still counts its time, only without a motion of its own.
        if (auto* idle = static_cast<AIChip_Idle*>(CreateAIChipIdle())) {
            idle->Begin(m_waitMotion);
            ReactStartChild(idle, nullptr);
        }
        SetState(kWaitCounting);
    }
    // The starting update counts too, and the end comes below zero, not at it: 2 seconds give 120,
    // and the 121st update reports done. A wait of 0 seconds ends on its first update.
    m_framesLeft -= 1.0f;
    return m_framesLeft < 0.0f ? kAIChipDone : kAIChipRunning;
}

AIChip* CreateAIChipRandomIdle() { return CreateAIChipOfKind<AIChip_RandomIdle>(AIChip_RandomIdle::kKind); }
