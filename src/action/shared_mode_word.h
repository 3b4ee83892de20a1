// SharedModeWord: a program-wide 32-bit mode value that the software reset clears; the collision and
// tied-hands chips compare it with 1. Minimal for now: nothing sets it yet.
#pragma once

#include <cstdint>

inline uint32_t SharedModeWord = 0;
