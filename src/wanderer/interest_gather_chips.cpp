/*
 * Brings a crowd or a date together around a founder and turns it into a lasting group or couple.
 * The leader and member chips talk through the gathering team they have joined, writing an event
 * into it and notifying the other observers. Members announce their arrival, the leader counts
 * them, creates the new team, stores its id in the old one and then announces it. Each side
 * appends its follow-up chip for the new team, and the leader stays until the new team is full.
 */
#include "src/wanderer/interest_gather_chips.h"

#include "src/human.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/couple_chips.h"
#include "src/wanderer/group_chips.h"
#include "src/wanderer/interest_kind_chips.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/story_chip_start.h"
#include "src/wanderer/team_action.h"

// Crowd and date share one leader class and one member class. The Begin overload that is called
// sets m_date, and with it the behaviour.
AIChip* CreateAIChipInterestCrowdLeader() {
    return CreateAIChipOfKind<AIChip_InterestGatherLeader>(kAIChipKindInterestCrowdLeader);
}
AIChip* CreateAIChipInterestCrowdMember() {
    return CreateAIChipOfKind<AIChip_InterestGatherMember>(kAIChipKindInterestCrowdMember);
}
AIChip* CreateAIChipInterestDateLeader() {
    return CreateAIChipOfKind<AIChip_InterestGatherLeader>(kAIChipKindInterestDateLeader);
}
AIChip* CreateAIChipInterestDateMember() {
    return CreateAIChipOfKind<AIChip_InterestGatherMember>(kAIChipKindInterestDateMember);
}

namespace {

constexpr uint32_t kGatherEngaged = 0x80000000u;
constexpr uint32_t kGatherWalkerFlags = 0x40000u | 0x20000u;
// While either bit is set the walker is held: a member does not settle at the founder's side, and
// GatherWalkOn does not release it.
constexpr uint32_t kGatherBusy = 0x20000000u | 0x80000u;

// The gathering team's event word, ready word and the id of the team it forms next.
struct GatherTeam {
    // These point into the team itself, so writing through them changes what the other observers
    // read. They stay null when there is no team or it is of another type.
    int32_t* event = nullptr;
    int32_t* ready = nullptr;
    int32_t* next = nullptr;
};

// Fetch the words again for each use instead of keeping them: the pointers are good only as long
// as the team lives, and a team event can make the chip leave it.
GatherTeam GatherWords(TeamObserverBase* o) {
    TeamSubjectBase* t = o != nullptr ? o->m_subject : nullptr;
    if (auto* crowd = dynamic_cast<TeamCrowd*>(t)) return {&crowd->m_event, &crowd->m_ready, &crowd->m_nextTeamId};
    if (auto* date = dynamic_cast<TeamDate*>(t)) return {&date->m_event, &date->m_ready, &date->m_nextTeamId};
    return {};
}

// The event is stored first because the callbacks take no event argument and read it from the
// team. Without a team nothing is sent.
void GatherTell(TeamObserverBase* o, int32_t event) {
    GatherTeam w = GatherWords(o);
    if (w.event == nullptr) return;
    *w.event = event;
    o->m_subject->NotifyOthers(o);
}

// Null comes back when there is no team manager or the join failed; the chips then find no
// observer in Update and take the GatherWalkOn path.
TeamObserverBase* GatherJoin(Human* owner, bool date, int32_t id, void (*callback)(void*, TeamSubjectBase*),
                             void* chip) {
    CActionTeam* teams = GetTeamAction();
    if (teams == nullptr) return nullptr;
    TeamObserverBase* o = date ? static_cast<TeamObserverBase*>(teams->JoinTeam<TeamDate>(owner, id))
                               : static_cast<TeamObserverBase*>(teams->JoinTeam<TeamCrowd>(owner, id));
    if (o != nullptr) o->AddCallback(callback, chip);
    return o;
}

void GatherSetFlags(Human* h, bool on) {
    if (h == nullptr) return;
    h->SetFlags(on ? h->GetFlags() | kGatherEngaged : h->GetFlags());
    h->m_statusWord = on ? h->m_statusWord | kGatherWalkerFlags : h->m_statusWord & ~kGatherWalkerFlags;
}

void GatherVoice(Human* h, int32_t voice) {
    if (auto f = GetInterestChipHooks().playAmbientVoice) f(h, voice);
}

// The gathering's motion collision: small, in group 0xe000, passing through the walker itself. A crowd
// founder keeps the collision kind and the enable state it came with; the others are set up as kind 7.
void GatherCollision(Human* h, bool setUpKind7) {
    if (h == nullptr) return;
    ReactBody& body = GetReactBody();
    if (setUpKind7) {
        body.SetupCollision(h, 7, 0.1f, 0xe000, false);
    } else {
        body.SetCollisionSize(h, 0.1f);
        body.SetCollisionGroup(h, 0xe000);
    }
    body.SetCollisionMask(h, h->GetId());
    // GatherRelease clears this bit again, so the two calls belong together in Begin and Exit.
    h->m_placementFlags |= kInterestSecondWordBit;
}

void GatherRelease(Human* h) {
    if (h == nullptr) return;
    h->m_placementFlags &= ~kInterestSecondWordBit;
    GetReactBody().SetCollisionOn(h, false);
}

// A missing target gives null. The leader then skips the turn and goes straight to the waiting
// pose.
AIChip* GatherTurnToward(Human* target) {
    if (target == nullptr) return nullptr;
    auto* turn = static_cast<AIChip_Turn*>(CreateAIChipTurn());
    if (turn != nullptr) turn->BeginToEntity(target, 0);
    return turn;
}

// Without a team the walker walks on as an ordinary walker once nothing else holds it.
int32_t GatherWalkOn(AIChip* chip) {
    if (chip->m_owner != nullptr && (chip->m_owner->m_statusWord & kGatherBusy) != 0) return kAIChipRunning;
    if (auto* wander = static_cast<AIChip_Wandering*>(CreateAIChipWandering())) {
        wander->BeginWithRandomOffset();
        // Queued before done is returned, so the walker has its next chip waiting when this one
        // ends.
        AIChipRunner::AddPendingAppend(wander);
    }
    return kAIChipDone;
}

}  // namespace

