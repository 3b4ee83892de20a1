#include "src/wanderer/walk_path.h"

#include <cmath>

#include "src/human.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/fade_chips.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/walk_path_body.h"
#include "src/wanderer/wanderer.h"

namespace {

// Resume points of the walk.
enum WalkPathState : uint32_t {
    kWalkPathGroupWait = 304,
    kWalkPathCutWait = 341,
    kWalkPathCutFade = 346,  // waiting one step after abandoning the fade before starting a new one
    kWalkPathCutStand = 347,
    kWalkPathCutAbandon = 356,
    kWalkPathFadeStart = 372,
    kWalkPathRetry = 385,
    kWalkPathLeave = 414,
    kWalkPathLeft = 416,
    kWalkPathWalk = 565,
    kWalkPathLeaveAbandon = 566,  // waiting one step after abandoning the fade before leaving
    kDamageWalkWalking = 2,
};

// Stages on which walkers keep their ambient lines to themselves.
// The interest and dodge chips, after which the walk reads its heading again.
constexpr uint16_t kWalkPathInterestKind = 77;
constexpr uint16_t kWalkPathDodgeKind = 100;
constexpr int32_t kWalkPathQuietStages[] = {42, 62, 69, 83, 84, 86};

void WalkPathEmptySuspend(void*, AIChip*) {}
void WalkPathResume(void* context, AIChip* ended) { static_cast<AIChip_WalkOnPath*>(context)->OnResume(ended); }

bool WalkPathInWalkerList(const Human* owner) {
    return owner != nullptr && owner->m_managerLinks.links[0].list_number() == eWandererWalkers;
}

// Only a walking status still waiting or running holds the next one back: the standing motion queued after
// a failed start is no status and must not keep the walker from walking again.
bool WalkPathPending(Human* owner, int32_t id) { return id >= 0 && GetReactBody().StatusCommandPending(owner, id); }

// The standing motion of the owner's action set; nothing when its set has none.
void WalkPathQueueStand(Human* owner, int32_t* command) {
    const int32_t id = GetReactBody().QueueSetMotion(owner, kWalkPathStandMotion, false);
    if (id >= 0) *command = id;
}

}  // namespace

void WalkPathSuspendBody::Invoke(PathEdge* edge) { m_chip->OnNavigatorSuspended(edge); }

void WalkRemoveNavigatorCallback(NavigatorEdgeCallback*& head, NavigatorEdgeCallback* body) {
    for (NavigatorEdgeCallback** at = &head; *at != nullptr; at = &(*at)->m_next) {
        if (*at == body) {
            *at = body->m_next;
            delete body;
            return;
        }
    }
}

// ---- set-up

void AIChip_WalkOnPath::Begin(WanderingNavigator* navigator, float lateralOffset, PathEdge* start,
                              float speedFactor) {
    Human* owner = m_owner;
    m_begun = 1;
    m_navigator = navigator;
    if (m_navigator != nullptr) m_navigator->m_lateral = lateralOffset;
    m_startEdge.reset(start);
    m_speedFactor = speedFactor;
    // Pair members keep the speed they were given; everybody else draws one.
    const float r = float(Random15()) * (1.0f / 32767.0f);
    const uint32_t flags = owner != nullptr ? owner->m_statusWord : 0;
    if ((flags & (kWalkerCarriesSecond | kWalkerCarriesFirst)) != 0)
        m_speedFactor = 0.9f + 0.3f * r;
    else if ((flags & (kWalkerPairLeader | kWalkerPairFollower)) == 0)
        m_speedFactor = 0.9f + 0.6f * r;
    if (m_pathGroupId == 0 && owner != nullptr && owner->HasPlacementRecord() != 0)
        m_pathGroupId = ResolvePathGroupId(owner, 0);
    m_stepCount = 0;
    m_chipListWasBusy = ReactEnterWatchingList(owner) ? 1 : 0;
    ReactBody& body = GetReactBody();
    body.SetGroundCollision(owner, false);
    body.ClearCollisionHoldBit(owner);
    if (m_inCallback == 0 && m_navigator != nullptr) {
        m_suspendBody = new WalkPathSuspendBody(this);
        m_navigator->AddSuspendCallback(m_suspendBody);
    }
    AddSuspendDelegate(WalkPathEmptySuspend, this);
    AddResumeDelegate(WalkPathResume, this);
    m_ambientLineStep = (Random15() / 3) % 3600 + 120;
    m_heading.Reset(owner != nullptr ? owner->GetAngle() : 0, kWalkPathStiffness, kWalkPathDamping);
}

