// The slash-trail effect manager (the trails weapons and fast strikes leave). Minimal for now: the boot
// load creates and destroys it; the manager holds nothing yet.
#pragma once

#include <cstdint>

inline int32_t g_SlashTrailManagerLive = 0;

inline void SlashTrailManagerCreate() { g_SlashTrailManagerLive = 1; }
inline void SlashTrailManagerDestroy() { g_SlashTrailManagerLive = 0; }
