/*
 * Brings a walker to an entity. The chase chip steers straight at a target it can see and fails
 * when it loses it; the walker chips built on AIChipEntityWalker choose between a path walk and
 * such a chase, and after a loss walk to where the target was while watching for it. Parents
 * follow their children only through handles, which are read on each step. The remaining chips
 * start one of these walks by id, interrupt it for talk, or surround a run with range watches and
 * a way home.
 */
#include "src/wanderer/walk_entity.h"

#include <cmath>
#include <cstring>

#include "src/wanderer/chip_geometry.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/motion/motion_module.h"
#include "src/msg/placement_set.h"
#include "src/msg/talk_state.h"
#include "src/onigokko/chase_event.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/ai_chip_names.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/react_control_chips.h"
#include "src/wanderer/wanderer.h"

namespace {

// The value after kEntityChase, 99, is in use too: AIChipEntityWalker::Update takes it as the
// state that starts a chase again, so no other walker state may have it.
enum WalkEntityState : uint32_t {
    kChaseStep = 157,
    kEntityPathWalk = 90,
    kEntityChase = 98,
    kEntityLostWait = 109,
    kEntitySearch = 117,
    kTroskStep = 68,
    kDamageWait = 33,
    kApproachStep = 105,
    kApproachStand = 121,
    kApproachHome = 126,
    kApproachDone = 129,
};
constexpr float kEntityDataRadius = 1.2f;
constexpr float kEntityDataSight = 10.0f;
constexpr float kChaseProbeOffset = 0.75f;
constexpr int32_t kEntityStandMotion = 95;
constexpr int32_t kApproachStandSteps = 120;
constexpr int32_t kApproachDelaySteps = 100;
constexpr float kApproachChatterChance = 0.02f;

// A negative id means nothing was queued, and a negative state that nothing holds the command.
// Both count as done, since waiting for them would never end; only states 0 and 1 are pending.
bool EntityCommandDone(Human* owner, int32_t id) {
    if (id < 0) return true;
    const int32_t state = GetReactBody().CommandState(owner, id);
    return state < 0 || state >= 2;
}

// A child queue that has ended (or never started) reads above 2.
bool EntityHandleEnded(const AIChipHandle& h) {
    // A handle without a chip counts as ended, so a child that could not be created does not leave
    // its parent waiting for ever.
    return h.chip == nullptr || (h.result > 2 && h.result != kAIChipNotStarted);
}

void EntityAbandon(AIChipHandle* h) {
    if (h->chip != nullptr) AIChip::Abandon(h);
}

bool EntitySightBlocked(Human* owner, Entity* target) {
    // A walker allowed on closed edges looks from higher up and across the closed edges as well.
    const bool high = (owner->m_statusWord & kWalkerHighProbes) != 0;
    if (high) {
        SetProbeHeightOffset(kChaseProbeOffset);
        SetAllowClosedEdges(1);
    }
    const bool blocked = IsSightBlocked(owner, target, 0.5f) != 0;
    // The probe settings are not tied to a walker, so they are put back at once; otherwise the
    // next sight test of someone else would look from the raised height and across closed edges.
    if (high) {
        SetProbeHeightOffset(0.0f);
        SetAllowClosedEdges(0);
    }
    return blocked;
}

// A chip set up to bring its owner to an entity holds the owner from then on: the manager must not recycle it
// before the chip's first step, and the owner walks without ground collision.
void EngageEntityWalkOwner(Human* owner) {
    if (owner != nullptr) owner->SetFlags(owner->GetFlags() | kEntityFlagPinned);
    GetReactBody().SetGroundCollision(owner, false);
}

}  // namespace

// ---- the chip body's steering without the pace

void ReactBody::SetSteerPoint(Human* human, const EntityVec4& point) {
    auto* module = human != nullptr ? dynamic_cast<MotionModule*>(human->FindModuleByName(kMotionModuleName)) : nullptr;
    if (module == nullptr) return;
    const float p[4] = {point.x, point.y, point.z, 1.0f};
    module->SetTargetPosition(p);
}
void ReactBody::SetKeepFullSpeed(Human* human, int32_t keepFullSpeed) {
    auto* module = human != nullptr ? dynamic_cast<MotionModule*>(human->FindModuleByName(kMotionModuleName)) : nullptr;
    if (module == nullptr) return;
    // The module takes the three walk values together. The first two are read back and passed in
    // again, so that only the full-speed setting changes.
    module->SetWalkValues(module->Move().turnMode, module->Move().runStyle, keepFullSpeed);
}

