#include <cstdint>

#include "src/motion/foot_solver.h"
#include "src/motion/human_motion.h"

namespace Motion {

void HumanMotion::SetGroundHeight(float y) {
    const float p[4] = {position[0], y, position[2], 0.0f};
    collision.SetGround(p);
    warpHeight = y;
}

// Mode 1 of the foot solver: the foot keeps its horizontal place and takes the fixed point's height.
void HumanMotion::SetFootHeight(float height) {
    if (footSolver == nullptr) return;
    for (uint32_t foot = 0; foot < 2; ++foot) {
        FootRecord& f = footSolver->GetFoot(foot);
        f.mode = 1;
        f.fixedPoint[1] = height;
    }
}

void HumanMotion::ReleaseHeight() {
    if (footSolver == nullptr) return;
    for (uint32_t foot = 0; foot < 2; ++foot) footSolver->GetFoot(foot).mode = 0;
}

}  // namespace Motion
