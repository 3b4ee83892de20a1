/*
 * Runs small walker behaviours as chips that are stepped through Update: each reads its state,
 * starts or abandons child chips through handles, and returns running, done or failed. Begin
 * stores the parameters before the first step, and the walk-up chip also records the walker's
 * place and heading there as the home it returns to. The chips with several states move by
 * SetState, so a state set in one step is normally acted on in the next, except where a case falls
 * through. A child that could not be created is skipped and the state still advances, so a failed
 * creation does not hold a chip in its state.
 */
#include "src/wanderer/wander_variants.h"

#include <cmath>
#include <cstdlib>

#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/msg/ccc.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/drunk_chips.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/walk_entity_trace.h"
#include "src/wanderer/walk_path.h"
#include "src/wanderer/walk_path_body.h"
#include "src/wanderer/walk_point.h"
#include "src/wanderer/wander_chips.h"
#include "src/wanderer/wanderer.h"

AIChip* MakeWanderBoozerAction() {
    auto* chip = static_cast<AIChip_BoozerAction*>(CreateAIChipBoozerAction());
    if (chip != nullptr) chip->Begin(0, nullptr);
    return chip;
}

namespace {

enum WanderBoozerState : uint32_t {
    kBoozerStopped = 88,
    kBoozerWalking = 91,
};
constexpr uint32_t kPartsMotRunning = 149;
enum WalkUpState : uint32_t {
    kWalkUpWatch = 202,
    kWalkUpNear = 224,
    kWalkUpWalking = 241,
    kWalkUpTurnBack = 249,
    kWalkUpFaceHome = 255,
    kWalkUpRest = 256,
    kWalkUpResting = 262,
};
constexpr uint32_t kWaitActionWaiting = 81;
constexpr int32_t kWanderStandMotion = 95;

// A missing entity counts as not hidden, so a drunk begun without a partner is not ended by this
// test.
bool WanderVariantHidden(const Entity* entity) {
    return entity != nullptr && (entity->GetFlags() & kEntityFlagHidden) != 0;
}

void WanderVariantAbandon(AIChipHandle* handle) {
    if (handle->chip != nullptr) AIChip::Abandon(handle);
}

}  // namespace

// ---- AIChip_WanderingBoozer

void AIChip_WanderingBoozer::Begin(float lateralOffset, PathEdge* start, Entity* partner) {
    m_lateralOffset = lateralOffset;
    m_start.reset(start);
    m_partner.reset(partner);
}

bool AIChip_WanderingBoozer::PartnerHidden() const { return WanderVariantHidden(m_partner.get()); }

// The walk child is a wandering chip with the staggering argument set. Every restart reuses the
// stored lateral offset, so he keeps to the same side of the path.
void AIChip_WanderingBoozer::StartWalk(PathEdge* start) {
    if (auto* wander = static_cast<AIChip_Wandering*>(CreateAIChipWandering())) {
        wander->Begin(m_lateralOffset, start, 0, 1, 0, 0);
        ReactStartChild(wander, &m_walk);
    }
}

// Queues an ordinary wandering chip before reporting done, so the walker has a walk to go on with
// once this chip is gone.
int32_t AIChip_WanderingBoozer::Finish() {
    GetWalkBody().ApplyKindActionSet(m_owner, 1);
    if (auto* wander = static_cast<AIChip_Wandering*>(CreateAIChipWandering())) {
        wander->BeginWithRandomOffset();
        AIChipRunner::AddPendingAppend(wander);
    }
    return kAIChipDone;
}

