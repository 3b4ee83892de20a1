/*
 * Builds collision set blocks in memory, runs ct::prepare_set over them and checks what it leaves
 * behind. A test describes a set as a KctdSet, lets write_kctd turn it into bytes and a layout of
 * offsets, sometimes patches single words, and then prepares the block in place. The result is 0
 * for a little-endian block, 1 for a big-endian one and ct::kSetFail for a refused one. Because
 * preparing rewrites the block itself, the results are read from the same buffer, either as raw
 * words or through ct::set_polygon_at.
 */
#include "engine/collision/collision_set.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/kctd_writer.h"

namespace {

using zelk_test::KctdSet;
using zelk_test::kctd_set_half;
using zelk_test::kctd_set_word;
using zelk_test::kctd_word;

// A floor of two triangles and a wall quadrangle.
KctdSet small_set(uint32_t version) {
    // Vertices 0 to 3 are the floor at y 0 and 4 to 7 the wall at z 0. Corners shared by both are
    // listed twice, so the wall has the indices 4, 5, 6, 7 to itself, which a later test reads
    // back as 4 + k.
    const std::vector<std::array<float, 3>> v = {{0, 0, 0}, {0, 0, 4}, {4, 0, 0}, {4, 0, 4}, {0, 0, 0},
                                                 {0, 3, 0}, {4, 3, 0}, {4, 0, 0}};
    // Triangles come before quadrangles in the polygon array, so polygons 0 and 1 are the floor
    // and polygon 2 is the wall.
    return zelk_test::kctd_two_levels(v, {{0, 1, 2}, {2, 1, 3}}, {{4, 5, 6, 7}}, version);
}

// The size passed is exactly that of the vector, so a test that shortens the vector also shortens
// what prepare_set is told.
int32_t prepare(std::vector<uint8_t>& block) { return ct::prepare_set(block.data(), uint32_t(block.size())); }

// A polygon record takes 32 bytes and its mask is the last word, at 0x1C. Polygon 1 therefore has
// its mask at the polygon offset + 60.
uint32_t mask_of(const std::vector<uint8_t>& block, const zelk_test::KctdLayout& l, uint32_t polygon) {
    return kctd_word(block, l.polygon_offset + 32 * polygon + 0x1C);
}

TEST(CollisionSet, BothByteOrdersPrepareToTheSameBytes) {
    for (uint32_t version : {0x10001u, 0x20001u, 0x40002u, 0x50000u, 0x50003u}) {
        SCOPED_TRACE(version);
        KctdSet set = small_set(version);
        // Bit 6 makes the version-dependent widening of masks run as well, so it has to give the
        // same bytes in both byte orders.
        set.triangles[0].mask = 0x40;
        std::vector<uint8_t> little = zelk_test::write_kctd(set);
        set.big_endian = true;
        std::vector<uint8_t> big = zelk_test::write_kctd(set);
        // Guards the comparison below: if the writer ignored big_endian, the two blocks would be
        // equal without any conversion.
        ASSERT_NE(little, big);
        EXPECT_EQ(prepare(little), 0);
        EXPECT_EQ(prepare(big), 1);
        EXPECT_EQ(big[5], 0);
        EXPECT_EQ(little, big);
    }
}

// The word at 0x08 holds the version. After preparing it takes one of two values: 0x40002 for the
// cases below 0x50000, and 0x50000 for those from there on.
TEST(CollisionSet, VersionsAreNormalised) {
    struct Case {
        uint32_t version, stored;
    };
    for (const Case c : {Case{3, 0x40002}, Case{0x10001, 0x40002}, Case{0x20001, 0x40002}, Case{0x40002, 0x40002},
                         Case{0x50000, 0x50000}, Case{0x50003, 0x50000}}) {
        std::vector<uint8_t> block = zelk_test::write_kctd(small_set(c.version));
        ASSERT_EQ(prepare(block), 0) << c.version;
        EXPECT_EQ(kctd_word(block, 0x08), c.stored) << c.version;
    }
}

TEST(CollisionSet, OldMaskBitSixSpreadsByVersion) {
    struct Case {
        uint32_t version, want;
    };
    // Bit 6 also means bit 10 below 0x40002, bit 9 below 0x10002 and bit 11 below 0x50001.
    const Case cases[] = {
        {0x10001, 0x40 | 0x200 | 0x400 | 0x800}, {0x20001, 0x40 | 0x400 | 0x800}, {0x40002, 0x40 | 0x800},
        {0x50000, 0x40 | 0x800},                 {0x50003, 0x40},
        {0x10002, 0x40 | 0x400 | 0x800},         {0x50001, 0x40},
    };
    // The thresholds add up. 0x10001 lies below all three and gives 0xE40, 0x20001 is past the bit
    // 9 limit and gives 0xC40, and 0x50001 is past the last one and keeps 0x40.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        KctdSet set = small_set(c.version);
        set.triangles[1].mask = 0x40;
        // The other triangle lacks bit 6 and serves as the control: its mask must come through
        // unchanged at every version.
        set.triangles[0].mask = 0x1;
        zelk_test::KctdLayout l;
        std::vector<uint8_t> block = zelk_test::write_kctd(set, &l);
        ASSERT_EQ(prepare(block), 0);
        EXPECT_EQ(mask_of(block, l, 1), c.want);
        EXPECT_EQ(mask_of(block, l, 0), 0x1u);
        // Preparing again changes nothing, also for a version stored as 0x50000 from 0x50003.
        const std::vector<uint8_t> once = block;
        // A block from 0x50003 now says 0x50000, which is below 0x50001. Judged by the version
        // alone, a second run would add bit 11 and turn 0x40 into 0x840.
        ASSERT_EQ(prepare(block), 0);
        EXPECT_EQ(block, once);
    }
}

