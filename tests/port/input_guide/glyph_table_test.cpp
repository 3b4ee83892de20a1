/*
 * Pins the layout of the glyph atlases as the table builder computes it: where a named cell lies,
 * how wide it is and how many there are at each size. The fixture builds the global table and
 * button maps before a test and frees them after it, so the tests read shared state by name or
 * through the global pointers. A cell starts where the one before it ends, so one wrong width
 * moves the cells after it. The later tests cover key order, a repeated build, the button maps and
 * the freed state.
 */
#include "port/input_guide/glyph_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Builds the table and the maps for one test and frees them after it.
class GlyphTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A table left by an earlier test would survive the build below, since a second build
        // changes nothing, so the test stops here rather than read old state.
        ASSERT_EQ(g_pGlyphCellTable, nullptr);
        build_input_glyph_table();
        build_text_glyph_button_map();
    }
    void TearDown() override {
        free_input_glyph_table();
        free_glyph_button_maps();
    }
    static GlyphCell Cell(const char* name) {
        const GlyphCell* c = FindGlyphCellByName(name);
        EXPECT_NE(c, nullptr) << name;
        return c != nullptr ? *c : GlyphCell{-1, -1, -1, -1, -1};
    }
};

void ExpectCell(const GlyphCell& c, int32_t x, int32_t y, int32_t w, int32_t s) {
    EXPECT_EQ(c.x, x);
    EXPECT_EQ(c.y, y);
    EXPECT_EQ(c.width, w);
    EXPECT_EQ(c.height, s);
    EXPECT_EQ(c.size, s);
}

