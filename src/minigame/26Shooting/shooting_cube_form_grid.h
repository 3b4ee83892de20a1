// The formation grid: turns a width x height x depth description of an enemy block into soft cubes of the
// cube world, neighbours sharing corners and edges, the block rounded into an ellipsoid and puffed out
// around its start cell.
#pragma once

#include <cstddef>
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

// Direction d crosses the face where the corner-index bit kShootingFormDirBit[d] is kShootingFormDirSet[d].
inline constexpr int32_t kShootingFormDirBit[6] = {1, 1, 4, 4, 2, 2};
inline constexpr int32_t kShootingFormDirSet[6] = {1, 0, 1, 0, 1, 0};
inline constexpr int32_t kShootingFormDirStep[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 0, 1},
                                                       {0, 0, -1}, {0, 1, 0},  {0, -1, 0}};
inline bool ShootingFormOnFace(int32_t corner, int32_t d) {
    return ((corner & kShootingFormDirBit[d]) != 0) == (kShootingFormDirSet[d] != 0);
}
int32_t ShootingFormEdgeIndex(int32_t a, int32_t b);
// The rounding and puffing of a block's slot positions; the start cell's corners are among them, and
// their mean is taken after the rounding.
void ShootingRoundAndPuff(ShootingVec4* const* positions, uint32_t count, const ShootingVec4* const* startCorners);
// Both galleries' grids: the cells of one block, the corner and edge slots they share, the slot positions
// and the cubes made from them, over one gallery's cube world and its record types.
template <class World, class Cube, class Vertex, class Edge, class Parts, int32_t kCellCount, int32_t kEdgeCount,
          int32_t kVertexCount>
class ShootingCubeFormGridBase {
public:
    static constexpr int32_t kCells = kCellCount;
    static constexpr int32_t kEdgeSlots = kEdgeCount;
    static constexpr int32_t kVertexSlots = kVertexCount;

    struct VertexSlot {
        Vertex* vertex = nullptr;  // holds its creation reference
        ShootingVec4 position;
    };
    struct EdgeSlot {
        int32_t axis = 3;  // 3: none
        Edge* edge = nullptr;  // holds its creation reference
        VertexSlot* ends[2] = {};
    };
    struct Cell {
        Cube* cube = nullptr;      // holds its creation reference
        Cell* neighbours[6] = {};  // +x, -x, +z, -z, +y, -y
        EdgeSlot* edges[12] = {};
        VertexSlot* corners[8] = {};
        bool visited = false;
        bool tried = false;
    };

    ShootingCubeFormGridBase() = default;
    ~ShootingCubeFormGridBase() { ReleaseAll(); }
    ShootingCubeFormGridBase(const ShootingCubeFormGridBase&) = delete;
    ShootingCubeFormGridBase& operator=(const ShootingCubeFormGridBase&) = delete;

    // Lets go of the previous block, then makes the cubes of every cell reachable from the start cell,
    // the start cell's first, into `out` (room for the world's cube pool); answers how many.
    int32_t CreateCubes(Cube** out) {
        ReleaseAll();
        if (m_start == nullptr || out == nullptr) return 0;
        for (Cell& c : m_cells) c.tried = false;
        int32_t count = 0;
        MakeCell(m_start, out, count);
        return count;
    }

    void ReleaseAll() {
        for (Cell& c : m_cells) {
            if (c.cube != nullptr) c.cube->Release();
            c.cube = nullptr;
        }
        for (EdgeSlot& e : m_edgeSlots) {
            if (e.edge != nullptr) e.edge->Release();
            e.edge = nullptr;
        }
        for (VertexSlot& v : m_vertexSlots) {
            if (v.vertex != nullptr) v.vertex->Release();
            v.vertex = nullptr;
        }
    }

