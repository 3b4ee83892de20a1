// The resident physics shape set the boot load creates for the whole game. Minimal for now: the bodies
// build their own shapes, so the set is only marked held between its create and release.
#pragma once

#include <cstdint>

inline int32_t g_PhysicsShapeSetLive = 0;

inline void PhysicsShapeSetCreate() { g_PhysicsShapeSetLive = 1; }
inline void PhysicsShapeSetRelease() { g_PhysicsShapeSetLive = 0; }
