// The performance-counter value the frame tick stores at the start of every frame, and its address for the
// code that measures how long the current frame has run (the cut-scene sound clock).
#pragma once

#include <cstdint>

extern int64_t g_TickStartTime;
const int64_t* GetFrameStartStamp();
