// What the fighters ask of the stage action (id 7): whether its stage is loaded.
// Minimal for now: there is no stage action; the answer is a value that the stage loading (or a test) sets,
// loaded by default so that fighters requested without a stage are still built.
#pragma once

#include <cstdint>

inline bool StageLoadedStandIn = true;

inline bool IsStageLoaded() { return StageLoadedStandIn; }

// The loaded stage's flag word (bit 5: the stage has water). Minimal for now: a value the stage loading (or
// a test) sets.
inline uint32_t StageFlagsStandIn = 0;
inline uint32_t GetStageFlags() { return StageFlagsStandIn; }
