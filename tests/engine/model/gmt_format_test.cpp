/*
 * Checks how motion files are linked in place: cgs_gmt_link brings them to little-endian order,
 * makes the offsets relative to their own fields and sets byte 7 to 0xFF, returning 0 for new
 * work, 1 for data linked before and kGsFail for a refusal. all_layouts_spec() describes a file
 * with many kinds of key data, and gmt_build writes it in either byte order and reports through
 * gmt_layout where the parts landed, so a test can damage one field and link again. The last tests
 * cover the block size of a motion and loading from disk.
 */
#include "engine/model/gmt_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/model/gmt_buffer.h"
#include "engine/system/csl_buffer.h"
#include "tests/engine/model/motion_test_util.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace vqd;
using zelk_test::gmt_build;
using zelk_test::gmt_layout;

// Reads in the machine's byte order, without a range check; big_word_at is the counterpart for
// big-endian files that have not been linked.
uint32_t word_at(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}
void set_word(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

// A file with every kind of key data that the big-endian swap treats differently.
zelk_test::gmt_spec all_layouts_spec() {
    using zelk_test::gmt_track;
    zelk_test::gmt_motion m;
    m.name = "every";
    m.length = 20;
    // One time array with two keys, at 0 and 20, serves the tracks of this motion. Their data is
    // sized to match: six floats are two keys of three, eight shorts two keys of four, and the two
    // bytes of the kind 29 track two keys of one.
    m.key_times = {{0, 20}};
    m.nodes = {{"a",
                {gmt_track{0, 0, 1, 0, zelk_test::gmt_floats({0.1f, 0.2f, 0.3f, 0.3f, 0.2f, 0.1f})},
                 gmt_track{0, 0, 2, 0, zelk_test::gmt_shorts({1, 2, 3, 16000, 4, 5, 6, 16000})},
                 gmt_track{0, 0, 3, 0, zelk_test::gmt_words({0x12345678, 0x9ABCDEF0})},
                 gmt_track{0, 0, 30, 0,
                           zelk_test::gmt_join({zelk_test::gmt_range_header({-100, -200, -300, -400}, {1000, 2000, 3000, 4000}),
                                                zelk_test::gmt_words({0x11223344, 0x55667788})})},
                 gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({1, 2, 3, 4, 5, 6})},
                 gmt_track{1, 0, 14, 0, zelk_test::gmt_shorts({0x3C00, 0x4000, 0x4200, 0x4400, 0x4500, 0x4600})}}},
               {"b",
                {gmt_track{0, 3, 18, 0, zelk_test::gmt_floats({0.5f, 0.8f, 0.6f, 0.7f})},
                 gmt_track{0, 1, 19, 0, zelk_test::gmt_shorts({100, 16000, 200, 15000})},
                 gmt_track{1, 2, 4, 0, zelk_test::gmt_floats({7, 8})},
                 gmt_track{5, 3, 12, 0, zelk_test::gmt_shorts({0x3C00, 0x4000})},
                 gmt_track{6, 9, 29, 0, zelk_test::gmt_bytes({10, 250})},
                 gmt_track{4, 1, 28, 0, zelk_test::gmt_shorts({1, 2, 3, 4})}}}};
    zelk_test::gmt_spec spec;
    // With a second motion the tables go on after the first motion's entries, so positions and
    // counts that work for a lone motion are not enough.
    spec.motions = {m, motion_test::two_node_spec().motions[0]};
    return spec;
}

TEST(GmtFormat, BothByteOrdersLinkToTheSameBytes) {
    std::vector<uint8_t> little = gmt_build(all_layouts_spec(), false);
    std::vector<uint8_t> big = gmt_build(all_layouts_spec(), true);
    ASSERT_EQ(little.size(), big.size());
    // The files must differ before linking, or the equality at the end would prove nothing.
    EXPECT_NE(little, big);
    EXPECT_EQ(cgs_gmt_link(little.data(), little.size()), 0);
    EXPECT_EQ(cgs_gmt_link(big.data(), big.size()), 0);
    EXPECT_EQ(little[4], 0x20);
    EXPECT_EQ(little[5], 0);
    EXPECT_EQ(little[7], 0xFF);
    EXPECT_EQ(little, big);  // bytes 4 and 5 included: both are rewritten
}

