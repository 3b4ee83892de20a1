// The test of a point against the reference height of the stage's current area: the floor height of the
// current stage's flag record, the one height the stage keeps for where it counts as below ground.
#pragma once

#include <cstdint>

class CActionStage;

// 1 when the stage's reference height minus 0.1 is greater than the point's y; 0 without a stage or
// without a flag record for its stage.
int32_t IsBelowAreaHeight(const CActionStage* stage, const float* point);
