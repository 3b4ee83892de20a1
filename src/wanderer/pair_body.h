// PairBody: what the pair-walking, hand-holding and scenario crowd chips ask of a human's body beyond the
// reaction body (bone positions, the arm and look solvers, following a partner, the character's info and
// record words); and PairChipHooks: the children these chips start whose kinds live with the wandering
// chips. The default body drives the real human motion; tests install their own.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"

class AIChip;
class Human;
class PathEdge;

class PairBody {
public:
    virtual ~PairBody() = default;
    // The world position of bone n of the human motion (the human's position without a motion).
    virtual EntityVec4 BonePosition(Human* human, uint32_t bone);
    // Arm solver n (0 the first, 1 the second): its target and weight, and its hand's extra rotation (a
    // quaternion x, y, z, w).
    virtual void SetArmTarget(Human* human, int32_t solver, const EntityVec4& target, float weight);
    virtual void SetHandRotation(Human* human, int32_t solver, const float rotation[4]);
    // Aims every look solver of the human at the point.
    virtual void AimLook(Human* human, const EntityVec4& point);
    // The follower's motion module follows the leader's at the offset (the leader keeps the negated offset);
    // StopFollow unlinks the chain from the human's module on.
    virtual void FollowPartner(Human* follower, Human* leader, const EntityVec4& offset);
    virtual void StopFollow(Human* human);
    // The kind code of the human's character info (0 without one).
    virtual int32_t HumanInfoKind(Human* human);
    // Word n of the human's character record (0 without one).
    virtual int32_t CharacterRecordWord(Human* human, int32_t n);
};

// The body every pair chip asks; SetPairBody(nullptr) brings the default back.
PairBody& GetPairBody();
void SetPairBody(PairBody* body);

// The wandering chips' kinds that the pair chips start as children. An unset entry makes the wandering
// chip of that kind and runs the set-up named beside it.
struct PairChipHooks {
    // AIChip_Wandering::Begin (lateral offset, start edge, avoid crosswalks, staggering, fixed speed, no
    // look-around) and AIChip_Wandering::BeginWithRandomOffset.
    AIChip* (*wandering)(float lateralOffset, PathEdge* start, int32_t avoidCrosswalks, int32_t staggering,
                         int32_t fixedSpeed, int32_t noLookAround) = nullptr;
    AIChip* (*wanderingRandomOffset)() = nullptr;
    // AIChip_WalkerLookAt::SetTarget (target).
    AIChip* (*walkerLookAt)(Entity* target) = nullptr;
    // AIChip_WanderingPartsMot::Begin (partner, motion A, action-set key, motion B, motion C) and
    // AIChip_WanderingPartsMot::BeginWithMotion (partner, motion A, motion D, motion B, motion C).
    AIChip* (*partsMot)(Human* partner, int32_t motionA, int32_t actionSetKey, int32_t motionB, int32_t motionC) = nullptr;
    AIChip* (*partsMotWithMotion)(Human* partner, int32_t motionA, int32_t motionD, int32_t motionB,
                                  int32_t motionC) = nullptr;
};
PairChipHooks& GetPairChipHooks();

// The children through the hooks (null when none is made).
AIChip* PairMakeWandering(float lateralOffset, PathEdge* start, int32_t avoidCrosswalks, int32_t staggering,
                          int32_t fixedSpeed, int32_t noLookAround);
AIChip* PairMakeWanderingRandomOffset();
AIChip* PairMakeWalkerLookAt(Entity* target);
AIChip* PairMakePartsMot(Human* partner, int32_t motionA, int32_t actionSetKey, int32_t motionB, int32_t motionC);
AIChip* PairMakePartsMotWithMotion(Human* partner, int32_t motionA, int32_t motionD, int32_t motionB, int32_t motionC);
