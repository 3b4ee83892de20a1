/*
 * Runs a street check-up as two chips on two people, plus an idle officer, a prowling one and a
 * single look-around action. The officer creates a team, picks a passer-by and gives that person
 * the questioned chip with the team id. From then on they talk through the team: one side writes
 * m_event and notifies, and the other's callback stores a flag or mode that a later Update acts
 * on. Come, arrived, answer and go follow in that order. A chip that pushes another in front of
 * itself also sets the state at which it resumes.
 */
#include "src/wanderer/police_chips.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "src/action/action_manager.h"
#include "src/entity/translator.h"
#include "src/msg/placement_set.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/animal_chip_common.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/display_chips.h"
#include "src/wanderer/navigator.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/story_chip_start.h"
#include "src/wanderer/team_action.h"
#include "src/wanderer/walk_path.h"
#include "src/wanderer/walk_point.h"
#include "src/wanderer/wander_chips.h"

AIChip* CreateAIChipPoliceCheckupQuestioned() {
    return CreateAIChipOfKind<AIChip_PoliceCheckup_Questioned>(kAIChipKindPoliceCheckupQuestioned);
}
AIChip* CreateAIChipOneAction() { return CreateAIChipOfKind<AIChip_OneAction>(kAIChipKindOneAction); }

AIChip* MakePoliceHeadSign(int32_t sign) {
    auto* chip = static_cast<AIChip_DispHeadSign*>(CreateAIChipDispHeadSign());
    if (chip != nullptr) chip->Begin(sign);
    return chip;
}

// The table is built on the first call and shared by all callers. Its entries may be null, so
// AIChip_PoliceIdle tests them before use.
PoliceChipHooks& GetPoliceChipHooks() {
    static PoliceChipHooks hooks;
    return hooks;
}

namespace {

// Resume points of the officer, the questioned passer-by, the idle officer, the prowl and the one action.
constexpr uint32_t kPoliceSearch = 173;
// This state, kPoliceSearch and the begin state have no case of their own in Update; all three
// fall through to the search for a passer-by.
constexpr uint32_t kPoliceSearching = 137;
constexpr uint32_t kPoliceCall = 145;
constexpr uint32_t kPoliceCalling = 150;
constexpr uint32_t kPoliceWaitArrival = 153;
constexpr uint32_t kPoliceQuestion = 155;
constexpr uint32_t kPoliceQuestioning = 157;
constexpr uint32_t kPoliceRelease = 161;
constexpr uint32_t kPolicePause = 168;
constexpr uint32_t kQuestionedDispatch = 123;
constexpr uint32_t kQuestionedTurned = 89;
constexpr uint32_t kQuestionedComing = 90;
constexpr uint32_t kQuestionedWalked = 101;
constexpr uint32_t kQuestionedFaced = 102;
constexpr uint32_t kPoliceIdleRunning = 54;
constexpr uint32_t kProwlWalking = 126;
constexpr uint32_t kProwlLookedAround = 116;
constexpr uint32_t kOneActionPlaying = 64;
constexpr uint32_t kOneActionDone = 68;

CActionTeam* PoliceTeams() { return GetTeamAction(); }

// A team already marked as removed reads as null, the same as no membership, so callers have to
// test the result each time and not keep it between updates.
TeamPoliceCheckup* PoliceTeamOf(const CommuPoliceCheckup* observer) {
    return observer != nullptr && observer->m_subject != nullptr && !observer->m_subject->IsRemoved()
               ? static_cast<TeamPoliceCheckup*>(observer->m_subject)
               : nullptr;
}

void PoliceSetEngaged(Human* h, bool on) { StreetSetEntityFlags(h, kEntityFlagEngaged, on); }

// Pushes a turn toward an entity in front of the chip.
void PolicePushTurn(AIChip* self, Entity* target, int32_t style) {
    // When no turn chip can be made nothing is pushed, and the caller simply goes on with the
    // state it sets next.
    if (auto* turn = static_cast<AIChip_Turn*>(CreateAIChipTurn())) {
        turn->BeginToEntity(target, style);
        StoryPushChip(self, turn);
    }
}

// The prowl's edge-entered body: forwards the edge to its chip.
struct PoliceProwlEdgeBody final : NavigatorEdgeCallback {
    explicit PoliceProwlEdgeBody(AIChip_Prowl* c) : chip(c) {}
    void Invoke(PathEdge* edge) override { chip->OnPathEdge(edge); }
    // Not owned. The chip owns the navigator and the navigator owns this body, so the pointer
    // holds as long as the body exists.
    AIChip_Prowl* chip;
};

}  // namespace