TEST_F(GlyphTableTest, CellsTheFirstRowsOfTheAtlasesPin) {
    // Rows are size + 1 apart and the first begins at y 1, so at 24 a y of 76 is the fourth row (1
    // + 3 * 25) and 176 the eighth. Glyphs of different layouts share a row: vkBDFRA, vkBBITA and
    // vkDBFRA stand 25 apart. At 84 the cell of vk0D ends at 1021 + 203 = 1224, which needs the
    // 2048 side.
    const struct {
        const char* name;
        int32_t x, y, w, s;
    } cases[] = {
        {"vk41INT_fs_24", 1, 1, 24, 24},   {"vk42INT_fs_24", 26, 1, 24, 24},  {"vk0DINT_fs_24", 901, 1, 58, 24},
        {"vk1BINT_fs_24", 960, 1, 38, 24}, {"vk08INT_fs_24", 1, 26, 67, 24},  {"vk20INT_fs_24", 113, 26, 66, 24},
        {"vk42INT_fs_48", 50, 1, 48, 48},  {"vk0DINT_fs_84", 1021, 86, 203, 84},
        {"xpad_0INT_fs_24", 231, 76, 24, 24}, {"mouseleftINT_fs_24", 151, 176, 24, 24},
        {"vkBDFRA_fs_24", 926, 176, 24, 24}, {"vkBBITA_fs_24", 951, 176, 24, 24},
        {"vkDBFRA_fs_24", 976, 176, 24, 24}, {"vkA5SPA_fs_24", 686, 301, 62, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectCell(Cell(c.name), c.x, c.y, c.w, c.s);
    }
}

TEST_F(GlyphTableTest, TheRowsOfTheSmallestAtlasBeginWhereItsImageBeginsThem) {
    const char* const starts[] = {"vk41INT",    "vk08INT",   "vk21INT",           "vkA4INT", "xpad_30INT",
                                  "ds4_34INT",  "nx_2INT",   "mousemoverightINT", "vkDDFRA", "vkDDITA",
                                  "vkBFGER",    "vk14ESP",   "vk20SPA"};
    std::vector<std::string> found;
    for (int32_t i = 0; i < kGlyphBaseNames; ++i) {
        char base[32];
        ASSERT_TRUE(GlyphBaseEntry(i, 0, base, sizeof base, nullptr));
        // An x of 1 marks the first cell of a row. Entries are walked in packing order, so the
        // comparison below checks the order of the row starts as well as their names.
        if (Cell((std::string(base) + "_fs_24").c_str()).x == 1) found.push_back(base);
    }
    EXPECT_EQ(found, std::vector<std::string>(std::begin(starts), std::end(starts)));
}

TEST_F(GlyphTableTest, EachAtlasEndsOnItsLastCell) {
    // The last y and the row count must agree: at 24, 1 + 12 * 25 = 301 is the thirteenth row and
    // ends at 325; at 84, 1 + 21 * 85 = 1786 is the twenty-second and ends at 1870.
    const struct {
        const char* name;
        int32_t x, y, w, s, rows, bottom;
    } cases[] = {
        {"vkA5SPA_fs_24", 686, 301, 62, 24, 13, 325},    {"vkA5SPA_fs_26", 820, 352, 67, 26, 14, 378},
        {"vkA5SPA_fs_28", 689, 407, 72, 28, 15, 435},    {"vkA5SPA_fs_30", 851, 466, 77, 30, 16, 496},
        {"vkA5SPA_fs_32", 906, 529, 82, 32, 17, 561},    {"vkA5SPA_fs_48", 852, 589, 124, 48, 13, 637},
        {"vkA5SPA_fs_84", 1604, 1786, 216, 84, 22, 1870},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectCell(Cell(c.name), c.x, c.y, c.w, c.s);
        // Nothing of that size lies below the last row, and the rows are as many as the image has.
        int32_t rows = 0, bottom = 0;
        for (const auto& [key, cell] : *g_pGlyphCellTable) {
            if (cell.size != c.s) continue;
            EXPECT_LE(cell.y, c.y) << key.name();
            // Each row has one cell at x 1, so this adds 1 per row.
            rows += cell.x == 1;
            bottom = std::max(bottom, cell.y + cell.height);
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(bottom, c.bottom);
    }
}

// Every row of the atlas images' telling widths, at each of the seven sizes (24, 26, 28, 30, 32, 48, 84).
TEST_F(GlyphTableTest, WidthsOfTheTellingCells) {
    using Widths = std::array<int32_t, 7>;
    const Widths enter = {58, 63, 68, 73, 78, 116, 203}, space = {66, 71, 77, 82, 88, 131, 230};
    const Widths f1To9 = {29, 32, 34, 37, 39, 59, 102}, f10To12 = {40, 43, 46, 49, 53, 79, 138};
    // The keypad widths differ from those of F1 to F9 only at 84, by one pixel (103 against 102),
    // so the two lists can't be merged.
    const Widths keypad = {29, 32, 34, 37, 39, 59, 103}, enterFra = {69, 75, 80, 86, 92, 138, 241};
    const Widths xpad = {36, 39, 42, 45, 48, 72, 126}, nx = {62, 67, 72, 77, 82, 123, 215};
    const Widths dfPor = {24, 26, 28, 30, 34, 52, 90}, dfPol = {26, 28, 30, 32, 32, 48, 84};
    std::vector<std::pair<std::string, Widths>> rows = {
        {"vk0DINT", enter},    {"vk20INT", space},  {"vk79INT", f10To12}, {"vk7AINT", f10To12},
        {"vk7BINT", f10To12},  {"vk0DFRA", enterFra}, {"xpad_6INT", xpad}, {"xpad_7INT", xpad},
        {"nx_6INT", nx},       {"nx_7INT", nx},     {"vkDFPOR", dfPor},   {"vkDFPOL", dfPol},
    };
    for (const char* f : {"70", "71", "72", "73", "74", "75", "76", "77", "78"})
        rows.push_back({std::string("vk") + f + "INT", f1To9});
    for (const char* k : {"60", "61", "62", "63", "64", "65", "66", "67", "68", "69"})
        rows.push_back({std::string("vk") + k + "INT", keypad});
    ASSERT_EQ(rows.size(), 31u);
    for (const auto& [base, widths] : rows) {
        for (size_t s = 0; s < widths.size(); ++s) {
            const std::string name = base + "_fs_" + std::to_string(kGlyphSizes[s]);
            EXPECT_EQ(Cell(name.c_str()).width, widths[s]) << name;
        }
    }
}

TEST_F(GlyphTableTest, AbsentNamesFindNothingAndAreNotInserted) {
    // Taken before the lookups because one that inserted its key, as operator[] of a map does,
    // would make the table grow with each miss. The names include near misses: a size without an
    // atlas, a bare base name and a cut-off suffix.
    const size_t entries = g_pGlyphCellTable->size();
    for (const char* name : {"vk41FRA_fs_24", "vkBBFRA_fs_24", "vk41INT_fs_25", "vk41INT", "", "vk41INT_fs_2"})
        EXPECT_EQ(FindGlyphCellByName(name), nullptr) << name;
    EXPECT_EQ(g_pGlyphCellTable->size(), entries);
    // Under the FRA layout key 41 ends on its INT name; key BB of ITA has its own name.
    ExpectCell(Cell("vk41INT_fs_24"), 1, 1, 24, 24);
    EXPECT_NE(FindGlyphCellByName("vkBBITA_fs_24"), nullptr);
    EXPECT_NE(FindGlyphCellByName("vkBBINT_fs_24"), nullptr);
}

TEST_F(GlyphTableTest, CountsPerSizeAndKind) {
    EXPECT_EQ(g_pGlyphCellTable->size(), 2891u);
    for (int32_t size : kGlyphSizes) {
        int keyboard = 0, pad = 0, mouse = 0, all = 0;
        const std::string suffix = "_fs_" + std::to_string(size);
        for (const auto& [key, cell] : *g_pGlyphCellTable) {
            const std::string name = key.name();
            if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            ++all;
            EXPECT_EQ(cell.size, size);
            // A pad name is told by an underscore before the suffix: in xpad_0INT_fs_24 the first
            // is at 4 and the suffix begins at 9. Two of the 413 names at each size fit none of
            // the three kinds, as 251 + 144 + 16 = 411.
            if (name.rfind("vk", 0) == 0) ++keyboard;
            else if (name.rfind("mouse", 0) == 0) ++mouse;
            else if (name.find('_') < name.size() - suffix.size()) ++pad;
        }
        EXPECT_EQ(all, 413) << size;
        EXPECT_EQ(keyboard, 251) << size;
        EXPECT_EQ(pad, 144) << size;
        EXPECT_EQ(mouse, 16) << size;
    }
}

TEST_F(GlyphTableTest, EveryCellLiesInsideItsAtlasWithoutOverlapAndKeepsTheWidthRange) {
    for (int32_t s = 0; s < 7; ++s) {
        const int32_t size = kGlyphSizes[s];
        const int32_t side = GlyphAtlasSide(size);
        std::vector<GlyphCell> cells;
        for (int32_t i = 0; i < kGlyphBaseNames; ++i) {
            char base[32];
            ASSERT_TRUE(GlyphBaseEntry(i, s, base, sizeof base, nullptr));
            cells.push_back(Cell((std::string(base) + "_fs_" + std::to_string(size)).c_str()));
        }
        for (size_t i = 0; i < cells.size(); ++i) {
            const GlyphCell& c = cells[i];
            EXPECT_GE(c.width, size);
            EXPECT_LT(c.width, 3 * size);
            EXPECT_GE(c.x, 1);
            EXPECT_LE(c.x + c.width, side - 2);
            EXPECT_LE(c.y + c.height, side);
            if (i > 0) {
                const GlyphCell& p = cells[i - 1];
                // One pixel after the previous cell, or the start of the next row.
                const bool sameRow = c.y == p.y && c.x == p.x + p.width + 1;
                // At 24, vk0D at 901 is 58 wide, so vk1B starts at 901 + 58 + 1 = 960 and ends at
                // 998. Even the narrowest cell placed at 999 would end at 1023, past the limit of
                // 1024 - 2 = 1022, so vk08 opens the next row at y 1 + 24 + 1 = 26.
                const bool nextRow = c.x == 1 && c.y == p.y + size + 1;
                EXPECT_TRUE(sameRow || nextRow) << size << " entry " << i;
            }
        }
    }
}

TEST_F(GlyphTableTest, KeysOrderByUnsignedBytesAndPrefixFirst) {
    GlyphNameLess less;
    GlyphNameKey a("vk41INT"), b("vk41INT_fs_24"), high("\xC0"), low("z");
    EXPECT_TRUE(less(a, b));
    EXPECT_FALSE(less(b, a));
    // Where char is signed, 0xC0 is negative and would sort before z (0x7A); compared as unsigned
    // bytes it sorts after.
    EXPECT_TRUE(less(low, high));
}

TEST_F(GlyphTableTest, RebuildingLeavesTheTableAsItWas) {
    GlyphCellTable* const table = g_pGlyphCellTable;
    // The cell's address is compared as well, because a table refilled in place could keep its own
    // pointer and still leave earlier cell pointers dangling.
    const GlyphCell* const first = FindGlyphCellByName("vk41INT_fs_24");
    build_input_glyph_table();
    EXPECT_EQ(g_pGlyphCellTable, table);
    EXPECT_EQ(FindGlyphCellByName("vk41INT_fs_24"), first);
    EXPECT_EQ(g_pGlyphCellTable->size(), 2891u);
}

TEST_F(GlyphTableTest, ButtonMapsHoldTheirFixedPairs) {
    ASSERT_NE(g_pSpriteGlyphButtonMap, nullptr);
    ASSERT_NE(g_pTextGlyphButtonMap, nullptr);
    EXPECT_EQ(g_pSpriteGlyphButtonMap->size(), 21u);
    EXPECT_EQ(g_pTextGlyphButtonMap->size(), 12u);
    // at() throws on a missing key and count() leaves the map alone, so neither adds an entry as
    // operator[] would.
    EXPECT_EQ(g_pSpriteGlyphButtonMap->at(0), 1);
    EXPECT_EQ(g_pSpriteGlyphButtonMap->at(10), 24);
    EXPECT_EQ(g_pSpriteGlyphButtonMap->at(15), 8);
    EXPECT_EQ(g_pSpriteGlyphButtonMap->at(23), 23);
    for (int32_t none : {-1, 12, 13, 14, 24}) EXPECT_EQ(g_pSpriteGlyphButtonMap->count(none), 0u) << none;
    EXPECT_EQ(g_pTextGlyphButtonMap->at(3), 0);
    EXPECT_EQ(g_pTextGlyphButtonMap->at(32), 15);
    for (int32_t none : {8, 21, 28, 33}) EXPECT_EQ(g_pTextGlyphButtonMap->count(none), 0u) << none;
}

// Runs without the fixture because it frees everything itself. Once the table is gone a lookup by
// name answers null, even while the button maps still exist.
TEST(GlyphTableLifetime, TeardownClearsEveryPointer) {
    build_input_glyph_table();
    build_text_glyph_button_map();
    free_input_glyph_table();
    EXPECT_EQ(FindGlyphCellByName("vk41INT_fs_24"), nullptr);
    free_glyph_button_maps();
    EXPECT_EQ(g_pGlyphCellTable, nullptr);
    EXPECT_EQ(g_pSpriteGlyphButtonMap, nullptr);
    EXPECT_EQ(g_pTextGlyphButtonMap, nullptr);
}

}  // namespace