// The header words from 48 to 123 are swapped as one run: a value in the last of them reads the same in both
// byte orders once linked.
TEST(GmtFormat, TheLastHeaderWordIsSwappedToo) {
    std::vector<uint8_t> little = gmt_build(all_layouts_spec(), false);
    std::vector<uint8_t> big = gmt_build(all_layouts_spec(), true);
    const uint8_t word[4] = {0x11, 0x22, 0x33, 0x44};
    for (int i = 0; i < 4; ++i) {
        little[120 + i] = word[i];
        // Reversed bytes in the big-endian file give both files the value 0x44332211 in the word
        // at 120, the last of the run.
        big[120 + i] = word[3 - i];
    }
    ASSERT_EQ(cgs_gmt_link(little.data(), little.size()), 0);
    ASSERT_EQ(cgs_gmt_link(big.data(), big.size()), 0);
    EXPECT_EQ(word_at(big, 120), 0x44332211u);
    EXPECT_EQ(big, little);
}

TEST(GmtFormat, LinkingAgainChangesNothing) {
    std::vector<uint8_t> b = gmt_build(all_layouts_spec(), true);
    ASSERT_EQ(cgs_gmt_link(b.data(), b.size()), 0);
    const std::vector<uint8_t> once = b;
    // The mark in byte 7 stops a second pass, which would swap words and move offsets that are
    // already right.
    EXPECT_EQ(cgs_gmt_link(b.data(), b.size()), 1);
    EXPECT_EQ(b, once);
}

TEST(GmtFormat, OffsetsBecomeSelfRelativeAndZeroStaysAbsent) {
    gmt_layout l;
    std::vector<uint8_t> b = gmt_build(all_layouts_spec(), false, &l);
    // A zero offset stands for an absent table and has to survive linking, instead of turning into
    // 0 - 108.
    set_word(b, 108, 0);
    ASSERT_EQ(cgs_gmt_link(b.data(), b.size()), 0);
    // The linked value is the distance from the field to the table: a table at 256 would be stored
    // as 256 - 52 = 204.
    EXPECT_EQ(word_at(b, 52), uint32_t(l.motion_table - 52));
    EXPECT_EQ(word_at(b, 100), uint32_t(l.track_table - 100));
    EXPECT_EQ(word_at(b, 108), 0u);
    const gmt_view v{b.data(), b.size()};
    ASSERT_TRUE(v.valid());
    const uint8_t* motions;
    uint32_t count;
    ASSERT_TRUE(v.table(kGmtMotionCount, kGmtMotionBytes, &motions, &count));
    EXPECT_EQ(motions, b.data() + l.motion_table);
    EXPECT_EQ(count, 2u);
}

TEST(GmtFormat, RangedTrackOffsetAddressesItsRangeHeader) {
    gmt_layout l;
    std::vector<uint8_t> b = gmt_build(all_layouts_spec(), true, &l);
    ASSERT_EQ(cgs_gmt_link(b.data(), b.size()), 0);
    const gmt_view v{b.data(), b.size()};
    const uint8_t* rec = b.data() + l.track_table + 3 * kGmtTrackBytes;  // the kind 30 track
    // Guards the index above: if the tracks in the spec are reordered, the test stops here and
    // does not read another track's data.
    ASSERT_EQ(word_at(b, l.track_table + 3 * kGmtTrackBytes + 8), 30u);
    const uint8_t* data;
    // The offset sits at byte 4 of the record. The 24 bytes asked for are a range header of eight
    // shorts, 16 bytes, and two keys of 4 bytes.
    ASSERT_TRUE(v.resolve(rec + 4, 24, &data));
    int16_t minimum;
    std::memcpy(&minimum, data, 2);
    EXPECT_EQ(minimum, -100);
    uint32_t first_key;
    // The keys begin after the 16-byte range header. The header is swapped as 16-bit values and
    // the keys as 32-bit words, so each of the two reads checks one of these widths.
    std::memcpy(&first_key, data + 16, 4);
    EXPECT_EQ(first_key, 0x11223344u);
}

