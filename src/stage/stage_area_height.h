// The reference height of the stage's current area and the test of a point against it. Minimal for now: the
// areas do not carry their reference height yet, so it is the value a caller stores here (the lowest float
// by default, so that nothing counts as below it).
#pragma once

#include <cfloat>
#include <cstdint>

class CActionStage;

inline float StageAreaReferenceHeightStandIn = -FLT_MAX;

// 1 when the current area's reference height minus 0.1 is greater than the point's y.
inline int32_t IsBelowAreaHeight(const CActionStage* /*stage*/, const float* point) {
    return StageAreaReferenceHeightStandIn - 0.1f > point[1] ? 1 : 0;
}
