// The second gallery's formation grid: what a block makes in the cube world (cubes, shared vertices and
// edges, hidden inner faces), its start cell on the top row, and the cell size limits that keep a cell's
// volume.
#include "src/minigame/31Shooting2/shooting2_cube_form_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace MGShooting;

namespace {

// The walk starts behind the list head, which is no face itself. Hidden faces are unlinked, so
// they don't count.
int32_t LiveFaces(const MGShooting2CubeWorld& w) {
    int32_t n = 0;
    for (const MGShooting2CubeFace* f = w.m_faces.nextOwner; f != nullptr; f = f->link.nextOwner) ++n;
    return n;
}

// For 3 x 2 x 2 the shared lattice has 4 x 3 x 3 = 36 vertices and 27 + 24 + 24 = 75 edges, and
// the outside shows 2 x (6 + 6 + 4) = 32 faces. Unshared cubes would take 96 vertices and 144
// edges.
TEST(Shooting2CubeFormGrid, BlocksShareTheirLatticeAndHideInnerFaces) {
    const struct {
        uint32_t w, h, d;
        int32_t cubes, vertices, edges, faces;
    } cases[] = {{1, 1, 1, 1, 8, 12, 6}, {3, 2, 2, 12, 36, 75, 32}, {6, 6, 6, 216, 343, 882, 216}};
    for (const auto& c : cases) {
        auto world = std::make_unique<MGShooting2CubeWorld>();
        auto grid = std::make_unique<MGShooting2CubeFormGrid>();
        MGShooting2CubeFormDesc desc;
        desc.width = c.w, desc.height = c.h, desc.depth = c.d;
        ASSERT_EQ(grid->BuildBlock(desc), 1);
        // The start is the middle column of the top row, one layer in when the block is at least
        // three deep: (1, 1, 0) for 3 x 2 x 2 and (3, 5, 1) for 6 x 6 x 6.
        EXPECT_EQ(grid->m_start, grid->CellAt(c.w / 2, c.h - 1, c.d >= 3 ? 1 : 0));
        MGShooting2Cube* out[MGShooting2CubeWorld::kCubes] = {};
        ASSERT_EQ(grid->CreateCubes(out), c.cubes) << c.w << "x" << c.h << "x" << c.d;
        // Cubes come out beginning with the start cell, so out[0] is the start cube and not the
        // one at cell (0, 0, 0).
        EXPECT_EQ(out[0], grid->m_start->cube);
        EXPECT_EQ(MGShooting2CubeWorld::kVertices - world->FreeVertexCount(), c.vertices);
        EXPECT_EQ(MGShooting2CubeWorld::kEdges - world->FreeEdgeCount(), c.edges);
        EXPECT_EQ(LiveFaces(*world), c.faces);
        // Counting from one cube reaches the whole block only if the neighbour links join every
        // cell.
        EXPECT_EQ(out[0]->CountGroupCubes(), c.cubes);
        // The grid lets go of everything; a cube someone kept survives with its lattice.
        ++out[0]->references;
        grid.reset();
        EXPECT_EQ(MGShooting2CubeWorld::kCubes - world->FreeCubeCount(), 1);
        EXPECT_EQ(MGShooting2CubeWorld::kVertices - world->FreeVertexCount(), 8);
        // This gives back the last reference, so the cube's eight vertices and its faces must go
        // with it.
        out[0]->Release();
        EXPECT_EQ(world->FreeVertexCount(), MGShooting2CubeWorld::kVertices);
        EXPECT_EQ(LiveFaces(*world), 0);
    }
}

TEST(Shooting2CubeFormGrid, CellsThePoolsCannotSupplyAreLeftOut) {
    auto world = std::make_unique<MGShooting2CubeWorld>();
    std::vector<MGShooting2CubeVertex*> held;
    while (world->FreeVertexCount() > 10) held.push_back(world->CreateVertex({}));
    auto grid = std::make_unique<MGShooting2CubeFormGrid>();
    MGShooting2CubeFormDesc desc;
    desc.width = 3;
    // Building the block succeeds although vertices are short; the shortage shows only when the
    // cubes are made.
    ASSERT_EQ(grid->BuildBlock(desc), 1);
    MGShooting2Cube* out[MGShooting2CubeWorld::kCubes] = {};
    // The start cell takes eight vertices; each neighbour needs four more and only two are left.
    ASSERT_EQ(grid->CreateCubes(out), 1);
    EXPECT_EQ(out[0], grid->m_start->cube);
    EXPECT_EQ(out[0]->CountGroupCubes(), 1);
    grid.reset();
    for (MGShooting2CubeVertex* v : held) v->Release();
    // With the held vertices back, full pools prove that the two refused cells left no half-made
    // vertices, edges or cubes behind.
    EXPECT_EQ(world->FreeVertexCount(), MGShooting2CubeWorld::kVertices);
    EXPECT_EQ(world->FreeEdgeCount(), MGShooting2CubeWorld::kEdges);
    EXPECT_EQ(world->FreeCubeCount(), MGShooting2CubeWorld::kCubes);
}

TEST(Shooting2CubeFormGrid, RefusesBlocksItCannotHold) {
    auto grid = std::make_unique<MGShooting2CubeFormGrid>();
    // In turn: an empty axis; 252 cells, more than the 216 of a full block; a product of 2^32,
    // which wraps to 0 in 32 bits and would slip past a plain check of the cell count; a link
    // pattern and a cell size index that are refused.
    const struct {
        uint32_t w, h, d;
        int32_t pattern, size;
    } cases[] = {{0, 1, 1, 0, 0}, {7, 6, 6, 0, 0}, {0x10000, 0x10000, 1, 0, 0}, {1, 1, 1, 1, 0}, {1, 1, 1, 0, 5}};
    for (const auto& c : cases) {
        MGShooting2CubeFormDesc desc;
        desc.width = c.w, desc.height = c.h, desc.depth = c.d, desc.linkPattern = c.pattern,
        desc.cellSizeIndex = c.size;
        EXPECT_EQ(grid->BuildBlock(desc), 0) << c.w << " " << c.h << " " << c.d;
        EXPECT_EQ(grid->m_start, nullptr);
    }
}

// An axis whose total length passes its limit is shrunk to it and the other two grow to make up
// the volume. Six rows under a height limit of 2 become a third of a unit each. The limit
// 3.4028235e38 is the largest float, so it never applies.
TEST(Shooting2CubeFormGrid, CellLimitsKeepTheVolume) {
    const float* row = kShootingCellSizes[3];
    const float volume = row[0] * row[1] * row[2];
    const struct {
        uint32_t w, h, d;
        float heightLimit;
        int32_t limited;  // axis brought to its limit, -1 none
        float limit;
    } cases[] = {
        {3, 2, 2, 3.4028235e38f, -1, 0.0f},
        {3, 6, 2, 2.0f, 1, 2.0f},
        {45, 2, 2, 3.4028235e38f, 0, 32.0f},
        {3, 2, 20, 3.4028235e38f, 2, 24.0f},
    };
    for (const auto& c : cases) {
        MGShooting2CubeFormDesc desc;
        desc.width = c.w, desc.height = c.h, desc.depth = c.d, desc.heightLimit = c.heightLimit, desc.cellSizeIndex = 3;
        float s[3];
        MGShooting2CubeFormGrid::LimitCellSize(desc, s);
        // The tolerance scales with the volume, because shrinking one axis and stretching the
        // others rounds.
        EXPECT_NEAR(s[0] * s[1] * s[2], volume, volume * 1e-5f) << c.w << " " << c.h << " " << c.d;
        const uint32_t counts[3] = {c.w, c.h, c.d};
        // For a limited block only the limited axis is compared; the other two are covered by the
        // volume check alone.
        for (int32_t a = 0; a < 3; ++a) {
            if (a == c.limited) {
                EXPECT_NEAR(float(counts[a]) * s[a], c.limit, 1e-4f) << a;
            } else if (c.limited < 0) {
                EXPECT_FLOAT_EQ(s[a], row[a]);
            }
        }
    }
}

}  // namespace
