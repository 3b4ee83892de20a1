#include "engine/collision/sctd_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/engine/collision/shape_builders.h"
#include "tests/support/sctd_writer.h"

namespace {

using zelk_test::sctd_build;
using zelk_test::sctd_spec;
using zelk_test::sctd_table_offset;

uint32_t word_at(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// One first-kind and one second-kind record; flags word with bit 6 set and bits 9-11 clear, and words
// 4-7 whose bytes show where each one went.
sctd_spec two_records(uint32_t version) {
    sctd_spec s;
    s.version = version;
    s.record_count = 2;
    s.first_kind = {{1, 2, 3, 0x11111111, 0xA3A2A1A0, 0xB3B2B1B0, 0xC3C2C1C0, 0x40}};
    s.second_kind = {{5, 6, 7, 0x22222222, 0xA3A2A1A0, 0xB3B2B1B0, 0xC3C2C1C0, 0xD3D2D1D0 & ~0xE00u}};
    s.second_kind[0][7] |= 0x40;
    s.word_triples = 3;
    return s;
}

// Word w of table record r (first-kind records first).
uint32_t table_word(const std::vector<uint8_t>& b, const sctd_spec& s, uint32_t r, uint32_t w) {
    return word_at(b, sctd_table_offset(s) + 32 * r + 4 * w);
}

TEST(SctdFixup, LittleEndianNewestVersionOnlyCopiesBit11) {
    const sctd_spec s = two_records(0x50000);
    std::vector<uint8_t> b = sctd_build(s);
    std::vector<uint8_t> want = b;
    const uint32_t table = sctd_table_offset(s);
    for (uint32_t r = 0; r < 2; ++r) {
        const uint32_t flags = word_at(want, table + 32 * r + 28) | 0x800;
        std::memcpy(want.data() + table + 32 * r + 28, &flags, 4);
    }
    EXPECT_EQ(ct::sctd_fixup(b.data(), b.size()), 0);
    EXPECT_EQ(b, want);
}

TEST(SctdFixup, BigEndianVersion3IsSwappedWholeAndUpgraded) {
    const sctd_spec s = two_records(3);
    std::vector<uint8_t> little = sctd_build(s);
    std::vector<uint8_t> big = sctd_build(s, true);
    ASSERT_NE(little, big);
    EXPECT_EQ(ct::sctd_fixup(little.data(), little.size()), 0);
    EXPECT_EQ(ct::sctd_fixup(big.data(), big.size()), 1);
    EXPECT_EQ(big, little);  // the swap restores every word, the version word included
    EXPECT_EQ(big[5], 0);
    EXPECT_EQ(word_at(big, 8), ct::kSctdCurrentVersion);
    EXPECT_EQ(table_word(big, s, 0, 3), 0x11111111u);  // record kinds kept
    EXPECT_EQ(table_word(big, s, 1, 3), 0x22222222u);
    EXPECT_EQ(table_word(big, s, 0, 7) & 0xE40, 0xC40u);  // bits 10 and 11 from bit 6, not bit 9
    EXPECT_EQ(table_word(big, s, 1, 4), 0xA3A2A1A0u);
    // Header words and the 16-bit halves of the 64-byte records read back as written.
    EXPECT_EQ(word_at(big, 16), 2u);
    EXPECT_EQ(word_at(big, 60), 0xA1B2C3D4u);
    uint16_t half;
    std::memcpy(&half, big.data() + 64 + 64 + 36 + 2, 2);
    EXPECT_EQ(half, 0x0102 * 2 + 1);
}

TEST(SctdFixup, OldVersionGetsEveryUpgrade) {
    const sctd_spec s = two_records(0x10001);
    std::vector<uint8_t> b = sctd_build(s);
    EXPECT_EQ(ct::sctd_fixup(b.data(), b.size()), 0);
    EXPECT_EQ(word_at(b, 8), ct::kSctdCurrentVersion);
    EXPECT_EQ(table_word(b, s, 0, 3), 0x70000000u);
    EXPECT_EQ(table_word(b, s, 1, 3), 0xF0000000u);
    EXPECT_EQ(table_word(b, s, 0, 4), 0xA3A2A1A0u);  // first-kind records keep words 4-7
    // Second kind: [a0 a1 a2 d2] [b0 b1 b2 d1] [c0 c1 c2 d0] [d3 c3 b3 a3], d = 0xD3D2D1D0 less bits 9-11.
    const uint32_t d = (0xD3D2D1D0u & ~0xE00u) | 0x40;
    const uint8_t d0 = d & 0xFF, d1 = (d >> 8) & 0xFF, d2 = (d >> 16) & 0xFF, d3 = d >> 24;
    EXPECT_EQ(table_word(b, s, 1, 4), 0x00A2A1A0u | uint32_t(d2) << 24);
    EXPECT_EQ(table_word(b, s, 1, 5), 0x00B2B1B0u | uint32_t(d1) << 24);
    EXPECT_EQ(table_word(b, s, 1, 6), 0x00C2C1C0u | uint32_t(d0) << 24);
    // The last word came from the top bytes, then took the flag copies of bits 9, 10 and 11 from bit 6.
    const uint32_t last = table_word(b, s, 1, 7);
    EXPECT_EQ(last & ~0xE00u, (uint32_t(d3) | 0xC3u << 8 | 0xB3u << 16 | 0xA3u << 24) & ~0xE00u);
    EXPECT_EQ(table_word(b, s, 0, 7), 0x40u | 0xE00u);
    // Running it again changes nothing.
    const std::vector<uint8_t> once = b;
    EXPECT_EQ(ct::sctd_fixup(b.data(), b.size()), 0);
    EXPECT_EQ(b, once);
}

TEST(SctdFixup, VersionIsWrittenBack) {
    struct Case {
        uint32_t version, want;
    };
    constexpr Case kCases[] = {{3, 0x40002}, {0x20002, 0x40002}, {0x40002, 0x40002}, {0x4FFFF, 0x40002},
                               {0x50000, 0x50000}, {0x60000, 0x50000}};
    for (const Case& c : kCases) {
        std::vector<uint8_t> b = sctd_build(two_records(c.version));
        EXPECT_EQ(ct::sctd_fixup(b.data(), b.size()), 0) << std::hex << c.version;
        EXPECT_EQ(word_at(b, 8), c.want) << std::hex << c.version;
    }
}

TEST(SctdFixup, RefusesForeignOrOversizedBlocksUntouched) {
    struct Case {
        const char* what;
        size_t header_at;  // 0: change the magic instead
        uint32_t value;
        int cut;  // bytes removed from the end
    };
    constexpr Case kCases[] = {
        {"magic", 0, 0, 0},
        {"truncated by one byte", 16, 2, 1},
        {"record count", 16, 0x04000000, 0},
        {"first-kind count", 20, 0x40000000, 0},
        {"word triples", 24, 0xFFFFFFFF, 0},
        {"table offset", 32, 0xFFFFFFF0, 0},
        {"table over the header", 32, 12, 0},
        {"second-kind count", 40, 0x7FFFFFFF, 0},
    };
    for (bool big : {false, true}) {
        for (const Case& c : kCases) {
            std::vector<uint8_t> b = sctd_build(two_records(0x10001), big);
            if (c.header_at == 0) {
                b[0] = 'X';
            } else {
                uint32_t v = big ? __builtin_bswap32(c.value) : c.value;
                std::memcpy(b.data() + c.header_at, &v, 4);
            }
            b.resize(b.size() - c.cut);
            const std::vector<uint8_t> before = b;
            EXPECT_EQ(ct::sctd_fixup(b.data(), b.size()), ct::kSctdFail) << c.what << " big " << big;
            EXPECT_EQ(b, before) << c.what << " big " << big;
        }
    }
    uint8_t tiny[8] = {'S', 'C', 'T', 'D'};
    EXPECT_EQ(ct::sctd_fixup(tiny, sizeof tiny), ct::kSctdFail);
}

// Which upgrades a version gets, at each boundary: the kind word of a first-kind record (kept from
// 0x20002 on) and bits 9-11 of its flags word, which take bit 6, set in one record and clear in the other.
TEST(SctdFixup, EachUpgradeStopsAtItsVersion) {
    struct Case {
        uint32_t version, kind, copied;  // copied: the flag bits that take bit 6
    };
    constexpr Case kCases[] = {
        {0x10001, 0x70000000, 0xE00}, {0x10002, 0x70000000, 0xC00}, {0x20001, 0x70000000, 0xC00},
        {0x20002, 0x11111111, 0xC00}, {0x40001, 0x11111111, 0xC00}, {0x40002, 0x11111111, 0x800},
        {0x50000, 0x11111111, 0x800}, {0x50001, 0x11111111, 0x000},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.version);
        sctd_spec s;
        s.version = c.version;
        s.first_kind = {{1, 2, 3, 0x11111111, 4, 5, 6, 0x40}, {1, 2, 3, 0x11111111, 4, 5, 6, 0xE00}};
        std::vector<uint8_t> b = sctd_build(s);
        ASSERT_EQ(ct::sctd_fixup(b.data(), b.size()), 0);
        EXPECT_EQ(table_word(b, s, 0, 3), c.kind);
        EXPECT_EQ(table_word(b, s, 0, 7), 0x40u | c.copied);
        EXPECT_EQ(table_word(b, s, 1, 7), 0xE00u & ~c.copied);
    }
}

TEST(SctdFixup, TheTableMustEndInsideTheBlockAndMayBeAnywhereWhenEmpty) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big);
        const sctd_spec s = two_records(0x50000);
        auto with_table_at = [&](uint32_t at) {
            std::vector<uint8_t> b = sctd_build(s, big);
            const uint32_t v = big ? __builtin_bswap32(at) : at;
            std::memcpy(b.data() + 32, &v, 4);
            return b;
        };
        const uint32_t size = uint32_t(sctd_build(s, big).size());
        std::vector<uint8_t> b = with_table_at(size - 64 + 4);  // two records ending four bytes past the end
        const std::vector<uint8_t> before = b;
        EXPECT_EQ(ct::sctd_fixup(b.data(), b.size()), ct::kSctdFail);
        EXPECT_EQ(b, before);
        b = with_table_at(size - 64);  // ending exactly at the end
        EXPECT_EQ(ct::sctd_fixup(b.data(), b.size()), big ? 1 : 0);

        // No table records: the offset is not used, so even 0 is accepted.
        sctd_spec none = s;
        none.first_kind.clear();
        none.second_kind.clear();
        b = sctd_build(none, big);
        std::memset(b.data() + 32, 0, 4);
        EXPECT_EQ(ct::sctd_fixup(b.data(), b.size()), big ? 1 : 0);
    }
}

