// Walking groups: a leader wanders the path graph and its members keep formation places around it, joined
// through a TeamGroup. Event 0 tells the leader that a member joined; event 7 tells the members that the
// leader is gone, and they walk on alone.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/fighter/spring_float.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"

class CommuGroup;
class TeamSubjectBase;

constexpr uint16_t kAIChipKindGroupLeader = 90;
constexpr uint16_t kAIChipKindGroupMember = 91;
constexpr int32_t kTeamGroupEventJoined = 0;
constexpr int32_t kTeamGroupEventLeaderGone = 7;
constexpr float kGroupGiveUpDistance = 10.0f;
constexpr int32_t kGroupTurnLimit = 1024;

// The place of member k (0 the first after the leader) around a leader at p with heading h: five columns
// (beside, other side, behind, and the two back diagonals), rows 2.0 apart.
EntityVec4 GroupFormationPoint(const EntityVec4& p, int32_t heading, int32_t k);
// The member's walking-speed target for a distance to its place: 1.0 at 0.7, eight times steeper, clamped
// to [0.3, 2.0].
float GroupSpeedTarget(float distance);
// Gives a free owner its walking collision back (GroupFreeCollision), then queues a walking status command
// when the one the chip queued last has run its course (or there is none) and no other chip holds the owner.
void KeepWalkingStatus(AIChip* chip);
// Ground collision off and motion collision on, unless walker flag 0x20000000 or 0x80000 holds the human.
void GroupFreeCollision(Human* owner);
// The leader stands: a chip holds it (walker flag 0x20000000) or it plays its action-set entry 95.
bool GroupLeaderStands(Human* leader);
// The heading step toward a point: the signed difference, clamped to ±1024.
int32_t GroupTurnStep(int32_t heading, int32_t toward);

class AIChip_GroupLeader : public AIChip {
public:
    ~AIChip_GroupLeader() override;
    // Joins the group, frees the human for the streets and remembers how its wandering should start.
    void Begin(int32_t teamId, float lateralOffset, Entity* startTarget);
    int32_t Update() override;
    // Tells the members that the leader is gone, then leaves.
    void Exit() override;

    int32_t m_teamId = -1;
    CommuGroup* m_observer = nullptr;
    float m_lateralOffset = 0;
    // Weak: the walk starts a frame after the set-up, when the start target can be gone.
    otl::weak_ref<Entity> m_startTarget;
    int32_t m_lookFlag = 0;
    Entity* m_lookedAt = nullptr;  // the newcomer the last look went to
    int32_t m_ambientLines = 0;

private:
    static void OnTeamEvent(void* self, TeamSubjectBase* team);
};

class AIChip_GroupMember : public AIChip {
public:
    ~AIChip_GroupMember() override;
    // Joins the group (engaged) and tells the others it joined.
    void Begin(int32_t teamId);
    int32_t Update() override;
    void Exit() override;

    SpringFloat m_speed;
    CommuGroup* m_observer = nullptr;
    int32_t m_turn = 0;         // the heading step of the last follow step
    EntityVec4 m_formation;     // the place of the last follow step
    int32_t m_playingKey = -1;  // the action-set entry last asked for
    float m_lateralOffset = 0;  // of the lone walk after giving up

private:
    static void OnTeamEvent(void* self, TeamSubjectBase* team);
    bool Free() const;
};

AIChip* CreateAIChipGroupLeader();
AIChip* CreateAIChipGroupMember();
