// The walkers' proximity and reaction step: overlapping walkers are pushed apart, close world objects and
// fighters start reaction chips, and a moving walker plans how to pass the human it would meet first (a
// pass point to one side that the walking chips steer at). WalkerProximityBody is what the step asks of
// bodies and the world beyond the reaction body (speeds, collision radii, the fighters' states and the
// world objects in flight); the default answers from the game, tests install their own.
#pragma once

#include <cstdint>
#include <vector>

#include "src/entity/entity.h"
#include "src/wanderer/wanderer.h"

class Human;
class Fighter;
class Wanderer;

constexpr float kProximityOverlap = 0.6f;
constexpr float kProximityRainOverlap = 1.1f;
constexpr float kProximityPush = 0.2f;
constexpr float kProximityRainPush = 0.1f;
constexpr float kProximityNeighbourRadius = 3.0f;
constexpr float kProximityMeetDistanceSq = 0.58f;
constexpr float kProximityMovingSpeed = 0.01f;
constexpr float kProximityMovingPartner = 0.5f;
constexpr float kProximityCrossingDistanceSq = 2.56f;
constexpr float kProximityProbeLength = 1.25f;
constexpr float kProximityDodgeTime = 0.8f;
constexpr float kProximityDodgeChance = 0.1f;
constexpr float kProximityBumpPush = 0.7f;
constexpr uint32_t kProximityEnemyIdClass = 0x36;

// Walker flags of the step.
constexpr uint32_t kWalkerPushesOthers = 0x800;
constexpr uint32_t kWalkerSideFlip = 0x1000;
constexpr uint32_t kWalkerLightBump = 0x40000;
constexpr uint32_t kWalkerSmallReactions = 0x40000000;
// Placement flag: the walker never dodges.
constexpr uint32_t kPlacementNeverDodges = 0x4000;

// The step's shared record of the earliest predicted meeting of one walker.
struct WalkerAvoidanceRecord {
    EntityVec4 passPoint;
    EntityVec4 passOffset;
    EntityVec4 ownPredicted;
    EntityVec4 partnerPredicted;
    Human* partner = nullptr;
    float time = 3.4028235e38f;
    int32_t side = 0;
    int32_t partnerKind = 0;  // 0 the partner moves, 1 it stands
    int32_t rightOfWay = 0;
    void Reset();
};
WalkerAvoidanceRecord& GetWalkerAvoidanceRecord();

class WalkerProximityBody {
public:
    virtual ~WalkerProximityBody() = default;
    // The locomotion speed K (the motion's locomotion-layer speed times 30 while its second controller
    // layer runs, else 0); the velocity is K times the forward vector.
    virtual float Speed(Human* human);
    virtual float CollisionRadius(Human* human);
    // The lists below are written into a vector of the caller's, emptied first, so that the step can keep
    // one vector from walker to walker.
    // The humans within 3.0 of the walker, in list order (the walker itself left out).
    virtual void Neighbours(Wanderer* walker, std::vector<Human*>& out);
    // The world objects of the weapon and prop action whose state byte has bit 0x10 (in flight), in order.
    virtual void FlyingObjects(std::vector<Entity*>& out);
    // The active fighters from slot 0 on (bit 31 of the active mask first).
    virtual void ActiveFighters(std::vector<Fighter*>& out);
    virtual bool FighterState24(Fighter* fighter);
    // Fighter state 21 with a sub-state below 4 other than 2.
    virtual bool FighterState21Early(Fighter* fighter);
};

// What a pass of proximity steps asks the body once for every walker: the world objects in flight and the
// active fighters (the steps start chips and add displacements, which change neither).
struct WalkerProximityPass {
    std::vector<Entity*> objects;
    std::vector<Fighter*> fighters;
};

WalkerProximityBody& GetWalkerProximityBody();
void SetWalkerProximityBody(WalkerProximityBody* body);