// ---- leader

AIChip_InterestGatherLeader::~AIChip_InterestGatherLeader() { LeaveTeam(m_observer); }

// Runs inside the sender's notification, so it only adjusts counters and leaves turning and
// forming to Update. Events from a team other than the one being observed are ignored.
void AIChip_InterestGatherLeader::OnTeamEvent(void* self, TeamSubjectBase* team) {
    auto* chip = static_cast<AIChip_InterestGatherLeader*>(self);
    const GatherTeam w = GatherWords(chip->m_observer);
    if (w.event == nullptr || chip->m_observer->m_subject != team) return;
    if (*w.event == 1) {  // a member arrived (both kinds use 1)
        if (!chip->m_date) GatherVoice(chip->m_owner, 7);
        if (chip->m_remaining > 0) --chip->m_remaining;
        // A flag and not a count: two arrivals between two Updates lower m_remaining twice but
        // cause one turn.
        chip->m_memberArrived = 1;
    } else if (chip->m_date && *w.event == kTeamDateEventReady && chip->m_ready > 0) {
        --chip->m_ready;
    }
}

void AIChip_InterestGatherLeader::Begin(int32_t teamId, int32_t capacity) {
    m_date = false;
    m_capacity = capacity;
    GatherSetFlags(m_owner, true);
    m_observer = GatherJoin(m_owner, false, teamId, &AIChip_InterestGatherLeader::OnTeamEvent, this);
    // The founder fills one place itself, so a capacity of 4 waits for 3 arrivals.
    m_remaining = capacity - 1;
    GatherCollision(m_owner, false);
}

void AIChip_InterestGatherLeader::Begin(int32_t teamId, const EntityVec4& position, int32_t heading) {
    m_date = true;
    m_capacity = 2;
    m_position = position;
    m_heading = heading;
    GatherSetFlags(m_owner, true);
    m_observer = GatherJoin(m_owner, true, teamId, &AIChip_InterestGatherLeader::OnTeamEvent, this);
    // A date waits for two separate things from the same partner: its arrival, announced as soon
    // as its chip begins, and its ready event, sent once it stands at the founder's side.
    m_remaining = 1;
    m_ready = 1;
    GatherCollision(m_owner, true);
}

