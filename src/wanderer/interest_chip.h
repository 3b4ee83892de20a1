// The chips an interest gives the passers-by it draws: the base chip (takes a place, stays while the
// interest lives, gives the place back), the queue chip and the chip that walks around an avoided spot.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"

class Interest;
class InterestLine;
class TeamObserverBase;
class TeamSubjectBase;

constexpr uint16_t kAIChipKindInterestBase = 77;
constexpr uint16_t kAIChipKindInterestAvoid = 152;
constexpr uint16_t kAIChipKindInterestLine = 155;

class AIChip_InterestBase : public AIChip {
public:
    ~AIChip_InterestBase() override;
    // Tracks the interest, records where the walker was picked up, marks it interested (and engaged for
    // the date and crowd kinds) and holds its place as reserving.
    void Begin(Interest* interest, int32_t kind, float radius, int32_t teamId, int32_t walkToPoint,
               int32_t returnAfter, int32_t extra);
    int32_t Update() override;
    // Dissolves a date or crowd team still reserved, gives the place back and unmarks the walker.
    void Exit() override;

    Interest* m_interest = nullptr;
    EntityVec4 m_startPosition;
    int32_t m_startHeading = 0;
    int32_t m_interestKind = 0;
    float m_radius = 0;
    int32_t m_teamId = -1;
    AIChipHandle m_child;
    AIChipHandle m_second;
    uint8_t m_walkToPoint = 0;
    uint8_t m_interestGone = 0;
    uint8_t m_returnAfter = 0;
    uint8_t m_placeTaken = 0;
    uint8_t m_reserving = 0;
    uint8_t m_extra = 0;
    int32_t m_wait = 0;

private:
    static void OnInterestGone(void* self);
    // Starts the walk to the spot (false: this kind does not walk).
    bool StartApproach();
    // Starts the chip of the interest's kind as the child.
    void StartKindChip();
    // The walk back to where the walker was picked up.
    void StartReturn();
    // Abandons the child and goes to the finish: answers the step's result.
    int32_t Finish();
};

// The queue chip: joins the queue behind the walker ahead (the head at the interest), steps aside while
// the player stands on its spot, and steps up when the walker ahead moves on.
class AIChip_InterestLine : public AIChip {
public:
    ~AIChip_InterestLine() override;
    void Begin(InterestLine* interest, Entity* ahead, int32_t teamId, int32_t isHead);
    int32_t Update() override;
    void Exit() override;
    // Where the walker stands in the queue: the interest for the head, else the distance behind the walker
    // ahead (the head's displaced spot lies in front of the interest).
    EntityVec4 QueueSpot(float behind) const;

    InterestLine* m_interest = nullptr;
    otl::weak_ref<Entity> m_ahead;
    int32_t m_teamId = -1;
    int32_t m_isHead = 0;
    TeamObserverBase* m_observer = nullptr;
    AIChipHandle m_child;
    EntityVec4 m_spot{};
    EntityVec4 m_startPosition{};
    int32_t m_wait = 0;
    uint8_t m_placed = 0;
    uint8_t m_displaced = 0;
    uint8_t m_arrived = 0;

private:
    static void OnInterestGone(void* self);
    static void OnTeamEvent(void* self, TeamSubjectBase* team);
    void StartWalk(const EntityVec4& spot, float radius);
};

// The chip that walks around an avoided spot, waving it off with a parts motion.
class AIChip_InterestAvoid : public AIChip {
public:
    ~AIChip_InterestAvoid() override;
    void Begin(Interest* interest);
    int32_t Update() override;
    void Exit() override;
    // The detour point: the radius to the side of the interest that the walker passes on.
    static EntityVec4 DetourPoint(const EntityVec4& interest, float radius, int32_t heading, int32_t angleToInterest);
    Interest* m_interest = nullptr;
    AIChipHandle m_child;
    AIChipHandle m_parts;

private:
    static void OnInterestGone(void* self);
};

AIChip* CreateAIChipInterestBase();
AIChip* CreateAIChipInterestAvoid();
AIChip* CreateAIChipInterestLine();
