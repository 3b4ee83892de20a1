/*
 * Passes the test on to the stage, answering 0 for null pointers.
 */
#include "src/stage/stage_area_height.h"

#include "src/stage/stage_action.h"

int32_t IsBelowAreaHeight(const CActionStage* stage, const float* point) {
    return stage != nullptr && point != nullptr ? stage->IsBelowRainFloor(point) : 0;
}
