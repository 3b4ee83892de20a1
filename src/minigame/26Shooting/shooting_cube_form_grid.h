// The formation grid: turns a width x height x depth description of an enemy block into soft cubes of the
// cube world, neighbours sharing corners and edges, the block rounded into an ellipsoid and puffed out
// around its start cell.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_cube_world.h"

namespace MGShooting {

struct MGShootingCubeFormDesc {
    uint32_t width = 1, height = 1, depth = 1;
    int32_t linkPattern = 0;    // 0 links the whole box
    int32_t cellSizeIndex = 0;  // 0-4
    uint32_t startRowOffset = 0;
};

// Cell sizes (x, y, z).
constexpr float kShootingCellSizes[5][3] = {
    {1.1398505f, 0.402998f, 0.919981f},    {0.8960950f, 0.402998f, 1.4499122f},
    {1.4499122f, 0.402998f, 0.8960950f},   {0.8059960f, 0.49813294f, 1.3041289f},
    {1.3041289f, 0.49813294f, 0.8059960f},
};
// The cube root of 6 / pi: the block's box is mapped onto an ellipsoid this much larger than the inscribed
// one, so the volume stays about the same.
constexpr float kShootingFormRounding = 1.240701f;
constexpr float kShootingFormPuff = 0.5f;

class MGShootingCubeFormGrid {
public:
    static constexpr int32_t kCells = 132;
    static constexpr int32_t kEdgeSlots = 1596;
    static constexpr int32_t kVertexSlots = 1064;

    struct VertexSlot {
        MGShootingCubeVertex* vertex = nullptr;  // holds its creation reference
        ShootingVec4 position;
    };
    struct EdgeSlot {
        int32_t axis = 3;  // 3: none
        MGShootingCubeEdge* edge = nullptr;  // holds its creation reference
        VertexSlot* ends[2] = {};
    };
    struct Cell {
        MGShootingCube* cube = nullptr;  // holds its creation reference
        Cell* neighbours[6] = {};        // +x, -x, +z, -z, +y, -y
        EdgeSlot* edges[12] = {};
        VertexSlot* corners[8] = {};
        bool visited = false;
        bool tried = false;
    };

    MGShootingCubeFormGrid() = default;
    ~MGShootingCubeFormGrid();
    MGShootingCubeFormGrid(const MGShootingCubeFormGrid&) = delete;
    MGShootingCubeFormGrid& operator=(const MGShootingCubeFormGrid&) = delete;

    // Links, slots, positions, rounding and puffing; nothing is made in the world yet. 0 (the grid left
    // empty) for an empty block, one beyond the cell arrays, or an unknown pattern or cell size.
    int32_t BuildBlock(const MGShootingCubeFormDesc& desc);
    // Lets go of the previous block, then makes the cubes of every cell reachable from the start cell,
    // the start cell's first, into `out` (room for the world's cube pool); answers how many.
    int32_t CreateCubes(MGShootingCube** out);
    void ReleaseAll();

    // Links every cell of the box with each neighbour inside the same box, both ways; earlier links stay.
    void LinkBox(uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1, uint32_t z0, uint32_t z1);

    Cell* CellAt(uint32_t x, uint32_t y, uint32_t z) { return &m_cells[x + m_width * (y + m_height * z)]; }

    Cell m_cells[kCells];
    EdgeSlot m_edgeSlots[kEdgeSlots];
    uint32_t m_vertexSlotCount = 0;
    VertexSlot m_vertexSlots[kVertexSlots];
    Cell* m_start = nullptr;

private:
    void AssignSlots(const float* size);
    void RoundAndPuff();
    void MakeCell(Cell* cell, MGShootingCube** out, int32_t& count);

    uint32_t m_width = 0, m_height = 0, m_depth = 0;
    uint32_t m_edgeSlotCount = 0;
};

}  // namespace MGShooting
