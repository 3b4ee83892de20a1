/*
 * Drives a walking group in which one human wanders and the others steer toward places laid out
 * around it. Both chips join the same team by id, and the team's m_event, set just before
 * NotifyOthers, tells the callbacks what happened. The leader hands its walk to a wandering child
 * chip and looks at newcomers. A member waits until the team has its expected size, turns to the
 * leader, then corrects motion, speed and heading on each step. It gives up when it has no team or
 * falls too far behind, and goes over to a wandering chip of its own. The leader must join first,
 * because the team's first observer is taken as the leader.
 */
#include "src/wanderer/react_body.h"
#include "src/wanderer/group_chips.h"
#include "src/wanderer/scatter_body.h"

#include <algorithm>
#include <cmath>

#include "engine/base/angle.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_module.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/team_action.h"
#include "src/wanderer/wanderer.h"

AIChip* CreateAIChipGroupLeader() { return CreateAIChipOfKind<AIChip_GroupLeader>(kAIChipKindGroupLeader); }
AIChip* CreateAIChipGroupMember() { return CreateAIChipOfKind<AIChip_GroupMember>(kAIChipKindGroupMember); }

namespace {

constexpr int32_t kGroupAmbientLine = 8;

// The engaged bit belongs to the entity flags reached through GetFlags and SetFlags, while the
// held and turning bits belong to m_statusWord. They must not be mixed in one test.
constexpr uint32_t kGroupEngaged = 0x80000000u;
constexpr uint32_t kGroupHeld = 0x20000000u;
constexpr uint32_t kGroupTurning = 0x80000u;
// These are action-set entries, not motion ids: ActionSetMotion turns them into the id that
// CurrentMotion can be compared with.
constexpr int32_t kGroupStandKey = 95;
constexpr int32_t kGroupWalkKey = 341;

// Null when the human is null, has no module of that name, or has one of another type.
MotionModule* GroupMotionModule(Human* human) {
    return human != nullptr ? dynamic_cast<MotionModule*>(human->FindModuleByName(kMotionModuleName)) : nullptr;
}

// The leader's set-up: kind 7, size 0.1, group 0x8000, switched on, and a mask of the human's own id (the
// group's people collide with everyone but themselves).
void GroupSetupCollision(Human* owner) {
    if (owner == nullptr) return;
    ReactBody& body = GetReactBody();
    body.SetupCollision(owner, 7, 0.1f, 0x8000, true);
    body.SetCollisionMask(owner, owner->GetId());
}

// The team keeps the chip's bare pointer for the callback, which is why both chips leave the team
// in their destructors as well as in Exit. Returns null when there is no team manager or the join
// fails.
CommuGroup* GroupJoin(Human* owner, int32_t teamId, void (*callback)(void*, TeamSubjectBase*), void* chip) {
    CActionTeam* teams = GetTeamAction();
    CommuGroup* observer = teams != nullptr ? teams->JoinTeam<TeamGroup>(owner, teamId) : nullptr;
    if (observer != nullptr) observer->AddCallback(callback, chip);
    return observer;
}

}  // namespace

// The places surround a point 1.0 ahead of the leader, each 0.7 from it, and every five members
// the pattern moves back 2.0. For a leader at the origin with heading 0, k = 0 gives x 0.7, z 1.0,
// k = 2 gives x 0, z 0.3, and k = 7 is the same column one row back, x 0, z -1.7. A negative k
// gives the centre point itself.
EntityVec4 GroupFormationPoint(const EntityVec4& p, int32_t heading, int32_t k) {
    const float s = vqd::angle16_sin(heading & 0xFFFF), c = vqd::angle16_cos(heading & 0xFFFF);
    const EntityVec4 f{s, 0, c, 0};
    const EntityVec4 side{c, 0, -s, 0};
    if (k < 0) return EntityVec4{p.x + f.x, p.y, p.z + f.z, 0};
    // Half the square root of two keeps the diagonal directions at length 1, so these places are
    // as far from the centre as the others.
    constexpr float kRootHalf = 0.70710677f;
    EntityVec4 d;
    switch (k % 5) {
    case 0: d = side; break;
    case 1: d = EntityVec4{-side.x, 0, -side.z, 0}; break;
    case 2: d = EntityVec4{-f.x, 0, -f.z, 0}; break;
    case 3: d = EntityVec4{(-side.x - f.x) * kRootHalf, 0, (-side.z - f.z) * kRootHalf, 0}; break;
    default: d = EntityVec4{(side.x - f.x) * kRootHalf, 0, (side.z - f.z) * kRootHalf, 0}; break;
    }
    const float back = 2.0f * float(k / 5);
    return EntityVec4{p.x + f.x + 0.7f * d.x - back * f.x, p.y, p.z + f.z + 0.7f * d.z - back * f.z, 0};
}

