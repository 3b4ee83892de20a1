#include "src/wanderer/interest_chip.h"

#include "src/human.h"
#include "src/wanderer/interest_gather_chips.h"
#include "src/wanderer/interest_manager.h"
#include "src/wanderer/team_action.h"

AIChip* CreateAIChipInterestBase() { return CreateAIChipOfKind<AIChip_InterestBase>(kAIChipKindInterestBase); }
AIChip* CreateAIChipInterestAvoid() { return CreateAIChipOfKind<AIChip_InterestAvoid>(kAIChipKindInterestAvoid); }
AIChip* CreateAIChipInterestLine() { return CreateAIChipOfKind<AIChip_InterestLine>(kAIChipKindInterestLine); }

namespace {

// A walker taken for a scene carries 251 in bits 16-23 of its id.
bool InterestChipIsSceneWalker(const Human* human) { return human != nullptr && ((human->GetId() >> 16) & 0xFF) == 251; }

}  // namespace

// ---- base

AIChip_InterestBase::~AIChip_InterestBase() {
    if (m_interest != nullptr) m_interest->RemoveGoneCallback(this);
}

void AIChip_InterestBase::OnInterestGone(void* self) {
    auto* chip = static_cast<AIChip_InterestBase*>(self);
    chip->m_interestGone = 1;
    chip->m_interest = nullptr;
}

void AIChip_InterestBase::Begin(Interest* interest, int32_t kind, float radius, int32_t teamId, int32_t walkToPoint,
                                int32_t returnAfter, int32_t extra) {
    m_interest = interest;
    m_interestKind = kind;
    m_radius = radius;
    m_teamId = teamId;
    m_walkToPoint = uint8_t(walkToPoint != 0);
    m_returnAfter = uint8_t(returnAfter != 0);
    m_extra = uint8_t(extra != 0);
    m_interestGone = 0;
    m_placeTaken = 0;
    if (m_owner != nullptr) {
        m_startPosition = m_owner->m_storedPosition;
        m_startHeading = m_owner->GetAngle();
        if (kind == 7 || kind == 8 || kind == 11 || kind == 12) m_owner->SetFlags(m_owner->GetFlags() | kEntityFlagEngaged);
        m_owner->m_statusWord |= kWalkerInterested;
    }
    if (interest != nullptr) interest->AddGoneCallback(&AIChip_InterestBase::OnInterestGone, this);
    m_reserving = 1;
}

int32_t AIChip_InterestBase::Update() {
    if (State() == kAIChipStateBegin) {
        if (m_interest == nullptr || m_interest->Occupy(m_owner) == 0) return kAIChipDone;
        m_placeTaken = 1;
        // Minimal for now: the walk to the spot is not built; the kind's chip starts at once where it exists
        // (the gathering chips of dates and crowds), the other kinds hold their place.
        AIChip* kindChip = nullptr;
        switch (m_interestKind) {
        case 7:
            if (auto* c = static_cast<AIChip_InterestGatherLeader*>(CreateAIChipInterestDateLeader()))
                c->BeginDate(m_teamId, m_interest->m_spot, m_interest->m_heading), kindChip = c;
            break;
        case 8:
            if (auto* c = static_cast<AIChip_InterestGatherLeader*>(CreateAIChipInterestCrowdLeader()))
                c->BeginCrowd(m_teamId, m_interest->m_capacity), kindChip = c;
            break;
        case 11:
            if (auto* c = static_cast<AIChip_InterestGatherMember*>(CreateAIChipInterestDateMember()))
                c->BeginDate(m_teamId, m_interest->m_heading), kindChip = c;
            break;
        case 12:
            if (auto* c = static_cast<AIChip_InterestGatherMember*>(CreateAIChipInterestCrowdMember()))
                c->BeginCrowd(m_teamId), kindChip = c;
            break;
        default: break;
        }
        if (kindChip != nullptr) {
            m_reserving = 0;
            kindChip->m_handle = &m_child;
            m_child.chip = kindChip;
            m_child.result = kAIChipBegun;
            AIChipRunner::AddPendingChild(kindChip);
        }
        SetState(312);
    }
    if (m_interestGone != 0) {
        AIChip::Abandon(&m_child);
        if (InterestChipIsSceneWalker(m_owner)) m_owner->SetFlags(m_owner->GetFlags() & ~kEntityFlagEngaged);
        return kAIChipDone;
    }
    // The kind's chip ended: finished (the walk back is not built yet).
    if (m_child.result > kAIChipDelayed && m_child.result != kAIChipNotStarted) return kAIChipDone;
    return kAIChipRunning;
}

