// The formation grid: how many records a block makes and shares, where its start cell lies, how the
// block is rounded and puffed, what refuses, and what is left once the grid lets go.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "src/minigame/26Shooting/shooting_cube_form_grid.h"
#include "src/minigame/26Shooting/shooting_cube_world.h"

using namespace MGShooting;

namespace {

int32_t LiveVertices(const MGShootingCubeWorld& w) { return MGShootingCubeWorld::kVertices - w.FreeVertexCount(); }
int32_t LiveEdges(const MGShootingCubeWorld& w) { return MGShootingCubeWorld::kEdges - w.FreeEdgeCount(); }
int32_t LiveCubes(const MGShootingCubeWorld& w) { return MGShootingCubeWorld::kCubes - w.FreeCubeCount(); }

}  // namespace

TEST(ShootingCubeFormGrid, BlocksShareCornersAndEdgesBetweenLinkedCells) {
    struct Case {
        uint32_t w, h, d;
        int32_t cubes, vertices, edges, links;
    };
    constexpr Case kCases[] = {
        {1, 1, 1, 1, 8, 12, 0},
        {3, 2, 2, 12, 36, 75, 20},
        {4, 3, 11, 132, 5 * 4 * 12, 4 * 4 * 12 + 5 * 3 * 12 + 5 * 4 * 11, 3 * 3 * 11 + 4 * 2 * 11 + 4 * 3 * 10},
    };
    for (const Case& c : kCases) {
        auto world = std::make_unique<MGShootingCubeWorld>();
        auto grid = std::make_unique<MGShootingCubeFormGrid>();
        MGShootingCubeFormDesc desc;
        desc.width = c.w, desc.height = c.h, desc.depth = c.d;
        ASSERT_EQ(grid->BuildBlock(desc), 1);
        MGShootingCube* out[MGShootingCubeWorld::kCubes] = {};
        ASSERT_EQ(grid->CreateCubes(out), c.cubes) << c.w << c.h << c.d;
        EXPECT_EQ(LiveCubes(*world), c.cubes);
        EXPECT_EQ(LiveVertices(*world), c.vertices);
        EXPECT_EQ(LiveEdges(*world), c.edges);
        EXPECT_EQ(out[0], grid->m_start->cube);
        int32_t links = 0;
        for (int32_t i = 0; i < c.cubes; ++i)
            for (MGShootingCube* n : out[i]->neighbours) links += n != nullptr;
        EXPECT_EQ(links, 2 * c.links);
        EXPECT_EQ(out[0]->CountGroupCubes(), c.cubes);
    }
}

TEST(ShootingCubeFormGrid, StartCellSitsInsideTheBlock) {
    struct Case {
        uint32_t w, h, d, offset;
        uint32_t x, y, z;
    };
    constexpr Case kCases[] = {
        {1, 1, 1, 0, 0, 0, 0},  // the middle row of a one-row block would lie above it
        {3, 4, 3, 0, 1, 3, 1},  {3, 4, 3, 1, 1, 2, 1}, {5, 6, 2, 1, 2, 4, 0},
        {5, 6, 2, 3, 2, 3, 0},  {2, 2, 2, 0, 1, 1, 0},
    };
    for (const Case& c : kCases) {
        auto world = std::make_unique<MGShootingCubeWorld>();
        auto grid = std::make_unique<MGShootingCubeFormGrid>();
        MGShootingCubeFormDesc desc;
        desc.width = c.w, desc.height = c.h, desc.depth = c.d, desc.startRowOffset = c.offset;
        ASSERT_EQ(grid->BuildBlock(desc), 1);
        EXPECT_EQ(grid->m_start, grid->CellAt(c.x, c.y, c.z)) << c.w << c.h << c.d << " " << c.offset;
    }
}