// ---- AIChip_ChaseAfter

void AIChip_ChaseAfter::Begin(Entity* target, const AimParams& params) {
    m_target.reset(target);
    m_params = params;
    // Remembers whether the owner was on the list already; Exit hands this back so that leaving
    // restores the earlier situation.
    m_chipListWasBusy = ReactEnterWatchingList(m_owner) ? 1 : 0;
    if (m_owner != nullptr && target != nullptr) m_owner->m_steeringPoint = ReactPositionOf(target);
}

void AIChip_ChaseAfter::Exit() {
    ReactLeaveCalmList(m_owner, m_chipListWasBusy != 0);
    // The chaser stands on the height it reached until its ground is probed again.
    if (m_owner != nullptr) GetReactBody().SetGroundHeight(m_owner, ReactPositionOf(m_owner).y);
}

// The first step only checks that the target is near and visible, starts the sight watch and
// leaves. Later steps compute the pace from the remaining distance, choose the point to steer for
// and pass both to the body. The chase is done inside the arrival radius and failed when the
// target is gone or the sight watch has ended.
int32_t AIChip_ChaseAfter::Update() {
    ReactBody& body = GetReactBody();
    Human* owner = m_owner;
    Entity* target = m_target.get();
    if (owner == nullptr) return kAIChipFailed;
    if (State() == kAIChipStateBegin) {
        if (target == nullptr) return kAIChipFailed;
        const float sight = m_params.sightDistance;
        const float d2 = StreetDistance2(ReactPositionOf(owner), ReactPositionOf(target));
        // Compared in squares: with a sight distance of 10, a target is refused beyond 100.
        if (d2 > sight * sight) return kAIChipFailed;
        if (EntitySightBlocked(owner, target)) return kAIChipFailed;
        if (auto* watch = static_cast<AIChip_OutOfSight*>(CreateAIChipOutOfSight())) {
            watch->Begin(target, sight, 0);
            ReactStartChild(watch, &m_sightHandle);
        }
        // A new status command is queued only when the last one is over, so they do not pile up
        // from step to step.
        if ((owner->m_statusWord & kWalkerHeldByChip) == 0 && EntityCommandDone(owner, m_motionCommand))
            m_motionCommand = body.QueueStatus(owner, 0);
        SetState(kChaseStep);
        return kAIChipRunning;
    }
    // A collide, edge-action or turn chip drives the owner's pace meanwhile: only the aim is kept up.
    const bool free = (owner->m_statusWord & (kWalkerHeldByChip | kWalkerTurning)) == 0;
    if (free && EntityCommandDone(owner, m_motionCommand)) m_motionCommand = body.QueueStatus(owner, 0);
    if ((m_sightHandle.result > 2 && m_sightHandle.result != kAIChipNotStarted) || target == nullptr)
        return kAIChipFailed;
    const EntityVec4 o = ReactPositionOf(owner), t = ReactPositionOf(target);
    owner->m_steeringPoint = t;
    // A stuck watch that has finished does not end the chase; its result is cleared so a later one
    // can be told apart.
    if (m_stuckHandle.result == kAIChipDone) m_stuckHandle.result = kAIChipNotStarted;
    const float c = std::sqrt(StreetDistance2(o, t));
    // The distance left before the arrival radius. In the last unit it scales the pace: radius
    // 1.2, distance 1.7 and speed 2 leave 0.5 and give a pace of 1, unless kChaseMinimumSpeed is
    // higher.
    const float e = c - m_params.arrivalRadius;
    float speed = m_params.speed;
    const bool slowing = e < 1.0f && m_params.keepFullSpeed == 0;
    if (slowing) {
        speed = e * m_params.speed;
        speed = speed < kChaseMinimumSpeed ? kChaseMinimumSpeed : speed;
        // Matters when the minimum lies above the requested speed: a slow chaser must not speed up
        // near its goal.
        speed = speed > m_params.speed ? m_params.speed : speed;
    }
    if (e < 0.0f) {
        // Arrived: the last step still brakes to the slow pace before the chase ends.
        if (slowing) body.ForceMoveSpeed(owner, speed);
        return kAIChipDone;
    }
    // The stuck watch exists only close to the target, and is dropped again when the distance
    // grows. Its second argument is drawn from 5 to 19.
    if (c >= kChaseStuckDistance) {
        EntityAbandon(&m_stuckHandle);
    } else if (m_stuckHandle.chip == nullptr) {
        if (auto* stuck = static_cast<AIChip_IsStuck*>(CreateAIChipIsStuck())) {
            stuck->BeginSelf(kChaseStuckDistance, Random15() % 15 + 5);
            ReactStartChild(stuck, &m_stuckHandle);
        }
    }
    // Around somebody else it steers for the passing point the proximity step chose, at full speed.
    EntityVec4 aim = t;
    int32_t keepFull = m_params.keepFullSpeed;
    Entity* partner = owner->avoidPartner.get();
    // When the one to avoid is the target itself, the chaser keeps heading for it; steering past
    // it would prevent the arrival.
    if (partner != nullptr && partner != target) {
        aim = owner->passPoint;
        keepFull = 1;
    }
    m_params.target[0] = aim.x;
    m_params.target[1] = aim.y;
    m_params.target[2] = aim.z;
    if (free) {
        body.SetWalkValues(owner, m_params.walkValueA, m_params.walkValueB, keepFull);
        body.SteerTo(owner, speed, aim);
    } else {
        body.SetKeepFullSpeed(owner, keepFull);
        body.SetSteerPoint(owner, aim);
    }
    // Near the goal the speed is forced down, not eased.
    if (slowing) body.ForceMoveSpeed(owner, speed);
    Human::UpdateSpatialKey(owner);
    return kAIChipRunning;
}

