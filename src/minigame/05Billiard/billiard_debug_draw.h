// The debug-primitive drawing of the table (the aiming guide, the tip marker, spin arrows): a colour and a
// list of spheres per frame, kept as records that the renderer's debug pass draws.
#pragma once

#include <cstdint>
#include <vector>

namespace mng_billiard {

struct BilliardDebugSphere {
    float position[3];
    float radius;
    uint32_t segments;
    uint32_t colour;  // 0xAARRGGBB
};

struct BilliardDebugDrawLog {
    uint32_t colour = 0xffffffffu;
    std::vector<BilliardDebugSphere> spheres;
};

// The records of the current frame; the debug pass takes them and clears the list.
BilliardDebugDrawLog& BilliardDebugDraw();
void BilliardSetDrawColour(uint32_t colour);
void BilliardDrawDebugSphere(const float position[3], float radius, uint32_t segments);

}  // namespace mng_billiard