// ---- the officer's check-up

AIChip_PoliceCheckup::~AIChip_PoliceCheckup() {
    // The team callback carries a pointer to this chip, so a chip destroyed while still a member
    // must leave the team here.
    if (m_observer != nullptr) LeaveTeam(m_observer);
}

void AIChip_PoliceCheckup::Begin(float radius) {
    m_set = 1;
    ReactBody& body = GetReactBody();
    if (CActionTeam* teams = PoliceTeams()) {
        if (auto* team = teams->CreateTeam<TeamPoliceCheckup>(2, false)) {
            m_teamId = team->m_id;
            m_observer = teams->JoinTeam<TeamPoliceCheckup>(m_owner, int32_t(team->m_id));
            // The questioned chip finds the officer through this pointer, so it must be set before
            // anyone is called over.
            team->m_pointer = m_owner;
            if (m_observer != nullptr) m_observer->AddCallback(&AIChip_PoliceCheckup::OnTeamEvent, this);
        }
    }
    m_waiting = 1;
    StreetSetWalkerFlags(m_owner, kPoliceWalkerFlag, true);
    PoliceSetEngaged(m_owner, true);
    body.SetGroundCollision(m_owner, true);
    m_radius = radius;
}

// Only the arrival matters to the officer; the events he sends himself change nothing here.
void AIChip_PoliceCheckup::OnTeamEvent(void* self, TeamSubjectBase* team) {
    if (static_cast<TeamPoliceCheckup*>(team)->m_event == kPoliceEventArrived)
        static_cast<AIChip_PoliceCheckup*>(self)->m_waiting = 0;
}

// The order counts: the event goes out while the membership still leads to the team, then the
// officer leaves, and only then is the team removed. The passer-by is thereby told to walk on
// instead of waiting for an officer who is gone.
void AIChip_PoliceCheckup::Exit() {
    if (m_observer != nullptr) {
        if (TeamPoliceCheckup* team = PoliceTeamOf(m_observer)) {
            team->m_event = kPoliceEventOfficerGone;
            team->NotifyOthers(m_observer);
        }
        LeaveTeam(m_observer);
    }
    if (CActionTeam* teams = PoliceTeams(); teams != nullptr && m_teamId != 0xFFFFFFFFu) teams->RemoveById(m_teamId);
    m_teamId = 0xFFFFFFFFu;
    PoliceSetEngaged(m_owner, false);
    GetReactBody().SetGroundCollision(m_owner, true);
}

void AIChip_PoliceCheckup::Notify(int32_t event) {
    TeamPoliceCheckup* team = PoliceTeamOf(m_observer);
    if (team == nullptr) return;
    team->m_event = event;
    team->NotifyOthers(nullptr);
    // The other members' callbacks have just run, so the officer is made the current owner again
    // before he creates further chips.
    AIChipRunner::SetCurrentOwner(m_owner);
}

// Returns the first fitting person in the query's order, not the nearest. The one questioned last
// is skipped, so nobody is stopped twice in a row; if he is the only one around, the result is
// null and the search goes on.
Human* AIChip_PoliceCheckup::ChoosePasserBy() {
    auto* wanderers = GetWandererManager();
    if (wanderers == nullptr || m_owner == nullptr) return nullptr;
    const EntityVec4 here = StreetPositionOf(m_owner);
    const Entity* last = m_lastQuestioned.get();
    wanderers->FindWanderingNear(here, m_radius);
    for (Human* h : wanderers->TakeQueryList()) {
        if (h == m_owner || h == last) continue;
        const EntityVec4 there = StreetPositionOf(h);
        if (StreetDistance2(here, there) > m_radius * m_radius) continue;
        // The absolute value makes the limit hold to the left and the right of the officer's
        // heading, so people behind him can be passed over.
        if (std::abs(SignedAngleTo(there, here, m_owner->GetAngle())) >= kPoliceChosenAngle) continue;
        return h;
    }
    return nullptr;
}