TEST(CollisionSet, OldQuadrangleLayoutIsRepacked) {
    // Indices above 16 bits show the fourth index's bytes spread over the top bytes.
    std::vector<std::array<float, 3>> v(0x30005);
    // Just the four corners in use are given positions. The array has 0x30005 entries so that
    // 0x30004, the largest index, is still in range.
    v[0x10001] = {0, 0, 0};
    v[0x20002] = {0, 3, 0};
    v[0x30003] = {4, 3, 0};
    v[0x30004] = {4, 0, 0};
    KctdSet set = zelk_test::kctd_single_leaf(v, {}, {{0x10001, 0x20002, 0x30003, 0x30004}}, 0x10001);
    // The upper bytes of the mask carry a pattern so that a repacking which overwrote or shifted
    // them would show.
    set.quads[0].mask = 0x12345640;  // bit 6 set
    zelk_test::KctdLayout l;
    std::vector<uint8_t> block = zelk_test::write_kctd(set, &l);
    ASSERT_EQ(prepare(block), 0);
    const ct::set_polygon* p = ct::set_polygon_at(block.data(), 0);
    EXPECT_EQ(ct::set_quad_index(*p, 0), 0x10001u);
    EXPECT_EQ(ct::set_quad_index(*p, 1), 0x20002u);
    EXPECT_EQ(ct::set_quad_index(*p, 2), 0x30003u);
    EXPECT_EQ(ct::set_quad_index(*p, 3), 0x30004u);
    // Bits 9 and 10 are already part of 0x5640, so bit 11 is the one that changes the value: the
    // result is 0x12345E40.
    EXPECT_EQ(p->mask, 0x12345640u | 0x200 | 0x400 | 0x800);
    // One bit for each of the four edges, and nothing left in the lower bits from moving the index
    // bytes.
    EXPECT_EQ(p->flags, 0xF0000000u);
}

TEST(CollisionSet, TrianglesOfOldVersionsGetTheirEdgeBits) {
    zelk_test::KctdLayout l;
    std::vector<uint8_t> block = zelk_test::write_kctd(small_set(0x10001), &l);
    ASSERT_EQ(prepare(block), 0);
    // The word at 0x0C of a polygon record holds its flags. A triangle gets three edge bits,
    // 0x70000000, where a quadrangle gets four, 0xF0000000.
    EXPECT_EQ(kctd_word(block, l.polygon_offset + 0x0C), 0x70000000u);
}

