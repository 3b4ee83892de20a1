// The motion manager's gesture names: a talk gesture is an action-set key, found by its name in the key list
// of the motion system.
#pragma once

#include <cstdint>

#include "src/motion/motion_tables.h"

// The gesture number (action-set key) of a name, -1 when the name is not a key.
inline int32_t FindGestureByName(const char* name) { return Motion::FindActionSetKey(name); }