void AIChip_PoliceCheckup::StartPause() {
    StreetPlay(this, kPoliceLookAroundMotion);
    // The remainder adds 0 to kPolicePauseSpread - 1 steps to the fixed part.
    m_delay = kPolicePauseSteps + Random15() % kPolicePauseSpread;
    SetState(kPolicePause);
}

int32_t AIChip_PoliceCheckup::Update() {
    if (m_set == 0 && m_begun) {
        float radius = 0.0f;
        // The setup word holds the float's bits, not a whole number: 0x41200000 is a radius of
        // 10.0. A cast would turn it into about 1.09 billion.
        std::memcpy(&radius, &m_setup.w[0], 4);
        Begin(radius);
    }
    Human* officer = m_owner;
    switch (State()) {
    case kPoliceCall:
        // The passer-by joined the team when he was chosen, before the officer's turn, so he is
        // there to receive this event.
        Notify(kPoliceEventCome);
        StreetPlay(this, kPoliceCallMotion);
        SetState(kPoliceCalling);
        return kAIChipRunning;
    case kPoliceCalling:
        if (StreetMayLeave(this)) {
            StreetPlay(this, kPoliceAfterCallMotion);
            SetState(kPoliceWaitArrival);
        }
        return kAIChipRunning;
    case kPoliceWaitArrival:
        // OnTeamEvent clears m_waiting once the passer-by has walked up and turned to face the
        // officer.
        if (m_waiting != 0) return kAIChipRunning;
        PolicePushTurn(this, m_questioned.get(), 2);
        SetState(kPoliceQuestion);
        return kAIChipRunning;
    case kPoliceQuestion:
        StreetPlayEntry(this, kPoliceQuestionEntry);
        SetState(kPoliceQuestioning);
        return kAIChipRunning;
    case kPoliceQuestioning:
        if (!StreetMayLeave(this)) return kAIChipRunning;
        Notify(kPoliceEventAnswer);
        m_delay = kPoliceQuestionSteps;
        SetState(kPoliceRelease);
        return kAIChipRunning;
    case kPoliceRelease:
        Notify(kPoliceEventGo);
        StartPause();
        return kAIChipRunning;
    case kPolicePause:
        // Prepares the next round: without setting this again, the next check-up would not wait
        // for its passer-by. m_lastQuestioned is kept on purpose, since the search needs it.
        m_waiting = 1;
        m_questioned.reset(nullptr);
        SetState(kPoliceSearch);
        return kAIChipRunning;
    default:
        break;
    }
    // Searching.
    Human* chosen = ChoosePasserBy();
    if (chosen == nullptr) {
        SetState(kPoliceSearching);
        return kAIChipRunning;
    }
    m_questioned.reset(chosen);
    m_lastQuestioned.reset(chosen);
    // Tested before the passer-by is touched, so he does not lose his current chips to a check-up
    // that has no team.
    if (PoliceTeamOf(m_observer) == nullptr) {
        StartPause();
        return kAIChipRunning;
    }
    // The passer-by's chips are made while he is the current owner; the officer's own turn after he is
    // again.
    AIChipRunner::SetCurrentOwner(chosen);
    if (WandererTranslator* t = EnsureWandererTranslator(chosen)) t->Release();
    // Set again after the release, because the new chip takes its owner from the current one and
    // its Begin already uses m_owner to join the team.
    AIChipRunner::SetCurrentOwner(chosen);
    if (auto* q = static_cast<AIChip_PoliceCheckup_Questioned*>(CreateAIChipPoliceCheckupQuestioned())) {
        q->Begin(m_teamId);
        chosen->StartAIChip(q);
    }
    AIChipRunner::SetCurrentOwner(officer);
    PolicePushTurn(this, chosen, 0);
    SetState(kPoliceCall);
    return kAIChipRunning;
}

