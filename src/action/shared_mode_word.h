// SharedModeWord: a program-wide 32-bit mode value that the software reset (the return-to-title mission)
// clears; the collision and tied-hands chips compare it with 1. Who sets it is not given, so nothing does.
#pragma once

#include <cstdint>

inline uint32_t SharedModeWord = 0;