// ---- the path-or-chase chips

Entity* AIChipEntityWalker::FindById(int32_t id) {
    if (id == 0) return GetReactBody().Player();
    if (Entity* e = FindTalkEntityById(id)) return e;
    return g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(id)) : nullptr;
}

void AIChipEntityWalker::BeginCommon(Entity* target, uint32_t group, float radius, float sight, float speed,
                                     uint8_t chaseDirectly) {
    m_target.reset(target);
    // The resolved group, not the one passed in, is what Update compares with the default to
    // decide between path and chase.
    m_params.pathGroup = ResolvePathGroupId(m_owner, group);
    m_params.arrivalRadius = radius;
    m_params.sightDistance = sight;
    m_params.speed = speed;
    m_params.shortcuts = chaseDirectly;
    EngageEntityWalkOwner(m_owner);
}

void AIChip_WalkToEntity::Begin(Entity* target, uint32_t group, float stepRate, float radius, float sight,
                                int32_t noFinalTest) {
    BeginCommon(target, group, radius, sight, 1.0f, 1);
    m_stepRate = stepRate;
    m_params.noFinalLineTest = noFinalTest != 0 ? 1 : 0;
}
void AIChip_WalkToEntity::BeginById(int32_t id, uint32_t group, float stepRate, float radius, float sight) {
    Begin(FindById(id), group, stepRate, radius, sight, 0);
    // Has to follow Begin, which sets this to 1. With 0, a group other than the default makes
    // Update walk the path instead of chasing directly.
    m_params.shortcuts = 0;
}

void AIChip_RunToEntity::Begin(Entity* target, uint32_t group, float radius, float sight, int32_t walkValueAFlag) {
    BeginCommon(target, group, radius, sight, 2.0f, 1);
    if (walkValueAFlag != 0) m_params.walkValueA = 1;
    // Exit restores this record for the running chip; the other walker chips reset the collision
    // instead, and need no record.
    GetReactBody().SaveCollision(m_owner, &m_savedCollision);
}
void AIChip_RunToEntity::BeginById(int32_t id, uint32_t group, float, float radius, float sight, int32_t flag) {
    Begin(FindById(id), group, radius, sight, flag);
    m_params.shortcuts = 0;
}