// ---- the questioned passer-by

AIChip_PoliceCheckup_Questioned::~AIChip_PoliceCheckup_Questioned() {
    if (m_observer != nullptr) LeaveTeam(m_observer);
}

void AIChip_PoliceCheckup_Questioned::Begin(uint32_t teamId) {
    if (CActionTeam* teams = PoliceTeams()) {
        m_observer = teams->JoinTeam<TeamPoliceCheckup>(m_owner, int32_t(teamId));
        if (m_observer != nullptr) m_observer->AddCallback(&AIChip_PoliceCheckup_Questioned::OnTeamEvent, this);
    }
    m_meetingPoint = EntityVec4{};
    // Mode 4 means nothing to do: Update idles until a team event sets another mode.
    m_mode = 4;
    PoliceSetEngaged(m_owner, true);
    StreetSetWalkerFlags(m_owner, kPoliceWalkerFlag, true);
    GetReactBody().SetGroundCollision(m_owner, true);
}

// Stores only a mode and leaves the work to Update, so no chips are created in the middle of the
// sender's notification. Release by the officer and his disappearance end the same way, in mode 3.
void AIChip_PoliceCheckup_Questioned::OnTeamEvent(void* self, TeamSubjectBase* team) {
    auto* chip = static_cast<AIChip_PoliceCheckup_Questioned*>(self);
    switch (static_cast<TeamPoliceCheckup*>(team)->m_event) {
    case kPoliceEventCome: chip->m_mode = 0; break;
    case kPoliceEventAnswer: chip->m_mode = 2; break;
    case kPoliceEventGo:
    case kPoliceEventOfficerGone: chip->m_mode = 3; break;
    default: break;
    }
}

void AIChip_PoliceCheckup_Questioned::Exit() {
    if (m_observer != nullptr) LeaveTeam(m_observer);
    m_mode = 4;
    PoliceSetEngaged(m_owner, false);
    GetReactBody().SetGroundCollision(m_owner, false);
}

// Null once the team is gone, even if the officer himself still exists.
Human* AIChip_PoliceCheckup_Questioned::Officer() const {
    TeamPoliceCheckup* team = PoliceTeamOf(m_observer);
    return team != nullptr ? static_cast<Human*>(team->m_pointer) : nullptr;
}

