// AIChip_Trace: keeps its owner at a point fixed in another entity's frame (beside, behind or in front of
// it), walking toward it faster the farther it is, stepping around the entity when the point lies beyond
// it and standing still while the space around the entity is blocked.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/react_body.h"

constexpr uint16_t kAIChipKindTrace = 94;
constexpr uint32_t kTraceRayMask = 147;
constexpr float kTraceStopSpeed = 0.05f;

class AIChip_Trace : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindTrace;
    // The flag after stepAround has no effect on the walk.
    void Begin(Entity* target, const EntityVec4& offset, float stopDistance, float maxSpeed, int32_t stepAround,
               int32_t unused, int32_t endWhenStopped);
    void Exit() override;
    int32_t Update() override;

    otl::weak_ref<Entity> m_target;
    // A motion-collision record at its defaults (size 0.35, group 0xFFFF, flags 7, last word 0x8000); the
    // trace keeps it as made and never takes one from its owner's body.
    ReactCollisionRecord m_collisionDefaults;
    EntityVec4 m_offset;
    float m_stopDistance = 0;
    float m_maxSpeed = 0;
    int32_t m_stepAround = 0;
    EntityVec4 m_followPoint;
    int32_t m_endWhenStopped = 0;
};

AIChip* CreateAIChipTrace();