void AIChip_RunToEntity::BeginByName(const char* name, int32_t flag) {
    // The name becomes an id, so a result of 0 means the player, as in FindById.
    BeginById(int32_t(ParseHexId(name)), kDefaultPathGroupId, 0.0f, kEntityDataRadius, kEntityDataSight, flag);
}

void AIChip_DashToEntity::BeginById(int32_t id, uint32_t group, float, float radius, float sight) {
    // The 0 at the end sends the dash along the path when its group is not the default one.
    BeginCommon(FindById(id), group, radius, sight, 2.0f, 0);
}
void AIChip_DashToEntity::Begin(Entity* target, uint32_t group, float, float radius, float sight,
                                int32_t walkValueAFlag, float speed, uint8_t chaseDirectly, int32_t style) {
    BeginCommon(target, group, radius, sight, speed, chaseDirectly);
    if (walkValueAFlag != 0) m_params.walkValueA = 1;
    if (style == 1) m_params.walkValueB = 2;
}
void AIChip_DashToEntity::BeginWithNavigator(Entity* target, AimNavigator* navigator, int32_t keepSpeed) {
    BeginCommon(target, kDefaultPathGroupId, kEntityDataRadius, kEntityDataSight, 2.0f, 1);
    // Later steps use the navigator again, in StartWalk and when a search begins, so it must stay
    // valid while the chip runs.
    m_navigator = navigator;
    // A keepSpeed of 0 is the case that sets keepFullSpeed, and the chase then skips its slowing
    // in the last unit.
    if (keepSpeed == 0) m_params.keepFullSpeed = 1;
}

void AIChipEntityWalker::Exit() {
    ReactBody& body = GetReactBody();
    if (m_kind == AIChip_RunToEntity::kKind) body.RestoreCollision(m_owner, m_savedCollision);
    else body.ResetModuleCollision(m_owner);
}

AIChip_AimAtPos* AIChipEntityWalker::StartWalk(const EntityVec4& point) {
    auto* walk = static_cast<AIChip_AimAtPos*>(CreateAIChipAimAtPos());
    if (walk == nullptr) return nullptr;
    // Works on a copy, so the goal of one walk does not stay in m_params for the chase that may
    // follow.
    AimParams params = m_params;
    params.target[0] = point.x;
    params.target[1] = point.y;
    params.target[2] = point.z;
    if (m_kind == AIChip_RunToEntity::kKind) walk->BeginDefault(params, nullptr);
    else walk->Begin(params, 0, 1, m_kind == AIChip_DashToEntity::kKind ? m_navigator : nullptr);
    ReactStartChild(walk, &m_walkHandle);
    return walk;
}

// Each ending that goes through here queues the idle command first, so the owner does not keep its
// walking pace after the chip is gone.
int32_t AIChipEntityWalker::EndWith(int32_t result) {
    m_motionCommand = GetReactBody().QueueIdle(m_owner, 0);
    return result;
}

