// The stage's battle objects as the fighters ask them: the freeze object, which says whether the world is
// frozen, and the hazard object, which hurts the fighters that lie within its reach.
#pragma once

#include <cstdint>

struct StageHazard {
    float position[4] = {};
    float radius = 0.0f;
};

// Minimal for now: no stage describes a freeze or a hazard object yet, so the stage has none until one is
// placed here (tests place their own).
inline int32_t StageFrozenStandIn = 0;
inline const StageHazard* StageHazardStandIn = nullptr;

// True while the stage's freeze object reports a frozen world.
inline int32_t IsStageWorldFrozen() { return StageFrozenStandIn; }
// The stage's hazard object, null when the stage has none.
inline const StageHazard* GetStageHazard() { return StageHazardStandIn; }
