// The survival-tag game's collection of touched pick-ups. Minimal for now (the game's pick-up handling is
// not built): the ids of the objects handed over are recorded.
#pragma once

#include <cstdint>
#include <vector>

inline std::vector<uint32_t> g_SurvivalTagCollectedStandIn;

inline void SurvivalTagCollectObject(uint32_t objectId) { g_SurvivalTagCollectedStandIn.push_back(objectId); }