int32_t AIChip_WanderingBoozer::Update() {
    Human* owner = m_owner;
    if (owner == nullptr) return kAIChipFailed;
    switch (State()) {
    case kAIChipStateBegin:
        // Started without a handle, so this chip cannot abandon the action later: a stop request
        // ends only the walk.
        if (WanderBoozerActionMaker != nullptr) ReactStartChild(WanderBoozerActionMaker(), nullptr);
        StartWalk(m_start.get());
        SetState(kBoozerWalking);
        return kAIChipRunning;
    case kBoozerWalking:
        // Tested before the stop request, here and in the stopped state, so a hidden partner ends
        // the chip whether he walks or stands.
        if (PartnerHidden()) return Finish();
        if ((owner->m_statusWord & kWalkerStopRequest) == 0) return kAIChipRunning;
        // The walk is dropped before the idle is queued, so the two do not both drive the walker.
        WanderVariantAbandon(&m_walk);
        m_motionCommand = GetReactBody().QueueIdle(owner, 0);
        SetState(kBoozerStopped);
        return kAIChipRunning;
    case kBoozerStopped:
        if (PartnerHidden()) return Finish();
        if ((owner->m_statusWord & kWalkerStopRequest) != 0) return kAIChipRunning;
        // The stored start edge serves the first walk only; after a stop the walker has moved on
        // from it, so none is given.
        StartWalk(nullptr);
        SetState(kBoozerWalking);
        return kAIChipRunning;
    default:
        return kAIChipDone;
    }
}

// ---- AIChip_WanderingPartsMot

void AIChip_WanderingPartsMot::Begin(Entity* partner, int32_t motionA, int32_t actionSetKey, int32_t motionB,
                                     int32_t motionC) {
    // The action set is looked up once, on m_owner, so the chip must already have its walker when
    // this is called.
    BeginWithMotion(partner, motionA, GetReactBody().ActionSetMotion(m_owner, actionSetKey), motionB, motionC);
}

void AIChip_WanderingPartsMot::BeginWithMotion(Entity* partner, int32_t motionA, int32_t motionD, int32_t motionB,
                                               int32_t motionC) {
    m_partner.reset(partner);
    m_motionA = motionA;
    m_motionD = motionD;
    m_motionB = motionB;
    m_motionC = motionC;
}

bool AIChip_WanderingPartsMot::PartnerBeside() const {
    Human* owner = m_owner;
    Entity* partner = m_partner.get();
    if (owner == nullptr || partner == nullptr) return false;
    // The pair leader looks for its partner along one side direction and any other walker along
    // the other, so both can find each other.
    EntityVec4 side = (owner->m_statusWord & kWalkerPairLeader) != 0 ? owner->GetHeadingDir2() : owner->GetHeadingDir3();
    const float len = std::sqrt(side.x * side.x + side.y * side.y + side.z * side.z);
    // Guards the division below; written this way it also rejects a NaN length.
    if (!(len > 0.0f)) return false;
    // Dividing by the length makes the offset independent of the vector's size: in dry weather a
    // side vector of length 2 gives 0.65 / 2 = 0.325, and the point lies 0.65 from the walker.
    // Weather 1 moves it out to 1.0.
    const float reach = (GetWalkBody().Weather() == 1 ? kPartsMotSideRain : kPartsMotSideDry) / len;
    const EntityVec4 at = ReactPositionOf(owner);
    const EntityVec4 point{at.x + side.x * reach, at.y + side.y * reach, at.z + side.z * reach, 1};
    return StreetDistance(ReactPositionOf(partner), point) <= kPartsMotBesideRadius;
}

int32_t AIChip_WanderingPartsMot::Update() {
    Human* owner = m_owner;
    if (owner == nullptr || m_partner.get() == nullptr) return kAIChipDone;
    SetState(kPartsMotRunning);
    // Being held or apart only drops the paired motion; the chip itself keeps running and tests
    // again next step.
    if ((owner->m_statusWord & kWalkerHeldByChip) != 0 || !PartnerBeside()) {
        WanderVariantAbandon(&m_parts);
        return kAIChipRunning;
    }
    // A result up to kAIChipDelayed means the child is still pending or running. A done child ends
    // this chip too, while any other ending starts the motion again.
    if (m_parts.result > kAIChipDelayed) {
        if (m_parts.result == kAIChipDone) return kAIChipDone;
        if (auto* parts = static_cast<AIChip_PartsMotion*>(CreateAIChipPartsMotion())) {
            parts->Begin(m_motionD, m_motionB, m_motionC);
            ReactStartChild(parts, &m_parts);
        }
    }
    return kAIChipRunning;
}