void AIChip_WalkOnPath::BeginInGroup(uint32_t pathGroupId, WanderingNavigator* navigator, float lateralOffset,
                                     PathEdge* start, float speedFactor) {
    if (navigator == nullptr && m_inCallback == 0) {
        navigator = new WanderingNavigator;
        m_ownsNavigator = 1;
    }
    m_pathGroupId = pathGroupId;
    Begin(navigator, lateralOffset, start, speedFactor);
    if (speedFactor != 0.0f) m_speedFactor = speedFactor;
    if (speedFactor > kWalkPathRunSpeed)
        m_heading.Reset(m_owner != nullptr ? m_owner->GetAngle() : 0, kWalkPathRunStiffness, kWalkPathDamping);
    m_stopCount = 0;
}

AIChip_WalkOnPath::~AIChip_WalkOnPath() {
    if (m_navigator == nullptr) return;
    if (m_ownsNavigator != 0)
        delete m_navigator;  // its callback bodies go with it
    else if (m_suspendBody != nullptr)
        WalkRemoveNavigatorCallback(m_navigator->m_suspendCallbacks, m_suspendBody);
}

void AIChip_WalkOnPath::Exit() {
    if (m_begun == 0) return;  // released before any set-up: nothing to undo
    if (m_fade.chip != nullptr) AIChip::Abandon(&m_fade);
    AIChipRemoveDelegate(m_suspendDelegates, WalkPathEmptySuspend, this);
    AIChipRemoveDelegate(m_resumeDelegates, WalkPathResume, this);
    if (m_inCallback == 0 && m_navigator != nullptr) {
        if (m_suspendBody != nullptr) WalkRemoveNavigatorCallback(m_navigator->m_suspendCallbacks, m_suspendBody);
        m_suspendBody = nullptr;
        if (m_ownsNavigator != 0) {
            delete m_navigator;
            m_navigator = nullptr;
            m_ownsNavigator = 0;
        }
    }
    GetReactBody().ResetModuleCollision(m_owner);
    ReactLeaveCalmList(m_owner, m_chipListWasBusy != 0);
}

void AIChip_WalkOnPath::OnNavigatorSuspended(PathEdge* edge) {
    Human* owner = m_owner;
    WanderingNavigator* navigator = m_navigator;
    if (navigator == nullptr) return;
    m_inCallback = 1;
    Exit();
    const EntityVec4 position = ReactPositionOf(owner);
    WalkBody& walk = GetWalkBody();
    PathEdge* found = nullptr;
    if ((navigator->m_flags & kNavigatorAreaCut) != 0) {
        found = walk.DetourEdgeNear(edge, position);
        if (owner != nullptr) owner->m_statusWord |= kWalkerOnSpareEdge;
        navigator->m_flags &= ~kNavigatorAreaCut;
    } else if ((navigator->m_flags & kNavigatorDetourGone) != 0) {
        found = walk.CutEdgeHolding(edge);
        if (owner != nullptr) owner->m_statusWord &= ~kWalkerOnSpareEdge;
        navigator->m_flags &= ~kNavigatorDetourGone;
    }
    // Start over on the edge found, with the same navigator and the same manager list as before.
    const int32_t owns = m_ownsNavigator;
    const int32_t wasBusy = m_chipListWasBusy;
    SetState(kAIChipStateBegin);
    m_delay = 0;
    m_result = 0;
    m_ownsNavigator = 0;
    BeginInGroup(m_pathGroupId, navigator, navigator->m_lateral, found, m_speedFactor);
    m_ownsNavigator = owns;
    m_chipListWasBusy = wasBusy;
    m_inCallback = 0;
    if (found == nullptr) m_noStartEdge = 1;
    navigator->m_currentEdge.reset(found);
}