TEST(CollisionSet, RefusesBlocksThatDoNotHoldTogether) {
    zelk_test::KctdLayout l;
    const std::vector<uint8_t> good = zelk_test::write_kctd(small_set(0x50000), &l);
    // Cell records are 64 bytes long. These are the byte positions of records 1 and 2 counted from
    // the layout's cell offset, handed to each case for patching.
    const size_t cell1 = l.cell_offset + 64, cell2 = l.cell_offset + 128;
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&, const zelk_test::KctdLayout&, size_t, size_t);
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Case;
    // this is why the layout and both cell positions arrive as arguments. Cells are numbered from
    // 1 and the set has nine, so 10 is the first number that names none. The child list starts at
    // 0x30 with two bytes per entry, so + 6 is the fourth child.
    const Case cases[] = {
        {"tag", [](auto& b, auto&, size_t, size_t) { b[3] = 'X'; }},
        {"truncated by one byte", [](auto& b, auto&, size_t, size_t) { b.pop_back(); }},
        {"shorter than a header", [](auto& b, auto&, size_t, size_t) { b.resize(40); }},
        {"no cells", [](auto& b, auto&, size_t, size_t) { kctd_set_word(b, 0x10, 0); }},
        {"cell count beyond the block", [](auto& b, auto&, size_t, size_t) { kctd_set_word(b, 0x10, 0x4000000); }},
        {"cell offset beyond the block", [](auto& b, auto&, size_t, size_t) { kctd_set_word(b, 0x1C, 0xFFFFFF00); }},
        {"misaligned cell offset", [](auto& b, auto&, size_t, size_t) { kctd_set_word(b, 0x1C, 2); }},
        {"triangle count too large", [](auto& b, auto&, size_t, size_t) { kctd_set_word(b, 0x14, 0x7FFFFFFF); }},
        {"vertex count too large", [](auto& b, auto&, size_t, size_t) { kctd_set_word(b, 0x18, 0xFFFFFFFF); }},
        {"polygon array outside the body", [](auto& b, auto& l, size_t, size_t) {
             kctd_set_word(b, 0x20, l.vertex_offset + 64);
         }},
        {"vertex array running off the end", [](auto& b, auto& l, size_t, size_t) {
             kctd_set_word(b, 0x24, l.vertex_offset + 12);
         }},
        {"attribute array inside the cells", [](auto& b, auto&, size_t, size_t) { kctd_set_word(b, 0x3C, 0x40); }},
        {"neighbour beyond the cells", [](auto& b, auto&, size_t, size_t c2) { kctd_set_half(b, c2 + 0x24, 10); }},
        {"child beyond the cells", [](auto& b, auto&, size_t c1, size_t) { kctd_set_half(b, c1 + 0x30 + 6, 10); }},
        {"child naming the root", [](auto& b, auto&, size_t c1, size_t) { kctd_set_half(b, c1 + 0x30 + 6, 1); }},
        {"two parents of one cell", [](auto& b, auto&, size_t c1, size_t) { kctd_set_half(b, c1 + 0x30 + 6, 2); }},
        {"a leaf turned into a parent of cells already owned", [](auto& b, auto&, size_t, size_t c2) {
             // The numbers 2 to 9 all name existing cells, so a range check lets them pass. What
             // is wrong is that each of them already has the root as its parent.
             for (int k = 0; k < 8; ++k) kctd_set_half(b, c2 + 0x30 + 2 * k, uint16_t(2 + k));
         }},
        {"triangle run beyond the polygons", [](auto& b, auto&, size_t, size_t c2) { kctd_set_word(b, c2 + 0x14, 2); }},
        {"quadrangle run beyond the polygons", [](auto& b, auto&, size_t, size_t c2) { kctd_set_word(b, c2 + 0x20, 2); }},
        {"triangle run reaching into the quadrangles",
         [](auto& b, auto&, size_t, size_t c2) { kctd_set_word(b, c2 + 0x14, 1); }},
        {"quadrangle run starting among the triangles", [](auto& b, auto&, size_t, size_t c2) {
             kctd_set_word(b, c2 + 0x1C, 1);
             kctd_set_word(b, c2 + 0x20, 1);
         }},
        {"vertex index beyond the vertices", [](auto& b, auto& l, size_t, size_t) {
             kctd_set_word(b, l.polygon_offset + 0x14, 10);
         }},
        {"quadrangle's fourth index beyond the vertices", [](auto& b, auto& l, size_t, size_t) {
             // Polygon 2, the quadrangle, starts 64 bytes in. Indices 1 and 2 keep their valid
             // values 5 and 6, and the low byte 7 of the fourth would be valid too; it takes the
             // next byte, 1, to make it 0x107 = 263.
             kctd_set_word(b, l.polygon_offset + 64 + 0x18, 0x07000006);  // index 2 is 6, index 3 low byte 7 ->
             kctd_set_word(b, l.polygon_offset + 64 + 0x14, 0x01000005);  // index 3 = 0x000107
         }},
        {"misaligned bounding spheres", [](auto& b, auto& l, size_t, size_t) { kctd_set_word(b, 0x34, l.sphere_offset + 2); }},
        // Each per-polygon array placed so that it ends four bytes past the body.
        {"polygon records running off the end", [](auto& b, auto& l, size_t, size_t) {
             // The records move along with their offset, so their vertex indices stay valid.
             const uint32_t bytes = 32 * (kctd_word(b, 0x14) + kctd_word(b, 0x28));
             // Three records take 96 bytes, but 92 are moved, so the copy ends exactly at l.size
             // and does not write past it. The word left out is the last record's mask, which
             // keeps every vertex index intact. The ranges may overlap, hence memmove.
             std::memmove(b.data() + l.size + 4 - bytes, b.data() + l.polygon_offset, bytes - 4);
             kctd_set_word(b, 0x20, l.size + 4 - bytes);
         }},
        {"bounding spheres running off the end", [](auto& b, auto& l, size_t, size_t) {
             // Three polygons at 16 bytes each need 48, so the array starts 44 bytes before the
             // end and its last word falls outside.
             kctd_set_word(b, 0x34, l.size + 4 - 16 * (kctd_word(b, 0x14) + kctd_word(b, 0x28)));
         }},
        {"second array running off the end", [](auto& b, auto& l, size_t, size_t) {
             kctd_set_word(b, 0x38, l.size + 4 - 16 * (kctd_word(b, 0x14) + kctd_word(b, 0x28)));
         }},
        {"attribute words running off the end", [](auto& b, auto& l, size_t, size_t) {
             // With one word per polygon the array needs 12 bytes and starts 8 before the end.
             kctd_set_word(b, 0x3C, l.size + 4 - 4 * (kctd_word(b, 0x14) + kctd_word(b, 0x28)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils its own copy, so a refusal can come from that one change alone.
        std::vector<uint8_t> block = good;
        c.spoil(block, l, cell1, cell2);
        EXPECT_EQ(prepare(block), ct::kSetFail);
    }
    std::vector<uint8_t> block = good;
    // The unspoiled block has to pass, otherwise all the refusals above would prove nothing.
    EXPECT_EQ(prepare(block), 0);
    EXPECT_EQ(ct::prepare_set(nullptr, 100), ct::kSetFail);
    EXPECT_EQ(ct::prepare_set(block.data() + 1, uint32_t(block.size() - 1)), ct::kSetFail);  // misaligned block
}

TEST(CollisionSet, RefusesTooFewVerticesForTheBoundsAndTooDeepTrees) {
    // From version 0x50000 the last two vertices are the bounds: a set needs at least two.
    KctdSet set = zelk_test::kctd_single_leaf({}, {}, {}, 0x50000);
    // With a single vertex left there is no pair to read the bounds from.
    set.vertices.resize(1);
    std::vector<uint8_t> block = zelk_test::write_kctd(set);
    EXPECT_EQ(prepare(block), ct::kSetFail);
    // The same single vertex is enough for an older version, which has no stored bounds and uses
    // all vertices instead.
    set.version = 0x40002;
    block = zelk_test::write_kctd(set);
    EXPECT_EQ(prepare(block), 0);

    // A chain of cells, each the first child of the one before (its other children leaves): at most 32
    // levels below the root are accepted.
    // Cell 1 is the root; level i (from 1) holds cells 2 + 8 (i - 1) .. 9 + 8 (i - 1), the first of which
    // is the parent of the next level.
    auto chain = [](int levels) {
        KctdSet s = zelk_test::kctd_single_leaf({{0, 0, 0}, {1, 1, 1}}, {}, {}, 0x40002);
        s.cells.assign(1 + 8 * size_t(levels), zelk_test::KctdCell{});
        for (int i = 0; i < levels; ++i) {
            // Positions in the vector are one less than cell numbers. For i = 2 the parent is at
            // position 9, which is cell 10, and its children are cells 18 to 25.
            const size_t parent = i == 0 ? 0 : size_t(1 + 8 * (i - 1));
            for (int k = 0; k < 8; ++k) s.cells[parent].child[k] = uint16_t(2 + 8 * i + k);
        }
        return zelk_test::write_kctd(s);
    };
    block = chain(32);
    EXPECT_EQ(prepare(block), 0);
    block = chain(33);
    EXPECT_EQ(prepare(block), ct::kSetFail);
}

TEST(CollisionSet, RefusesMoreCellsThanAFloodCanKeepOnItsStack) {
    KctdSet s = zelk_test::kctd_single_leaf({{0, 0, 0}, {1, 1, 1}}, {}, {}, 0x50000);
    // None of these cells is linked to another. Cells without a parent are accepted, so the limit
    // tested here is purely the number of cells.
    s.cells.assign(ct::kSetMaxCells, zelk_test::KctdCell{});
    std::vector<uint8_t> block = zelk_test::write_kctd(s);
    EXPECT_EQ(prepare(block), 0);
    s.cells.push_back(zelk_test::KctdCell{});
    block = zelk_test::write_kctd(s);
    EXPECT_EQ(prepare(block), ct::kSetFail);
}

TEST(CollisionSet, RefusesASetWithoutCellsAndCellsOnACycleAwayFromTheRoot) {
    KctdSet empty = small_set(0x50000);
    empty.cells.clear();
    std::vector<uint8_t> block = zelk_test::write_kctd(empty);
    EXPECT_EQ(prepare(block), ct::kSetFail);

    // Cells 10-17 hang below cell 10 itself: each has one parent, but the root never reaches them.
    KctdSet looped = small_set(0x50000);
    looped.cells.resize(17);
    // Position 9 is cell 10, whose first child becomes cell 10 itself. Counting parents finds
    // nothing wrong here; the cells have to be missed when walking down from the root.
    for (int k = 0; k < 8; ++k) looped.cells[9].child[k] = uint16_t(10 + k);
    block = zelk_test::write_kctd(looped);
    EXPECT_EQ(prepare(block), ct::kSetFail);
}

TEST(CollisionSet, EdgeBitsAndTheOldQuadrangleLayoutEndAt0x20002) {
    struct Case {
        uint32_t version, triangle_flags, quad_flags;
    };
    // The two versions sit on either side of the boundary: 0x20001 gets all edge bits set, 0x20002
    // keeps the flags it was written with.
    for (const Case c : {Case{0x20001, 0x70000000, 0xF0000000}, Case{0x20002, 0x30000000, 0x50000000}}) {
        SCOPED_TRACE(c.version);
        KctdSet set = small_set(c.version);
        set.triangles[0].flags = 0x30000000;
        set.quads[0].flags = 0x50000000;
        // The low byte is 0x01, without bit 6, so no mask bits spread and the same mask is
        // expected from both quadrangle layouts.
        set.quads[0].mask = 0x12345601;
        std::vector<uint8_t> block = zelk_test::write_kctd(set);
        ASSERT_EQ(prepare(block), 0);
        EXPECT_EQ(ct::set_polygon_at(block.data(), 0)->flags, c.triangle_flags);
        const ct::set_polygon* q = ct::set_polygon_at(block.data(), 2);
        EXPECT_EQ(q->flags, c.quad_flags);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(ct::set_quad_index(*q, k), uint32_t(4 + k)) << k;
        EXPECT_EQ(q->mask, 0x12345601u);
    }
}

// The word at 0x0C is not part of the format: a file that happens to hold the mark there is prepared
// like any other unless it is little-endian and already at a normalised version.
TEST(CollisionSet, TheMarkInAFilesUnreadWordDoesNotSkipPreparation) {
    struct Case {
        bool big;
        uint32_t version, mask;
    };
    // Each case has one reason to need preparing: the first an old version, the second its byte
    // order.
    for (const Case c : {Case{false, 0x10001, 0x40 | 0x200 | 0x400 | 0x800}, Case{true, 0x40002, 0x40 | 0x800}}) {
        SCOPED_TRACE(c.version);
        KctdSet set = small_set(c.version);
        set.big_endian = c.big;
        set.triangles[1].mask = 0x40;
        zelk_test::KctdLayout l;
        std::vector<uint8_t> block = zelk_test::write_kctd(set, &l);
        // Written after write_kctd, so the block looks as if it had been prepared although no
        // conversion has taken place.
        kctd_set_word(block, 0x0C, ct::kSetPreparedMark);
        ASSERT_EQ(prepare(block), c.big ? 1 : 0);
        // If the mark alone were believed, the mask would still be 0x40 and the version word
        // unconverted.
        EXPECT_EQ(mask_of(block, l, 1), c.mask);
        EXPECT_EQ(kctd_word(block, 0x08), 0x40002u);
    }
}

}  // namespace
