// The second gallery's formation grid: a width x height x depth block of cells turned into soft cubes of
// its cube world, with the cell size shrunk (keeping the cell's volume) so that the block stays within
// its height limit, 32 units wide and 24 deep.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_cube_form_grid.h"
#include "src/minigame/31Shooting2/shooting2_cube_world.h"

namespace MGShooting {

struct MGShooting2CubeFormDesc {
    uint32_t width = 1, height = 1, depth = 1;
    float heightLimit = 3.4028235e38f;
    int32_t linkPattern = 0;    // 0 links the whole box (the only pattern)
    int32_t cellSizeIndex = 0;  // 0-4
};

class MGShooting2CubeFormGrid
    : public ShootingCubeFormGridBase<MGShooting2CubeWorld, MGShooting2Cube, MGShooting2CubeVertex, MGShooting2CubeEdge,
                                      MGShooting2CubeParts, 216, 2604, 1736> {
public:
    static constexpr float kMaxWidth = 32.0f;
    static constexpr float kMaxDepth = 24.0f;

    // Links, slots, positions, rounding and puffing; nothing is made in the world yet. 0 (the grid left
    // empty) for an empty block, one beyond the cell arrays, or an unknown pattern or cell size.
    int32_t BuildBlock(const MGShooting2CubeFormDesc& desc);
    // The cell size of a block after the three limits.
    static void LimitCellSize(const MGShooting2CubeFormDesc& desc, float* size);
};

}  // namespace MGShooting
