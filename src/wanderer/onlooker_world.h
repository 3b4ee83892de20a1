// OnlookerWorld: what the onlooker, battle-wall, battle-escape and special-wall chips ask of the game around
// them beyond their owner's body (the ReactBody answers for motions, collision switches and warps): the
// player and the battle fighters, the player's motion and mode, the collision world, visibility, held
// props, models and action sets, the stage, the difficulty and the heat actions. One object answers for
// every chip; the default one asks the live subsystems, and tests install their own.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"

class Human;

constexpr int32_t kOnlookerFighterSlots = 32;

class OnlookerWorld {
public:
    virtual ~OnlookerWorld() = default;

    // ---- fighters
    // The player fighter (null when none).
    virtual Entity* Player();
    // The fighters of the battle, the player left out, in slot order; returns how many were written.
    virtual int32_t BattleFighters(Entity** out, int32_t capacity);
    // The fighter of a slot 0-31, or null.
    virtual Entity* FighterInSlot(int32_t slot);
    // A fighter's state number (-1 for no fighter).
    virtual int32_t FighterState(Entity* fighter);
    // Whether the player's motion reports state 2 for a part of its part-state table.
    virtual bool PlayerPartState2(int32_t part);
    // The player's mode word.
    virtual int32_t PlayerModeWord();
    // Pushes the player back from a position (nothing while the player takes damage).
    virtual void PushPlayerBackFrom(const EntityVec4& position);
    // Some flagged object of the arms-dispose list lies close to the position (0.01-3.0 across, 4.0 high).
    virtual bool DangerousObjectNear(const EntityVec4& position);
    // A heat action runs.
    virtual bool HeatActionActive();
    // The difficulty level (0 the easiest).
    virtual int32_t Difficulty();

    // ---- the collision world
    // A sphere overlaps collision polygons of the mask.
    virtual bool SphereOverlaps(const EntityVec4& centre, float radius, uint32_t mask);
    // The first hit of the segment (true) and its point.
    virtual bool SegmentHit(const EntityVec4& from, const EntityVec4& to, uint32_t mask, EntityVec4* hit);
    // The points at walking distance from a position over the default street group (snap distance 50);
    // returns how many were written.
    virtual int32_t ReachablePoints(const EntityVec4& position, float distance, EntityVec4* out, int32_t capacity);

    // ---- the owner as others see it
    // The entity's first module finds it in view (true without modules).
    virtual bool InView(Entity* entity);
    // Shows (1) or hides (0) the entity.
    virtual void SetVisible(Entity* entity, int32_t shown);
    // Spawns a world object by model name into a hand of the human.
    virtual void SpawnHeldObject(Human* human, const char* name, int32_t hand);
    // Lets go of what the hand holds (3 both hands).
    virtual void DropHeldObject(Human* human, int32_t hand);
    virtual void ChangeModel(Human* human, const char* name);
    // The generic onlooker model.
    virtual const char* DefaultAudienceModelName();
    // The carry category of the human's draw (0-11).
    virtual int32_t CarryCategory(Human* human);
    // The human-info kind carries the timid flag 0x1000 in the human kind table.
    virtual bool IsTimid(Human* human);
    // The character record has flag 0x20000 and character kind 51 or 23: it watches with action set 14.
    virtual bool WatchesWithSet14(Human* human);

    // ---- motion beyond the body's commands
    virtual void ClearMotionCommands(Human* human);
    virtual void SetActionSet(Human* human, int32_t set);
    // Column 1 of the human kind's row of the action-set table.
    virtual int32_t HumanKindMotionSet(Human* human);
    // Up to capacity motions the action set holds under an entry; returns the count.
    virtual int32_t ActionSetMotions(Human* human, int32_t entry, int32_t* out, int32_t capacity);
    // The motion whose name the human's placement record holds (0 for none, or when the record's name
    // offset or text leaves the payload).
    int32_t OwnMotionId(Human* human);
    // A motion id by its exact name in the motion-set loader's set (0 when absent).
    virtual int32_t MotionIdByName(const char* name);
    virtual void ApplyPendingMotion(Human* human);
    // The human's first module reports that it is ready.
    virtual bool FirstModuleReady(Human* human);
    virtual void SetSpeedScale(Human* human, float scale);

    // ---- the scenario and the stage
    // The current stage's kind (-1 without a stage).
    virtual int32_t StageKind();
    // The story condition under which the staged battle's wall services run.
    virtual bool BattleWallCondition();
    // The named story flag of that battle.
    static constexpr int32_t kSPWallerNamedFlag = 5;
};

OnlookerWorld& GetOnlookerWorld();
// Installs a world (null brings the default back).
void SetOnlookerWorld(OnlookerWorld* world);