    // Links every cell of the box with each neighbour inside the same box, both ways; earlier links stay.
    void LinkBox(uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1, uint32_t z0, uint32_t z1) {
        for (uint32_t z = z0; z <= z1; ++z)
            for (uint32_t y = y0; y <= y1; ++y)
                for (uint32_t x = x0; x <= x1; ++x) {
                    Cell* c = CellAt(x, y, z);
                    for (int32_t d = 0; d < 6; ++d) {
                        const int64_t nx = int64_t(x) + kShootingFormDirStep[d][0];
                        const int64_t ny = int64_t(y) + kShootingFormDirStep[d][1];
                        const int64_t nz = int64_t(z) + kShootingFormDirStep[d][2];
                        if (nx < x0 || nx > x1 || ny < y0 || ny > y1 || nz < z0 || nz > z1) continue;
                        Cell* n = CellAt(uint32_t(nx), uint32_t(ny), uint32_t(nz));
                        c->neighbours[d] = n;
                        n->neighbours[d ^ 1] = c;
                    }
                }
    }

    Cell* CellAt(uint32_t x, uint32_t y, uint32_t z) { return &m_cells[x + m_width * (y + m_height * z)]; }

    Cell m_cells[kCells];
    EdgeSlot m_edgeSlots[kEdgeSlots];
    uint32_t m_vertexSlotCount = 0;
    VertexSlot m_vertexSlots[kVertexSlots];
    Cell* m_start = nullptr;

protected:
    // Lets go of the previous block and takes the new one's size; false (the grid left empty) for an
    // empty block or one beyond the cell arrays.
    bool Begin(uint32_t width, uint32_t height, uint32_t depth) {
        ReleaseAll();
        m_start = nullptr;
        m_vertexSlotCount = 0;
        m_edgeSlotCount = 0;
        const uint64_t cells = uint64_t(width) * height * depth;
        if (cells == 0 || cells > uint64_t(kCells)) return false;
        m_width = width, m_height = height, m_depth = depth;
        for (uint32_t i = 0; i < uint32_t(cells); ++i) m_cells[i] = Cell{};
        return true;
    }

    // The start cell on row `startRow`, then the whole box linked, slotted, rounded and puffed.
    void Shape(uint32_t startRow, const float* size) {
        m_start = CellAt(m_width / 2, startRow, m_depth >= 3 ? 1 : 0);
        LinkBox(0, m_width - 1, 0, m_height - 1, 0, m_depth - 1);
        AssignSlots(size);
        RoundAndPuff();
    }

    uint32_t m_width = 0, m_height = 0, m_depth = 0;
    uint32_t m_edgeSlotCount = 0;

private:
    void AssignSlots(const float* size) {
        struct Entry {
            Cell* cell;
            int32_t from;
        };
        Entry queue[kCells];
        int32_t head = 0, tail = 0;
        m_cells[0].visited = true;
        queue[tail++] = {&m_cells[0], 6};
        while (head < tail) {
            Cell* c = queue[head++].cell;
            const uint32_t index = uint32_t(c - m_cells);
            const uint32_t cx = index % m_width, cy = index / m_width % m_height, cz = index / (m_width * m_height);
            for (int32_t i = 0; i < 8; ++i) {
                if (c->corners[i] != nullptr || m_vertexSlotCount >= uint32_t(kVertexSlots)) continue;
                VertexSlot* v = &m_vertexSlots[m_vertexSlotCount++];
                v->vertex = nullptr;
                v->position = {float(cx + (i & 1)) * size[0], float(cy + ((i >> 1) & 1)) * size[1],
                               float(cz + ((i >> 2) & 1)) * size[2], 0.0f};
                c->corners[i] = v;
            }
            for (int32_t e = 0; e < 12; ++e) {
                if (c->edges[e] != nullptr || m_edgeSlotCount >= uint32_t(kEdgeSlots)) continue;
                EdgeSlot* s = &m_edgeSlots[m_edgeSlotCount++];
                s->axis = kShootingCubeEdges[e].axis;
                s->edge = nullptr;
                s->ends[0] = c->corners[kShootingCubeEdges[e].a];
                s->ends[1] = c->corners[kShootingCubeEdges[e].b];
                c->edges[e] = s;
            }
            for (int32_t d = 0; d < 6; ++d) {
                Cell* n = c->neighbours[d];
                if (n == nullptr) continue;
                const int32_t bit = kShootingFormDirBit[d];
                for (int32_t i = 0; i < 8; ++i)
                    if (ShootingFormOnFace(i, d)) n->corners[i ^ bit] = c->corners[i];
                for (int32_t e = 0; e < 12; ++e) {
                    const ShootingCubeEdgeShape& s = kShootingCubeEdges[e];
                    if (!ShootingFormOnFace(s.a, d) || !ShootingFormOnFace(s.b, d)) continue;
                    n->edges[ShootingFormEdgeIndex(s.a ^ bit, s.b ^ bit)] = c->edges[e];
                }
                if (!n->visited && tail < kCells) {
                    n->visited = true;
                    queue[tail++] = {n, d};
                }
            }
        }
    }

