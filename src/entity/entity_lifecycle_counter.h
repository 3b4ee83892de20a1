// A counter raised whenever an entity outside the registry's own creation path is made or destroyed, so that
// walkers of the entity lists can tell that the lists changed under them.
#pragma once

#include <cstdint>

inline uint32_t EntityLifecycleCounter = 0;