TEST(ShootingCubeFormGrid, CornersLieOnTheEnlargedEllipsoidPuffedOut) {
    for (int32_t size = 0; size < 5; ++size) {
        auto world = std::make_unique<MGShootingCubeWorld>();
        auto grid = std::make_unique<MGShootingCubeFormGrid>();
        MGShootingCubeFormDesc desc;
        desc.cellSizeIndex = size;
        ASSERT_EQ(grid->BuildBlock(desc), 1);
        ASSERT_EQ(grid->m_vertexSlotCount, 8u);
        const float* s = kShootingCellSizes[size];
        const float hx = s[0] / 2, hy = s[1] / 2, hz = s[2] / 2;
        // Along a corner's direction the inscribed ellipsoid reaches |h| / sqrt(3); the one start cell
        // is also the centre the block is puffed from.
        const float want = std::sqrt(hx * hx + hy * hy + hz * hz) / std::sqrt(3.0f) * 1.240701f + 0.5f;
        for (uint32_t i = 0; i < 8; ++i) {
            const ShootingVec4& q = grid->m_vertexSlots[i].position;
            const float dx = q.x - hx, dy = q.y - hy, dz = q.z - hz;
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), want, 1e-5f) << size << " " << i;
        }
    }
}

TEST(ShootingCubeFormGrid, RefusesDescriptionsBeyondItsArrays) {
    struct Case {
        uint32_t w, h, d;
        int32_t pattern, size;
    };
    constexpr Case kCases[] = {
        {0, 1, 1, 0, 0}, {12, 12, 1, 0, 0}, {0x10000, 0x10000, 1, 0, 0}, {1, 1, 1, 1, 0}, {1, 1, 1, 0, 5},
        {1, 1, 1, 0, -1},
    };
    for (const Case& c : kCases) {
        auto world = std::make_unique<MGShootingCubeWorld>();
        auto grid = std::make_unique<MGShootingCubeFormGrid>();
        MGShootingCubeFormDesc desc;
        desc.width = c.w, desc.height = c.h, desc.depth = c.d, desc.linkPattern = c.pattern,
        desc.cellSizeIndex = c.size;
        EXPECT_EQ(grid->BuildBlock(desc), 0) << c.w << " " << c.h;
        MGShootingCube* out[MGShootingCubeWorld::kCubes] = {};
        EXPECT_EQ(grid->CreateCubes(out), 0);
        EXPECT_EQ(LiveVertices(*world), 0);
    }
}

TEST(ShootingCubeFormGrid, LettingGoLeavesWhatTheEnemiesHold) {
    auto world = std::make_unique<MGShootingCubeWorld>();
    auto grid = std::make_unique<MGShootingCubeFormGrid>();
    MGShootingCubeFormDesc desc;
    desc.width = 3, desc.height = 2, desc.depth = 2;
    ASSERT_EQ(grid->BuildBlock(desc), 1);
    MGShootingCube* out[MGShootingCubeWorld::kCubes] = {};
    ASSERT_EQ(grid->CreateCubes(out), 12);
    // A second make first lets go of the first block.
    ASSERT_EQ(grid->CreateCubes(out), 12);
    EXPECT_EQ(LiveCubes(*world), 12);
    EXPECT_EQ(LiveVertices(*world), 36);
    ++out[5]->references;
    grid.reset();
    EXPECT_EQ(LiveCubes(*world), 1);
    EXPECT_EQ(LiveVertices(*world), 8);
    EXPECT_EQ(LiveEdges(*world), 12);
    out[5]->Release();
    EXPECT_EQ(LiveVertices(*world), 0);
    EXPECT_EQ(LiveEdges(*world), 0);
}

TEST(ShootingCubeFormGrid, CellsTheDryPoolsCannotMakeAreLeftOut) {
    auto world = std::make_unique<MGShootingCubeWorld>();
    MGShootingCubeVertex* held[MGShootingCubeWorld::kVertices] = {};
    int32_t n = 0;
    // Leave room for one cube of 8 corners and the 4 new corners of a second, not for a third.
    while (world->FreeVertexCount() > 12) held[n++] = world->CreateVertex({});
    auto grid = std::make_unique<MGShootingCubeFormGrid>();
    MGShootingCubeFormDesc desc;
    desc.width = 3;
    ASSERT_EQ(grid->BuildBlock(desc), 1);
    MGShootingCube* out[MGShootingCubeWorld::kCubes] = {};
    EXPECT_EQ(grid->CreateCubes(out), 2);
    EXPECT_EQ(out[0]->neighbours[kCubePlusX] != nullptr || out[0]->neighbours[kCubeMinusX] != nullptr, true);
    grid.reset();
    for (int32_t i = 0; i < n; ++i) held[i]->Release();
    EXPECT_EQ(LiveVertices(*world), 0);
    EXPECT_EQ(LiveEdges(*world), 0);
    EXPECT_EQ(LiveCubes(*world), 0);
}
