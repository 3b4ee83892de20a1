/*
 * Drives three street characters as state machines stepped by Update: a barker who picks out the
 * player or a passer-by, follows with a gesture and goes home again, and two brokers who meet,
 * face each other and play a deal motion. Longer actions are handed to pushed or child chips, and
 * the state set beside a push is where the character carries on. The brokers work together through
 * a shared team: BrokerNotify posts an event, the other's callback only sets flags or pointers,
 * and its Update polls them. The waiting broker makes and removes that team, while the walking one
 * joins it from Update.
 */
#include "src/wanderer/barker_chips.h"

#include <cmath>
#include <vector>

#include "engine/base/angle.h"
#include "src/human.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/react_control_chips.h"
#include "src/wanderer/scatter_body.h"
#include "src/wanderer/team_action.h"
#include "src/wanderer/walk_entity.h"
#include "src/wanderer/walk_entity_trace.h"
#include "src/wanderer/walk_point.h"

namespace {

// State numbers have meaning only within one chip. 199 stands for both kBrokerWaitFaced and
// kBrokerWalkStand, which works because each Update switches on its own names alone.
enum BarkerState : uint32_t {
    kBarkerStart = 1,
    kBarkerTurnedHome = 379,
    kBarkerSearch = 392,
    kBarkerWatch = 455,
    kBarkerFollow = 543,
    kBarkerStopped = 554,
    kBarkerWalkedHome = 561,
    kBarkerTurnedBack = 569,
    // Brokers.
    kBrokerWaitCount = 168,
    kBrokerWaitPartner = 187,
    kBrokerWaitFaced = 199,
    kBrokerWaitDeal = 209,
    kBrokerWaitDealing = 212,
    kBrokerWaitStand = 227,
    kBrokerWalkJoin = 160,
    kBrokerWalkArrived = 166,
    kBrokerWalkFaced = 173,
    kBrokerWalkDeal = 183,
    kBrokerWalkDealing = 186,
    kBrokerWalkHome = 192,
    kBrokerWalkStand = 199,
};
constexpr int32_t kBarkerStandEntry = 95;
constexpr int32_t kBarkerRestartCount = 151;
constexpr int32_t kBarkerWatchSteps = 6;
constexpr int32_t kBarkerStopDelay = 5;
constexpr float kBarkerGestureDistance = 1.5f;
constexpr float kBarkerHomeMargin = 5.0f;
constexpr int32_t kBrokerWaitSteps = 10;

EntityVec4 BarkerPosition(Entity* e) { return ReactPositionOf(e); }
float BarkerDistance3(const EntityVec4& a, const EntityVec4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
// Angle 0 points along +z and a quarter turn along +x; the height part is zero.
EntityVec4 BarkerDir(int32_t angle) { return EntityVec4{vqd::angle16_sin(angle), 0, vqd::angle16_cos(angle), 0}; }

// Writes the broker team's event (the waiting-broker pointer cleared first) and tells the others.
void BrokerNotify(CommuBroker* observer, int32_t event) {
    if (observer == nullptr) return;
    TeamBroker* team = observer->Team();
    if (team == nullptr) return;
    // The event must be stored before NotifyOthers, since the callbacks read it from the team.
    // m_walkingBroker is left alone because the waiting broker takes its partner from it on the
    // arrival event.
    team->m_event = event;
    team->m_waitingBroker = nullptr;
    team->NotifyOthers(observer);
}

// The chip itself is registered as self, so it has to be out of the team before it is destroyed;
// the destructors call LeaveTeam for that.
void BarkerEventThunk(void* self, TeamSubjectBase* team) { AIChip_Barker::OnTeamEvent(self, team); }
void BrokerWaitEventThunk(void* self, TeamSubjectBase* team) { AIChip_BrokerWait::OnTeamEvent(self, team); }
void BrokerWalkEventThunk(void* self, TeamSubjectBase* team) { AIChip_BrokerWalk::OnTeamEvent(self, team); }

// Strictly inside an axis-aligned box over x and z.
bool BarkerInBox(const EntityVec4& lo, const EntityVec4& hi, const EntityVec4& p) {
    return p.x > lo.x && p.x < hi.x && p.z > lo.z && p.z < hi.z;
}
// Grows the box over x and z only. The y values are neither read nor changed, so callers can pass
// 0 for the height.
void BarkerWiden(EntityVec4& lo, EntityVec4& hi, const EntityVec4& p) {
    lo.x = std::fmin(lo.x, p.x);
    lo.z = std::fmin(lo.z, p.z);
    hi.x = std::fmax(hi.x, p.x);
    hi.z = std::fmax(hi.z, p.z);
}

}  // namespace

// ---- barker

AIChip_Barker::~AIChip_Barker() { LeaveTeam(m_observer); }

// ownMotion decides more than the motion played. When it is set, FindTarget passes over the
// player, the idle search turns the owner home at each restart, and every chase ends with the walk
// back.
void AIChip_Barker::Begin(float radius, uint8_t ownMotion) {
    Human* owner = m_owner;
    if (CActionTeam* teams = GetTeamAction()) {
        m_team = teams->CreateTeam<TeamBarking>(2, false);
        if (m_team != nullptr) {
            m_teamId = m_team->m_id;
            m_observer = teams->JoinTeam<TeamBarking>(owner, int32_t(m_teamId));
            if (m_observer != nullptr) m_observer->AddCallback(BarkerEventThunk, this);
        }
    }
    m_radius = radius;
    m_ownMotion = ownMotion;
    m_count = 0;
    m_lastDistance = 0;
    m_closing = m_awayFromHome = 0;
    m_target.reset(nullptr);
    // Home is the place and heading held at this moment. The walk back and TurnHome both aim at
    // these values.
    m_homeHeading = owner != nullptr ? owner->GetAngle() : 0;
    m_home = owner != nullptr ? BarkerPosition(owner) : EntityVec4{};
    m_gestureStarted = 0;
    m_ownIdleMotion = GetStreetChipBody().PlacedMotion(owner);
    if (owner != nullptr) {
        GetReactBody().SetCollisionOn(owner, true);
        GetStreetChipBody().SetLookYawLimits(owner, -kBarkerYawLimit, kBarkerYawLimit);
    }
}

void AIChip_Barker::OnTeamEvent(void*, TeamSubjectBase*) {}

// The observer leaves before the team is removed. An id of 0xFFFFFFFF is taken to mean that there
// is no team to remove.
void AIChip_Barker::Exit() {
    if (m_owner != nullptr) GetReactBody().SetCollisionOn(m_owner, false);
    LeaveTeam(m_observer);
    if (CActionTeam* teams = GetTeamAction(); teams != nullptr && m_teamId != 0xFFFFFFFFu) teams->RemoveById(m_teamId);
    m_team = nullptr;
}

void AIChip_Barker::PlayToutMotion() {
    const int32_t motion = m_ownMotion != 0 ? m_ownIdleMotion : kBarkerToutMotion;
    m_motionCommand = GetReactBody().QueueMotion(m_owner, motion, false);
}

// If the turn chip can't be made, nothing is pushed and the caller simply goes on with its next
// state.
void AIChip_Barker::TurnHome() {
    if (auto* turn = static_cast<AIChip_Turn*>(CreateAIChipTurn())) {
        turn->BeginToHeading(m_homeHeading, 0);
        ReactPushFront(this, turn);
    }
}

// Once the barker is away from home the distance is taken from home, so a target then counts as
// approaching when it nears that spot and not the barker.
float AIChip_Barker::TargetDistance(Entity* target) const {
    const EntityVec4 from = m_awayFromHome != 0 ? m_home : BarkerPosition(m_owner);
    return BarkerDistance3(BarkerPosition(target), from);
}

// The player comes first and needs only to be in range, with no motion of the barker's own and an
// idle stalker manager. Otherwise the nearest walker that passes the filters and lies in one of
// the boxes is taken. With no match the target is cleared and null returned.
Human* AIChip_Barker::FindTarget() {
    Human* owner = m_owner;
    StreetChipBody& street = GetStreetChipBody();
    const EntityVec4 p = BarkerPosition(owner);
    const float r = m_radius;
    Human* player = street.PlayerFighter();
    if (player != nullptr && BarkerDistance3(BarkerPosition(player), p) <= r && m_ownMotion == 0 &&
        street.StalkerManagerIdle()) {
        m_target.reset(player);
        return player;
    }
    std::vector<Human*> near;
    street.WalkersNear(p, r, false, &near);
    const uint32_t customers = street.PlacementWord(owner, kBarkerCustomerMaskOffset);
    const int32_t h = owner->GetAngle();
    Human* best = nullptr;
    float bestDistance = 0;
    for (Human* w : near) {
        if (w == nullptr || w == owner) continue;
        const EntityVec4 q = BarkerPosition(w);
        const float d = BarkerDistance3(q, p);
        // A walker must be in range, slower than running, of a kind in the placement's customer
        // mask, and less than 1.0 above or below the barker; exactly 1.0 is already out.
        if (d > r || !(street.SpeedFactor(w) < kBarkerRunningSpeed) || (street.KindBit(w) & customers) == 0 ||
            !(std::fabs(q.y - p.y) < 1.0f))
            continue;
        // The first box spans the barker and the two points 50 degrees either side at the radius; then it
        // moves by a fifth of the radius along the heading from its far corner.
        EntityVec4 lo = p, hi = p;
        // With heading 0 and radius 5, the side points lie about 3.83 to either side and 3.21
        // ahead, so the first box covers x from -3.83 to 3.83 and z from 0 to 3.21 relative to the
        // barker.
        const EntityVec4 dl = BarkerDir(h - kBarkerSideAngle), dr = BarkerDir(h + kBarkerSideAngle);
        BarkerWiden(lo, hi, EntityVec4{p.x + r * dl.x, 0, p.z + r * dl.z, 0});
        BarkerWiden(lo, hi, EntityVec4{p.x + r * dr.x, 0, p.z + r * dr.z, 0});
        bool inside = BarkerInBox(lo, hi, q);
        float swept = 0;
        const EntityVec4 f = BarkerDir(h);
        for (int box = 1; box < 5 && !inside; ++box) {
            swept += r / 5.0f;
            if (swept >= r) break;
            const EntityVec4 c{hi.x, 0, hi.z, 0};
            lo = hi = c;
            BarkerWiden(lo, hi, EntityVec4{c.x + r / 5.0f * f.x, 0, c.z + r / 5.0f * f.z, 0});
            inside = BarkerInBox(lo, hi, q);
        }
        if (!inside) continue;
        // The strict comparison keeps the first walker found when two are equally far away.
        if (best == nullptr || d < bestDistance) {
            best = w;
            bestDistance = d;
        }
    }
    m_target.reset(best);
    return best;
}

// Look and trace run as children beside this chip and are not pushed in front of it, so Update can
// go on checking the chase. Their handles are kept for Stop to abandon.
void AIChip_Barker::StartFollowing() {
    m_closing = 0;
    Entity* target = m_target.get();
    if (auto* look = static_cast<AIChip_LookAt*>(CreateAIChipLookAt())) {
        look->Begin(target);
        ReactStartChild(look, &m_lookHandle);
    }
    if (auto* trace = static_cast<AIChip_Trace*>(CreateAIChipTrace())) {
        trace->Begin(target, EntityVec4{0.7f, 0, 0.95f, 0}, 0.5f, 1.5f, 0, 0, 0);
        ReactStartChild(trace, &m_traceHandle);
    }
    m_count = 0;
    SetState(kBarkerFollow);
}

void AIChip_Barker::Stop() {
    StreetAbandon(&m_lookHandle);
    StreetAbandon(&m_traceHandle);
    // The gesture handle is touched only if this chase started a gesture. Clearing the flag lets
    // the next chase gesture again.
    if (m_gestureStarted != 0) {
        StreetAbandon(&m_gestureHandle);
        m_gestureStarted = 0;
    }
    // The runner holds the chip back for the next steps; it carries on at the stop after them.
    m_delay = kBarkerStopDelay;
    SetState(kBarkerStopped);
}

int32_t AIChip_Barker::Update() {
    Human* owner = m_owner;
    if (owner == nullptr) return kAIChipFailed;
    StreetChipBody& street = GetStreetChipBody();
    switch (State()) {
    case kAIChipStateBegin:
        GetReactBody().ClearCollisionHoldBit(owner);
        PlayToutMotion();
        SetState(kBarkerSearch);
        return kAIChipRunning;
    case kBarkerTurnedHome:
        PlayToutMotion();
        SetState(kBarkerSearch);
        return kAIChipRunning;
    case kBarkerSearch: {
        Entity* target = m_target.get();
        if (target == nullptr) {
            bool turning = false;
            // On the 151st step without a target the idle motion is renewed: a barker with its own
            // motion turns home first, the other replays the tout motion at once.
            if (++m_count >= kBarkerRestartCount) {
                m_count = 0;
                turning = m_ownMotion != 0;
                if (turning)
                    TurnHome();
                else
                    PlayToutMotion();
            }
            // The search runs on every step, the one that turns home too.
            if (street.MaySearch()) FindTarget();
            // A target found on this same step stays in m_target and is taken up when the search
            // resumes after the turn.
            if (turning) SetState(kBarkerTurnedHome);
            return kAIChipRunning;
        }
        // One counter serves the search restart, the watch and the follow limit, so it has to
        // start from zero when the watch begins.
        m_count = 0;
        m_lastDistance = TargetDistance(target);
        // The player is followed at once; only walkers go through the watch.
        if (target == street.PlayerFighter()) {
            StartFollowing();
            return kAIChipRunning;
        }
        SetState(kBarkerWatch);
        return kAIChipRunning;
    }
    case kBarkerWatch: {
        Entity* target = m_target.get();
        if (target == nullptr) {
            SetState(kBarkerSearch);
            return kAIChipRunning;
        }
        // The sixth step decides. A target first measured at 4.0 and now at 3.6 is closing in and
        // gets followed; at 4.0 or more it is dropped and the search begins again.
        if (++m_count < kBarkerWatchSteps) return kAIChipRunning;
        m_count = 0;
        if (TargetDistance(target) < m_lastDistance)
            m_closing = 1;
        else
            m_target.reset(nullptr);
        if (m_closing != 0) {
            StartFollowing();
            return kAIChipRunning;
        }
        SetState(kBarkerSearch);
        return kAIChipRunning;
    }
    case kBarkerFollow: {
        Entity* target = m_target.get();
        if (target == nullptr || street.Hidden(target)) {
            Stop();
            return kAIChipRunning;
        }
        if (street.ConversationRunning()) {
            // Set before Stop so that the stopped state takes the walk home; otherwise a first
            // chase would restart on the spot.
            m_awayFromHome = 1;
            Stop();
            return kAIChipRunning;
        }
        const EntityVec4 me = BarkerPosition(owner);
        const float toTarget = BarkerDistance3(me, BarkerPosition(target));
        // At most one gesture per chase. The flag is set before the chip is made, so a failed
        // creation isn't tried again on each step.
        if (m_gestureStarted == 0 && toTarget <= kBarkerGestureDistance) {
            m_gestureStarted = 1;
            if (auto* gesture = static_cast<AIChip_PartsMotion*>(CreateAIChipPartsMotion())) {
                gesture->Begin(kBarkerGestureMotion, 0, 0);
                ReactStartChild(gesture, &m_gestureHandle);
            }
        }
        ++m_count;
        const float fromHome = BarkerDistance3(me, m_home);
        // The chase lasts while the target is within the radius and the step limit isn't passed.
        // The two lines below bound it by home: a chase begun away from home ends within 5.0 of
        // it, and one begun at home ends beyond 5.0 plus the radius, so with radius 3 it still
        // runs at 8.0 and stops at 8.1.
        bool keep = toTarget <= m_radius && m_count <= kBarkerFollowLimit;
        if (keep && m_awayFromHome != 0 && fromHome < kBarkerHomeMargin) keep = false;
        if (keep && m_awayFromHome == 0 && fromHome > kBarkerHomeMargin + m_radius) keep = false;
        if (!keep) Stop();
        return kAIChipRunning;
    }
    case kBarkerStopped:
        m_target.reset(nullptr);
        street.ReleaseLook(owner);
        if (m_ownMotion == 0 && m_awayFromHome == 0) {
            // The first chase ends where it stopped; the next one walks home.
            m_awayFromHome = 1;
            SetState(kAIChipStateBegin);
            return kAIChipRunning;
        }
        // The walk may end up to 0.5 short of home. m_home isn't updated on arrival, so such
        // errors don't add up over several chases.
        if (auto* walk = static_cast<AIChip_AimAtPos*>(CreateAIChipAimAtPos())) {
            AimParams params = AimParamsTo(m_home);
            params.arrivalRadius = 0.5f;
            params.sightDistance = 10.0f;
            params.speed = 1.5f;
            params.shortcuts = 1;
            walk->BeginDefault(params, nullptr);
            ReactPushFront(this, walk);
        }
        SetState(kBarkerWalkedHome);
        return kAIChipRunning;
    // The walk restores only the place, so the heading is restored by a turn of its own.
    case kBarkerWalkedHome:
        TurnHome();
        SetState(kBarkerTurnedBack);
        return kAIChipRunning;
    case kBarkerTurnedBack:
        if (m_ownMotion == 0) m_awayFromHome = 0;
        SetState(kAIChipStateBegin);
        // The state is already back at the beginning, so this call goes one level deep and starts
        // the idle motion on the same step.
        return Update();
    default:
        return kAIChipDone;
    }
}

// ---- waiting broker

int32_t& AIChip_BrokerWait::SharedCounter() {
    static int32_t counter = 0;
    return counter;
}

AIChip_BrokerWait::~AIChip_BrokerWait() { LeaveTeam(m_observer); }

void AIChip_BrokerWait::Begin(float) {
    Human* owner = m_owner;
    StreetSetEngaged(owner, true);
    if (CActionTeam* teams = GetTeamAction()) {
        m_team = teams->CreateTeam<TeamBroker>(2, false);
        // It joins the team it made (the first broker team may be another pair's).
        if (m_team != nullptr) {
            m_teamId = m_team->m_id;
            m_observer = teams->JoinTeam<TeamBroker>(owner, int32_t(m_teamId));
            if (m_observer != nullptr) m_observer->AddCallback(BrokerWaitEventThunk, this);
        }
    }
    m_partnerArrived = m_dealGo = m_dealDone = 0;
}

// Only notes what happened and leaves acting to Update, so a deal event that comes in while this
// broker is still turning isn't lost.
void AIChip_BrokerWait::OnTeamEvent(void* self, TeamSubjectBase* team) {
    auto* chip = static_cast<AIChip_BrokerWait*>(self);
    auto* broker = static_cast<TeamBroker*>(team);
    if (broker->m_event == kBrokerEventArrived) {
        chip->m_partnerArrived = 1;
        chip->m_partner.reset(broker->m_walkingBroker);
    } else if (broker->m_event == kBrokerEventDeal) {
        chip->m_dealGo = 1;
    }
}

void AIChip_BrokerWait::Exit() {
    // The notice must go out while the observer still belongs to the team, because BrokerNotify
    // reaches the others through it.
    BrokerNotify(m_observer, kBrokerEventWaiterLeft);
    LeaveTeam(m_observer);
    if (CActionTeam* teams = GetTeamAction(); teams != nullptr && m_teamId != 0xFFFFFFFFu) teams->RemoveById(m_teamId);
    m_team = nullptr;
    StreetSetEngaged(m_owner, false);
}

int32_t AIChip_BrokerWait::Update() {
    Human* owner = m_owner;
    if (owner == nullptr) return kAIChipFailed;
    switch (State()) {
    case kAIChipStateBegin:
        m_motionCommand = StreetPlayEntry(owner, kBarkerStandEntry);
        SetState(kBrokerWaitCount);
        return kAIChipRunning;
    case kBrokerWaitCount:
        // Ten steps wait and the eleventh goes on. This chip doesn't set the count back, so a
        // broker that comes later, with the count already past ten, goes on at its first step
        // here.
        if (++SharedCounter() <= kBrokerWaitSteps) return kAIChipRunning;
        m_motionCommand = StreetPlayEntry(owner, kBarkerStandEntry);
        SetState(kBrokerWaitPartner);
        return kAIChipRunning;
    case kBrokerWaitPartner:
        if (m_partnerArrived == 0) return kAIChipRunning;
        StreetPushTurnTo(this, m_partner.get());
        SetState(kBrokerWaitFaced);
        return kAIChipRunning;
    case kBrokerWaitFaced:
        // Each broker announces the deal once it has turned and starts its motion only on the
        // other's announcement, so neither begins before both are facing. If the partner was
        // first, the fall-through starts the motion on this same step.
        BrokerNotify(m_observer, kBrokerEventDeal);
        SetState(kBrokerWaitDeal);
        [[fallthrough]];
    case kBrokerWaitDeal:
        if (m_dealGo == 0) return kAIChipRunning;
        m_motionCommand = GetReactBody().QueueMotion(owner, kBrokerWaitDealMotion, false);
        SetState(kBrokerWaitDealing);
        return kAIChipRunning;
    case kBrokerWaitDealing:
        if (!StreetMotionDone(owner, m_motionCommand)) return kAIChipRunning;
        m_dealDone = 1;
        m_motionCommand = StreetPlayEntry(owner, kBarkerStandEntry);
        SetState(kBrokerWaitStand);
        return kAIChipRunning;
    default:
        return kAIChipRunning;  // stands for ever
    }
}

// ---- walking broker

AIChip_BrokerWalk::~AIChip_BrokerWalk() { LeaveTeam(m_observer); }

// No team is joined here; Update does that once the partner's entity can be found.
void AIChip_BrokerWalk::Begin(int32_t partnerId) {
    StreetSetEngaged(m_owner, true);
    m_mayWalk = m_dealGo = m_dealDone = 0;
    m_observer = nullptr;
    m_partnerId = partnerId;
}

void AIChip_BrokerWalk::OnTeamEvent(void* self, TeamSubjectBase* team) {
    auto* chip = static_cast<AIChip_BrokerWalk*>(self);
    auto* broker = static_cast<TeamBroker*>(team);
    if (broker->m_event == kBrokerEventGo) {
        chip->m_mayWalk = 1;
        // The partner is noted now because the next BrokerNotify clears m_waitingBroker. In return
        // this broker enters itself as the walking one, where the waiting broker looks on the
        // arrival event.
        chip->m_partner.reset(broker->m_waitingBroker);
        broker->m_walkingBroker = chip->m_owner;
    } else if (broker->m_event == kBrokerEventDeal) {
        chip->m_dealGo = 1;
    } else if (broker->m_event == kBrokerEventWaiterLeft) {
        LeaveTeam(chip->m_observer);
    }
}

// Only leaves the team; removing it is up to the waiting broker, which made it.
void AIChip_BrokerWalk::Exit() {
    LeaveTeam(m_observer);
    StreetSetEngaged(m_owner, false);
}

int32_t AIChip_BrokerWalk::Update() {
    Human* owner = m_owner;
    if (owner == nullptr) return kAIChipFailed;
    switch (State()) {
    case kAIChipStateBegin:
        m_motionCommand = StreetPlayEntry(owner, kBarkerStandEntry);
        SetState(kBrokerWalkJoin);
        return kAIChipRunning;
    case kBrokerWalkJoin:
        // Tried again on each step until a join succeeds. The partner's id serves only to check
        // that its entity exists; the join itself names no team and passes -1.
        if (m_observer == nullptr && GetStreetChipBody().FindEntity(uint32_t(m_partnerId)) != nullptr) {
            if (CActionTeam* teams = GetTeamAction()) {
                m_observer = teams->JoinTeam<TeamBroker>(owner, -1);
                if (m_observer != nullptr) m_observer->AddCallback(BrokerWalkEventThunk, this);
            }
        }
        // m_partner is set together with this flag, so the walk has its goal once the wait is
        // over.
        if (m_mayWalk == 0) return kAIChipRunning;
        if (auto* walk = static_cast<AIChip_WalkToEntity*>(CreateAIChipWalkToEntity())) {
            walk->Begin(m_partner.get(), 0, 1.0f, 1.2f, 10.0f, 0);
            ReactPushFront(this, walk);
        }
        SetState(kBrokerWalkArrived);
        return kAIChipRunning;
    case kBrokerWalkArrived:
        // Sent before this broker turns, so the waiting one can begin its own turn at the same
        // time.
        BrokerNotify(m_observer, kBrokerEventArrived);
        StreetPushTurnTo(this, m_partner.get());
        SetState(kBrokerWalkFaced);
        return kAIChipRunning;
    case kBrokerWalkFaced:
        // The counterpart of the waiting broker's announcement, with the same fall-through for a
        // deal event that has already come in.
        BrokerNotify(m_observer, kBrokerEventDeal);
        SetState(kBrokerWalkDeal);
        [[fallthrough]];
    case kBrokerWalkDeal:
        if (m_dealGo == 0) return kAIChipRunning;
        m_motionCommand = GetReactBody().QueueMotion(owner, kBrokerWalkDealMotion, false);
        SetState(kBrokerWalkDealing);
        return kAIChipRunning;
    case kBrokerWalkDealing:
        if (!StreetMotionDone(owner, m_motionCommand)) return kAIChipRunning;
        m_dealDone = 1;
        // The way home starts only after the deal motion has ended. If the chip can't be made, the
        // next step goes straight to standing.
        if (auto* home = static_cast<AIChip_ReturnHome*>(CreateAIChipReturnHome())) {
            home->BeginInGroup(0);
            ReactPushFront(this, home);
        }
        SetState(kBrokerWalkHome);
        return kAIChipRunning;
    // The done event goes out here, after the way home, and not at the end of the deal motion.
    case kBrokerWalkHome:
        m_motionCommand = StreetPlayEntry(owner, kBarkerStandEntry);
        BrokerNotify(m_observer, kBrokerEventDone);
        SetState(kBrokerWalkStand);
        return kAIChipRunning;
    default:
        return kAIChipRunning;  // stands for ever
    }
}