// Overwrites m_child, so an idle that is still running has to be abandoned first, as state 119
// does.
void AIChip_InterestGatherLeader::StartIdle(bool shortList) {
    auto* idle = static_cast<AIChip_RandomIdle*>(CreateAIChipRandomIdle());
    if (idle == nullptr) return;
    if (shortList) idle->UseShortList();
    else idle->UseFullList();
    StoryStartChild(idle, &m_child);
}

// Picks the first observer, or the second when the first is the owner itself. The result can be
// null while nobody else is in the team.
Human* AIChip_InterestGatherLeader::Arrival() const {
    TeamSubjectBase* t = m_observer != nullptr ? m_observer->m_subject : nullptr;
    if (t == nullptr) return nullptr;
    Human* first = t->ObserverHuman(0);
    return first == m_owner ? t->ObserverHuman(1) : first;
}

// State 119 collects arrivals. A crowd goes on from there to forming once m_remaining is 0, while
// a date first passes through 130 (turn) and 134 to 136 (waiting pose). Leaving the switch by
// break means that everyone is accounted for; state 172 then waits for the members to move over.
int32_t AIChip_InterestGatherLeader::Update() {
    if (m_observer == nullptr || m_observer->m_subject == nullptr) return GatherWalkOn(this);
    const GatherTeam w = GatherWords(m_observer);
    CActionTeam* teams = GetTeamAction();
    switch (State()) {
    case kAIChipStateBegin:
        // From now on newcomers may join.
        *w.ready = 1;
        StartIdle(true);
        GatherVoice(m_owner, m_date ? 2 : 6);
        SetState(119);
        [[fallthrough]];
    case 119:
        if (m_date) {
            if (m_remaining > 0) return kAIChipRunning;
            // The date arrived: face it, then stand in the waiting pose until it is ready.
            AIChip::Abandon(&m_child);
            GatherVoice(m_owner, 3);
            if (StoryStartChild(GatherTurnToward(Arrival()), &m_child)) {
                SetState(130);
                return kAIChipRunning;
            }
            SetState(134);
            return kAIChipRunning;
        }
        // Handled before the count is tested, so the last arrival is greeted too.
        if (m_memberArrived != 0) {
            m_memberArrived = 0;
            // Face whoever arrived, then idle on the full list.
            AIChip::Abandon(&m_child);
            StoryPushChip(this, GatherTurnToward(Arrival()));
            StartIdle(false);
        }
        if (m_remaining > 0) return kAIChipRunning;
        break;
    case 130:  // the date's turn
        if (m_child.chip != nullptr) return kAIChipRunning;
        SetState(134);
        [[fallthrough]];
    case 134:
        if (auto* idle = static_cast<AIChip_Idle*>(CreateAIChipIdle())) {
            const int32_t motion = GetReactBody().ActionSetMotion(m_owner, 260);
            // A missing or non-positive motion becomes 0.
            idle->Begin(motion > 0 ? motion : 0);
            StoryStartChild(idle, &m_child);
        }
        SetState(136);
        [[fallthrough]];
    case 136:
        if (m_ready > 0) return kAIChipRunning;
        break;
    default: {  // 172: done once every member stands in the new team
        // Looked up by id each time, because the new team may be gone by now; that counts as done
        // as well.
        TeamSubjectBase* formed = teams != nullptr ? teams->FindTeam(uint32_t(m_formedTeamId)) : nullptr;
        // Leaving sooner would be harmful: Exit announces that the leader left, and a member still
        // waiting would drop out of the team and wander off.
        if (formed == nullptr || formed->GetObserverCount() >= m_capacity) return kAIChipDone;
        return kAIChipRunning;
    }
    }
    // Everyone is here: form the group or the couple and hand the walker to its leader chip.
    AIChip::Abandon(&m_child);
    if (teams == nullptr) return GatherWalkOn(this);
    TeamSubjectBase* formed = m_date ? static_cast<TeamSubjectBase*>(teams->CreateTeam<TeamCouple>(2, true))
                                     : static_cast<TeamSubjectBase*>(teams->CreateTeam<TeamGroup>(m_capacity, true));
    if (formed == nullptr) return GatherWalkOn(this);
    // The id must be in the gathering team before the formed event below, since members use it to
    // find their new team.
    m_formedTeamId = int32_t(formed->m_id);
    *w.next = m_formedTeamId;
    if (m_date) {
        if (auto* leader = static_cast<AIChip_CoupleLeader*>(CreateAIChipCoupleLeader())) {
            leader->Begin(m_formedTeamId, 0.0f, nullptr, m_heading);
            AIChipRunner::AddPendingAppend(leader);
        }
    } else if (auto* leader = static_cast<AIChip_GroupLeader*>(CreateAIChipGroupLeader())) {
        leader->Begin(m_formedTeamId, 0.0f, nullptr);
        AIChipRunner::AddPendingAppend(leader);
    }
    AIChipRunner::SetCurrentOwner(m_owner);
    GatherTell(m_observer, m_date ? kTeamDateEventCoupleFormed : kTeamCrowdEventGroupFormed);
    SetState(172);
    return formed->GetObserverCount() >= m_capacity ? kAIChipDone : kAIChipRunning;
}

