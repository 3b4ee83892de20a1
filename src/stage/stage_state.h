// What other systems ask of the stage action (id 7) without including it: whether its stage is loaded and
// the loaded stage's flag word.
#pragma once

#include <cstdint>

// The answers given while no stage has been asked for (no stage action, or one with no stage): loaded by
// default so that fighters requested without a stage are still built; programs and tests without a stage
// may set them.
inline bool StageLoadedStandIn = true;
inline uint32_t StageFlagsStandIn = 0;

// The stage action's IsLoaded once it has started a stage through Load, else StageLoadedStandIn.
bool IsStageLoaded();
// The loaded stage's flag word (bit 5: the stage has water) once the stage action has a stage, else
// StageFlagsStandIn.
uint32_t GetStageFlags();
