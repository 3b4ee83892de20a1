// Couples and bumping groups. A couple formed at a date walks hand in hand: the leader wanders, the member
// keeps beside it by a speed spring and falls in behind when the way beside is blocked. A bumping group
// walks the path graph in a wedge behind its leader.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/fighter/spring_float.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"

class CommuCouple;
class TeamSubjectBase;

constexpr uint16_t kAIChipKindCoupleLeader = 81;
constexpr uint16_t kAIChipKindCoupleMember = 82;
constexpr int32_t kTeamCoupleEventJoined = 0;
constexpr int32_t kTeamCoupleEventLeaderGone = 7;

// The wedge place of bumping-group member n behind its leader: (lateral, 0, forward).
EntityVec4 ButukariWedgeOffset(int32_t n);

class AIChip_CoupleLeader : public AIChip {
public:
    ~AIChip_CoupleLeader() override;
    void Begin(int32_t coupleId, float lateralOffset, Entity* start, int32_t startHeading);
    int32_t Update() override;
    // Tells the member that the leader is gone (event 7) and leaves the couple.
    void Exit() override;

    int32_t m_coupleId = -1;
    CommuCouple* m_coupleObserver = nullptr;
    int32_t m_startHeading = 0;
    float m_lateralOffset = 0;
    // Weak: the walk starts a frame after the set-up, when the path element can be gone (the walk then
    // starts from the nearest edge).
    otl::weak_ref<Entity> m_start;
    int32_t m_lookRequest = 0;
    int32_t m_ambientLines = 0;

private:
    static void OnTeamEvent(void* self, TeamSubjectBase* team);
};

class AIChip_CoupleMember : public AIChip {
public:
    ~AIChip_CoupleMember() override;
    void Begin(int32_t coupleId, int32_t startHeading);
    int32_t Update() override;
    void Exit() override;

    // Whether another human blocks the way beside the leader (within 1.0 of the probe point 0.7 to the
    // leader's side, or ahead of it beyond a cosine of 0.71).
    bool WayBesideBlocked(Human* leader) const;
    // One follow step toward the leader: false when the member fell more than 10.0 behind.
    bool Follow(Human* leader);

    SpringFloat m_speedSpring;
    CommuCouple* m_coupleObserver = nullptr;
    int32_t m_startHeading = 0;
    AIChipHandle m_close;
    AIChipHandle m_run;
    EntityVec4 m_followPoint;
    int32_t m_turn = 0;

private:
    static void OnTeamEvent(void* self, TeamSubjectBase* team);
};

class AIChip_ButukariLeader : public AIChip {
public:
    static constexpr uint16_t kKind = 21;
    void Begin() {}
    int32_t Update() override;
    AIChipHandle m_walk;
};

class AIChip_ButukariMember : public AIChip {
public:
    static constexpr uint16_t kKind = 22;
    void Begin(int32_t leaderId, int32_t n);
    int32_t Update() override;
    int32_t m_leaderId = 0;
    EntityVec4 m_offset;
    Entity* m_leader = nullptr;
    AIChipHandle m_trace;
};

AIChip* CreateAIChipCoupleLeader();
AIChip* CreateAIChipCoupleMember();
