// The chips of a crowd or a date gathering at an interest: the founder waits for the others to arrive, then
// forms the walking group (crowd) or the couple (date) and hands its walker to the group or couple leader;
// each arriving member hands its walker to the group or couple member chip once the new team has a leader.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/wanderer/ai_chip.h"

class TeamObserverBase;
class TeamSubjectBase;

constexpr uint16_t kAIChipKindInterestDateLeader = 86;
constexpr uint16_t kAIChipKindInterestDateMember = 87;
constexpr uint16_t kAIChipKindInterestCrowdLeader = 88;
constexpr uint16_t kAIChipKindInterestCrowdMember = 89;
// Events of the gathering teams.
constexpr int32_t kTeamCrowdEventArrived = 1;
constexpr int32_t kTeamCrowdEventGroupFormed = 2;
constexpr int32_t kTeamCrowdEventLeaderLeft = 3;
constexpr int32_t kTeamDateEventArrived = 1;
constexpr int32_t kTeamDateEventReady = 2;
constexpr int32_t kTeamDateEventCoupleFormed = 3;
constexpr int32_t kTeamDateEventLeaderLeft = 4;

// The founder of a crowd (kind 8) or a date (kind 7).
class AIChip_InterestGatherLeader : public AIChip {
public:
    ~AIChip_InterestGatherLeader() override;
    // The crowd leader's set-up (the team and the number of places) and the date leader's (the team, with the
    // place and the heading the couple starts to).
    void Begin(int32_t teamId, int32_t capacity);
    void Begin(int32_t teamId, const EntityVec4& position, int32_t heading);
    int32_t Update() override;
    void Exit() override;

    bool m_date = false;
    TeamObserverBase* m_observer = nullptr;
    int32_t m_capacity = 0;
    int32_t m_remaining = 0;  // crowd: members still to arrive; date: the member's arrival
    int32_t m_ready = 0;      // date: the member is ready
    int32_t m_memberArrived = 0;
    int32_t m_formedTeamId = -1;
    EntityVec4 m_position;
    int32_t m_heading = 0;
    AIChipHandle m_child;  // the idle while waiting

private:
    // Restarts the waiting idle: the short list before anyone arrived, the full list after.
    void StartIdle(bool shortList);
    // The team's first member other than this walker (the one to face).
    Human* Arrival() const;
    static void OnTeamEvent(void* self, TeamSubjectBase* team);
};

// An arriving member of a crowd (kind 12) or a date (kind 11).
class AIChip_InterestGatherMember : public AIChip {
public:
    ~AIChip_InterestGatherMember() override;
    // The crowd member's set-up and the date member's (with the heading it turns to).
    void Begin(int32_t teamId);
    void Begin(int32_t teamId, int32_t heading);
    int32_t Update() override;
    void Exit() override;

    bool m_date = false;
    TeamObserverBase* m_observer = nullptr;
    int32_t m_waiting = 1;
    int32_t m_heading = 0;
    AIChipHandle m_child;  // the idle while waiting

private:
    static void OnTeamEvent(void* self, TeamSubjectBase* team);
};

using AIChip_InterestCrowdLeader = AIChip_InterestGatherLeader;
using AIChip_InterestDateLeader = AIChip_InterestGatherLeader;
using AIChip_InterestCrowdMember = AIChip_InterestGatherMember;
using AIChip_InterestDateMember = AIChip_InterestGatherMember;

AIChip* CreateAIChipInterestCrowdLeader();
AIChip* CreateAIChipInterestCrowdMember();
AIChip* CreateAIChipInterestDateLeader();
AIChip* CreateAIChipInterestDateMember();