TEST(GmtFormat, RefusesWrongMagicAndShortData) {
    std::vector<uint8_t> b = gmt_build(all_layouts_spec());
    std::vector<uint8_t> wrong = b;
    wrong[0] = 'X';
    const std::vector<uint8_t> before = wrong;
    EXPECT_EQ(cgs_gmt_link(wrong.data(), wrong.size()), kGsFail);
    // The magic is checked before anything is written, so data of another kind is left as it was.
    EXPECT_EQ(wrong, before);
    EXPECT_EQ(cgs_gmt_link(b.data(), 127), kGsFail);
    EXPECT_EQ(cgs_gmt_link(nullptr, 4096), kGsFail);
}

// Damage to one field of a little-endian file, and whether linking still succeeds.
struct damage_case {
    const char* what;
    // Returns the byte position of the word to overwrite. It takes the layout because the tables
    // move with the contents of the spec, while the header fields stay in place.
    size_t (*field)(const gmt_layout&);
    uint32_t value;
};

TEST(GmtFormat, OffsetsAndCountsOutsideTheDataAreRefused) {
    // Offsets in an unlinked file count from its start, so 64, 16 and 8 all point into the header,
    // where no table or key time may lie.
    const damage_case cases[] = {
        {"motion count past the end", [](const gmt_layout&) -> size_t { return kGmtMotionCount; }, 0x1000000},
        {"track table inside the header", [](const gmt_layout&) -> size_t { return kGmtTrackTable; }, 64},
        {"name table inside the header", [](const gmt_layout&) -> size_t { return kGmtNameTable; }, 16},
        {"negative table offset", [](const gmt_layout&) -> size_t { return kGmtNameTable; }, 0xFFFFFF00u},
        {"key data past the end",
         [](const gmt_layout& l) { return l.motion_table + kGmtEntryKeyData; }, 0x7FFFFFF0},
        {"key data size past the end",
         [](const gmt_layout& l) { return l.motion_table + kGmtEntryKeyDataBytes; }, 0x10000000},
        {"key-time array outside the pool", [](const gmt_layout& l) { return l.key_time_table; }, 8},
        {"track data past the end", [](const gmt_layout& l) { return l.track_table + 4; }, 0x7FFFFFF0},
    };
    for (const damage_case& c : cases) {
        gmt_layout l;
        std::vector<uint8_t> b = gmt_build(all_layouts_spec(), false, &l);
        set_word(b, c.field(l), c.value);
        EXPECT_EQ(cgs_gmt_link(b.data(), b.size()), kGsFail) << c.what;
        // A refused file must not carry the linked mark, or a later call would take its offsets as
        // already relative.
        EXPECT_NE(b[7], 0xFF) << c.what;
    }
}

// A section may end exactly at the end of the data; one byte further is refused.
TEST(GmtFormat, SectionsMayEndAtTheEndOfTheDataButNotPastIt) {
    struct Case {
        const char* what;
        size_t (*size_field)(const gmt_layout&);
        size_t (*start)(const gmt_layout&);
    };
    const Case cases[] = {
        {"key-time pool", [](const gmt_layout&) -> size_t { return kGmtKeyTimePoolBytes; },
         [](const gmt_layout& l) { return l.pool; }},
        {"key data", [](const gmt_layout& l) { return l.motion_table + kGmtEntryKeyDataBytes; },
         [](const gmt_layout& l) { return l.key_data[0]; }},
    };
    for (const Case& c : cases)
        for (uint32_t past : {0u, 1u}) {
            gmt_layout l;
            std::vector<uint8_t> b = gmt_build(all_layouts_spec(), false, &l);
            // The size that makes the section end on the last byte is the file size minus the
            // section's start; past = 1 moves the end one byte beyond it.
            set_word(b, c.size_field(l), uint32_t(b.size() - c.start(l)) + past);
            EXPECT_EQ(cgs_gmt_link(b.data(), b.size()), past == 0 ? 0 : kGsFail) << c.what << " " << past;
        }
}

TEST(GmtFormat, BigEndianTracksThatReachOutsideAreRefused) {
    gmt_layout l;
    std::vector<uint8_t> b = gmt_build(all_layouts_spec(), true, &l);
    // The first track's key-time index (big-endian) beyond the key-time table.
    b[l.track_table + 2] = 0x7F;
    // Big-endian keys can only be swapped once their number is known, and that comes from the
    // track's key times, so a wrong index has to be caught before the keys are touched.
    EXPECT_EQ(cgs_gmt_link(b.data(), b.size()), kGsFail);
    EXPECT_NE(b[7], 0xFF);
}

