// The unit quaternion of a rotation given by the images of its axes, shared by the engine's bounding
// volumes and its collision world (the game's fighter code keeps its own matrix form).
#pragma once

#include <xmmintrin.h>

// a, b, c: the images of the x, y and z axes (the columns of the rotation matrix; fourth lanes ignored).
// The trace form when a.x + b.y + c.z is at least 0, else the form built on the largest diagonal element;
// square roots as a reciprocal root refined by one Newton step, a radicand of 2^-23 or less giving a zero
// scale. The result (x, y, z, w) is not normalised.
__m128 QuatFromMatrix(__m128 a, __m128 b, __m128 c);
