/*
 * Checks how a table of voice lines, each a cue id followed by a caption key, is turned to host
 * order in place and listed as ChaseVoiceLine entries. The images come from ChaseStringWriter in
 * both byte orders, are damaged in single spots, and must then be refused with their bytes
 * unchanged and the list empty. The layout behind the offsets is a 32-byte header, one 4-byte
 * offset per line, then the lines. The last test takes the same bytes through CFileChaseString,
 * which has entries only after Pump.
 */
#include "src/chase/chase_string.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/src/file/file_fixture.h"
#include "tests/support/chase_string_writer.h"

namespace {

using zelk_test::ChaseStringWriter;

// Three lines put the offset table at 32 to 43 and the first line at 44. The middle one has the
// cue id -1 and an empty key, so both must come through as ordinary values.
ChaseStringWriter ThreeLines() {
    ChaseStringWriter w;
    w.Line(0x00120034, "chase_line_a").Line(-1, "").Line(0x7FFF0001, "chase_line_c");
    return w;
}

// An entry's offset read back from an image in the order it was built in.
uint32_t OffsetOf(const std::vector<uint8_t>& image, size_t n) {
    // OffsetAt gives the place of the table word, not of the line. The result here is the line's
    // own offset, put together by the order flag in byte 5.
    const size_t at = ChaseStringWriter::OffsetAt(n);
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v |= uint32_t(image[at + k]) << (image[5] != 0 ? 8 * (3 - k) : 8 * k);
    return v;
}

// Put32 writes in the order the image was built in, so the filler words mean the same in both
// images and must end up as the same bytes.
TEST(ChaseStringImage, BothByteOrdersGiveTheSameEntries) {
    std::vector<uint8_t> prepared[2];
    for (const bool big : {true, false}) {
        std::vector<uint8_t> image = ThreeLines().Build(big);
        // The header words nobody reads are turned to host order too.
        for (const size_t at : {size_t(8), size_t(12), size_t(20), size_t(24), size_t(28)})
            ChaseStringWriter::Put32(image, at, uint32_t(0x01020304u * at));
        std::vector<ChaseVoiceLine> entries;
        ASSERT_TRUE(PrepareChaseStringImage(image.data(), image.size(), &entries)) << big;
        ASSERT_EQ(entries.size(), 3u);
        // Unswapped this id would read 0x34001200. The -1 of the next line reads the same in both
        // orders, so the first and third ids are the ones that prove the swap.
        EXPECT_EQ(entries[0].cueId, 0x00120034) << big;
        EXPECT_STREQ(entries[0].captionKey, "chase_line_a");
        EXPECT_EQ(entries[1].cueId, -1);
        EXPECT_STREQ(entries[1].captionKey, "");
        EXPECT_EQ(entries[2].cueId, 0x7FFF0001);
        EXPECT_STREQ(entries[2].captionKey, "chase_line_c");
        prepared[big ? 1 : 0] = image;
    }
    prepared[1][5] = prepared[0][5];  // the byte-order flag itself
    EXPECT_EQ(prepared[1], prepared[0]);
}

// Every damaged table is refused whole, its bytes left as they were and no entry given.
TEST(ChaseStringImage, DamagedTablesAreRefusedUntouched) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
    };
    // A count of 0xFFFFFFFF is there for the arithmetic: in 32 bits, 4 times it plus 32 wraps to
    // 28, which would seem to fit. An offset 4 before the end leaves room for the cue id but none
    // for a terminator. The first cue id lies at 44 to 47, so offsets 46 and 47 share two bytes
    // and one byte with it.
    const Case cases[] = {
        {"count past the offset table", [](std::vector<uint8_t>& b) { ChaseStringWriter::Put32(b, 16, 1000); }},
        {"huge count", [](std::vector<uint8_t>& b) { ChaseStringWriter::Put32(b, 16, 0xFFFFFFFFu); }},
        {"offset past the end", [](std::vector<uint8_t>& b) { ChaseStringWriter::Put32(b, ChaseStringWriter::OffsetAt(1), uint32_t(b.size())); }},
        {"offset leaves no room for the key", [](std::vector<uint8_t>& b) { ChaseStringWriter::Put32(b, ChaseStringWriter::OffsetAt(2), uint32_t(b.size() - 4)); }},
        {"offset into the header", [](std::vector<uint8_t>& b) { ChaseStringWriter::Put32(b, ChaseStringWriter::OffsetAt(0), 16); }},
        {"offset into the offset table", [](std::vector<uint8_t>& b) { ChaseStringWriter::Put32(b, ChaseStringWriter::OffsetAt(0), 36); }},
        {"offset onto the table's last entry", [](std::vector<uint8_t>& b) { ChaseStringWriter::Put32(b, ChaseStringWriter::OffsetAt(0), uint32_t(ChaseStringWriter::OffsetAt(2))); }},
        {"overlapping cue ids", [](std::vector<uint8_t>& b) { ChaseStringWriter::Put32(b, ChaseStringWriter::OffsetAt(1), 32 + 12 + 2); }},
        {"cue ids three bytes apart", [](std::vector<uint8_t>& b) { ChaseStringWriter::Put32(b, ChaseStringWriter::OffsetAt(1), 32 + 12 + 3); }},
        {"last key unterminated", [](std::vector<uint8_t>& b) { b.back() = 'x'; }},
        // The last zero byte of the image is the one just before the last key.
        {"last key unterminated after a zero cue byte",
         [](std::vector<uint8_t>& b) {
             b.back() = 'x';
             // Whichever order the image has, this clears the last byte of the third cue id. A
             // check that only looks for some zero byte near the end would find this one, so the
             // search has to begin at the key itself.
             b[OffsetOf(b, 2) + 3] = 0;
         }},
        {"short header", [](std::vector<uint8_t>& b) { b.resize(31); }},
    };
    for (const bool big : {true, false})
        for (const Case& c : cases) {
            std::vector<uint8_t> image = ThreeLines().Build(big);
            c.damage(image);
            const std::vector<uint8_t> before = image;
            // The list starts with one entry in it, so an empty list afterwards shows that the
            // refusal cleared it.
            std::vector<ChaseVoiceLine> entries{ChaseVoiceLine{}};
            EXPECT_FALSE(PrepareChaseStringImage(image.data(), image.size(), &entries)) << c.what << " " << big;
            EXPECT_TRUE(entries.empty()) << c.what;
            EXPECT_EQ(image, before) << c.what;
        }
}