// ---- AIChip_WalkUp

void AIChip_WalkUp::Begin(float walkUpMin, float giveUpDistance, float viewAngle) {
    Human* owner = m_owner;
    m_walkUpMin = walkUpMin;
    m_giveUpDistance = giveUpDistance;
    m_viewAngle = viewAngle;
    Rearm();
    if (owner != nullptr) {
        m_homeHeading = owner->GetAngle();
        m_home = ReactPositionOf(owner);
    }
    m_idleMotion = GetWalkBody().ModelIdleMotion(owner);
    m_player.reset(GetReactBody().Player());
    GetReactBody().SetCollisionOn(owner, true);
}

void AIChip_WalkUp::Rearm() {
    m_lastDistance = 0;
    m_returning = 0;
    // For example, a draw of 700 gives 700 % 600 + 300 = 400 steps.
    m_wait = Random15() % 600 + 300;
    WanderVariantAbandon(&m_look);
    WanderVariantAbandon(&m_trace);
    WanderVariantAbandon(&m_third);
}

void AIChip_WalkUp::Exit() { GetReactBody().SetCollisionOn(m_owner, false); }

// Tests direction only, not distance, and measures it from the head's heading rather than the
// body's. The view angle is in degrees to either side: 60 becomes about 10922.7 in 16-bit angle
// units, so a difference of 10922 passes and 10923 does not.
bool AIChip_WalkUp::PlayerInView() {
    Human* owner = m_owner;
    Entity* player = m_player.get();
    if (player == nullptr || GetActionById(kCCCCActionId) == nullptr || GetReactBody().ConversationActive()) return false;
    const int32_t toPlayer = SignedAngleTo(ReactPositionOf(player), ReactPositionOf(owner), 0);
    const int32_t diff = AngleDiff16(toPlayer, GetWalkBody().HeadHeading(owner));
    return float(std::abs(diff)) <= m_viewAngle * kWalkUpDegreesToAngle;
}

// Measured from home, not from where the walker is now. A missing player gives 0, which looks
// near, so callers that care must test for null themselves.
float AIChip_WalkUp::HomeToPlayer() {
    Entity* player = m_player.get();
    return player != nullptr ? StreetDistance(m_home, ReactPositionOf(player)) : 0.0f;
}

void AIChip_WalkUp::StartTrace(Entity* player) {
    if (auto* trace = static_cast<AIChip_Trace*>(CreateAIChipTrace())) {
        trace->Begin(player, EntityVec4{}, 1.0f, 0.5f, 0, 0, 0);
        ReactStartChild(trace, &m_trace);
    }
}