uint32_t big_word_at(const std::vector<uint8_t>& b, size_t at) { return __builtin_bswap32(word_at(b, at)); }
void set_big_word(std::vector<uint8_t>& b, size_t at, uint32_t v) { set_word(b, at, __builtin_bswap32(v)); }

// A motion whose node ranges or a track whose key-time slot lie just past their table: the bytes there
// belong to another table, and swapping keys by them would corrupt it.
TEST(GmtFormat, BigEndianReferencesJustPastTheirTableAreRefused) {
    struct Case {
        const char* what;
        void (*change)(std::vector<uint8_t>&, const gmt_layout&);
    };
    const Case cases[] = {
        {"the second node range of the first motion past the node range table",
         [](std::vector<uint8_t>& b, const gmt_layout& l) {
             // The first motion has two nodes. Starting at count - 1, the first range is the last
             // valid entry and the second is one past the table.
             set_big_word(b, l.motion_table + kGmtEntryFirstNodeRange, big_word_at(b, kGmtNodeRangeCount) - 1);
         }},
        {"the first track's key-time slot past the key-time table",
         [](std::vector<uint8_t>& b, const gmt_layout& l) {
             // Valid slots run from 0 to count - 1, so the count itself is the first one outside.
             set_big_word(b, l.track_table + kGmtTrackKeyTime, big_word_at(b, kGmtKeyTimeCount));
         }},
    };
    for (const Case& c : cases) {
        gmt_layout l;
        std::vector<uint8_t> b = gmt_build(all_layouts_spec(), true, &l);
        c.change(b, l);
        EXPECT_EQ(cgs_gmt_link(b.data(), b.size()), kGsFail) << c.what;
        EXPECT_NE(b[7], 0xFF) << c.what;
    }
}

// A track without key data has nothing to swap: its own record reads as in the little-endian twin.
TEST(GmtFormat, BigEndianTrackWithoutKeyDataIsLeftAlone) {
    gmt_layout l;
    // The layout is taken from this build and used for both files, since the byte order does not
    // move anything.
    std::vector<uint8_t> little = gmt_build(all_layouts_spec(), false, &l);
    std::vector<uint8_t> big = gmt_build(all_layouts_spec(), true);
    set_word(little, l.track_table + kGmtTrackData, 0);
    // Zero has the same bytes in both orders, so set_word is right for the big-endian file too.
    set_word(big, l.track_table + kGmtTrackData, 0);
    ASSERT_EQ(cgs_gmt_link(little.data(), little.size()), 0);
    ASSERT_EQ(cgs_gmt_link(big.data(), big.size()), 0);
    const auto record = [&](const std::vector<uint8_t>& b) {
        return std::vector<uint8_t>(b.begin() + l.track_table, b.begin() + l.track_table + kGmtTrackBytes);
    };
    EXPECT_EQ(record(big), record(little));
    // The kind still has to be swapped, even though the track has no keys.
    EXPECT_EQ(word_at(big, l.track_table + kGmtTrackKind), 1u);
}

TEST(GmtFormat, DataMarkedLinkedIsCheckedToo) {
    std::vector<uint8_t> b = gmt_build(all_layouts_spec());
    ASSERT_EQ(cgs_gmt_link(b.data(), b.size()), 0);
    // The mark says that the offsets are relative, not that they are in range, so marked data goes
    // through the range checks again.
    set_word(b, kGmtTrackTable, 0x40000000);
    EXPECT_EQ(cgs_gmt_link(b.data(), b.size()), kGsFail);
    std::vector<uint8_t> raw = gmt_build(all_layouts_spec());
    raw[7] = 0xFF;  // on disk with the mark, offsets still from the file start
    // Under the mark this word counts from its own field, so it leads to kGmtMotionTable + size,
    // which is past the end.
    set_word(raw, kGmtMotionTable, uint32_t(raw.size()));
    EXPECT_EQ(cgs_gmt_link(raw.data(), raw.size()), kGsFail);
}

