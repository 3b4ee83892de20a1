// Entity walking: AIChip_ChaseAfter steers straight at another entity until it is within the arrival
// radius or lost from sight; AIChip_WalkToEntity, AIChip_RunToEntity and AIChip_DashToEntity walk by path
// finding when the target lies in a named path group, else chase it directly and search for it at the
// last point it was seen; small wrappers build them from data, and AIChip_Approach runs at the player and
// goes home when the owner strays or the player gets away.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/walk_point.h"

constexpr uint16_t kAIChipKindChaseAfter = 72;
constexpr float kChaseStuckDistance = 3.5f;
constexpr float kChaseMinimumSpeed = 0.5f;

class AIChip_ChaseAfter : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindChaseAfter;
    AIChip_ChaseAfter() { m_params.shortcuts = 1; }
    void Begin(Entity* target, const AimParams& params);
    void Exit() override;
    int32_t Update() override;

    AimParams m_params;
    otl::weak_ref<Entity> m_target;
    AIChipHandle m_sightHandle;
    AIChipHandle m_stuckHandle;
    int32_t m_chipListWasBusy = 0;
};

// The three path-or-chase chips share their steps; the kind decides the walk set-up and what follows a
// lost target.
class AIChipEntityWalker : public AIChip {
public:
    void Exit() override;
    int32_t Update() override;

    AimParams m_params;
    EntityVec4 m_lastSeenPoint;
    otl::weak_ref<Entity> m_target;
    float m_stepRate = 1.0f;
    AIChipHandle m_walkHandle;
    AIChipHandle m_sightHandle;
    AIChipHandle m_chaseHandle;
    ReactCollisionRecord m_savedCollision;  // RunToEntity
    AimNavigator* m_navigator = nullptr;    // DashToEntity: lent by the caller

protected:
    // The common set-up: target, engaged bit, ground collision off.
    void BeginCommon(Entity* target, uint32_t group, float radius, float sight, float speed, uint8_t chaseDirectly);
    static Entity* FindById(int32_t id);

private:
    AIChip_AimAtPos* StartWalk(const EntityVec4& point);
    int32_t EndWith(int32_t result);
};

class AIChip_WalkToEntity : public AIChipEntityWalker {
public:
    static constexpr uint16_t kKind = 11;
    void Begin(Entity* target, uint32_t group, float stepRate, float radius, float sight, int32_t noFinalTest);
    void BeginById(int32_t id, uint32_t group, float stepRate, float radius, float sight);
};

class AIChip_RunToEntity : public AIChipEntityWalker {
public:
    static constexpr uint16_t kKind = 2;
    void Begin(Entity* target, uint32_t group, float radius, float sight, int32_t walkValueAFlag);
    void BeginById(int32_t id, uint32_t group, float unused, float radius, float sight, int32_t walkValueAFlag);
    // The target named by its hexadecimal id, in the default group with the data commands' radius and sight.
    void BeginByName(const char* name, int32_t walkValueAFlag);
};

class AIChip_DashToEntity : public AIChipEntityWalker {
public:
    static constexpr uint16_t kKind = 39;
    void BeginById(int32_t id, uint32_t group, float unused, float radius, float sight);
    void Begin(Entity* target, uint32_t group, float unused, float radius, float sight, int32_t walkValueAFlag,
               float speed, uint8_t chaseDirectly, int32_t style);
    void BeginWithNavigator(Entity* target, AimNavigator* navigator, int32_t keepSpeed);
};

class AIChip_TroskWalkToEntity : public AIChip {
public:
    static constexpr uint16_t kKind = 49;
    void Begin(int32_t id, uint32_t group, float stepRate);
    int32_t Update() override;
    int32_t m_targetId = 0;
    uint32_t m_pathGroupId = 0;
    float m_stepRate = 1.0f;
    int32_t m_pausedForTalk = 0;
    AIChipHandle m_walkHandle;
};

class AIChip_DamageWalkToEntity : public AIChip {
public:
    static constexpr uint16_t kKind = 42;
    void Begin(int32_t id, uint32_t group, float stepRate);
    int32_t Update() override;
    int32_t m_targetId = 0;
    uint32_t m_pathGroupId = 0;
    float m_stepRate = 1.0f;
};

class AIChip_DamageRunToEntity : public AIChip {
public:
    static constexpr uint16_t kKind = 43;
    void Begin(int32_t id, uint32_t group, float unused);
    int32_t Update() override;
    int32_t m_targetId = 0;
    uint32_t m_pathGroupId = 0;
};

class AIChip_Approach : public AIChip {
public:
    static constexpr uint16_t kKind = 4;
    void Begin(Entity* target, float distance);
    void BeginWithRadius(Entity* target, float distance, int32_t unused, float runRadius);
    int32_t Update() override;
    otl::weak_ref<Entity> m_target;
    AIChipHandle m_homeRange;
    AIChipHandle m_targetRange;
    AIChipHandle m_run;
    float m_approachDistance = 0;
    int32_t m_waitBeforeReturn = 0;
    float m_runRadius = 1.5f;
    int32_t m_waitLeft = 0;
};

AIChip* CreateAIChipChaseAfter();
