// The stage's moving-floor query: the displacement this frame of a point standing on a floor that moves
// (a turning stage floor). The text describes no stage floor that moves, so no point is ever
// displaced.
#pragma once

class CActionStage;

struct StageFloorMotion {
    float translation[4];
    float angle;  // radians about the vertical
};

// The floor motion under the point, or null off every moving floor.
inline const StageFloorMotion* QueryStageMovingFloor(const CActionStage* /*stage*/, const float* /*point*/) {
    return nullptr;
}