void AIChip_InterestBase::Exit() {
    if (m_reserving != 0 && (m_interestKind == 7 || m_interestKind == 8)) {
        // The founder leaves before its gathering formed: the gathering ends with it.
        if (CActionTeam* teams = GetTeamAction()) {
            if (m_interestKind == 7) {
                if (TeamDate* date = teams->Find<TeamDate>(m_teamId)) {
                    date->m_event = 4;
                    date->NotifyAll(nullptr);
                    teams->Remove(date);
                }
            } else if (TeamCrowd* crowd = teams->Find<TeamCrowd>(m_teamId)) {
                crowd->m_event = 3;
                crowd->NotifyAll(nullptr);
                teams->Remove(crowd);
            }
        }
    }
    if (InterestChipIsSceneWalker(m_owner)) m_owner->SetFlags(m_owner->GetFlags() & ~kEntityFlagEngaged);
    if (m_interestGone == 0 && m_interest != nullptr) {
        m_interest->RemoveGoneCallback(this);
        if (m_placeTaken != 0) m_interest->Release(m_owner);
        m_interest = nullptr;
    }
    if (m_owner != nullptr) m_owner->m_statusWord &= ~kWalkerInterested;
}

// ---- queue

AIChip_InterestLine::~AIChip_InterestLine() {
    if (m_interest != nullptr) m_interest->RemoveGoneCallback(this);
    LeaveTeam(m_observer);
}

void AIChip_InterestLine::OnInterestGone(void* self) { static_cast<AIChip_InterestLine*>(self)->m_interest = nullptr; }

void AIChip_InterestLine::Begin(InterestLine* interest, Entity* ahead, int32_t teamId, int32_t isHead) {
    m_interest = interest;
    m_ahead = ahead;
    m_teamId = teamId;
    m_isHead = isHead;
    if (teamId != -1)
        if (CActionTeam* teams = GetTeamAction()) m_observer = teams->JoinTeam<TeamLine>(m_owner, teamId);
    if (interest != nullptr) interest->AddGoneCallback(&AIChip_InterestLine::OnInterestGone, this);
    if (m_owner != nullptr) {
        m_owner->SetFlags(m_owner->GetFlags() | kEntityFlagEngaged);
        m_owner->m_statusWord |= kWalkerInterested | 0x200;
    }
}

void AIChip_InterestLine::Exit() {
    if (m_interest != nullptr) {
        m_interest->RemoveGoneCallback(this);
        m_interest->Release(m_owner);
        m_interest->RemoveFromQueue(m_owner);
        m_interest = nullptr;
    }
    if (m_owner != nullptr) {
        m_owner->SetFlags(m_owner->GetFlags() & ~kEntityFlagEngaged);
        m_owner->m_statusWord &= ~(kWalkerInterested | 0x200u);
    }
    LeaveTeam(m_observer);
}

// ---- avoid

AIChip_InterestAvoid::~AIChip_InterestAvoid() {
    if (m_interest != nullptr) m_interest->RemoveGoneCallback(this);
}

void AIChip_InterestAvoid::OnInterestGone(void* self) { static_cast<AIChip_InterestAvoid*>(self)->m_interest = nullptr; }

void AIChip_InterestAvoid::Begin(Interest* interest) {
    m_interest = interest;
    if (interest != nullptr) interest->AddGoneCallback(&AIChip_InterestAvoid::OnInterestGone, this);
}
