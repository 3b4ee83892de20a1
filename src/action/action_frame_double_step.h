// FrameDoubleStep: a byte flag of the action framework that is set for a frame that must cover two steps of
// the game's travel (the street cars then move twice their speed). Minimal for now: nothing sets it, and the
// action manager does not yet clear it at the start of its frame; a caller that sets it clears it.
#pragma once

#include <cstdint>

inline uint8_t FrameDoubleStep = 0;
