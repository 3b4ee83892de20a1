// A program-wide byte that the entity geometry pass reads with the graphics quality setting: set by the
// timelines' detail element for its window, cleared by its stop and by the cut-scene action.
#pragma once

#include <cstdint>

inline uint8_t EntityDetailFlag = 0;
