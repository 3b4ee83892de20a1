// The spawning side of the wanderer manager: how often and where a hidden spare becomes a walker on the
// street graph, the start-up population of an area, pairs of walkers, the items walkers carry and the
// recycling of walkers the camera left behind. WalkerSpawnWorld is what that code asks of the world around
// it (the screen fade, the conversation, the stage's rain range, umbrellas and held objects, the walking
// chips it starts); the default one answers from the game, tests install their own.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/wanderer/ai_chip.h"

class Human;
class PathEdge;

// Spawn interval by sky row (0 rain, 1 night, 2 day, 3 evening) and player column, and the walker cap by row.
inline constexpr int32_t kWalkerSpawnInterval[4][4] = {{7, 17, 30, 3}, {1, 4, 7, 1}, {1, 4, 7, 1}, {2, 5, 8, 2}};
inline constexpr int32_t kWalkerSpawnCap[4] = {30, 50, 50, 40};
constexpr int32_t kWalkerUncappedCap = 1000;
constexpr int32_t kWalkerStartupFrames = 9;
constexpr int32_t kWalkerFewWalkers = 30;
constexpr float kWalkerStartPointChance = 0.8f;
constexpr float kWalkerStartWaitChance = 0.33f;
constexpr float kWalkerNearPlayerKeep = 10.0f;
constexpr float kWalkerNearPlayerKeepFar = 100.0f;  // with the graphics settings' larger distances
constexpr float kWalkerFadeInFast = 0.1f;
constexpr float kWalkerFadeInSlow = 0.05f;
constexpr int32_t kWalkerFadeInFrames = 120;
constexpr float kWalkerUmbrellaCollisionSize = 0.4f;
constexpr uint32_t kWalkerRelocationBlockers = 0x200 | 0x100 | 0x80 | 0x40 | 0x20;
constexpr uint32_t kWalkerCarryFlags = 0x1800000;
constexpr uint32_t kEntityFlagNoRecycleCheck = 0x8000000u;
// Paired motions: follower and leader, with the pair distance.
constexpr int32_t kWalkerPairFollowerMotionA = 5245;
constexpr int32_t kWalkerPairLeaderMotionA = 5260;
constexpr int32_t kWalkerPairFollowerMotionB = 5242;
constexpr int32_t kWalkerPairLeaderMotionB = 5257;

// The sky row of the weather and time words (0 rain or a special time, 1 night, 2 day, 3 evening).
int32_t WalkerSpawnRow(int32_t weather, int32_t timeOfDay);

struct PlacementRecord;

class WalkerSpawnWorld {
public:
    virtual ~WalkerSpawnWorld() = default;

    // The screen fade has finished.
    virtual bool ScreenFadeFinished();
    // The conversation-data action has its camera entry.
    virtual bool TalkCameraPresent();
    // The conversation-data action has a talk running.
    virtual bool TalkRunning();
    // The stage's rain range accepts the point (walkers there may carry umbrellas).
    virtual bool StageRangeAccepts(const EntityVec4& point);
    // The graphics-settings query 0 (1 lifts the walker cap).
    virtual int32_t GraphicsQuery0();
    // The lanes of the edge at a point.
    virtual int32_t LaneCount(PathEdge* edge, const EntityVec4& point);
    // The human-info kind of a walker's model.
    virtual int32_t HumanInfoKind(Human* human);
    // The talk entity of an id (0 the player, 1 the current talk partner), or null.
    virtual Entity* TalkEntity(int32_t id);

    // ---- the walker's body
    // Gives the walker an umbrella chosen by its kind; nonzero when given.
    virtual int32_t GiveUmbrella(Human* human);
    virtual void SpawnHeldObject(Human* human, const char* modelName);
    virtual void DropHeldObject(Human* human);
    virtual void EnsureWaterSurfaceModule(Human* human);
    virtual void RemoveWaterSurfaceModule(Human* human);
    // One step of the walker's motion module, and whether it is busy.
    virtual void StepMotionModule(Human* human);
    virtual bool MotionModuleBusy(Human* human);
    virtual void SetMotionCollisionSize(Human* human, float size);
    // The walker's look solvers on, aimed at the entity's reference position.
    virtual void SetLookTarget(Human* human, Entity* target);
    // The motion the motion-set file gives for a name (0 when none), its flag byte, and a request for its data.
    virtual int32_t MotionIdByName(const char* name);
    virtual uint32_t MotionFlags(int32_t motion);
    virtual void RequestMotionSet(int32_t motion);
    // The placement record's first linked entry is of a seat kind.
    virtual bool HasSeatEntry(const PlacementRecord* record);

    // ---- the chips the spawning starts
    // The walker's whole behaviour becomes a wandering walk on the edge at the lateral offset.
    virtual void StartWandering(Human* human, float lateral, PathEdge* edge);
    // A wait of the seconds pushed in front of the walker's behaviour.
    virtual void PushWait(Human* human, float seconds);
    // The two walk as a pair from the edge at the lateral offset: the leader wanders, the follower keeps
    // the distance; paired motions (-1 none) for each.
    virtual void StartPair(Human* leader, Human* follower, int32_t leaderMotion, int32_t followerMotion, float distance,
                           float lateral, PathEdge* edge);
};

// The world every spawn asks; SetWalkerSpawnWorld(nullptr) brings the default back.
WalkerSpawnWorld& GetWalkerSpawnWorld();
void SetWalkerSpawnWorld(WalkerSpawnWorld* world);