// The first step takes either the path walk, whose result is final, or the chase. A chase that
// ends without arriving leads to a search: walk to the target's position while a sight watch runs.
// Seeing the target starts the chase again; reaching the point unseen ends a walk, sends a run to
// the target's newer position and lets a dash try another chase.
int32_t AIChipEntityWalker::Update() {
    Human* owner = m_owner;
    Entity* target = m_target.get();
    switch (State()) {
    case kAIChipStateBegin:
        if (target == nullptr || owner == nullptr) return kAIChipFailed;
        // The step rate control starts only for a walk whose rate is above 0.5 and differs from 1:
        // rates 0.4 and 1.0 start none, 1.3 does.
        if (m_kind == AIChip_WalkToEntity::kKind && m_stepRate > 0.5f && std::fabs(m_stepRate - 1.0f) > kReactEpsilon)
            if (auto* rate = static_cast<AIChip_MotionStepControl*>(CreateAIChipMotionStepControl())) {
                rate->BeginForSetEntry(kStepControlWalkEntry, m_stepRate);
                ReactStartChild(rate, nullptr);
            }
        // Both conditions are needed: with the default group, or with shortcuts on, the chip goes
        // straight to the chase below.
        if (m_params.pathGroup != kDefaultPathGroupId && m_params.shortcuts == 0) {
            StartWalk(ReactPositionOf(target));
            SetState(kEntityPathWalk);
            return kAIChipRunning;
        }
        [[fallthrough]];
    case kEntityChase + 1:
        if (target == nullptr) return kAIChipFailed;
        if (auto* chase = static_cast<AIChip_ChaseAfter*>(CreateAIChipChaseAfter())) {
            chase->Begin(target, m_params);
            ReactStartChild(chase, &m_chaseHandle);
        }
        SetState(kEntityChase);
        return kAIChipRunning;
    case kEntityPathWalk:
        if (!EntityHandleEnded(m_walkHandle)) return kAIChipRunning;
        // A path walk that fails ends the chip the same way; there is no chase after it.
        return EndWith(m_walkHandle.result == kAIChipDone ? kAIChipDone : kAIChipFailed);
    case kEntityChase:
        if (!EntityHandleEnded(m_chaseHandle)) return kAIChipRunning;
        if (m_chaseHandle.result == kAIChipDone) return EndWith(kAIChipDone);
        // Any end other than an arrival counts as a lost target, and the fall into the next case
        // begins the search without losing a step.
        SetState(kEntityLostWait);
        [[fallthrough]];
    case kEntityLostWait:
        // A chase-scene runner waits while the chase event holds it, before it reads where the target went.
        if (m_kind == AIChip_RunToEntity::kKind && owner != nullptr && (owner->m_statusWord & kWalkerNoSeat) != 0 &&
            GetChaseAction() != nullptr)
            return kAIChipRunning;
        // The target may be gone by now: then there is nothing to search for.
        if (target == nullptr) return EndWith(kAIChipFailed);
        m_lastSeenPoint = ReactPositionOf(target);
        if (auto* look = static_cast<AIChip_InSight*>(CreateAIChipInSight())) {
            look->Begin(target, m_params.sightDistance, 0, 0, m_kind == AIChip_RunToEntity::kKind ? 3 : 0);
            ReactStartChild(look, &m_sightHandle);
        }
        // Done before StartWalk, which gives the same navigator to the new walk.
        if (m_kind == AIChip_DashToEntity::kKind && m_navigator != nullptr) m_navigator->ReleaseEdge();
        StartWalk(m_lastSeenPoint);
        SetState(kEntitySearch);
        return kAIChipRunning;
    case kEntitySearch: {
        const bool walkEnded = EntityHandleEnded(m_walkHandle);
        const bool seen = m_sightHandle.result > 2 && m_sightHandle.result != kAIChipNotStarted;
        if (!walkEnded && !seen) return kAIChipRunning;
        // Dropped in both outcomes, since the next search starts a watch of its own.
        EntityAbandon(&m_sightHandle);
        // Tested before the sighting, so when both happen in one step the end of the walk decides.
        if (walkEnded) {
            if (m_kind == AIChip_WalkToEntity::kKind) return EndWith(kAIChipFailed);
            // The run reads the target's position again and walks on, round after round, until it
            // sees the target or the target is gone. The dash starts a chase, which fails at once
            // if the target is still hidden or too far, and that leads to a new search.
            SetState(m_kind == AIChip_RunToEntity::kKind ? kEntityLostWait : kEntityChase + 1);
            return kAIChipRunning;
        }
        EntityAbandon(&m_walkHandle);
        SetState(kEntityChase + 1);
        return kAIChipRunning;
    }
    default:
        return kAIChipDone;
    }
}

// ---- wrappers

void AIChip_TroskWalkToEntity::Begin(int32_t id, uint32_t group, float stepRate) {
    m_targetId = id;
    m_pathGroupId = group;
    m_stepRate = stepRate;
    EngageEntityWalkOwner(m_owner);
}

