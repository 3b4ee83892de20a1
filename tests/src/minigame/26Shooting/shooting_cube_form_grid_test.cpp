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

// A 3 x 1 x 3 block started from its middle cell, so that the puff pushes out from the box's centre too:
// every slot keeps its direction from the centre and ends 1.240701 times the inscribed ellipsoid's reach
// in that direction plus 0.5 from it, and the box stays centred where it was.
TEST(ShootingCubeFormGrid, ABlockIsRoundedFromItsBoxCentreOntoTheEnlargedEllipsoid) {
    auto world = std::make_unique<MGShootingCubeWorld>();
    auto grid = std::make_unique<MGShootingCubeFormGrid>();
    MGShootingCubeFormDesc desc;
    desc.width = 3, desc.height = 1, desc.depth = 3;
    ASSERT_EQ(grid->BuildBlock(desc), 1);
    ASSERT_EQ(grid->m_start, grid->CellAt(1, 0, 1));
    ASSERT_EQ(grid->m_vertexSlotCount, 32u);
    const float* s = kShootingCellSizes[0];
    const float c[3] = {1.5f * s[0], 0.5f * s[1], 1.5f * s[2]};
    const struct {
        const char* what;
        uint32_t x, y, z;  // the lattice point
        float distance;    // from the box's centre once rounded and puffed
    } cases[] = {
        {"corner", 0, 0, 0, 2.080495f},     {"edge", 1, 0, 0, 1.786469f},     {"far edge", 3, 1, 1, 2.021666f},
        {"edge", 0, 1, 2, 2.021666f},       {"face", 1, 0, 1, 1.352477f},     {"far face", 2, 1, 2, 1.352477f},
    };
    for (const auto& k : cases) {
        // The slot of a lattice point is corner i of the cell it is the low corner of (or of its neighbour).
        const uint32_t cx = k.x < 3 ? k.x : 2, cy = 0, cz = k.z < 3 ? k.z : 2;
        const uint32_t i = (k.x - cx) | (k.y - cy) << 1 | (k.z - cz) << 2;
        const auto* slot = grid->CellAt(cx, cy, cz)->corners[i];
        ASSERT_NE(slot, nullptr) << k.what;
        const float q[3] = {slot->position.x - c[0], slot->position.y - c[1], slot->position.z - c[2]};
        const float d[3] = {float(k.x) * s[0] - c[0], float(k.y) * s[1] - c[1], float(k.z) * s[2] - c[2]};
        const float lq = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        const float ld = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        EXPECT_NEAR(lq, k.distance, 1e-5f) << k.what << " " << k.x << k.y << k.z;
        for (int32_t a = 0; a < 3; ++a) EXPECT_NEAR(q[a] / lq, d[a] / ld, 1e-5f) << k.what << " " << a;
    }
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (uint32_t n = 0; n < grid->m_vertexSlotCount; ++n) {
        const float* p = &grid->m_vertexSlots[n].position.x;
        for (int32_t a = 0; a < 3; ++a) lo[a] = std::fmin(lo[a], p[a]), hi[a] = std::fmax(hi[a], p[a]);
    }
    for (int32_t a = 0; a < 3; ++a) EXPECT_NEAR((lo[a] + hi[a]) * 0.5f, c[a], 1e-5f) << a;
}

// A 3 x 3 x 3 block, started from cell (1, 2, 1): the inner slots are rounded by their share of the way to
// the box's surface, then every slot is puffed 0.5 away from the start cell's centre.
TEST(ShootingCubeFormGrid, InnerSlotsOfADeepBlockMoveByTheirShareOfTheWayToTheSurface) {
    auto world = std::make_unique<MGShootingCubeWorld>();
    auto grid = std::make_unique<MGShootingCubeFormGrid>();
    MGShootingCubeFormDesc desc;
    desc.width = 3, desc.height = 3, desc.depth = 3;
    ASSERT_EQ(grid->BuildBlock(desc), 1);
    ASSERT_EQ(grid->m_start, grid->CellAt(1, 2, 1));
    const struct {
        uint32_t x, y, z;
        float want[3];
    } cases[] = {
        {1, 1, 1, {1.034429f, 0.096586f, 0.834895f}},  // inner
        {2, 2, 2, {2.464774f, 0.522029f, 1.989335f}},  // inner, a corner of the start cell
        {1, 2, 1, {0.954778f, 0.522029f, 0.770608f}},
        {1, 1, 0, {0.891787f, 0.200562f, -0.600642f}},  // face
        {0, 1, 0, {-0.121750f, 0.283966f, -0.098265f}},  // edge
        {3, 3, 3, {3.323566f, 1.044385f, 2.682472f}},    // corner
    };
    for (const auto& k : cases) {
        const uint32_t cx = k.x < 3 ? k.x : 2, cy = k.y < 3 ? k.y : 2, cz = k.z < 3 ? k.z : 2;
        const uint32_t i = (k.x - cx) | (k.y - cy) << 1 | (k.z - cz) << 2;
        const auto* slot = grid->CellAt(cx, cy, cz)->corners[i];
        ASSERT_NE(slot, nullptr);
        const float* p = &slot->position.x;
        for (int32_t a = 0; a < 3; ++a) EXPECT_NEAR(p[a], k.want[a], 1e-4f) << k.x << k.y << k.z << " " << a;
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
