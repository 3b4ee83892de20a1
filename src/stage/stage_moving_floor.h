// The stage's moving-floor query: the displacement this frame of a point standing on a floor that moves
// (the turning floor of one stage), as the stage's own floor test gives it.
#pragma once

#include "src/stage/stage_action.h"

struct StageFloorMotion {
    float translation[4];
    float angle;  // radians about the vertical
};

// The floor motion under the point, or null off every moving floor. The answer lives until the next query.
inline const StageFloorMotion* QueryStageMovingFloor(const CActionStage* stage, const float* point) {
    if (stage == nullptr || point == nullptr) return nullptr;
    const float p[4] = {point[0], point[1], point[2], 1.0f};
    const float* d = stage->TestSuiteStagePoint(p);
    if (d == nullptr) return nullptr;
    // The stage answers the translation in the first three lanes and the turn in the fourth.
    static StageFloorMotion motion;
    motion = StageFloorMotion{{d[0], d[1], d[2], 0.0f}, d[3]};
    return &motion;
}