void AIChip_InterestGatherLeader::Exit() {
    if (m_owner != nullptr) {
        m_owner->m_statusWord &= ~kGatherWalkerFlags;
        m_owner->SetFlags(m_owner->GetFlags() & ~kGatherEngaged);
        GatherRelease(m_owner);
    }
    if (m_observer == nullptr) return;
    // Sent while the leader is still in the team; after LeaveTeam there would be no team to send
    // it through.
    GatherTell(m_observer, m_date ? kTeamDateEventLeaderLeft : kTeamCrowdEventLeaderLeft);
    LeaveTeam(m_observer);
}

// ---- member

AIChip_InterestGatherMember::~AIChip_InterestGatherMember() { LeaveTeam(m_observer); }

// The formed event only lowers the count, and Update does the move to the new team. The leader's
// departure makes the member leave at once, after which Update finds no observer and lets it walk
// on.
void AIChip_InterestGatherMember::OnTeamEvent(void* self, TeamSubjectBase* team) {
    auto* chip = static_cast<AIChip_InterestGatherMember*>(self);
    const GatherTeam w = GatherWords(chip->m_observer);
    if (w.event == nullptr || chip->m_observer->m_subject != team) return;
    const int32_t formed = chip->m_date ? kTeamDateEventCoupleFormed : kTeamCrowdEventGroupFormed;
    const int32_t left = chip->m_date ? kTeamDateEventLeaderLeft : kTeamCrowdEventLeaderLeft;
    if (*w.event == formed && chip->m_waiting > 0) --chip->m_waiting;
    if (*w.event == left) LeaveTeam(chip->m_observer);
}

void AIChip_InterestGatherMember::Begin(int32_t teamId) {
    m_date = false;
    GatherSetFlags(m_owner, true);
    m_observer = GatherJoin(m_owner, false, teamId, &AIChip_InterestGatherMember::OnTeamEvent, this);
    m_waiting = 1;
    // Announced at the start and not on reaching the founder, so a crowd may be counted complete
    // while some members are still running.
    GatherTell(m_observer, kTeamCrowdEventArrived);
    // Set up before the run to the founder, so the walker already passes through the others.
    GatherCollision(m_owner, true);
}

void AIChip_InterestGatherMember::Begin(int32_t teamId, int32_t heading) {
    m_date = true;
    // Kept for the couple chip, which receives it at the very end of Update.
    m_heading = heading;
    GatherSetFlags(m_owner, true);
    m_observer = GatherJoin(m_owner, true, teamId, &AIChip_InterestGatherMember::OnTeamEvent, this);
    m_waiting = 1;
    GatherTell(m_observer, kTeamDateEventArrived);
    GatherCollision(m_owner, true);
}

