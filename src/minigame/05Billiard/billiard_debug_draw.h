// The debug-primitive drawing of the table (the aiming guide, the tip marker, the cue and ball debug views):
// spheres, capsules and arrows recorded through the graphics layer's debug shapes in a draw colour.
#pragma once

#include <cstdint>

namespace mng_billiard {

// The colour (0xAARRGGBB) of the shapes drawn after it.
void BilliardSetDrawColour(uint32_t colour);
// A sphere of the radius about the point.
void BilliardDrawDebugSphere(const float position[3], float radius);
// A capsule of the radius between two points.
void BilliardDrawDebugCapsule(const float a[3], const float b[3], float radius);
// An arrow from `start` along `vector` in its own colour; the draw colour is left as it was.
void BilliardDrawDebugArrow(const float start[3], const float vector[3], uint32_t colour);

}  // namespace mng_billiard