void AIChip_WalkOnPath::OnResume(AIChip* ended) {
    if (ended == nullptr || m_owner == nullptr) return;
    if (ended->m_kind == kWalkPathInterestKind || ended->m_kind == kWalkPathDodgeKind)
        m_heading.current = TurnFractionOf(m_owner->GetAngle());
}

// ---- the step

bool AIChip_WalkOnPath::InCutAreaStrict() const { return GetReactBody().InCutArea(m_owner); }

bool AIChip_WalkOnPath::ConversationHolds() const {
    return GetReactBody().ConversationActive() && InCutAreaStrict() && WalkPathInWalkerList(m_owner);
}

void AIChip_WalkOnPath::StartFade() {
    if (auto* fade = static_cast<AIChip_FadeOut*>(CreateAIChipFadeOut())) {
        fade->Begin(kWalkPathFadeStep, 1);
        ReactStartChild(fade, &m_fade);
    }
}

int32_t AIChip_WalkOnPath::Update() {
    Human* owner = m_owner;
    if (owner == nullptr) return kAIChipFailed;
    // A walk made by name without a set-up walks in its owner's group at a drawn speed.
    if (m_begun == 0) BeginInGroup(m_pathGroupId, nullptr, 0.0f, nullptr, 0.0f);
    if (m_navigator == nullptr) return kAIChipFailed;
    ReactBody& body = GetReactBody();
    const EntityVec4 position = ReactPositionOf(owner);
    switch (State()) {
    case kAIChipStateBegin:
    case kWalkPathGroupWait: {
        // An id that names no path group (nothing, or an entity of another kind) is no group either: the
        // walk waits for one at the beginning rather than starting a navigator that has nowhere to walk.
        auto* group = dynamic_cast<PathGroup*>(FindPathGroupForChip(owner, m_pathGroupId));
        if (group == nullptr) {
            SetState(kWalkPathGroupWait);
            return kAIChipRunning;
        }
        m_navigator->m_pathGroup = group;
        body.SetCollisionOn(owner, false);
        if (m_noStartEdge != 0) {
            if (InCutAreaStrict()) {
                SetState(kWalkPathCutWait);
                return Update();
            }
            if (!m_navigator->Start(position, owner->GetAngle(), nullptr)) {
                SetState(kWalkPathCutWait);
                return Update();
            }
            m_noStartEdge = 0;
        } else if (ConversationHolds()) {
            if (m_fade.chip != nullptr) {
                AIChip::Abandon(&m_fade);
                SetState(kWalkPathFadeStart);
                return kAIChipRunning;
            }
            StartFade();
        }
        SetState(kWalkPathRetry);
        return Update();
    }
    case kWalkPathFadeStart:
        StartFade();
        SetState(kWalkPathRetry);
        return Update();
    case kWalkPathRetry:
        if (!m_navigator->Start(position, owner->GetAngle(), m_startEdge.get())) {
            // The wait is the chip's own delay, so that a restart from the navigator (delay 0) starts over at
            // once, and the fade child keeps running while it counts down.
            WalkPathQueueStand(owner, &m_motionCommand);
            m_delay = int32_t(Random15() % 30 + 30);
            return kAIChipRunning;
        }
        m_speed = m_speedFactor;
        SetState(kWalkPathWalk);
        return Walk();
    case kWalkPathCutWait:
        // Waiting out a conversation whose cut area holds the owner.
        if (!GetReactBody().ConversationActive()) {
            m_noStartEdge = 0;
            SetState(kWalkPathRetry);
            return Update();
        }
        if (WalkPathInWalkerList(owner)) {
            if (m_fade.chip != nullptr) {
                AIChip::Abandon(&m_fade);
                SetState(kWalkPathCutFade);
                return kAIChipRunning;
            }
            StartFade();
        }
        WalkPathQueueStand(owner, &m_motionCommand);
        SetState(kWalkPathCutStand);
        return kAIChipRunning;
    case kWalkPathCutFade:
        StartFade();
        WalkPathQueueStand(owner, &m_motionCommand);
        SetState(kWalkPathCutStand);
        return kAIChipRunning;
    case kWalkPathCutStand:
        if (body.ConversationActive() && !body.MotionEnded(owner)) return kAIChipRunning;
        if (m_fade.chip != nullptr) {
            AIChip::Abandon(&m_fade);
            SetState(kWalkPathCutAbandon);
            return kAIChipRunning;
        }
        SetState(kWalkPathCutWait);
        return Update();
    case kWalkPathCutAbandon:
        SetState(kWalkPathCutWait);
        return Update();
    case kWalkPathWalk:
        return Walk();
    case kWalkPathLeaveAbandon:
        SetState(kWalkPathLeave);
        [[fallthrough]];
    case kWalkPathLeave:
        if (auto* fade = static_cast<AIChip_FadeOut*>(CreateAIChipFadeOut())) {
            fade->Begin(kWalkPathFadeStep, 1);
            ReactPushFront(this, fade);
        }
        SetState(kWalkPathLeft);
        return kAIChipRunning;
    case kWalkPathLeft:
        return kAIChipDone;
    default:
        return kAIChipDone;
    }
}