TEST(SctdHandles, ReleasingAPrimitiveTwiceFreesItOnceAndTheGetterSeesOnlySpheres) {
    ct::reset_world(0);
    const uint32_t ball = ct::add_sphere(ct::vec4{1, 2, 3, 4}, 0, ~0u);
    const uint32_t box = ct::add_aabox(ct::aabox{ct::vec4{0, 0, 0, 1}, ct::vec4{1, 1, 1, 0}}, 0, ~0u);
    ASSERT_NE(ball, ct::kInvalidHandle);
    const ct::sphere* s = ct::get_primitive_kind3(ball);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->centre.w, 4.0f);
    EXPECT_EQ(ct::get_primitive_kind3(box), nullptr);
    EXPECT_EQ(ct::get_primitive_kind3(ct::kInvalidHandle), nullptr);
    ct::release_handle(ball);
    EXPECT_EQ(ct::get_primitive_kind3(ball), nullptr);
    const uint32_t again = ct::add_sphere(ct::vec4{0, 0, 0, 1}, 0, ~0u);
    ct::release_handle(ball);  // stale: the new primitive stays
    EXPECT_NE(ct::get_primitive_kind3(again), nullptr);
    ct::release_handle(ct::kInvalidHandle);
    ct::release_handle(again);
    ct::release_handle(box);
}

