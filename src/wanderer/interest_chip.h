// The chips an interest gives the passers-by it draws: the base chip (takes a place, stays while the
// interest lives, gives the place back), the queue chip and the chip that walks around an avoided spot.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/wanderer/ai_chip.h"

class Interest;
class InterestLine;
class TeamObserverBase;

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

private:
    static void OnInterestGone(void* self);
};

// The queue chip. Minimal for now: it keeps its set-up, its team membership and its place in the queue,
// and lets them go when it ends.
class AIChip_InterestLine : public AIChip {
public:
    ~AIChip_InterestLine() override;
    void Begin(InterestLine* interest, Entity* ahead, int32_t teamId, int32_t isHead);
    int32_t Update() override { return m_interest != nullptr ? kAIChipRunning : kAIChipDone; }
    void Exit() override;

    InterestLine* m_interest = nullptr;
    Entity* m_ahead = nullptr;
    int32_t m_teamId = -1;
    int32_t m_isHead = 0;
    TeamObserverBase* m_observer = nullptr;

private:
    static void OnInterestGone(void* self);
};

// The chip that walks around an avoided spot. Minimal for now: it keeps its interest and ends.
class AIChip_InterestAvoid : public AIChip {
public:
    ~AIChip_InterestAvoid() override;
    void Begin(Interest* interest);
    Interest* m_interest = nullptr;

private:
    static void OnInterestGone(void* self);
};

AIChip* CreateAIChipInterestBase();
AIChip* CreateAIChipInterestAvoid();
AIChip* CreateAIChipInterestLine();
