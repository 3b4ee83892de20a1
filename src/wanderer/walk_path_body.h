// WalkBody: what the path-walking, wandering, crosswalk and chase chips ask of their owner and of the world
// beyond the motion calls of ReactBody: heading steering and move speed, the avoidance fields the proximity
// step writes, ambient lines, the stage, the talk's cut area, the pedestrian signal, held phones, the look-
// around chance, the chase front end and the heat-action name slot. One object answers for every chip; the
// default drives the real motion module and actions where they offer the call, and tests install their own.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"

class Human;
class PathEdge;
class Fighter;
class IChaserControl;

class WalkBody {
public:
    virtual ~WalkBody() = default;

    // ---- steering
    // Steer-by-heading mode: the heading to walk and the height of the point ahead.
    virtual void SteerByHeading(Human* human, int32_t heading, float height);
    virtual void SetMoveSpeed(Human* human, float speed);
    virtual void ForceMoveSpeed(Human* human, float speed);
    // The motion's current speed as a share of its maximum (its speed vector's length times its speed
    // scale times 30, divided by its maximum speed).
    virtual float MotionSpeedShare(Human* human);
    // The steering point slot of the owner.
    virtual void SetSteeringPoint(Human* human, const EntityVec4& point);
    // The walking action set for the staggering flag.
    virtual void ChooseWalkActionSet(Human* human, bool staggering);
    // Bit 31 of the human motion's flag word (the human wanders).
    virtual void SetWanderingMotionBit(Human* human, bool on);
    // The action-set row entry of the human kind (entry 1: its everyday set) becomes the human's set.
    virtual void ApplyKindActionSet(Human* human, int32_t entry);
    // Replaces the motion of one action-set entry by the motion of another.
    virtual void OverrideActionSetEntry(Human* human, int32_t entry, int32_t fromEntry);
    // The human motion's flag word shows 0x4000 or 0x8000 (its current motion may be left).
    virtual bool MotionMayBeLeft(Human* human);

    // ---- avoidance fields written by the proximity step
    virtual Entity* AvoidPartner(Human* human);
    virtual EntityVec4 PassPoint(Human* human);
    virtual bool PartnerHasRightOfWay(Human* human);

    // ---- the world
    // The stage action's stage number; -1 without a stage action.
    virtual int32_t StageNumber();
    virtual void PlayAmbientVoice(uint32_t id, int32_t characterKind, int32_t lineKind, int32_t value);
    // The talk's cut area by its loose test (inside the polygon, or within 0.5 of a two-point area).
    virtual bool InCutAreaLoose(Human* human);
    // After an area cut: the edge that the suspended edge's detour gives as nearest to the point (null
    // without a detour).
    virtual PathEdge* DetourEdgeNear(PathEdge* suspended, const EntityVec4& point);
    // After the cut is undone: the first listed cut edge whose detour contains the suspended edge.
    virtual PathEdge* CutEdgeHolding(PathEdge* suspended);
    // 0 walk, 1 blinking, 2 and 3 stop.
    virtual int32_t PedestrianSignalState();
    // The carry category of the human's draw.
    virtual int32_t CarryCategory(Human* human);
    virtual void SpawnHeldObject(Human* human, const char* model, int32_t hand, int32_t flag);
    virtual void HoldNothing(Human* human, int32_t hand);
    // Percent, at most 100.
    virtual int32_t LookAroundChance(Human* human);
    // The weather value of the stage environment (1: rain).
    virtual int32_t Weather();
    // Whether the human's record has flag 0x20000 and its human kind.
    virtual uint32_t HumanRecordFlags(Human* human);
    virtual int32_t HumanKind(Human* human);
    // The idle motion that the motion-set file holds under the human's model name (0 without it).
    virtual int32_t ModelIdleMotion(Human* human);
    // The heading of the bone the human's head look solver drives.
    virtual int32_t HeadHeading(Human* human);

    // ---- chase front end and heat actions
    // Builds the chaser control for a runner on a chase record; null when the chase has none.
    virtual IChaserControl* CreateChaserControl(Human* runner, uint32_t chaseRecord);
    // Copies a name (at most 32 bytes with the terminator) into a heat-action name slot.
    virtual void SetHeatNameSlot(const char* name, int32_t slot);
    // The chase action exists and its gauge is active.
    virtual bool ChaseGaugeActive();
    // The kind of the running chase (2: the runner flees the player).
    virtual int32_t ChaseKind();
    // The chase action's may-show test (no conversation, no heat action, a suitable game mode).
    virtual bool ChaseMayShowGauge();
    // A free slot of the gauge's 30, or -1; freeing and hiding a slot; a value for a shown slot.
    virtual int32_t ChaseGaugeAlloc();
    virtual void ChaseGaugeFree(int32_t slot);
    virtual void ChaseGaugeHide(int32_t slot);
    virtual void ChaseGaugeSend(int32_t slot, float value, bool idle, int32_t mode);
};

WalkBody& GetWalkBody();
// Installs a body; null brings the default back.
void SetWalkBody(WalkBody* body);