// Walks by id and gives way to conversations: talk drops the walk, and when it is over a new walk
// starts from where the owner stands.
int32_t AIChip_TroskWalkToEntity::Update() {
    ReactBody& body = GetReactBody();
    Human* owner = m_owner;
    // Read before the state is overwritten on the next line; later it could no longer be told that
    // this is the first step.
    const bool start = State() == kAIChipStateBegin;
    SetState(kTroskStep);
    if (start || (!body.ConversationActive() && m_pausedForTalk != 0 && EntityHandleEnded(m_walkHandle))) {
        if (auto* walk = static_cast<AIChip_WalkToEntity*>(CreateAIChip(AIChip_WalkToEntity::kKind))) {
            walk->BeginById(m_targetId, m_pathGroupId, m_stepRate, kEntityDataRadius, kEntityDataSight);
            ReactStartChild(walk, &m_walkHandle);
        }
        m_pausedForTalk = 0;
        return kAIChipRunning;
    }
    // Ends with the walk, whether it arrived or failed. The pause flag keeps a walk that was
    // dropped for talk from counting as such an end.
    if (EntityHandleEnded(m_walkHandle) && m_pausedForTalk == 0) return kAIChipDone;
    if (body.ConversationActive()) {
        EntityAbandon(&m_walkHandle);
        m_pausedForTalk = 1;
        const int32_t stand = body.ActionSetMotion(owner, kEntityStandMotion);
        // Queued only when the standing motion is not playing yet, so a long conversation does not
        // queue it on each step once it plays.
        if (stand < 0 || body.CurrentMotion(owner) != stand)
            m_motionCommand = body.QueueSetMotion(owner, kEntityStandMotion, false);
    }
    return kAIChipRunning;
}

void AIChip_DamageWalkToEntity::Begin(int32_t id, uint32_t group, float stepRate) {
    m_targetId = id;
    m_pathGroupId = group;
    m_stepRate = stepRate;
    EngageEntityWalkOwner(m_owner);
}

// Takes two steps of its own: the first puts the walk in front of this chip, the next ends it. It
// keeps no handle, so the result is done even if the walk failed.
int32_t AIChip_DamageWalkToEntity::Update() {
    if (State() != kAIChipStateBegin) return kAIChipDone;
    if (auto* walk = static_cast<AIChip_WalkToEntity*>(CreateAIChip(AIChip_WalkToEntity::kKind))) {
        walk->BeginById(m_targetId, m_pathGroupId, m_stepRate, kEntityDataRadius, kEntityDataSight);
        ReactPushFront(this, walk);
    }
    SetState(kDamageWait);
    return kAIChipRunning;
}

void AIChip_DamageRunToEntity::Begin(int32_t id, uint32_t group, float) {
    m_targetId = id;
    m_pathGroupId = group;
    EngageEntityWalkOwner(m_owner);
}

int32_t AIChip_DamageRunToEntity::Update() {
    if (State() != kAIChipStateBegin) return kAIChipDone;
    if (auto* run = static_cast<AIChip_RunToEntity*>(CreateAIChip(AIChip_RunToEntity::kKind))) {
        // The step rate given to Begin is not used for a run; the closing 1 sets walkValueA.
        run->BeginById(m_targetId, m_pathGroupId, 0.0f, kEntityDataRadius, kEntityDataSight, 1);
        ReactPushFront(this, run);
    }
    SetState(kDamageWait);
    return kAIChipRunning;
}

// ---- approach

void AIChip_Approach::Begin(Entity* target, float distance) {
    // Without a target the chip approaches the player.
    m_target.reset(target != nullptr ? target : GetReactBody().Player());
    m_approachDistance = distance;
    size_t size = 0;
    const uint8_t* header = m_owner != nullptr && m_owner->GetPlacementRecord() != nullptr
                                ? m_owner->GetPlacementRecord()->header
                                : nullptr;
    if (header != nullptr) size = m_owner->GetPlacementRecord()->extent;
    // Byte 9 is read only when the record is longer than 9 bytes; a shorter or absent one means no
    // wait before the return.
    m_waitBeforeReturn = header != nullptr && size > 9 && (header[9] & 0x80) != 0 ? 1 : 0;
    m_runRadius = 1.5f;
    EngageEntityWalkOwner(m_owner);
}