// The slope only acts between 0.6125 and 0.825: a distance of 0.75 gives 1.4, anything nearer than
// the band 0.3 and anything farther 2.0.
float GroupSpeedTarget(float distance) { return std::clamp((distance - 0.7f) * 8.0f + 1.0f, 0.3f, 2.0f); }

void GroupFreeCollision(Human* owner) {
    if (owner == nullptr || (owner->m_statusWord & (kGroupHeld | kGroupTurning)) != 0) return;
    // A walker that no collide, edge-action or turn chip drives keeps to the walk's own height and bumps
    // into the others again.
    GetReactBody().SetGroundCollision(owner, false);
    GetReactBody().SetCollisionOn(owner, true);
}

bool GroupLeaderStands(Human* leader) {
    if (leader == nullptr) return false;
    if ((leader->m_statusWord & kGroupHeld) != 0) return true;
    ReactBody& body = GetReactBody();
    const int32_t stand = body.ActionSetMotion(leader, kGroupStandKey);
    // The test for a positive id keeps an action set without the standing entry from ever counting
    // as standing.
    return stand > 0 && body.CurrentMotion(leader) == stand;
}

void KeepWalkingStatus(AIChip* chip) {
    Human* owner = chip->m_owner;
    if (owner == nullptr) return;
    GroupFreeCollision(owner);
    // Only the held bit stops the queueing. A turning human keeps its collision settings but can
    // still be given the walking status.
    if ((owner->m_statusWord & kGroupHeld) != 0) return;
    ReactBody& body = GetReactBody();
    // A negative command means nothing was queued yet and is read as done, so the first call
    // queues one. A command still queued or running is left alone, or each step would add another.
    const int32_t state = chip->m_motionCommand < 0 ? MotionModule::kDone : body.CommandState(owner, chip->m_motionCommand);
    if (state == MotionModule::kQueued || state == MotionModule::kRunning) return;
    chip->m_motionCommand = body.QueueStatus(owner, 0);
}

int32_t GroupTurnStep(int32_t heading, int32_t toward) {
    // The 16-bit cast takes the short way round the wrap: from 0xFF00 toward 0x0100 the difference
    // is +512, not -65024. An exact half turn comes out as -32768 and so turns by -1024.
    const int32_t diff = int32_t(int16_t(uint16_t(toward - heading)));
    return std::clamp(diff, -kGroupTurnLimit, kGroupTurnLimit);
}

// ---- leader

AIChip_GroupLeader::~AIChip_GroupLeader() { LeaveTeam(m_observer); }

// Called from within the joining member's Begin, so it only leaves a mark for the leader's next
// Update. Several joins before that step lead to a single look, at the last observer in the list.
void AIChip_GroupLeader::OnTeamEvent(void* self, TeamSubjectBase* team) {
    if (static_cast<TeamGroup*>(team)->m_event == kTeamGroupEventJoined) static_cast<AIChip_GroupLeader*>(self)->m_lookFlag = 1;
}

void AIChip_GroupLeader::Begin(int32_t teamId, float lateralOffset, Entity* startTarget) {
    m_teamId = teamId;
    if (m_owner != nullptr) m_owner->SetFlags(m_owner->GetFlags() & ~kGroupEngaged);
    m_observer = GroupJoin(m_owner, teamId, &AIChip_GroupLeader::OnTeamEvent, this);
    m_lateralOffset = lateralOffset;
    m_startTarget.reset(startTarget);
    m_lookFlag = 0;
    GroupSetupCollision(m_owner);
}

