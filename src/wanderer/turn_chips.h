// Turning on the spot and looking: AIChip_Turn faces a point, an entity or a heading by one facing command
// and ends when it has played; AIChip_LookAt aims the head at an entity or a point while it runs.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/react_body.h"

// The walker flag that tells others the owner is turning on the spot.
constexpr uint32_t kTurnWalkerTurning = 0x80000u;
// The turn style whose exit snaps the rest of the turn.
constexpr int32_t kTurnStyleSnap = 2;

class AIChip_Turn : public AIChip {
public:
    static constexpr uint16_t kKind = 63;
    void BeginToHeading(int32_t heading, int32_t style);
    // Tracks the entity and keeps its present position.
    void BeginToEntity(Entity* entity, int32_t style);
    // The two last values have no effect on the turn.
    void BeginToPoint(const EntityVec4& point, int32_t style, int32_t unusedA = 0, int32_t unusedB = 0);
    void BeginCommon(int32_t style);
    // The signed 16-bit angle the owner still has to turn from the heading.
    int32_t AngleToTarget(int32_t heading);
    void Exit() override;
    int32_t Update() override;

    ReactCollisionRecord m_savedCollision;
    EntityVec4 m_targetPoint{};
    otl::weak_ref<Entity> m_targetEntity;
    int32_t m_targetHeading = 0;
    int32_t m_turnStyle = 0;
    int32_t m_targetMode = 0;  // 0 point, 1 entity, 2 heading
};

class AIChip_LookAt : public AIChip {
public:
    static constexpr uint16_t kKind = 74;
    void Begin(Entity* entity);
    // Looks only while the target is nearer than the distance.
    void BeginWithin(Entity* entity, float distance);
    void BeginPoint(const EntityVec4& point);
    void Exit() override;
    int32_t Update() override;

    otl::weak_ref<Entity> m_target;
    EntityVec4 m_lookPoint{};
    int32_t m_pointMode = 0;
    int32_t m_withinRange = 0;
    float m_rangeSquared = 0.0f;
};

AIChip* CreateAIChipLookAt();

// Children other chips start through their hooks by default: a look at an entity, a turn (style 0) to a
// heading or toward a point. Null when the pool is exhausted.
AIChip* CreateLookAtChild(Entity* target);
AIChip* CreateTurnToHeadingChild(int32_t heading);
AIChip* CreateTurnToPointChild(const EntityVec4& point);