void AIChip_Approach::BeginWithRadius(Entity* target, float distance, int32_t, float runRadius) {
    Begin(target, distance);
    // Set after Begin, which would otherwise put its default of 1.5 back.
    m_runRadius = runRadius;
}

// Three children run side by side: a range watch around home, one around the target, and the run
// itself. Whichever ends first stops the others, so arriving and straying too far are handled
// alike: the owner stands, waits if its record asks for it, and goes home.
int32_t AIChip_Approach::Update() {
    Human* owner = m_owner;
    switch (State()) {
    case kAIChipStateBegin: {
        AIChip* home = nullptr;
        if (owner != nullptr && owner->HasPlacementRecord() != 0) {
            auto* range = static_cast<AIChip_OutOfRange*>(CreateAIChipOutOfRange());
            if (range != nullptr) {
                // The watch is around the placement record's position.
                EntityVec4 placed = ReactPositionOf(owner);
                size_t size = 0;
                const uint8_t* payload = GetPlacementPayload(owner, &size);
                // Copies three floats, x, y and z. With a payload under 12 bytes the watch is
                // centred on where the owner stands now.
                if (payload != nullptr && size >= 12) std::memcpy(&placed.x, payload, 12);
                range->BeginPoint(placed, m_approachDistance);
            }
            home = range;
        } else {
            // A handle without a chip reads as ended and would stop the approach on the next step,
            // so an owner without a record gets an empty chip in this place.
            home = CreateAIChipEmpty();
        }
        ReactStartChild(home, &m_homeRange);
        if (auto* away = static_cast<AIChip_OutOfRange*>(CreateAIChipOutOfRange())) {
            // The target may be twice as far away as the owner may stray: an approach distance of
            // 6 gives watches of 6 and 12.
            away->BeginTarget(m_target.get(), 2.0f * m_approachDistance);
            ReactStartChild(away, &m_targetRange);
        }
        if (auto* run = static_cast<AIChip_RunToEntity*>(CreateAIChip(AIChip_RunToEntity::kKind))) {
            run->Begin(m_target.get(), kDefaultPathGroupId, m_runRadius, kEntityDataSight, 0);
            ReactStartChild(run, &m_run);
        }
        SetState(kApproachStep);
        return kAIChipRunning;
    }
    case kApproachStep:
        if (!EntityHandleEnded(m_homeRange) && !EntityHandleEnded(m_targetRange) && !EntityHandleEnded(m_run))
            return kAIChipRunning;
        EntityAbandon(&m_homeRange);
        EntityAbandon(&m_targetRange);
        EntityAbandon(&m_run);
        m_motionCommand = GetReactBody().QueueSetMotion(owner, kEntityStandMotion, false);
        if (m_waitBeforeReturn == 0) {
            m_delay = kApproachDelaySteps;
            SetState(kApproachHome);
            return kAIChipRunning;
        }
        m_waitLeft = kApproachStandSteps;
        SetState(kApproachStand);
        [[fallthrough]];
    case kApproachStand:
        // A chatter line now and then while it stands (one draw a step).
        if (float(Random15()) / 32767.0f < kApproachChatterChance) GetReactBody().ShowChatter(owner);
        // The step that began the wait counts as well, through the fallthrough above: from 120 the
        // counter reaches 0 on the 120th pass. At a chance of 0.02 per pass that makes two or
        // three chatter lines on average.
        if (--m_waitLeft > 0) return kAIChipRunning;
        SetState(kApproachHome);
        return kAIChipRunning;
    case kApproachHome:
        if (auto* home = static_cast<AIChip_ReturnHome*>(CreateAIChip(AIChip_ReturnHome::kKind))) {
            home->Begin();
            // Put in front of this chip, which ends on its own next step without reading how the
            // return went.
            ReactPushFront(this, home);
        }
        SetState(kApproachDone);
        return kAIChipRunning;
    default:
        return kAIChipDone;
    }
}

AIChip* CreateAIChipChaseAfter() { return CreateAIChipOfKind<AIChip_ChaseAfter>(AIChip_ChaseAfter::kKind); }