// The member runs to the founder, turns (crowd only), settles in state 109 and then waits in 127
// for the new team. Each state is set before a chip is pushed, so that Update resumes at the
// following step when the pushed chip ends.
int32_t AIChip_InterestGatherMember::Update() {
    if (m_observer == nullptr || m_observer->m_subject == nullptr) return GatherWalkOn(this);
    Human* founder = m_observer->m_subject->ObserverHuman(0);
    switch (State()) {
    case kAIChipStateBegin:
        GatherVoice(m_owner, m_date ? 1 : 5);
        SetState(96);
        // Run to the founder; a crowd member then turns to face it.
        if (founder != nullptr && founder != m_owner) {
            if (auto* run = static_cast<AIChip_RunToEntity*>(CreateAIChipRunToEntity())) {
                run->Begin(founder, 0x7000000, 1.2f, 10.0f, 0);
                StoryPushChip(this, run);
                return kAIChipRunning;
            }
        }
        [[fallthrough]];
    case 96:
        SetState(109);
        // A date does not turn here; its founder turns toward it instead.
        if (!m_date && founder != nullptr && founder != m_owner && StoryPushChip(this, GatherTurnToward(founder)))
            return kAIChipRunning;
        [[fallthrough]];
    case 109:
        if (m_owner != nullptr && (m_owner->m_statusWord & kGatherBusy) != 0) return kAIChipRunning;
        // At the founder's side: the crowd member shrinks to the gathering's size again, both take the
        // gathering's group.
        if (m_owner != nullptr) {
            ReactBody& body = GetReactBody();
            if (!m_date) body.SetCollisionSize(m_owner, 0.1f);
            body.SetCollisionGroup(m_owner, 0xe000);
            if (!m_date) body.SetCollisionMask(m_owner, m_owner->GetId());
        }
        if (m_date) {
            // This brings the founder's m_ready to 0 and lets it form the couple, so it must wait
            // until the walker is in place and no longer held.
            GatherTell(m_observer, kTeamDateEventReady);
        } else if (auto* idle = static_cast<AIChip_RandomIdle*>(CreateAIChipRandomIdle())) {
            idle->UseFullList();
            StoryStartChild(idle, &m_child);
        }
        SetState(127);
        [[fallthrough]];
    default:
        break;
    }
    // A crowd's formed event can arrive during the run. The count is then already 0 here and the
    // member moves on in the same step in which it settles.
    if (m_waiting > 0) return kAIChipRunning;
    const GatherTeam w = GatherWords(m_observer);
    CActionTeam* teams = GetTeamAction();
    TeamSubjectBase* formed = teams != nullptr && w.next != nullptr ? teams->FindTeam(uint32_t(*w.next)) : nullptr;
    // Waits until somebody stands in the new team, so a member does not enter an empty one.
    if (formed == nullptr || formed->GetObserverCount() < 1) return kAIChipRunning;
    AIChip::Abandon(&m_child);
    if (m_date) {
        if (auto* member = static_cast<AIChip_CoupleMember*>(CreateAIChipCoupleMember())) {
            // Only the couple chip needs the heading; a group member gets just the id of the new
            // team.
            member->Begin(int32_t(formed->m_id), m_heading);
            AIChipRunner::AddPendingAppend(member);
        }
    } else if (auto* member = static_cast<AIChip_GroupMember*>(CreateAIChipGroupMember())) {
        member->Begin(int32_t(formed->m_id));
        AIChipRunner::AddPendingAppend(member);
    }
    AIChipRunner::SetCurrentOwner(m_owner);
    return kAIChipDone;
}

// Sends no event, unlike the leader's Exit. The observer may already be gone when the leader left
// first.
void AIChip_InterestGatherMember::Exit() {
    if (m_owner != nullptr) {
        m_owner->m_statusWord &= ~kGatherWalkerFlags;
        m_owner->SetFlags(m_owner->GetFlags() & ~kGatherEngaged);
        GatherRelease(m_owner);
    }
    LeaveTeam(m_observer);
}