int32_t AIChip_WalkUp::Update() {
    Human* owner = m_owner;
    if (owner == nullptr) return kAIChipFailed;
    Entity* player = m_player.get();
    switch (State()) {
    case kAIChipStateBegin:
        GetReactBody().ClearCollisionHoldBit(owner);
        SetState(kWalkUpWatch);
        [[fallthrough]];
    case kWalkUpWatch:
        if (!PlayerInView()) return kAIChipRunning;
        m_lastDistance = HomeToPlayer();
        // A player closer to home than the minimum is only looked at; the near state starts the
        // walk once he moves farther off.
        if (m_lastDistance >= m_walkUpMin) StartTrace(player);
        if (auto* look = static_cast<AIChip_LookAt*>(CreateAIChipLookAt())) {
            look->Begin(player);
            ReactStartChild(look, &m_look);
        }
        // Chosen by whether a trace really exists, so a failed creation leaves the walker in the
        // near state, which tries again.
        SetState(m_trace.chip != nullptr ? kWalkUpWalking : kWalkUpNear);
        return kAIChipRunning;
    case kWalkUpNear:
        if (m_trace.chip == nullptr) {
            m_lastDistance = HomeToPlayer();
            if (m_lastDistance < m_walkUpMin || player == nullptr) return kAIChipRunning;
            StartTrace(player);
        }
        SetState(kWalkUpWalking);
        return kAIChipRunning;
    case kWalkUpWalking: {
        const bool traceEnded = m_trace.result > kAIChipDelayed;
        // With a give-up distance of 10, a player 12 from home is too far even when the walker is
        // right beside him.
        const bool tooFar = player == nullptr || HomeToPlayer() > m_giveUpDistance;
        const bool reached =
            player != nullptr && StreetDistance(ReactPositionOf(owner), ReactPositionOf(player)) <= kWalkUpReach;
        if (!traceEnded && !tooFar && !reached) return kAIChipRunning;
        if (tooFar) m_returning = 1;
        WanderVariantAbandon(&m_trace);
        SetState(kWalkUpTurnBack);
        [[fallthrough]];
    }
    case kWalkUpTurnBack:
        // After reaching the player or a trace that ended by itself, one step is spent here before
        // going home; giving up has already set the flag, so the way home starts in the same step.
        if (m_returning == 0) {
            m_returning = 1;
            return kAIChipRunning;
        }
        if (auto* aim = static_cast<AIChip_AimAtPos*>(CreateAIChipAimAtPos())) {
            AimParams params = AimParamsTo(m_home);
            params.arrivalRadius = 0.5f;
            params.sightDistance = 10.0f;
            params.pathGroup = kDefaultPathGroupId;
            params.speed = 0.8f;
            params.shortcuts = 1;
            params.noFinalLineTest = 0;
            aim->BeginDefault(params, nullptr);
            ReactPushFront(this, aim);
        }
        SetState(kWalkUpFaceHome);
        return kAIChipRunning;
    case kWalkUpFaceHome:
        if (auto* turn = static_cast<AIChip_Turn*>(CreateAIChipTurn())) {
            turn->BeginToHeading(m_homeHeading, 2);  // an abandoned turn still leaves him facing home
            ReactPushFront(this, turn);
        }
        SetState(kWalkUpRest);
        return kAIChipRunning;
    case kWalkUpRest:
        if (m_idleMotion != 0) m_motionCommand = GetReactBody().QueueMotion(owner, m_idleMotion, false);
        // The look child is dropped only here, so it is not cut short by the end of the approach
        // or the way home.
        Rearm();
        SetState(kWalkUpResting);
        return kAIChipRunning;
    case kWalkUpResting:
        // The player is not watched during the rest. A wait of 300 returns here 299 times, and the
        // 300th step goes back to the beginning.
        if (--m_wait > 0) return kAIChipRunning;
        SetState(kAIChipStateBegin);
        return kAIChipRunning;
    default:
        return kAIChipRunning;
    }
}

// ---- AIChip_WaitAction

int32_t AIChip_WaitAction::Update() {
    Human* owner = m_owner;
    ReactBody& body = GetReactBody();
    if (State() == kAIChipStateBegin) {
        // A motion the walker does not have is not queued, but the wait still runs.
        if (body.HasMotion(owner, m_motion)) m_motionCommand = body.QueueMotion(owner, m_motion, false);
        SetState(kWaitActionWaiting);
        return kAIChipRunning;
    }
    // In this mode the frame count is ignored.
    if (m_untilMotionEnds != 0) return body.MotionEnded(owner) ? kAIChipDone : kAIChipRunning;
    // The step that queued the motion is not counted: 3 frames finish on the third step after it,
    // and 0 or less on the first.
    return --m_frames <= 0 ? kAIChipDone : kAIChipRunning;
}

AIChip* CreateAIChipWanderingBoozer() {
    return CreateAIChipOfKind<AIChip_WanderingBoozer>(AIChip_WanderingBoozer::kKind);
}
AIChip* CreateAIChipWanderingPartsMot() {
    return CreateAIChipOfKind<AIChip_WanderingPartsMot>(AIChip_WanderingPartsMot::kKind);
}
AIChip* CreateAIChipWalkUp() { return CreateAIChipOfKind<AIChip_WalkUp>(AIChip_WalkUp::kKind); }
AIChip* CreateAIChipWaitAction() { return CreateAIChipOfKind<AIChip_WaitAction>(AIChip_WaitAction::kKind); }
