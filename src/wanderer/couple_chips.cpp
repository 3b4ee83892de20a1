/*
 * Drives two kinds of walking formation: couples and wedge groups. The halves of a couple join one
 * team by id and pass messages through its m_event field, which is set just before NotifyOthers
 * because the callbacks read it. The leader wanders through a child chip and looks at its partner
 * after a join event, while the member fetches the leader from the team at each update and either
 * follows or runs to catch up. Wedge members use no team: they find their leader by entity id at
 * each update, stand when it stands and otherwise trace it at a fixed offset.
 */
#include "src/wanderer/react_body.h"
#include "src/wanderer/couple_chips.h"

#include <cmath>

#include "engine/base/angle.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_module.h"
#include "src/msg/ccc.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/pair_chips.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/ai_chip_names.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/group_chips.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/scatter_body.h"
#include "src/wanderer/team_action.h"
#include "src/wanderer/walk_entity_trace.h"

AIChip* CreateAIChipCoupleLeader() { return CreateAIChipOfKind<AIChip_CoupleLeader>(kAIChipKindCoupleLeader); }
AIChip* CreateAIChipCoupleMember() { return CreateAIChipOfKind<AIChip_CoupleMember>(kAIChipKindCoupleMember); }

namespace {

// Raised on the member in Begin and lowered by its Exit or by the leader-gone event; the leader
// lowers its own in Begin.
constexpr uint32_t kCoupleEngaged = 0x80000000u;
// While this bit or kCoupleTurning is set, the member neither switches between idling and walking
// nor hands over to a wandering chip.
constexpr uint32_t kCoupleHeld = 0x20000000u;
constexpr uint32_t kCoupleTurning = 0x80000u;
// Used both to push the standing motion and, through ActionSetMotion, to recognise a human who is
// already playing it.
constexpr int32_t kCoupleStandKey = 95;
constexpr int32_t kCoupleAmbientLine = 4;
// The bumping member's follow: it stops half a unit from its wedge place and walks at most at 1.5.
constexpr float kButukariTraceStop = 0.5f;
constexpr float kButukariTraceSpeed = 1.5f;

// Null when there is no human or no module of that type, so callers test the result before pushing
// a motion.
MotionModule* CoupleMotionModule(Human* human) {
    return human != nullptr ? dynamic_cast<MotionModule*>(human->FindModuleByName(kMotionModuleName)) : nullptr;
}

// The team keeps the raw chip pointer for its callback, so a chip that joined must leave the team
// before it is destroyed; both couple destructors do this. Returns null when there is no team
// manager or the join gives nothing.
CommuCouple* CoupleJoin(Human* owner, int32_t id, void (*callback)(void*, TeamSubjectBase*), void* chip) {
    CActionTeam* teams = GetTeamAction();
    CommuCouple* o = teams != nullptr ? teams->JoinTeam<TeamCouple>(owner, id) : nullptr;
    if (o != nullptr) o->AddCallback(callback, chip);
    return o;
}

void CoupleSetFlag(Human* h, bool on) {
    if (h != nullptr) h->SetFlags(on ? h->GetFlags() | kCoupleEngaged : h->GetFlags() & ~kCoupleEngaged);
}

// The member's close watch and catch-up run: within 2.0 of the leader a watch that ends 2.5 away or out
// of sight; farther away a run to 1.25 from the leader, giving up beyond 30.0.
constexpr float kCoupleCloseDistance = 2.0f;
// The watch starts at 2.0 or nearer and ends at 2.5, and this gap keeps a member near the limit
// from switching between watching and running at every step.
constexpr float kCoupleSightDistance = 2.5f;
constexpr float kCoupleRunRadius = 1.25f;
constexpr float kCoupleRunSight = 30.0f;

// A child handle runs between its start (result 0) and its end (3, 4 or 5); 8 is before the first start.
bool CoupleChildRunning(const AIChipHandle& h) { return h.result <= kAIChipDelayed; }

// Height counts too, so a leader straight above on another level can be far away. Both humans must
// be non-null.
float CoupleDistance(Human* a, Human* b) {
    EntityVec4 p, q;
    a->GetPosition(&p);
    b->GetPosition(&q);
    const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

EntityVec4 ButukariWedgeOffset(int32_t n) {
    int32_t rows = 0;
    for (int32_t i = 1; i < 100; ++i) {
        if (n < i) break;
        n -= i;
        ++rows;
    }
    return EntityVec4{float(n) - 0.5f * float(rows), 0, 1.0f - 0.7f * float(rows), 0};
}

// ---- couple leader

AIChip_CoupleLeader::~AIChip_CoupleLeader() { LeaveTeam(m_coupleObserver); }

// Only leaves a request behind; Update starts the look chip later, so no child is created inside
// the team's notification.
void AIChip_CoupleLeader::OnTeamEvent(void* self, TeamSubjectBase* team) {
    if (static_cast<TeamCouple*>(team)->m_event == kTeamCoupleEventJoined)
        static_cast<AIChip_CoupleLeader*>(self)->m_lookRequest = 1;
}

void AIChip_CoupleLeader::Begin(int32_t coupleId, float lateralOffset, Entity* start, int32_t startHeading) {
    m_coupleId = coupleId;
    m_lateralOffset = lateralOffset;
    m_start.reset(start);
    m_startHeading = startHeading;
    CoupleSetFlag(m_owner, false);
    m_coupleObserver = CoupleJoin(m_owner, coupleId, &AIChip_CoupleLeader::OnTeamEvent, this);
    // Cleared after the join, so only events that arrive later lead to a look.
    m_lookRequest = 0;
    if (m_owner != nullptr) {
        // Kind 7 and the couple's small size; the group and the switch stay the walker's own.
        ReactBody& body = GetReactBody();
        body.SetCollisionKind(m_owner, 7);
        body.SetCollisionSize(m_owner, 0.1f);
        // The couple bumps into everyone but its own body.
        body.SetCollisionMask(m_owner, m_owner->GetId());
    }
}

int32_t AIChip_CoupleLeader::Update() {
    switch (State()) {
    case kAIChipStateBegin:
        if (auto* turn = static_cast<AIChip_Turn*>(CreateAIChipTurn())) {
            turn->BeginToHeading(m_startHeading, 0);
            m_flags |= kAIChipNoSuspend;
            AIChipRunner::AddPendingPush(turn);
        }
        // The state moves on even when no turn chip could be made, so the walk still starts at a
        // later update.
        SetState(79);
        return kAIChipRunning;
    case 79:
        // The walk is the wandering chip's; it runs beside this one.
        if (auto* wander = static_cast<AIChip_Wandering*>(CreateAIChipWandering())) {
            // A start that has gone, or that is not a PathEdge, arrives here as null.
            wander->Begin(m_lateralOffset, dynamic_cast<PathEdge*>(m_start.get()), 1, 0, 0, 0);
            AIChipRunner::AddPendingChild(wander);
        }
        SetState(101);
        [[fallthrough]];
    default:
        KeepWalkingStatus(this);
        // Ambient line 4 on about 0.03 percent of the steps.
        if (float(Random15()) / 32767.0f < 0.0003f) {
            // Reached for draws of 0 to 9 only, since 0.0003 * 32767 is about 9.83.
            ++m_ambientLines;
            GetStreetChipBody().PlayAmbientVoice(m_owner, kCoupleAmbientLine);
        }
        if (m_lookRequest != 0) {
            // Cleared before the partner is looked up, so one join event gives one attempt, even
            // if no observer is found.
            m_lookRequest = 0;
            TeamCouple* team = m_coupleObserver != nullptr ? m_coupleObserver->Team() : nullptr;
            // The partner is taken to be the last observer, while the member takes observer 0 as
            // its leader; both choices rely on the leader having joined first.
            TeamObserverBase* last = team != nullptr ? team->LastObserver() : nullptr;
            if (last != nullptr)
                if (auto* look = static_cast<AIChip_LookAt*>(CreateAIChipLookAt())) {
                    look->Begin(last->m_human);
                    AIChipRunner::AddPendingChild(look);
                }
        }
        return kAIChipRunning;
    }
}

// The event goes out while the leader is still an observer, since NotifyOthers needs that observer
// to know whom to leave out. Leaving the team first would keep the member from hearing that it is
// alone.
void AIChip_CoupleLeader::Exit() {
    if (m_coupleObserver == nullptr) return;
    if (TeamCouple* team = m_coupleObserver->Team()) {
        team->m_event = kTeamCoupleEventLeaderGone;
        team->NotifyOthers(m_coupleObserver);
    }
    LeaveTeam(m_coupleObserver);
}

// ---- couple member

AIChip_CoupleMember::~AIChip_CoupleMember() { LeaveTeam(m_coupleObserver); }

// Reacts to the leader-gone event alone. Once the chip is out of the team, an Update that finds no
// team takes the leaving path.
void AIChip_CoupleMember::OnTeamEvent(void* self, TeamSubjectBase* team) {
    if (static_cast<TeamCouple*>(team)->m_event != kTeamCoupleEventLeaderGone) return;
    auto* chip = static_cast<AIChip_CoupleMember*>(self);
    LeaveTeam(chip->m_coupleObserver);
    CoupleSetFlag(chip->m_owner, false);
}

void AIChip_CoupleMember::Begin(int32_t coupleId, int32_t startHeading) {
    m_speedSpring = SpringFloat{1.0f, 1.0f, 0.0f, 0.03125f, 0.5f};
    m_startHeading = startHeading;
    CoupleSetFlag(m_owner, true);
    m_coupleObserver = CoupleJoin(m_owner, coupleId, &AIChip_CoupleMember::OnTeamEvent, this);
    if (m_coupleObserver != nullptr) {
        TeamCouple* team = m_coupleObserver->Team();
        // This is the event that makes the leader look round, so the leader's callback has to be
        // registered before this Begin runs.
        team->m_event = kTeamCoupleEventJoined;
        team->NotifyOthers(m_coupleObserver);
    }
    if (m_owner != nullptr) {
        ReactBody& body = GetReactBody();
        body.SetGroundCollision(m_owner, false);
        body.ClearCollisionHoldBit(m_owner);
        body.SetCollisionSize(m_owner, 0.1f);
        body.SetCollisionMask(m_owner, m_owner->GetId());
    }
}

// Only one human is judged: the one nearest to the member, not to the probe point, among those
// gathered within 2.0 of that point. The member and the leader are passed over, and with a missing
// manager, leader or owner the way counts as free.
bool AIChip_CoupleMember::WayBesideBlocked(Human* leader) const {
    auto* wanderers = GetWandererManager();
    if (wanderers == nullptr || leader == nullptr || m_owner == nullptr) return false;
    EntityVec4 lp, me;
    leader->GetPosition(&lp);
    m_owner->GetPosition(&me);
    const EntityVec4 side = leader->GetHeadingDir2();
    const float probe[3] = {lp.x + side.x * 0.7f, lp.y + side.y * 0.7f, lp.z + side.z * 0.7f};
    Human* nearest = nullptr;
    float nearestD = 0;
    EntityVec4 nearestAt;
    const std::vector<Human*> around = wanderers->GatherNear(probe, 2.0f);
    for (Human* h : around) {
        if (h == m_owner || h == leader) continue;
        EntityVec4 p;
        h->GetPosition(&p);
        // Humans 1.5 or more above or below the member are on another level and cannot be in the
        // way.
        if (std::fabs(p.y - me.y) >= 1.5f) continue;
        // Squared flat distances are enough, as they are only compared with each other.
        const float d = (p.x - me.x) * (p.x - me.x) + (p.z - me.z) * (p.z - me.z);
        if (nearest == nullptr || d < nearestD) {
            nearest = h;
            nearestD = d;
            nearestAt = p;
        }
    }
    if (nearest == nullptr) return false;
    const float dx = nearestAt.x - probe[0], dy = nearestAt.y - probe[1], dz = nearestAt.z - probe[2];
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Close by, direction does not matter. This return also keeps a zero length out of the
    // division below.
    if (len <= 1.0f) return true;
    const EntityVec4 f = leader->GetHeadingDir0();
    // The quotient is the cosine between the leader's forward direction and the way to the human,
    // so 0.71 means within about 45 degrees. Someone 1 ahead and 1 aside gives 0.707 and does not
    // block.
    return (f.x * dx + f.y * dy + f.z * dz) / len > 0.71f;
}

// Steers toward a point beside the leader, or toward the leader's own position when the way beside
// is blocked, which brings the pair into single file. Leader and owner must be non-null.
bool AIChip_CoupleMember::Follow(Human* leader) {
    EntityVec4 lp, me;
    leader->GetPosition(&lp);
    m_owner->GetPosition(&me);
    if (WayBesideBlocked(leader)) {
        m_followPoint = lp;
    } else {
        const EntityVec4 diag = leader->GetHeadingDir4();
        m_followPoint = EntityVec4{lp.x + diag.x, lp.y + diag.y, lp.z + diag.z, 0};
    }
    const float dx = m_followPoint.x - me.x, dy = m_followPoint.y - me.y, dz = m_followPoint.z - me.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Returns before speed or heading is touched, so the last speed factor stays in force until
    // Exit resets it.
    if (d > 10.0f) return false;
    // Distance sets only the spring's target; the speed applied below is the spring's current
    // value, so it eases toward the target instead of jumping.
    m_speedSpring.target = GroupSpeedTarget(d);
    m_speedSpring.Step(0.0f);
    m_turn = GroupTurnStep(m_owner->GetAngle(), vqd::math_atan2_angle16(dx, dz));
    GetReactBody().AddHeading(m_owner, m_turn);
    GetReactBody().SetMoveSpeedFactor(m_owner, m_speedSpring.current);
    return true;
}

// Runs in three stages: set-up, following (93 for the first pass, 199 afterwards) and leaving
// (207). The stages are consecutive tests, not a switch, so a failure in one reaches the leaving
// code within the same update. The leader is fetched anew each time because it can disappear
// between updates.
int32_t AIChip_CoupleMember::Update() {
    TeamCouple* team = m_coupleObserver != nullptr ? m_coupleObserver->Team() : nullptr;
    Human* leader = team != nullptr ? team->ObserverHuman(0) : nullptr;
    if (State() == kAIChipStateBegin) {
        if (team == nullptr) {
            SetState(207);
        } else {
            if (auto* look = static_cast<AIChip_LookAt*>(CreateAIChipLookAt())) {
                look->Begin(leader);
                AIChipRunner::AddPendingChild(look);
            }
            if (AIChip* hands = CreateTiedHandsChip(m_owner, leader, 0)) AIChipRunner::AddPendingChild(hands);
            if (auto* turn = static_cast<AIChip_Turn*>(CreateAIChipTurn())) {
                turn->BeginToHeading(m_startHeading, 0);
                m_flags |= kAIChipNoSuspend;
                AIChipRunner::AddPendingPush(turn);
            }
            SetState(93);
            return kAIChipRunning;
        }
    }
    if (State() == 93 || State() == 199) {
        if (State() == 93) KeepWalkingStatus(this);
        if (team == nullptr || leader == nullptr) {
            // Both children aim at the leader, so they are dropped together with it.
            AIChip::Abandon(&m_close);
            AIChip::Abandon(&m_run);
            SetState(207);
        } else {
            SetState(199);
            const bool free = (m_owner->m_statusWord & (kCoupleHeld | kCoupleTurning)) == 0;
            if (free) {
                GroupFreeCollision(m_owner);
                if (GroupLeaderStands(leader)) {
                    GetReactBody().QueueIdle(m_owner, 0);
                } else {
                    KeepWalkingStatus(this);
                }
            }
            // Near the leader a sight watch holds the member close; farther away it runs to catch up.
            if (!CoupleChildRunning(m_close)) {
                if (CoupleDistance(m_owner, leader) <= kCoupleCloseDistance) {
                    // The run must end before the watch begins, or it would go on moving the
                    // member while Follow steers it.
                    AIChip::Abandon(&m_run);
                    if (auto* close = static_cast<AIChip_OutOfSight*>(CreateAIChipOutOfSight())) {
                        close->Begin(leader, kCoupleSightDistance, 0);
                        ReactStartChild(close, &m_close);
                    }
                } else if (!CoupleChildRunning(m_run)) {
                    if (auto* run = static_cast<AIChip_RunToEntity*>(CreateAIChip(AIChip_RunToEntity::kKind))) {
                        run->Begin(leader, kDefaultPathGroupId, kCoupleRunRadius, kCoupleRunSight, 0);
                        ReactStartChild(run, &m_run);
                    }
                }
                // No follow step is made in an update without a running watch: either a child has
                // just been started or the run is doing the moving.
                return kAIChipRunning;
            }
            // While held close: follow, or leave once more than 10.0 behind.
            if (!Follow(leader)) SetState(207);
            else return kAIChipRunning;
        }
    }
    // Leaving: once free, walk on as an ordinary walker.
    if ((m_owner->m_statusWord & (kCoupleHeld | kCoupleTurning)) != 0) return kAIChipRunning;
    // Reached only when the member is neither held nor turning. Until then state 207 skips the
    // stages above and each update repeats the test.
    if (auto* wander = static_cast<AIChip_Wandering*>(CreateAIChipWandering())) {
        wander->BeginWithRandomOffset();
        AIChipRunner::AddPendingAppend(wander);
    }
    return kAIChipDone;
}

void AIChip_CoupleMember::Exit() {
    LeaveTeam(m_coupleObserver);
    // The member walks on at its own pace once it no longer follows its partner.
    GetReactBody().SetMoveSpeedFactor(m_owner, 1.0f);
    CoupleSetFlag(m_owner, false);
}

// ---- bumping group

int32_t AIChip_ButukariLeader::Update() {
    // While talkPlayer is set the leader gives up its walk and stands. Once it is clear, a walk
    // handle that is not running gets a new walk.
    auto* cccc = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    if (cccc != nullptr && cccc->talkPlayer != nullptr) {
        AIChip::Abandon(&m_walk);
        ReactBody& body = GetReactBody();
        if (MotionModule* module = CoupleMotionModule(m_owner)) {
            // Compared first, so the standing motion is not pushed again at every update.
            if (body.CurrentMotion(m_owner) != body.ActionSetMotion(m_owner, kCoupleStandKey))
                m_motionCommand = module->PushMotionIfAvailable(kCoupleStandKey, 0);
        }
        return kAIChipRunning;
    }
    if (m_walk.result > kAIChipDelayed) {
        if (auto* walk = static_cast<AIChip_WalkOnPath*>(CreateAIChipWalkOnPath())) {
            walk->BeginInGroup(0, nullptr, 0.0f, nullptr, 1.0f);  // the owner's placement group
            walk->m_handle = &m_walk;
            // Marked as begun at once; otherwise the next update could still see an ended walk and
            // start a second one.
            m_walk.result = kAIChipBegun;
            m_walk.chip = walk;
            AIChipRunner::AddPendingChild(walk);
        }
    }
    return kAIChipRunning;
}

// The wedge place is worked out once and stays fixed for as long as the chip follows this leader.
void AIChip_ButukariMember::Begin(int32_t leaderId, int32_t n) {
    m_leaderId = leaderId;
    m_offset = ButukariWedgeOffset(n);
}

int32_t AIChip_ButukariMember::Update() {
    MotionModule* module = CoupleMotionModule(m_owner);
    if (State() == kAIChipStateBegin) {
        if (module != nullptr) m_motionCommand = module->PushMotionIfAvailable(kCoupleStandKey, 0);
        SetState(44);
    }
    // Looked up by id at each update because a stored pointer could outlive the entity. m_leader
    // only records whether a leader was present last time.
    Entity* leader = g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(m_leaderId)) : nullptr;
    if (leader == nullptr) {
        // True only in the first update after the leader was lost, so the stand and the delay are
        // not repeated while it stays away.
        if (m_leader != nullptr) {
            // The leader went: stand, wait half a second and look for it again.
            m_leader = nullptr;
            if (module != nullptr) m_motionCommand = module->PushMotionIfAvailable(kCoupleStandKey, 0);
            m_delay = 30;
        }
        SetState(44);
        return kAIChipRunning;
    }
    m_leader = leader;
    SetState(61);
    ReactBody& body = GetReactBody();
    auto* leaderHuman = dynamic_cast<Human*>(leader);
    // A leader that is not a Human never counts as standing and is simply traced.
    const bool leaderStands =
        leaderHuman != nullptr && body.CurrentMotion(leaderHuman) == body.ActionSetMotion(leaderHuman, kCoupleStandKey);
    if (leaderStands) {
        // The wedge stops with its leader.
        AIChip::Abandon(&m_trace);
        if (module != nullptr && body.CurrentMotion(m_owner) != body.ActionSetMotion(m_owner, kCoupleStandKey))
            m_motionCommand = module->PushMotionIfAvailable(kCoupleStandKey, 0);
    } else if (m_trace.chip == nullptr) {
        // The member keeps its wedge place behind the walking leader.
        if (auto* trace = static_cast<AIChip_Trace*>(CreateAIChipTrace())) {
            trace->Begin(leader, m_offset, kButukariTraceStop, kButukariTraceSpeed, 0, 0, 0);
            ReactStartChild(trace, &m_trace);
        }
    }
    return kAIChipRunning;
}