int32_t AIChip_GroupLeader::Update() {
    if (State() == kAIChipStateBegin) {
        // The walk itself is the wandering chip's; it runs beside this one.
        if (auto* wander = static_cast<AIChip_Wandering*>(CreateAIChipWandering())) {
            // A start target that is gone by now, or is not a PathEdge, becomes null here, and the
            // walk begins without a start edge.
            wander->Begin(m_lateralOffset, dynamic_cast<PathEdge*>(m_startTarget.get()), 1, 0, 0, 0);
            AIChipRunner::AddPendingChild(wander);
        }
        // Leaving the begin state keeps a second wandering chip from being created on the next
        // step.
        SetState(132);
    }
    KeepWalkingStatus(this);
    // The leader's ambient line, about once in 3,277 steps.
    if (float(Random15()) / 32767.0f < 0.0003f) {
        ++m_ambientLines;
        GetStreetChipBody().PlayAmbientVoice(m_owner, kGroupAmbientLine);
    }
    if (m_lookFlag != 0) {
        // Cleared before the look-up, so a newcomer that cannot be found is not tried again.
        m_lookFlag = 0;
        TeamObserverBase* newest = m_observer != nullptr && m_observer->m_subject != nullptr
                                       ? m_observer->m_subject->LastObserver()
                                       : nullptr;
        if (newest != nullptr) {
            if (auto* look = static_cast<AIChip_LookAt*>(CreateAIChipLookAt())) {
                look->Begin(newest->m_human);
                m_lookedAt = newest->m_human;
                AIChipRunner::AddPendingChild(look);
            }
        }
    }
    return kAIChipRunning;
}

// The members are told before the leader leaves, because the notice is sent through its own
// observer. Once there is no observer nothing is sent.
void AIChip_GroupLeader::Exit() {
    if (m_observer == nullptr) return;
    if (TeamGroup* team = m_observer->Team()) {
        team->m_event = kTeamGroupEventLeaderGone;
        team->NotifyOthers(m_observer);
    }
    LeaveTeam(m_observer);
}

// ---- member

AIChip_GroupMember::~AIChip_GroupMember() { LeaveTeam(m_observer); }

// Joins of other members come through here too and are ignored. On the leader's departure the
// member drops out and is no longer engaged, but the chip itself goes on until Update has handed
// over to the lone walk.
void AIChip_GroupMember::OnTeamEvent(void* self, TeamSubjectBase* team) {
    if (static_cast<TeamGroup*>(team)->m_event != kTeamGroupEventLeaderGone) return;
    auto* chip = static_cast<AIChip_GroupMember*>(self);
    LeaveTeam(chip->m_observer);
    if (chip->m_owner != nullptr) chip->m_owner->SetFlags(chip->m_owner->GetFlags() & ~kGroupEngaged);
}

// Tests the same two bits as GroupFreeCollision. A null owner counts as not free.
bool AIChip_GroupMember::Free() const {
    return m_owner != nullptr && (m_owner->m_statusWord & (kGroupHeld | kGroupTurning)) == 0;
}

void AIChip_GroupMember::Begin(int32_t teamId) {
    m_speed = SpringFloat{1.0f, 1.0f, 0.0f, 0.25f, 0.5f};
    if (m_owner != nullptr) m_owner->SetFlags(m_owner->GetFlags() | kGroupEngaged);
    m_observer = GroupJoin(m_owner, teamId, &AIChip_GroupMember::OnTeamEvent, this);
    if (m_observer != nullptr) {
        TeamGroup* team = m_observer->Team();
        // The event has to be stored before the notice goes out, since the callbacks read it from
        // the team.
        team->m_event = kTeamGroupEventJoined;
        team->NotifyOthers(m_observer);
    }
    // Only the kind, size and mask: the member keeps its collision group and switch, which its steps turn
    // on once it is free.
    if (m_owner != nullptr) {
        ReactBody& body = GetReactBody();
        body.SetGroundCollision(m_owner, false);
        body.ClearCollisionHoldBit(m_owner);
        body.SetCollisionKind(m_owner, 7);
        body.SetCollisionSize(m_owner, 0.1f);
        body.SetCollisionMask(m_owner, m_owner->GetId());
    }
}

