// Battle bystanders: when a street battle starts, the walls that close the battle area are lined with
// onlookers. Spots near both ends of a wall are fitted between the obstacles along it, rows of spots at a
// fixed spacing fill the rest, and each spot gets a passer-by (a walker wandering near it, else a hidden
// spare, else the walker farthest from the player) with an onlooker chip; passers-by that must get out of
// the way first escape instead. Last, every walker still near the player runs away from him.
#pragma once

#include <cstdint>

#include "src/wanderer/battle_escape_chip.h"
#include "src/entity/entity.h"

class AIChip;
class CHumanDraw;
class Human;
class Wall;

// Wall flags: the wall takes no onlookers; its onlookers run the battle-waller loop.
constexpr uint32_t kBystanderWallNoOnlookers = 1u << 30;
constexpr uint32_t kBystanderWallWallers = 1u << 31;
constexpr uint32_t kBystanderObstacleMask = 128;
constexpr uint32_t kBystanderGroundMask = 0xFFFF;
constexpr uint16_t kBystanderAngleStep = 182;
constexpr float kBystanderDepth = 0.7f;
constexpr float kBystanderSpacing = 0.88f;
constexpr float kBystanderNearPlayer = 100.0f;
constexpr float kBystanderEscapeAtOnce = 50.0f;
constexpr uint32_t kBystanderExemptKinds = 0x4u | 0x8u | 0x10u;
constexpr uint32_t kBystanderCarryFlags = 0x800000u | 0x1000000u;
constexpr uint32_t kBystanderOnlookerFlag = 0x4000000u;
constexpr int32_t kBystanderKeptObjectKind = 12;

// A point that a query may not find.
struct BystanderPoint {
    bool found = false;
    EntityVec4 p;
};

// What the set-up asks of neighbours that offer no call for it yet, and the escape chip of the onlooker
// chips, which this code creates but does not hold. Null entries answer with the defaults beside them.
// The walker kind table's attribute word of a kind code (0 outside the table).
uint32_t ReadWalkerKindBits(int32_t kindCode);

// A passer-by taken as an onlooker empties both hands.
void BystanderDropHeldObject(Human* human);
// The kind of the object in the human's first hand (-1 for an empty hand).
int32_t BystanderHeldObjectKind(Human* human);
struct BystanderHooks {
    // Weapons and props lying inside the axis-aligned box (default: the arms-dispose action's count).
    int32_t (*objectsInBox)(const EntityVec4& centre, float halfExtent) = nullptr;
    // The walker kind table's attribute word of a kind code (default: the shared walker kind table).
    uint32_t (*walkerKindBits)(int32_t kindCode) = ReadWalkerKindBits;
    // The model an onlooker made from a spare wears (default: the generic onlooker model of the stage's
    // character preload).
    const char* (*audienceModelName)() = nullptr;
    // Lets go of what the human holds (default: both hands let go).
    void (*dropHeldObject)(Human* human) = BystanderDropHeldObject;
    // The reactive-object kind of what the human holds in its first hand; -1 for nothing (default: the
    // object in hand 0 of the human's hands record).
    int32_t (*heldObjectKind)(Human* human) = BystanderHeldObjectKind;
    // The escape chip: its creator and its two set-ups (default: the battle-escape chip).
    AIChip* (*createEscape)() = MakeEscapeBTLChip;
    void (*beginEscapeToWall)(AIChip* chip, const EntityVec4& escape, const EntityVec4& wallPoint,
                              const EntityVec4& arrivePoint, int32_t wallId, int32_t kind) = BeginEscapeBTLToWall;
    void (*beginEscape)(AIChip* chip, const EntityVec4& escape) = BeginEscapeBTL;
};
BystanderHooks& GetBystanderHooks();

// The escape chip (kind 101), made through the escape hooks; null without them.
AIChip* CreateAIChipEscapeBTL();

// The whole set-up over the battle-area walls; the angle turns by 182 for every spot.
void StartBattleOnlookers(uint16_t* angle);
// The same over a list of walls (the battle-area walls in their order).
void StartBattleOnlookersForWalls(uint16_t* angle, Wall* const* walls, uint64_t count);
void PlaceOnlookersAlongWall(uint16_t* angle, Wall* wall, float depth, float spacing);
// The last spot of the row at which an onlooker was placed.
BystanderPoint PlaceOnlookerRow(uint16_t* angle, const EntityVec4& start, const EntityVec4& end, Wall* wall,
                                float spacing, float radius);
void PlaceWallOnlooker(uint16_t* angle, const EntityVec4& spot, int32_t teamId, const EntityVec4& entry, Wall* wall);
void ScatterWalkersNearPlayer();
BystanderPoint FindRetreatPoint(const EntityVec4& point, float distance, float snapDistance);
// The nearer obstacle along v, seen from o and from o set back by a along s.
BystanderPoint ProbeObstacleAlong(const EntityVec4& o, const EntityVec4& v, float a, const EntityVec4& s);
EntityVec4 FitStandingSpot(const EntityVec4& spot, const EntityVec4& inward, const EntityVec4& outward, Wall* wall);
bool IsOnlookerExempt(const CHumanDraw* draw);
// The first collision point below x (from 2 above to 98 below), or the lower end.
EntityVec4 BystanderGroundPoint(const EntityVec4& x);