TEST(GmtFormat, BlockSizeFollowsTheMotionsCounts) {
    gmt_layout l;
    std::vector<uint8_t> b = gmt_build(motion_test::two_node_spec(), false, &l);
    ASSERT_EQ(cgs_gmt_link(b.data(), b.size()), 0);
    // N 2, T 3, A 2, key times 2 + 4 + 2 + 6 = 14 bytes, keys 24 + 24 + 36 = 84 bytes.
    const size_t tables = (8 * 3 + 8 * 2 + ((8 * 2 + 8 * 2) & ~size_t(15)) + 31) & ~size_t(15);
    // The tables come to (24 + 16 + 32 + 31) & ~15 = 96. Key times round up from 14 to 16 and keys
    // from 84 to 96, so the block has 96 + 16 + 96 = 208 bytes.
    EXPECT_EQ(cgs_gmt_motion_block_size(b.data(), b.size(), 0), tables + 16 + 96);
    // The file has one motion, so index 1 names none and gives size 0.
    EXPECT_EQ(cgs_gmt_motion_block_size(b.data(), b.size(), 1), 0u);

    // Key data the motion does not point at counts for nothing, however large its declared size; a size that
    // runs past the file sizes no block.
    const size_t entry = l.motion_table;
    std::vector<uint8_t> absent = b;
    set_word(absent, entry + kGmtEntryKeyData, 0);
    // With the offset at 0 the size next to it must not be used; adding 0xFFFFFF00 would give a
    // huge block or run over in 32 bits.
    set_word(absent, entry + kGmtEntryKeyDataBytes, 0xFFFFFF00u);
    EXPECT_EQ(cgs_gmt_motion_block_size(absent.data(), absent.size(), 0), tables + 16);
    std::vector<uint8_t> absent_times = b;
    set_word(absent_times, entry + kGmtEntryKeyTimeData, 0);
    set_word(absent_times, entry + kGmtEntryKeyTimeBytes, 0xFFFFFF00u);
    EXPECT_EQ(cgs_gmt_motion_block_size(absent_times.data(), absent_times.size(), 0), tables + 96);
    // Only the low halves of the node count and the key-time array count are counts.
    std::vector<uint8_t> high = b;
    // Sets a bit in the upper half of the word. A reader that took all 32 bits would count 65536
    // more nodes.
    set_word(high, entry + kGmtEntryNodeCount, word_at(b, entry + kGmtEntryNodeCount) | 0x00010000u);
    set_word(high, entry + kGmtEntryKeyTimeArrays, word_at(b, entry + kGmtEntryKeyTimeArrays) | 0x00020000u);
    EXPECT_EQ(cgs_gmt_motion_block_size(high.data(), high.size(), 0), tables + 16 + 96);
    std::vector<uint8_t> past = b;
    // Here the offset is still valid, so the size does count, and running past the file gives 0,
    // the same answer as for a motion that does not exist.
    set_word(past, entry + kGmtEntryKeyDataBytes, 0xFFFFFF00u);
    EXPECT_EQ(cgs_gmt_motion_block_size(past.data(), past.size(), 0), 0u);
}

class GmtBuffer : public gs_test::Graphics {
protected:
    zelk_test::TempDir dir_;
};

TEST_F(GmtBuffer, LoadsAndLinksAFileOrRefusesIt) {
    const std::vector<uint8_t> file = gmt_build(all_layouts_spec(), true);
    const std::string good = dir_.write("good.gmt", std::string(file.begin(), file.end()));
    csl_buffer* buffer = cgs_gmt_buffer_load(good.c_str(), 0x80000010u, nullptr);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->state, kBufferReady);
    EXPECT_EQ(buffer->data[7], 0xFF);
    EXPECT_TRUE((gmt_view{buffer->data, buffer->size}.valid()));
    // Loading has already linked the data, so asking again reports 1, as a second cgs_gmt_link
    // would.
    EXPECT_EQ(cgs_gmt_buffer_link_status(buffer), 1);
    csl_buffer_release(buffer);

    // The first 128 bytes keep the header, but the tables it points to are cut off, so the file is
    // read and then refused in linking.
    const std::string bad = dir_.write("bad.gmt", std::string(file.begin(), file.begin() + 128));
    EXPECT_EQ(cgs_gmt_buffer_load(bad.c_str(), 0x80000010u, nullptr), nullptr);
    EXPECT_EQ(cgs_gmt_buffer_load(dir_.file("missing.gmt").c_str(), 0x80000010u, nullptr), nullptr);
}

}  // namespace
