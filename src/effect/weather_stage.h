// What the stage's configuration slots hand the weather effects: the rain lines' record (slot 1), the rain
// filter's record (slot 4) and the snow record (slot 5), taken at stage set-up and let go at teardown.
#pragma once

#include "src/stage/stage_config.h"

// The takers of the weather slots (the other slots' members are left empty).
stage::StageConfigTakers WeatherStageConfigTakers();
void TakeRainLineStageRecord(const stage::StageConfigRecord* record);
void TakeRainFilterStageRecord(const stage::StageConfigRecord* record);
void TakeSnowStageRecord(const stage::StageConfigRecord* record);
