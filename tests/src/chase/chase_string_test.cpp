#include "src/chase/chase_string.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/src/file/file_fixture.h"
#include "tests/support/chase_string_writer.h"

namespace {

using zelk_test::ChaseStringWriter;

ChaseStringWriter ThreeLines() {
    ChaseStringWriter w;
    w.Line(0x00120034, "chase_line_a").Line(-1, "").Line(0x7FFF0001, "chase_line_c");
    return w;
}

TEST(ChaseStringImage, BothByteOrdersGiveTheSameEntries) {
    for (const bool big : {true, false}) {
        std::vector<uint8_t> image = ThreeLines().Build(big);
        std::vector<ChaseVoiceLine> entries;
        ASSERT_TRUE(PrepareChaseStringImage(image.data(), image.size(), &entries)) << big;
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].cueId, 0x00120034) << big;
        EXPECT_STREQ(entries[0].captionKey, "chase_line_a");
        EXPECT_EQ(entries[1].cueId, -1);
        EXPECT_STREQ(entries[1].captionKey, "");
        EXPECT_EQ(entries[2].cueId, 0x7FFF0001);
        EXPECT_STREQ(entries[2].captionKey, "chase_line_c");
    }
}

// Every damaged table is refused whole, its bytes left as they were and no entry given.
TEST(ChaseStringImage, DamagedTablesAreRefusedUntouched) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
    };
    const Case cases[] = {
        {"count past the offset table", [](std::vector<uint8_t>& b) { ChaseStringWriter::Put32(b, 16, 1000); }},
        {"huge count", [](std::vector<uint8_t>& b) { ChaseStringWriter::Put32(b, 16, 0xFFFFFFFFu); }},
        {"offset past the end", [](std::vector<uint8_t>& b) { ChaseStringWriter::Put32(b, ChaseStringWriter::OffsetAt(1), uint32_t(b.size())); }},
        {"offset leaves no room for the key", [](std::vector<uint8_t>& b) { ChaseStringWriter::Put32(b, ChaseStringWriter::OffsetAt(2), uint32_t(b.size() - 4)); }},
        {"offset into the header", [](std::vector<uint8_t>& b) { ChaseStringWriter::Put32(b, ChaseStringWriter::OffsetAt(0), 16); }},
        {"offset into the offset table", [](std::vector<uint8_t>& b) { ChaseStringWriter::Put32(b, ChaseStringWriter::OffsetAt(0), 36); }},
        {"overlapping cue ids", [](std::vector<uint8_t>& b) { ChaseStringWriter::Put32(b, ChaseStringWriter::OffsetAt(1), 32 + 12 + 2); }},
        {"last key unterminated", [](std::vector<uint8_t>& b) { b.back() = 'x'; }},
        {"short header", [](std::vector<uint8_t>& b) { b.resize(31); }},
    };
    for (const bool big : {true, false})
        for (const Case& c : cases) {
            std::vector<uint8_t> image = ThreeLines().Build(big);
            c.damage(image);
            const std::vector<uint8_t> before = image;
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
    for (int i = 0; i < 4; ++i) image[ChaseStringWriter::OffsetAt(2) + size_t(i)] = first[size_t(i)];
    std::vector<ChaseVoiceLine> entries;
    ASSERT_TRUE(PrepareChaseStringImage(image.data(), image.size(), &entries));
    EXPECT_EQ(entries[2].cueId, 0x00120034);
    EXPECT_EQ(entries[0].cueId, 0x00120034);
}

class ChaseStringLoad : public file_test::Loaders {};

TEST_F(ChaseStringLoad, LoaderPreparesTheTableAndRangeChecksEntries) {
    const std::vector<uint8_t> bytes = ThreeLines().Build(true);
    const std::string path = dir.write("string.bin", std::string(bytes.begin(), bytes.end()));
    CFileChaseString file(path.c_str());
    EXPECT_EQ(file.GetEntryCount(), 0u);
    Pump();
    ASSERT_TRUE(file.IsLoaded());
    EXPECT_EQ(file.GetEntryCount(), 3u);
    ASSERT_NE(file.GetEntry(2), nullptr);
    EXPECT_STREQ(file.GetEntry(2)->captionKey, "chase_line_c");
    EXPECT_EQ(file.GetEntry(3), nullptr);
    EXPECT_EQ(file.GetEntry(-1), nullptr);

    std::vector<uint8_t> bad = bytes;
    ChaseStringWriter::Put32(bad, 16, 9);
    const std::string badPath = dir.write("bad_string.bin", std::string(bad.begin(), bad.end()));
    CFileChaseString refused(badPath.c_str());
    Pump();
    EXPECT_TRUE(refused.IsLoaded());
    EXPECT_EQ(refused.GetEntryCount(), 0u);
    EXPECT_EQ(refused.GetEntry(0), nullptr);
}

}  // namespace
