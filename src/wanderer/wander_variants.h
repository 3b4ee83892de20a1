// The small variants of ordinary wandering: the drunk's staggering walk (AIChip_WanderingBoozer), a walker
// playing a paired motion beside its partner (AIChip_WanderingPartsMot), a bystander who walks up to the
// player and back home (AIChip_WalkUp), a wall leaner stepping back off its wall (AIChip_WallReturn) and
// the wait for one motion (AIChip_WaitAction).
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/wall_return_chip.h"
#include "src/wanderer/navigator.h"

constexpr uint16_t kAIChipKindWalkUp = 54;
constexpr uint16_t kAIChipKindWaitAction = 163;
constexpr uint16_t kAIChipKindWanderingPartsMot = 164;
constexpr uint16_t kAIChipKindWanderingBoozerChip = 165;

constexpr float kPartsMotBesideRadius = 0.25f;
constexpr float kPartsMotSideDry = 0.65f;
constexpr float kPartsMotSideRain = 1.0f;
constexpr float kWalkUpReach = 1.0f;
constexpr float kWalkUpDegreesToAngle = 182.04445f;

// The drunk's action chip that runs beside its walk (mode 0, no target). Null: the drunk walks without it.
using WanderChipMaker = AIChip* (*)();
AIChip* MakeWanderBoozerAction();
inline WanderChipMaker WanderBoozerActionMaker = MakeWanderBoozerAction;

class AIChip_WanderingBoozer : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindWanderingBoozerChip;
    void Begin(float lateralOffset, PathEdge* start, Entity* partner);
    int32_t Update() override;

    AIChipHandle m_walk;
    float m_lateralOffset = 0;
    PathRef<PathEdge> m_start;
    otl::weak_ref<Entity> m_partner;

private:
    void StartWalk(PathEdge* start);
    bool PartnerHidden() const;
    int32_t Finish();
};

class AIChip_WanderingPartsMot : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindWanderingPartsMot;
    void Begin(Entity* partner, int32_t motionA, int32_t actionSetKey, int32_t motionB, int32_t motionC);
    void BeginWithMotion(Entity* partner, int32_t motionA, int32_t motionD, int32_t motionB, int32_t motionC);
    int32_t Update() override;
    // The partner stands beside the walker, on its side.
    bool PartnerBeside() const;

    int32_t m_motionA = 0;
    otl::weak_ref<Entity> m_partner;
    int32_t m_motionB = 0;
    AIChipHandle m_parts;
    int32_t m_motionC = 0;
    int32_t m_motionD = 0;
};

class AIChip_WalkUp : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindWalkUp;
    void Begin(float walkUpMin, float giveUpDistance, float viewAngle);
    // Clears the distance and the way back, draws a new rest of 300 to 899 steps and drops the children.
    void Rearm();
    void Exit() override;
    int32_t Update() override;

    int32_t m_homeHeading = 0;
    EntityVec4 m_home;
    int32_t m_idleMotion = 0;
    float m_walkUpMin = 0;
    float m_giveUpDistance = 0;
    float m_viewAngle = 0;
    float m_lastDistance = 0;
    int32_t m_wait = 0;
    uint8_t m_returning = 0;
    otl::weak_ref<Entity> m_player;
    AIChipHandle m_look;
    AIChipHandle m_trace;
    AIChipHandle m_third;

private:
    bool PlayerInView();
    float HomeToPlayer();
    void StartTrace(Entity* player);
};


class AIChip_WaitAction : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindWaitAction;
    void Begin(int32_t frames, int32_t motion, int32_t untilMotionEnds) {
        m_frames = frames;
        m_motion = motion;
        m_untilMotionEnds = untilMotionEnds;
    }
    int32_t Update() override;

    int32_t m_frames = 0;
    int32_t m_motion = 0;
    int32_t m_untilMotionEnds = 0;
};

AIChip* CreateAIChipWanderingBoozer();
AIChip* CreateAIChipWanderingPartsMot();
AIChip* CreateAIChipWalkUp();
AIChip* CreateAIChipWaitAction();
