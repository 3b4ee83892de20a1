// What 2-D drawing reads of the application shell: the display-flag word, the program's global option
// flags and the system overlay (the dimmed, refreshed screen while the system-state flags ask for it).
// Minimal for now: plain words the shell (or a test) sets; overlay draws are only counted.
#pragma once

#include <cstdint>

inline uint32_t AppDisplayFlags = 0;
inline uint32_t AppGlobalOptionFlags = 0;

inline int32_t SystemOverlayDrawsStandIn = 0;
inline void DrawSystemOverlay() { ++SystemOverlayDrawsStandIn; }
