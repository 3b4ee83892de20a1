#include "src/minigame/05Billiard/billiard_debug_draw.h"

namespace mng_billiard {

BilliardDebugDrawLog& BilliardDebugDraw() {
    static BilliardDebugDrawLog log;
    return log;
}

void BilliardSetDrawColour(uint32_t colour) { BilliardDebugDraw().colour = colour; }

void BilliardDrawDebugSphere(const float position[3], float radius, uint32_t segments) {
    BilliardDebugDrawLog& log = BilliardDebugDraw();
    log.spheres.push_back({{position[0], position[1], position[2]}, radius, segments, log.colour});
}

}  // namespace mng_billiard
