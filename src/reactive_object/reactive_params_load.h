// The reactive objects' parameter set and its pack, resident from the boot load to its unload. Minimal for
// now: loading marks the set held (the parameter names stay whatever the game data or a test put in them)
// and releasing clears the mark.
#pragma once

#include <cstdint>

inline int32_t g_ReactiveObjectParamsLoaded = 0;

inline void ReactiveObjectParamsLoad() { g_ReactiveObjectParamsLoaded = 1; }
inline void ReactiveObjectParamsRelease() { g_ReactiveObjectParamsLoaded = 0; }
