// FrameDoubleStep: a byte flag of the action framework that is set for a frame that must cover two steps of
// the game's travel (the street cars then move twice their speed). The action manager clears it at the start
// of every frame. Who sets it is not given, so nothing does.
#pragma once

#include <cstdint>

inline uint8_t FrameDoubleStep = 0;
