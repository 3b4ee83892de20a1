// Sensing chips: they do nothing to their owner and end (3) when what they watch becomes true, so that the
// parent that started them learns of it through its child handle. All distances are three-dimensional and
// compared squared. A chip whose target is gone ends with 4.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"

// Probe settings of owners that walk with high probes (walker flag 0x100000).
constexpr float kSenseHighProbeOffset = 0.75f;
// The height of the line an out-of-sight watch tests.
constexpr float kSenseSightLift = 0.5f;
// The stuck watch: squared distance that counts as standing still, and the still steps that restart it.
constexpr float kSenseStillSquared = 0.3f;
constexpr int32_t kSenseStillLimit = 10;
// How far a followed player may get before the follower's out-of-sight watch ends.
constexpr float kSenseFollowDistance = 2.5f;

// Ends when the target comes within the distance.
class AIChip_InRange : public AIChip {
public:
    static constexpr uint16_t kKind = 64;
    void Begin(Entity* target, float distance);
    int32_t Update() override;
    otl::weak_ref<Entity> m_target;
    float m_rangeSquared = 0.0f;
};

// Ends when the owner gets farther than the distance from the target, or from a point without a target.
class AIChip_OutOfRange : public AIChip {
public:
    static constexpr uint16_t kKind = 71;
    void BeginTarget(Entity* target, float distance);
    void BeginPoint(const EntityVec4& point, float distance);
    int32_t Update() override;
    otl::weak_ref<Entity> m_target;
    EntityVec4 m_rangePoint{};
    float m_rangeSquared = 0.0f;
};

// Ends when a target within the distance (and the angle limit, 0 none) is seen more than seenCount
// times in a row, checking every checkDelay steps.
class AIChip_InSight : public AIChip {
public:
    static constexpr uint16_t kKind = 66;
    void Begin(Entity* target, float distance, int32_t angleLimit, int32_t checkDelay, int32_t seenCount);
    int32_t Update() override;
    otl::weak_ref<Entity> m_target;
    float m_rangeSquared = 0.0f;
    int32_t m_angleLimit = 0;
    int32_t m_checkDelay = 0;
    int32_t m_seenCount = 0;
    int32_t m_seenSoFar = 0;
};

// Ends when the target leaves the distance or a wall blocks the line to it.
class AIChip_OutOfSight : public AIChip {
public:
    static constexpr uint16_t kKind = 67;
    void Begin(Entity* target, float distance, int32_t checkDelay);
    int32_t Update() override;
    otl::weak_ref<Entity> m_target;
    float m_rangeSquared = 0.0f;
    int32_t m_checkDelay = 0;
};

// Ends when the target (usually the owner) spent more than stuckSteps steps within the distance of where
// it was, without standing still on one spot for more than 10 of them.
class AIChip_IsStuck : public AIChip {
public:
    static constexpr uint16_t kKind = 137;
    void BeginSelf(float distance, int32_t steps);
    int32_t Update() override;
    EntityVec4 m_referencePoint{};
    EntityVec4 m_ownerReference{};
    otl::weak_ref<Entity> m_target;
    float m_rangeSquared = 0.0f;
    int32_t m_stuckSteps = 0;
    int32_t m_stepsInRange = 0;
    int32_t m_stillSteps = 0;

private:
    int32_t Reset();
    int32_t Check();
};

AIChip* CreateAIChipInRange();

// Children other chips start through their hooks by default: the watch that ends within a distance of the
// target, and the watch that ends when the target is 2.5 away or out of sight (checked every step).
AIChip* CreateInRangeChild(Entity* target, float distance);
AIChip* CreateOutOfSightChild(Entity* target);