    // Maps the slot positions radially from the block's box onto the enlarged ellipsoid, then moves each
    // 0.5 further from the mean of the start cell's corners.
    void RoundAndPuff() {
        if (m_vertexSlotCount == 0 || m_start == nullptr) return;
        const ShootingVec4* starts[8];
        for (int32_t i = 0; i < 8; ++i)
            starts[i] = m_start->corners[i] != nullptr ? &m_start->corners[i]->position : nullptr;
        ShootingVec4* positions[kVertexSlots];
        for (uint32_t i = 0; i < m_vertexSlotCount; ++i) positions[i] = &m_vertexSlots[i].position;
        ShootingRoundAndPuff(positions, m_vertexSlotCount, starts);
    }

    void MakeCell(Cell* cell, Cube** out, int32_t& count) {
        cell->tried = true;
        World* w = World::Instance();
        if (w == nullptr) return;
        Parts parts;
        bool complete = true;
        for (int32_t i = 0; i < 8; ++i) {
            VertexSlot* v = cell->corners[i];
            if (v == nullptr) {
                complete = false;
                continue;
            }
            if (v->vertex == nullptr) v->vertex = w->CreateVertex(v->position);
            parts.corners[i] = v->vertex;
            complete = complete && v->vertex != nullptr;
        }
        for (int32_t e = 0; e < 12 && complete; ++e) {
            EdgeSlot* s = cell->edges[e];
            if (s == nullptr) {
                complete = false;
                break;
            }
            if (s->edge == nullptr)
                s->edge = w->CreateEdge(s->axis, -3.4028235e38f, s->ends[0]->vertex, s->ends[1]->vertex);
            parts.edges[e] = s->edge;
            complete = s->edge != nullptr;
        }
        // A pool that ran dry leaves this cell out; the rest of the block still comes.
        if (!complete || (cell->cube = w->CreateCube(parts)) == nullptr) return;
        out[count++] = cell->cube;
        for (int32_t d = 0; d < 6; ++d) {
            Cell* n = cell->neighbours[d];
            if (n == nullptr) continue;
            if (n->cube == nullptr && !n->tried) MakeCell(n, out, count);
            if (n->cube != nullptr) cell->cube->LinkNeighbour(d, n->cube);
        }
    }
};

class MGShootingCubeFormGrid
    : public ShootingCubeFormGridBase<MGShootingCubeWorld, MGShootingCube, MGShootingCubeVertex, MGShootingCubeEdge,
                                      MGShootingCubeParts, 132, 1596, 1064> {
public:
    // Links, slots, positions, rounding and puffing; nothing is made in the world yet. 0 (the grid left
    // empty) for an empty block, one beyond the cell arrays, or an unknown pattern or cell size.
    int32_t BuildBlock(const MGShootingCubeFormDesc& desc);
};

}  // namespace MGShooting