int32_t AIChip_WalkOnPath::Walk() {
    Human* owner = m_owner;
    ReactBody& body = GetReactBody();
    WalkBody& walk = GetWalkBody();
    EntityVec4 position = ReactPositionOf(owner);
    const int32_t heading = owner->GetAngle();

    // a. A conversation's cut area takes the walker off the street.
    if (body.ConversationActive() && WalkPathInWalkerList(owner) && walk.InCutAreaLoose(owner)) {
        if (m_fade.chip != nullptr) {
            AIChip::Abandon(&m_fade);
            SetState(kWalkPathLeaveAbandon);
            return kAIChipRunning;
        }
        SetState(kWalkPathLeave);
        return Update();
    }
    // b, c. The navigator; an edge lost is found again at once.
    if (m_navigator->Step(position) == 0) m_navigator->Start(position, heading, nullptr);
    if (PathEdge* edge = m_navigator->CurrentEdge()) {
        if (((edge->GetId() >> 16) & 0xFF) == 0xFB)
            owner->m_statusWord |= kWalkerOnSpareEdge;
        else
            owner->m_statusWord &= ~kWalkerOnSpareEdge;
    }
    // d. The sub-target is where the owner steers.
    const EntityVec4 sub = m_navigator->m_subTarget;
    walk.SetSteeringPoint(owner, sub);
    // e. The heading change: keep the passing point taken for a partner while that partner stays, and
    // while it had the right of way for as long as there is any partner.
    int32_t d = 0;
    Entity* partner = walk.AvoidPartner(owner);
    if (partner == nullptr) {
        d = m_navigator->TurnToward(position, heading, kWalkPathTurnLimit);
        m_avoidPartnerId = 0;
        m_avoidRightOfWay = 0;
    } else if (partner->GetId() == m_avoidPartnerId || m_avoidRightOfWay != 0) {
        d = AngleTowardClamped(m_avoidPassPoint, position, heading, kWalkPathTurnLimit);
    } else {
        m_avoidPassPoint = walk.PassPoint(owner);
        m_avoidPartnerId = partner->GetId();
        m_avoidRightOfWay = walk.PartnerHasRightOfWay(owner) ? 1 : 0;
        d = AngleTowardClamped(m_avoidPassPoint, position, heading, kWalkPathTurnLimit);
    }
    // f-i. Steering and the walking status, unless another chip moves the owner.
    const bool held = (owner->m_statusWord & kWalkerHeldByChip) != 0;
    if (held) {
        m_resyncHeading = 1;
    } else {
        if (m_resyncHeading != 0) {
            m_resyncHeading = 0;
            m_heading.current = TurnFractionOf(heading);
        }
        const bool crossingStill = (m_navigator->m_flags & kNavigatorAcceptFull) != 0 &&
                                   walk.MotionSpeedShare(owner) <= kWalkPathStandingShare;
        if (!crossingStill) {
            m_heading.target = TurnFractionOf(heading + d);
            m_heading.Step(1.0f / 60.0f, 0.0f);
            walk.SteerByHeading(owner, TurnHeadingOf(m_heading.current), sub.y);
        }
        if (!WalkPathPending(owner, m_motionCommand)) m_motionCommand = body.QueueStatus(owner, 0);
    }
    // j. Speed, and the stop request that holds it at 0 for a while.
    if (m_speed > 0.0f) {
        if ((owner->m_statusWord & kWalkerStopRequest) == 0) {
            walk.SetMoveSpeed(owner, m_speed);
            m_stopCount = 0;
        } else {
            walk.SetMoveSpeed(owner, 0.0f);
            if (++m_stopCount > kWalkPathStopLimit) owner->m_statusWord &= ~kWalkerStopRequest;
        }
    }
    // k. One ambient line per walk.
    if (++m_stepCount == m_ambientLineStep) {
        const int32_t stage = walk.StageNumber();
        bool quiet = false;
        for (int32_t s : kWalkPathQuietStages) quiet = quiet || s == stage;
        if (!quiet)
            walk.PlayAmbientVoice(owner->GetId(), body.CharacterKind(owner), stage == 0 ? kWalkPathAmbientLine : 0,
                                  -1);
    }
    // l. The corridor.
    if ((owner->m_placementFlags & kWalkerKeepInCorridor) != 0) {
        if ((owner->m_statusWord & kWalkerChaseHeld) != 0) owner->m_statusWord |= kWalkerCorridorHeld;
        PathEdge* edge = m_navigator->CurrentEdge();
        if (edge != nullptr && !edge->Contains(position)) {
            const EntityVec4 p = edge->ClosestPoint(position);
            const float w = EdgeWidthAt(edge, p);
            float ox = position.x - p.x, oy = position.y - p.y, oz = position.z - p.z;
            const float len = std::sqrt(ox * ox + oy * oy + oz * oz);
            if (len > 0.0f) {
                ox /= len, oy /= len, oz /= len;
                body.WarpTo(owner, EntityVec4{p.x + ox * w, p.y + oy * w, p.z + oz * w, 1});
            }
        }
    }
    // m.
    Human::UpdateSpatialKey(owner);
    return kAIChipRunning;
}

// ---- the limping walk

int32_t AIChip_DamageWalkOnPath::Update() {
    switch (State()) {
    case kAIChipStateBegin:
        GetWalkBody().OverrideActionSetEntry(m_owner, 341, 343);
        if (auto* walk = static_cast<AIChip_WalkOnPath*>(CreateAIChipWalkOnPath())) {
            walk->BeginInGroup(m_pathGroupId, nullptr, 0.0f, nullptr, 1.0f);
            ReactPushFront(this, walk);
        }
        SetState(kDamageWalkWalking);
        return kAIChipRunning;
    default:
        return kAIChipDone;
    }
}

AIChip* CreateAIChipWalkOnPath() { return CreateAIChipOfKind<AIChip_WalkOnPath>(AIChip_WalkOnPath::kKind); }
AIChip* CreateAIChipDamageWalkOnPath() {
    return CreateAIChipOfKind<AIChip_DamageWalkOnPath>(AIChip_DamageWalkOnPath::kKind);
}