TEST(ChaseStringImage, SharedEntryIsSwappedOnce) {
    std::vector<uint8_t> image = ThreeLines().Build(true);
    // The third offset names the first entry too.
    const std::vector<uint8_t> first(image.begin() + long(ChaseStringWriter::OffsetAt(0)), image.begin() + long(ChaseStringWriter::OffsetAt(0)) + 4);
    // The table word is copied byte by byte, so it stays in the image's own order. Lines that
    // share an offset exactly are accepted, unlike ones that overlap in part.
    for (int i = 0; i < 4; ++i) image[ChaseStringWriter::OffsetAt(2) + size_t(i)] = first[size_t(i)];
    std::vector<ChaseVoiceLine> entries;
    ASSERT_TRUE(PrepareChaseStringImage(image.data(), image.size(), &entries));
    // The image is big-endian, so the id needs one swap. A second one, made for the second offset,
    // would turn it back to 0x34001200.
    EXPECT_EQ(entries[2].cueId, 0x00120034);
    EXPECT_EQ(entries[0].cueId, 0x00120034);
}

class ChaseStringLoad : public file_test::Loaders {};

TEST_F(ChaseStringLoad, LoaderPreparesTheTableAndRangeChecksEntries) {
    const std::vector<uint8_t> bytes = ThreeLines().Build(true);
    const std::string path = dir.write("string.bin", std::string(bytes.begin(), bytes.end()));
    CFileChaseString file(path.c_str());
    // The constructor only starts the load; until Pump has run, the table counts as empty.
    EXPECT_EQ(file.GetEntryCount(), 0u);
    Pump();
    ASSERT_TRUE(file.IsLoaded());
    EXPECT_EQ(file.GetEntryCount(), 3u);
    ASSERT_NE(file.GetEntry(2), nullptr);
    EXPECT_STREQ(file.GetEntry(2)->captionKey, "chase_line_c");
    EXPECT_EQ(file.GetEntry(3), nullptr);
    EXPECT_EQ(file.GetEntry(-1), nullptr);

    std::vector<uint8_t> bad = bytes;
    // A count of 9 claims a table up to 32 + 36 = 68, running over the lines that begin at 44. The
    // file still becomes loaded, just with no entries.
    ChaseStringWriter::Put32(bad, 16, 9);
    const std::string badPath = dir.write("bad_string.bin", std::string(bad.begin(), bad.end()));
    CFileChaseString refused(badPath.c_str());
    Pump();
    EXPECT_TRUE(refused.IsLoaded());
    EXPECT_EQ(refused.GetEntryCount(), 0u);
    EXPECT_EQ(refused.GetEntry(0), nullptr);
}

}  // namespace