// The first switch finishes steps already begun, and the second starts the step that m_mode asks
// for. A normal run is mode 0 (turn to the officer, play the come motion), mode 1 (walk over,
// turn, report arrival), mode 4 (wait), mode 2 (answer), mode 4 again and mode 3 (leave).
int32_t AIChip_PoliceCheckup_Questioned::Update() {
    switch (State()) {
    case kQuestionedTurned:
        StreetPlay(this, kPoliceComeMotion);
        SetState(kQuestionedComing);
        return kAIChipRunning;
    case kQuestionedComing:
        if (!StreetMayLeave(this)) return kAIChipRunning;
        // Breaks out instead of returning, so the walk to the officer starts in this same update.
        m_mode = 1;
        SetState(kQuestionedDispatch);
        break;
    case kQuestionedWalked:
        PolicePushTurn(this, Officer(), 0);
        SetState(kQuestionedFaced);
        return kAIChipRunning;
    case kQuestionedFaced:
        if (TeamPoliceCheckup* team = PoliceTeamOf(m_observer)) {
            // Sent only after the turn, so the officer does not start his question while the
            // passer-by is still moving.
            team->m_event = kPoliceEventArrived;
            team->NotifyOthers(m_observer);
        }
        m_mode = 4;
        SetState(kQuestionedDispatch);
        return kAIChipRunning;
    default:
        break;
    }
    SetState(kQuestionedDispatch);
    switch (m_mode) {
    case 0:
    case 1: {
        // A membership whose team is gone (the officer left) ends the passer-by's part.
        Human* officer = Officer();
        if (officer == nullptr) return kAIChipDone;
        if (m_mode == 0) {
            PolicePushTurn(this, officer, 0);
            SetState(kQuestionedTurned);
            return kAIChipRunning;
        }
        EntityVec4 front = officer->GetHeadingDir0();
        const float len = std::sqrt(front.x * front.x + front.y * front.y + front.z * front.z);
        if (len > 0.0f) front = EntityVec4{front.x / len, front.y / len, front.z / len, 0};
        const EntityVec4 at = StreetPositionOf(officer);
        // The meeting point lies one unit ahead of the officer: at (10, 0, 5) with heading (0, 0,
        // 1) it is (10, 0, 6). With the arrival radius of 0.5 the passer-by ends up roughly 0.5 to
        // 1.5 units from him.
        m_meetingPoint = EntityVec4{at.x + front.x, at.y + front.y, at.z + front.z, 1.0f};
        if (auto* walk = static_cast<AIChip_AimAtPos*>(CreateAIChipAimAtPos())) {
            AimParams params = AimParamsTo(m_meetingPoint);
            params.arrivalRadius = 0.5f;
            params.sightDistance = 10.0f;
            params.pathGroup = kDefaultPathGroupId;
            params.speed = 0.8f;
            params.walkValueA = params.walkValueB = params.keepFullSpeed = 0;
            params.shortcuts = 1;
            params.noFinalLineTest = 0;
            walk->BeginDefault(params, nullptr);
            StoryPushChip(this, walk);
        }
        SetState(kQuestionedWalked);
        return kAIChipRunning;
    }
    case 2:
        StreetPlayEntry(this, kPoliceAnswerEntry);
        // Without this the answer would start afresh on every update.
        m_mode = 4;
        return kAIChipRunning;
    case 3:
        if (auto* walk = static_cast<AIChip_Wandering*>(CreateAIChipWandering())) {
            walk->BeginWithRandomOffset();
            // Queued before this chip reports that it is done, so the passer-by has a walk to go
            // on with afterwards.
            AIChipRunner::AddPendingAppend(walk);
        }
        m_mode = 4;
        return kAIChipDone;
    default:
        return kAIChipRunning;
    }
}

// ---- the idle officer

void AIChip_PoliceIdle::Begin() {
    m_set = 1;
    PoliceSetEngaged(m_owner, true);
}

void AIChip_PoliceIdle::Exit() { PoliceSetEngaged(m_owner, false); }

int32_t AIChip_PoliceIdle::Update() {
    // All the work happens in the first update; after that the chip only stays alive for its
    // children.
    if (State() != kAIChipStateBegin) return kAIChipRunning;
    if (m_set == 0) Begin();
    if (StoryChipHooks& story = GetStoryChipHooks(); story.createMapIcon != nullptr)
        StoryStartChild(story.createMapIcon(kPoliceMapIcon, kPoliceOwnHeading));
    if (PoliceChipHooks& police = GetPoliceChipHooks(); police.createHeadSign != nullptr)
        StoryStartChild(police.createHeadSign(0));
    SetState(kPoliceIdleRunning);
    return kAIChipRunning;
}

// ---- the prowl

const char* PoliceNodeName(const PathNode* node) {
    const PlacementRecord* record = node != nullptr ? node->GetPlacementRecord() : nullptr;
    size_t size = 0;
    const uint8_t* payload = GetRecordPayload(record, &size);
    // 0x18 is the end of the four-byte field at 0x14, so a shorter payload cannot hold the offset.
    if (payload == nullptr || size < 0x18) return nullptr;
    int32_t offset = 0;
    std::memcpy(&offset, payload + 0x14, 4);
    if (offset == 0) return nullptr;
    const uint8_t* text = ResolvePayloadOffset(record, 0x14, 1);
    if (text == nullptr) return nullptr;
    const uint8_t* end = record->header + record->extent;
    // The terminator has to lie inside the record's extent, which lets the caller use strcmp
    // without reading past it.
    for (const uint8_t* p = text; p < end; ++p)
        if (*p == 0) return reinterpret_cast<const char*>(text);
    return nullptr;
}