// Moves through its states in one direction: 92 waits for the group, 107 starts the look, 186
// follows and 192 gives up. Only 186 repeats while the group holds together.
int32_t AIChip_GroupMember::Update() {
    TeamGroup* team = m_observer != nullptr ? m_observer->Team() : nullptr;
    // Observer 0 stands for the leader here, and the place search below skips it for the same
    // reason.
    Human* leader = team != nullptr ? team->ObserverHuman(0) : nullptr;
    switch (State()) {
    case kAIChipStateBegin:
    case 92: {
        // The count must match exactly, so a group with too many observers waits just as one with
        // too few. Without a team there is nothing to wait for, and the chip runs on to state 186,
        // which gives up.
        if (team != nullptr && team->GetObserverCount() != team->m_expectedSize) {
            SetState(92);
            return kAIChipRunning;
        }
        int32_t heading = 0;
        if (leader != nullptr && m_owner != nullptr) {
            EntityVec4 a, b;
            m_owner->GetPosition(&a);
            leader->GetPosition(&b);
            heading = vqd::math_atan2_angle16(b.x - a.x, b.z - a.z);
        }
        if (auto* turn = static_cast<AIChip_Turn*>(CreateAIChipTurn())) {
            turn->BeginToHeading(heading, 0);
            m_flags |= kAIChipNoSuspend;
            AIChipRunner::AddPendingPush(turn);
        }
        // The state moves on in the same step as the turn is requested, so the turn is pushed only
        // once.
        SetState(107);
        return kAIChipRunning;
    }
    case 107:
        if (team != nullptr && leader != nullptr) {
            if (auto* look = static_cast<AIChip_LookAt*>(CreateAIChipLookAt())) {
                look->Begin(leader);
                AIChipRunner::AddPendingChild(look);
            }
        }
        KeepWalkingStatus(this);
        SetState(186);
        [[fallthrough]];
    case 186: {
        if (team == nullptr) {
            SetState(192);
            return kAIChipRunning;
        }
        if (Free()) {
            GroupFreeCollision(m_owner);
            const int32_t key = GroupLeaderStands(leader) ? kGroupStandKey : kGroupWalkKey;
            ReactBody& body = GetReactBody();
            const int32_t motion = body.ActionSetMotion(m_owner, key);
            // The entry is asked for only when its motion is not the one playing, so that it is
            // not pushed on every step. An action set that lacks the entry reaches the push as
            // well.
            if (motion <= 0 || body.CurrentMotion(m_owner) != motion) {
                if (MotionModule* module = GroupMotionModule(m_owner)) module->PushMotionIfAvailable(key, 0);
                m_playingKey = key;
            }
        }
        EntityVec4 p, at;
        int32_t leaderHeading = 0;
        if (leader != nullptr) {
            leader->GetPosition(&p);
            leaderHeading = leader->GetAngle();
        }
        // The place follows from the order in the team's list. With a leader, A and B, the member
        // B is found at index 2 and gets k = 1, the leader's other side. It is worked out anew
        // each step, so it changes when the list does. A member not found keeps -1.
        int32_t k = -1;
        int32_t index = 0;
        for (TeamObserverBase* o = team->FirstObserver(); o != nullptr; o = o->m_next, ++index)
            if (index > 0 && o->m_human != nullptr && m_owner != nullptr && o->m_human->GetId() == m_owner->GetId()) {
                k = index - 1;
                break;
            }
        m_formation = GroupFormationPoint(p, leaderHeading, k);
        m_owner->GetPosition(&at);
        const float dx = m_formation.x - at.x, dy = m_formation.y - at.y, dz = m_formation.z - at.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Height counts in this distance. At exactly 10 the member still follows; beyond that it
        // gives up for good, as no state leads back.
        if (d > kGroupGiveUpDistance) {
            SetState(192);
            return kAIChipRunning;
        }
        // The target passes through the spring, and only the spring's current value reaches the
        // human.
        m_speed.target = GroupSpeedTarget(d);
        m_speed.Step(0.0f);
        GetReactBody().SetMoveSpeedFactor(m_owner, m_speed.current);
        // The arguments run from the member to its place, x before z, so heading 0 is +z as in
        // GroupFormationPoint. The clamp limits a step to 1024 of 65536, about 5.6 degrees, and a
        // half turn takes 32 steps.
        m_turn = GroupTurnStep(m_owner->GetAngle(), vqd::math_atan2_angle16(dx, dz));
        GetReactBody().AddHeading(m_owner, m_turn);
        return kAIChipRunning;
    }
    default: {  // 192: give up and walk on alone once free
        // Waits here while another chip holds or turns the owner, so that the lone walk does not
        // start in the middle of that.
        if (!Free()) return kAIChipRunning;
        // The lone walk's lateral offset is drawn by its set-up, before it is appended.
        if (auto* wander = static_cast<AIChip_Wandering*>(CreateAIChipWandering())) {
            wander->BeginWithRandomOffset();
            m_lateralOffset = wander->m_lateralOffset;
            AIChipRunner::AddPendingAppend(wander);
        }
        return kAIChipDone;
    }
    }
}

// Also undoes the engaged flag and the speed factor when the chip ends without the leader's event,
// for instance after falling too far behind.
void AIChip_GroupMember::Exit() {
    LeaveTeam(m_observer);
    // The member walks on at its own pace once it no longer keeps up with the group.
    GetReactBody().SetMoveSpeedFactor(m_owner, 1.0f);
    if (m_owner != nullptr) m_owner->SetFlags(m_owner->GetFlags() & ~kGroupEngaged);
}
