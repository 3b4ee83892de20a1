// SharedModeWord: a program-wide 32-bit mode value that the software reset clears; the collision and
// tied-hands chips compare it with 1. Who sets it is not given, so nothing does. Minimal for now: the
// clearing waits on the mission software reset (subsystem 30).
#pragma once

#include <cstdint>

inline uint32_t SharedModeWord = 0;