AIChip_Prowl::~AIChip_Prowl() { delete m_navigator; }

void AIChip_Prowl::Begin(int32_t pathGroupId) {
    ReactBody& body = GetReactBody();
    m_set = 1;
    m_pathGroupId = pathGroupId;
    StreetSetWalkerFlags(m_owner, kPoliceWalkerFlag, true);
    // Begin may run again on the same chip, and the old navigator goes with its edge body before a
    // new one is made.
    delete m_navigator;
    m_navigator = new WanderingNavigator();
    m_navigator->AddEdgeEnteredCallback(new PoliceProwlEdgeBody(this));
    m_stopCountdown = kProwlKeepWalking;
    body.SetupCollision(m_owner, 7, 0.1f, 0xE000, true);
    body.SetCollisionOn(m_owner, true);
}

void AIChip_Prowl::Exit() {
    GetReactBody().SetCollisionOn(m_owner, false);
    // The navigator owns the edge body, which goes with it.
    delete m_navigator;
    m_navigator = nullptr;
}

void AIChip_Prowl::OnPathEdge(PathEdge* edge) {
    GetReactBody().SetCollisionOn(m_owner, true);
    if (edge == nullptr) return;
    const EntityVec4 here = StreetPositionOf(m_owner);
    PathNode* a = edge->GetEndNode(0);
    PathNode* b = edge->GetEndNode(1);
    PathNode* nearer = b;
    // Equal distances choose b, and a missing node leaves the other one. With both missing, nearer
    // is null and the name lookup returns null as well.
    if (a != nullptr && (b == nullptr || StreetDistance2(a->Position(), here) < StreetDistance2(b->Position(), here))) nearer = a;
    // A node without a record or a name gives no reason to stop.
    const char* name = PoliceNodeName(nearer);
    if (name == nullptr) return;
    // Any name but kProwlWalkOnName asks for a stop. Zero is only a request here; Update pushes
    // the look-around.
    if (std::strcmp(name, kProwlWalkOnName) != 0) m_stopCountdown = 0;
}

int32_t AIChip_Prowl::Update() {
    if (m_set == 0 && m_begun) Begin(int32_t(m_setup.w[0]));
    switch (State()) {
    case kAIChipStateBegin:
        // The path walk of the group on the prowl's navigator, whose edge notices make the officer stop.
        if (auto* walk = static_cast<AIChip_WalkOnPath*>(CreateAIChipWalkOnPath())) {
            walk->BeginInGroup(uint32_t(m_pathGroupId), m_navigator, 0.0f, nullptr, 1.0f);
            StoryStartChild(walk);
        }
        SetState(kProwlWalking);
        return kAIChipRunning;
    case kProwlLookedAround:
        // Must be set again before walking on, or the next update would stop him at once.
        m_stopCountdown = kProwlKeepWalking;
        SetState(kProwlWalking);
        return kAIChipRunning;
    default:
        break;
    }
    if (m_stopCountdown != 0) return kAIChipRunning;
    // The look-around is pushed in front of the prowl, which resumes at kProwlLookedAround when it
    // is over.
    if (auto* look = static_cast<AIChip_OneAction*>(CreateAIChipOneAction())) {
        look->Begin(0);
        StoryPushChip(this, look);
    }
    SetState(kProwlLookedAround);
    return kAIChipRunning;
}

// ---- one action

int32_t AIChip_OneAction::Update() {
    if (State() == kOneActionPlaying) {
        if (!StreetMayLeave(this)) return kAIChipRunning;
        // Falls through to the last line, so the chip ends in the same update in which its motion
        // may be left.
        m_mode = 2;
        SetState(kOneActionDone);
    }
    if (m_mode == 0) {
        StreetPlay(this, kPoliceLookAroundMotion);
        SetState(kOneActionPlaying);
        return kAIChipRunning;
    }
    return m_mode == 2 ? kAIChipDone : kAIChipRunning;
}
