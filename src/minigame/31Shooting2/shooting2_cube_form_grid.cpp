/*
 * Shrinks a block's cells to fit its limits, then has the grid base shape them.
 */
#include "src/minigame/31Shooting2/shooting2_cube_form_grid.h"

#include <cmath>

namespace MGShooting {

void MGShooting2CubeFormGrid::LimitCellSize(const MGShooting2CubeFormDesc& desc, float* s) {
    const float* row = kShootingCellSizes[desc.cellSizeIndex];
    s[0] = row[0], s[1] = row[1], s[2] = row[2];
    const float w = float(desc.width), h = float(desc.height), d = float(desc.depth);
    if (h * s[1] > desc.heightLimit) {
        // Four cells 1 high under a limit of 2 give k = 0.5: height halves, both other sides grow
        // 1.414 times, volume stays.
        const float k = desc.heightLimit / (h * s[1]);
        s[1] *= k;
        s[0] /= std::sqrt(k);
        s[2] /= std::sqrt(k);
    }
    if (w * s[0] > kMaxWidth) {
        const float k = kMaxWidth / (w * s[0]);
        s[0] *= k;
        s[2] /= k;
    }
    if (d * s[2] > kMaxDepth) {
        const float l = d * s[2];
        s[2] *= kMaxDepth / l;
        s[0] *= std::sqrt(l / kMaxDepth);
        s[1] *= std::sqrt(l / kMaxDepth);
    }
}

int32_t MGShooting2CubeFormGrid::BuildBlock(const MGShooting2CubeFormDesc& desc) {
    const bool known = desc.linkPattern == 0 && desc.cellSizeIndex >= 0 && desc.cellSizeIndex <= 4;
    // A width of 0 makes Begin refuse an unknown pattern or cell size just as it would an empty
    // block.
    if (!Begin(known ? desc.width : 0, desc.height, desc.depth)) return 0;
    float size[3];
    LimitCellSize(desc, size);
    Shape(m_height - 1, size);
    return 1;
}

}  // namespace MGShooting
