// The enemy block shapes of the first gallery's levels: 51 groups of (x, y, z) blocks, x odd and at least
// 3, y and z at least 2, one group per cube count; a level takes its group by its place in the 51-level
// cycle and its shape in the group by the cycle number.
#pragma once

#include <cstdint>

namespace MGShooting {

struct ShootingBlockShape {
    uint8_t x, y, z;
};

class MGShootingLevelShapes {
public:
    static constexpr int32_t kGroups = 51;
    static constexpr int32_t kShapes = 206;

    // The cube count of a group, and its shapes in table order; the group is taken modulo 51.
    static int32_t GroupCount(int32_t group);
    static int32_t GroupSize(int32_t group);
    static ShootingBlockShape Shape(int32_t group, int32_t variant);
};

}  // namespace MGShooting