using SctdRelease = ctt::CollisionWorldTest;

// A second release of a block or node handle does nothing: the node goes to the free list once (every
// node can be taken again, each once), and a stale handle leaves the slot's new owner alone.
TEST_F(SctdRelease, BlockAndNodeHandlesReleasedTwiceActOnce) {
    const uint32_t set = add_set(floor_block(0, 0));
    ASSERT_NE(set, ct::kInvalidHandle);
    const uint32_t node = ct::add_instance(set, ctt::v3(1, 0, 0), ctt::identity_quat());
    ASSERT_NE(node, ct::kInvalidHandle);
    ct::release_handle(node);
    EXPECT_EQ(ct::instance_of_handle(node), nullptr);
    ct::release_handle(node);
    std::vector<uint32_t> taken;
    for (int i = 0; i <= ct::kInstanceNodes; ++i) {
        const uint32_t h = ct::add_instance(set, ctt::v3(float(i), 0, 0), ctt::identity_quat());
        if (h == ct::kInvalidHandle) break;
        taken.push_back(h);
    }
    EXPECT_EQ(taken.size(), size_t(ct::kInstanceNodes));
    std::vector<uint32_t> slots;
    for (uint32_t h : taken) slots.push_back(ct::handle_slot(h));
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(std::adjacent_find(slots.begin(), slots.end()), slots.end());

    ct::release_handle(set);
    EXPECT_EQ(ct::set_of_handle(set), nullptr);
    ct::release_handle(set);
    const uint32_t again = add_set(floor_block(8, 8));
    ASSERT_NE(again, ct::kInvalidHandle);
    ASSERT_EQ(ct::handle_slot(again), ct::handle_slot(set));
    ct::release_handle(set);
    EXPECT_NE(ct::set_of_handle(again), nullptr);
}

TEST(SctdTransforms, PlaneAndPointRecordsMoveByTheMatrix) {
    // A quarter turn about z, then a move by (10, 20, 30).
    const float m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    const float in[16] = {1, 0, 0, 0, 1, 2, 3, 9, 0, 0, 0, 1, 2, 0, 0, 1};
    float out[16];
    ct::transform_plane_record(out, in, m);
    const float want[16] = {0, 1, 0, 0, 8, 21, 33, 21, 10, 20, 30, 1, 10, 22, 30, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(out[i], want[i]) << i;

    uint8_t record[132] = {};
    std::memcpy(record, m, 64);
    const uint32_t tail_word = 0xCAFEF00D;
    std::memcpy(record + 128, &tail_word, 4);
    float src[17] = {1, 0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 0, 7, 8, 9, 10, 0};
    uint8_t dst[68];
    ct::transform_point_record(dst, record, src);
    float got[16];
    std::memcpy(got, dst, 64);
    const float want_points[16] = {10, 21, 30, 1, 9, 20, 30, 1, 0, 1, 0, 0, 7, 8, 9, 10};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(got[i], want_points[i]) << i;
    uint32_t word;
    std::memcpy(&word, dst + 64, 4);
    EXPECT_EQ(word, tail_word);
}

}  // namespace
