#include "src/stage/stage_sh_grid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "tests/support/sh_grid_writer.h"

namespace {
namespace stagefx_sh_grid {

using zelk_test::sh_default_value;
using zelk_test::sh_grid_file;
using zelk_test::ShFileSpec;
using zelk_test::ShGridSpec;

// Grid origin (10, 20), 4 x 3 cells of size 2 over 8 x 6, y from 0 to 5.
ShGridSpec SizedGrid() {
    ShGridSpec g;
    g.cells_x = 4;
    g.cells_z = 3;
    g.origin_x = 10;
    g.origin_z = 20;
    g.low_y = 0.0f;
    g.high_y = 5.0f;
    g.cell_size = 2;
    g.extent_x = 8;
    g.extent_z = 6;
    return g;
}

std::vector<float> Filled(float v) { return std::vector<float>(kSHCellFloats, v); }

// The cell index a lookup copied, read back from its first component (cell index x 100).
int32_t CellOf(const std::vector<float>& out) { return int32_t(out[0]) / 100; }

TEST(StageFxSHGrid, LookupFindsTheCellAndHonoursTheGridEdges) {
    for (bool big : {false, true}) {
        ShFileSpec spec;
        spec.big_endian = big;
        spec.grids = {SizedGrid()};
        std::string file = sh_grid_file(spec);
        SHLightData data;
        ASSERT_TRUE(data.SetData(file.data(), file.size())) << big;
        struct Case {
            float x, y, z;
            bool found;
            int32_t cell;
        };
        const Case cases[] = {
            {10.0f, 1.0f, 20.0f, true, 0},     // on the minimum edge: inside
            {17.9f, 1.0f, 25.9f, true, 11},    // i 3, k 2 -> 2 + 3 x 3
            {12.5f, 1.0f, 21.0f, true, 3},     // i 1, k 0
            {18.0f, 1.0f, 21.0f, false, 0},    // on the maximum x edge: outside
            {11.0f, 1.0f, 26.0f, false, 0},    // on the maximum z edge: outside
            {9.99f, 1.0f, 21.0f, false, 0},    // below the minimum x
            {11.0f, 5.0f, 21.0f, true, 0},     // at the highest y: inside
            {11.0f, 5.01f, 21.0f, false, 0},   // above the highest y: outside although x and z are in
            {11.0f, -0.01f, 21.0f, false, 0},  // below the lowest y
        };
        for (const Case& c : cases) {
            std::vector<float> out(kSHCellFloats, -1.0f);
            const float p[4] = {c.x, c.y, c.z, 0.0f};
            EXPECT_EQ(data.Lookup(out.data(), p), c.found) << c.x << "," << c.y << "," << c.z << " big " << big;
            // Not found still fills the first grid's first cell.
            EXPECT_EQ(CellOf(out), c.cell) << c.x << "," << c.y << "," << c.z;
            EXPECT_EQ(out[47], sh_default_value(uint32_t(c.cell), 47));
        }
    }
}

TEST(StageFxSHGrid, StoredExtentsNarrowerThanTheCellsBoundTheGrid) {
    // 4 x 3 cells of size 2 cover 8 x 6 from (10, 20); the stored extents are 6 along x and 4 along z.
    ShGridSpec g = SizedGrid();
    g.extent_x = 6;
    g.extent_z = 4;
    ShFileSpec spec;
    spec.grids = {g};
    std::string file = sh_grid_file(spec);
    SHLightData data;
    ASSERT_TRUE(data.SetData(file.data(), file.size()));
    struct Case {
        float x, z;
        bool found;
    };
    const Case cases[] = {
        {15.9f, 23.9f, true},   // inside both extents
        {16.5f, 21.0f, false},  // past the x extent, inside the cells
        {11.0f, 24.5f, false},  // past the z extent, inside the cells
    };
    for (const Case& c : cases) {
        std::vector<float> out(kSHCellFloats);
        const float p[4] = {c.x, 1.0f, c.z, 0.0f};
        EXPECT_EQ(data.Lookup(out.data(), p), c.found) << c.x << "," << c.z;
    }
}

TEST(StageFxSHGrid, StoredExtentsWiderThanTheCellsHoldNoCellPastThem) {
    // 4 x 3 cells of size 2 cover 8 x 6 from (10, 20); the stored extents are 10 along x and 8 along z.
    ShGridSpec g = SizedGrid();
    g.extent_x = 10;
    g.extent_z = 8;
    ShFileSpec spec;
    spec.grids = {g, SizedGrid()};  // the second grid's cells follow the first's in the file
    spec.grids[1].origin_x = 1000;
    std::string file = sh_grid_file(spec);
    SHLightData data;
    ASSERT_TRUE(data.SetData(file.data(), file.size()));
    struct Case {
        float x, z;
        bool found;
        int32_t cell;
    };
    const Case cases[] = {
        {17.9f, 25.9f, true, 11},  // the last cell
        {18.5f, 21.0f, false, 0},  // one cell past the cells along x
        {11.0f, 26.5f, false, 0},  // one cell past the cells along z
    };
    for (const Case& c : cases) {
        std::vector<float> out(kSHCellFloats, -1.0f);
        const float p[4] = {c.x, 1.0f, c.z, 0.0f};
        EXPECT_EQ(data.Lookup(out.data(), p), c.found) << c.x << "," << c.z;
        EXPECT_EQ(CellOf(out), c.cell) << c.x << "," << c.z;
    }
}

TEST(StageFxSHGrid, BlendFollowsTheCellAndLeavesTheCallerAloneOutside) {
    ShFileSpec spec;
    ShGridSpec g = SizedGrid();
    g.cells = Filled(16.0f);
    spec.grids = {g};
    std::string file = sh_grid_file(spec);
    SHLightData data;
    ASSERT_TRUE(data.SetData(file.data(), file.size()));
    const std::vector<float> previous = Filled(0.0f);
    std::vector<float> out = Filled(-3.0f);
    const float inside[4] = {10.5f, 1.0f, 20.5f, 0.0f};
    EXPECT_TRUE(data.LookupBlend(out.data(), inside, previous.data(), 0.0625f));
    for (float v : out) EXPECT_FLOAT_EQ(v, 1.0f);
    const float outside[4] = {100.0f, 1.0f, 20.5f, 0.0f};
    out = Filled(-3.0f);
    EXPECT_FALSE(data.LookupBlend(out.data(), outside, previous.data(), 0.0625f));
    for (float v : out) EXPECT_EQ(v, -3.0f);
}

TEST(StageFxSHGrid, VersionZeroUsesUnitCellsOverItsCellCounts) {
    ShFileSpec spec;
    spec.version = 0;
    ShGridSpec g = SizedGrid();  // cell size 2 and extents 8 x 6 are ignored
    spec.grids = {g};
    std::string file = sh_grid_file(spec);
    SHLightData data;
    ASSERT_TRUE(data.SetData(file.data(), file.size()));
    EXPECT_EQ(data.MaxCorner(0)[0], 14.0f);
    EXPECT_EQ(data.MaxCorner(0)[2], 23.0f);
    EXPECT_EQ(data.MinCorner(0)[1], -10000.0f);
    std::vector<float> out(kSHCellFloats);
    const float p[4] = {13.5f, 1.0f, 22.5f, 0.0f};
    EXPECT_TRUE(data.Lookup(out.data(), p));
    EXPECT_EQ(CellOf(out), 11);
    const float past[4] = {14.0f, 1.0f, 22.5f, 0.0f};
    EXPECT_FALSE(data.Lookup(out.data(), past));
}

TEST(StageFxSHGrid, LaterGridsAndCellsPastTheStoredCountsAreChecked) {
    ShFileSpec spec;
    ShGridSpec wide = SizedGrid();
    wide.extent_x = 40;  // reaches past the 4 x 2 m of cells it stores
    ShGridSpec next;
    next.origin_x = 18;
    next.origin_z = 20;
    next.cells_x = next.cells_z = 1;
    next.extent_x = next.extent_z = 10;
    next.cell_size = 10;
    next.cells = Filled(777.0f);
    spec.grids = {wide, next};
    std::string file = sh_grid_file(spec);
    SHLightData data;
    ASSERT_TRUE(data.SetData(file.data(), file.size()));
    std::vector<float> out(kSHCellFloats);
    const float p[4] = {19.0f, 1.0f, 21.0f, 0.0f};  // inside the wide extent, past its cells
    EXPECT_TRUE(data.Lookup(out.data(), p));
    EXPECT_EQ(out[0], 777.0f);
}

TEST(StageFxSHGrid, BadFilesAreRefusedAndKeepNoData) {
    struct Case {
        const char* name;
        ShFileSpec spec;
        size_t cut = 0;  // bytes cut from the end
        std::function<void(std::string&)> patch = nullptr;
    };
    std::vector<Case> cases;
    auto base = [] {
        ShFileSpec s;
        s.grids = {SizedGrid()};
        return s;
    };
    {
        Case c{"version 2", base()};
        c.spec.version = 2;
        cases.push_back(c);
    }
    {
        Case c{"version -1 big-endian", base()};
        c.spec.version = -1;
        c.spec.big_endian = true;
        cases.push_back(c);
    }
    {
        Case c{"size field past the bytes", base()};
        c.spec.size_override = 100000;
        cases.push_back(c);
    }
    {
        Case c{"size field below the header", base()};
        c.spec.size_override = 12;
        cases.push_back(c);
    }
    {
        Case c{"file cut short", base(), 4};
        cases.push_back(c);
    }
    {
        Case c{"grid array outside", base()};
        c.spec.grid_offset_override = 0x7FFFFFF0;
        cases.push_back(c);
    }
    {
        Case c{"grid count past the array", base()};
        c.spec.grid_count_override = 30;
        cases.push_back(c);
    }
    {
        Case c{"negative grid count", base()};
        c.spec.grid_count_override = -1;
        cases.push_back(c);
    }
    {
        Case c{"cells outside", base()};
        c.spec.grids[0].cell_offset_override = 300;  // 12 cells (2,304 bytes) from 300 run past the 2,492
        cases.push_back(c);
    }
    {
        Case c{"huge cell counts", base()};
        c.spec.grids[0].cells_x = 0x40000000;
        c.spec.grids[0].no_cells = false;
        c.spec.grids[0].cell_offset_override = 32;
        cases.push_back(c);
    }
    {
        Case c{"cell size 0", base()};
        c.spec.grids[0].cell_size = 0;
        cases.push_back(c);
    }
    {
        // Read from offset 0 the header would make a grid of cell size 1 (its word at 28 is set here).
        Case c{"grid array at offset 0", base()};
        c.spec.grid_offset_override = 0;
        c.patch = [](std::string& f) { f[28] = 1; };
        cases.push_back(c);
    }
    {
        // Header and one grid without cells: the array ends at byte 188, the size field says 187.
        Case c{"grid array one byte past the size field", base()};
        c.spec.grids[0].no_cells = true;
        c.spec.size_override = 187;
        cases.push_back(c);
    }
    {
        Case c{"cells four bytes past the size field", base()};
        c.spec.size_override = int32_t(sh_grid_file(base()).size()) - 4;
        cases.push_back(c);
    }
    {
        // 64 grids fit the file, so only the sign of the count refuses it.
        Case c{"negative grid count over a full grid array", base()};
        c.spec.grids.assign(64, SizedGrid());
        for (ShGridSpec& g : c.spec.grids) g.no_cells = true;
        c.spec.grid_count_override = -1;
        cases.push_back(c);
    }
    {
        Case c{"negative cells", base()};
        c.spec.grids[0].cells_z = -3;
        c.spec.grids[0].no_cells = true;
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        ShFileSpec good = base();
        std::string goodFile = sh_grid_file(good);
        SHLightData data;
        ASSERT_TRUE(data.SetData(goodFile.data(), goodFile.size()));
        std::string file = sh_grid_file(c.spec);
        file.resize(file.size() - c.cut);
        if (c.patch) c.patch(file);
        EXPECT_FALSE(data.SetData(file.data(), file.size())) << c.name;
        EXPECT_EQ(data.Data(), nullptr) << c.name;  // the earlier file is gone too
        std::vector<float> out = Filled(-5.0f);
        const float p[4] = {10.0f, 1.0f, 20.0f, 0.0f};
        EXPECT_FALSE(data.Lookup(out.data(), p)) << c.name;
        EXPECT_EQ(out[0], -5.0f) << c.name;
    }
    SHLightData data;
    std::string tiny(27, '\0');
    EXPECT_FALSE(data.SetData(tiny.data(), tiny.size()));
    EXPECT_FALSE(data.SetData(nullptr, 100));
}

TEST(StageFxSHGrid, MoreThanSixtyFourGridsUseTheFirstSixtyFour) {
    for (int count : {65, 66}) {
        ShFileSpec spec;
        for (int i = 0; i < count; ++i) {
            ShGridSpec g;
            g.origin_x = i * 10;
            g.cells = Filled(float(i));
            spec.grids.push_back(g);
        }
        std::string file = sh_grid_file(spec);
        SHLightData data;
        ASSERT_TRUE(data.SetData(file.data(), file.size())) << count;
        EXPECT_EQ(data.GridCount(), 64u) << count;
        std::vector<float> out(kSHCellFloats);
        const float in63[4] = {630.5f, 0.0f, 0.5f, 0.0f};
        EXPECT_TRUE(data.Lookup(out.data(), in63)) << count;
        EXPECT_EQ(out[0], 63.0f) << count;
        const float in64[4] = {640.5f, 0.0f, 0.5f, 0.0f};
        EXPECT_FALSE(data.Lookup(out.data(), in64)) << count;
        EXPECT_EQ(out[0], 0.0f) << count;  // the first grid's first cell
    }
}

TEST(StageFxSHGrid, ABufferIsConvertedOnlyOnce) {
    // Byte 6 shares the flag's word: when it is set too, the swap alone leaves byte 5 non-zero.
    for (char sixth : {'\0', '\x01'}) {
        ShFileSpec spec;
        spec.big_endian = true;
        spec.grids = {SizedGrid()};
        std::string file = sh_grid_file(spec);
        file[6] = sixth;
        SHLightData data;
        ASSERT_TRUE(data.SetData(file.data(), file.size())) << int(sixth);
        const std::string converted = file;
        data.ClearData();
        // the block's set-up runs again with the same bytes
        ASSERT_TRUE(data.SetData(file.data(), file.size())) << int(sixth);
        EXPECT_EQ(file, converted) << int(sixth);
        std::vector<float> out(kSHCellFloats);
        const float p[4] = {12.5f, 1.0f, 21.0f, 0.0f};
        EXPECT_TRUE(data.Lookup(out.data(), p)) << int(sixth);
        EXPECT_EQ(CellOf(out), 3) << int(sixth);
    }
}

TEST(StageFxSHGrid, TheRunningManagerAnswersTheLookups) {
    auto* manager = new CActionManager();
    CActionManager* previous = g_pActionManager;
    g_pActionManager = manager;
    std::vector<float> out = Filled(-1.0f);
    const float p[4] = {10.5f, 1.0f, 20.5f, 0.0f};
    EXPECT_FALSE(SHLightLookup(out.data(), p));  // no manager
    auto* sh = new CActionSHLightManager(kSHLightManagerActionId, 8, 5, kActionNoParent);
    EXPECT_EQ(GetSHLightManager(), sh);
    EXPECT_NE(sh->GetModeMask() & 1u << 10, 0u);  // it steps in mode 10 as well
    EXPECT_FALSE(SHLightLookup(out.data(), p));  // no data
    ShFileSpec spec;
    spec.grids = {SizedGrid()};
    std::string file = sh_grid_file(spec);
    ASSERT_TRUE(sh->SetData(file.data(), file.size()));
    EXPECT_TRUE(SHLightLookup(out.data(), p));
    const std::vector<float> prev = Filled(0.0f);
    EXPECT_TRUE(SHLightLookupBlend(out.data(), p, prev.data(), 0.5f));
    EXPECT_FLOAT_EQ(out[1], 0.5f);  // half of cell 0's component 1
    sh->ClearData();
    EXPECT_FALSE(SHLightLookup(out.data(), p));
    manager->DestroyAll();
    EXPECT_EQ(GetSHLightManager(), nullptr);
    delete manager;
    g_pActionManager = previous;
}

}  // namespace stagefx_sh_grid
}  // namespace
