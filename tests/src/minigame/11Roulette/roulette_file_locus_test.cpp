/*
 * Runs ball-path images built in memory through CFileBase::OnLoadComplete and checks what the
 * locus then gives out. Arrived holds the bytes and makes that call in its constructor, so a test
 * can look at the result at once. The cases cover the byte order of the floats, the limit on the
 * record count, and loads that end without a header. An image is a 16-byte header followed by
 * 32-byte records.
 */
#include "src/minigame/11Roulette/roulette_file_locus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/roulette_locus_writer.h"

namespace {

using namespace mng_roulette;

// The bytes arrive as the file manager delivers them.
struct Arrived {
    // The locus points into the vector, so bytes is declared before it: built first and destroyed
    // last, it outlives the pointer.
    explicit Arrived(const std::string& image, int32_t result = 1) : bytes(image.begin(), image.end()), locus("locus.bin") {
        locus.externalBuffer = true;
        locus.buffer = bytes.empty() ? nullptr : bytes.data();
        CFileBase::OnLoadComplete(&locus, uint32_t(bytes.size()), result, 0);
    }
    std::vector<uint8_t> bytes;
    CRouletteFileLocus locus;
};

TEST(RouletteLocus, AHeaderOnlyFileLoadsWithItsRecordsJustPastTheHeader) {
    Arrived a(zelk_test::write_roulette_locus({}));
    EXPECT_TRUE(a.locus.IsLoaded());
    ASSERT_NE(a.locus.header, nullptr);
    EXPECT_EQ(a.locus.records, a.locus.header + 16);
    EXPECT_EQ(a.locus.RecordCount(), 0u);
    EXPECT_FALSE(a.locus.HasPath());
    EXPECT_EQ(a.locus.Record(0).position.x, 0.0f) << "no record to read";
}

TEST(RouletteLocus, RecordValuesReadInMachineOrderAfterLoading) {
    std::vector<zelk_test::RouletteLocusFrame> frames(2);
    frames[1].position = {1.0f, -0.25f, 0.0625f, 3.0f};
    frames[1].velocity = {-1.0f, 0.001f, 2.5e-3f, 0.0f};
    Arrived a(zelk_test::write_roulette_locus(frames));
    // The file's own bytes of position.x of record 1: 3F 80 00 00.
    const std::string image = zelk_test::write_roulette_locus(frames);
    // Record 1 begins at 16 + 32 = 48 and position.x is its first float. The length 4 is needed:
    // without it the string would stop at the first zero byte, after 3F 80.
    EXPECT_EQ(image.substr(16 + 32, 4), std::string("\x3F\x80\x00\x00", 4));
    const RouletteLocusRecord r = a.locus.Record(1);
    EXPECT_EQ(r.position.x, 1.0f);
    EXPECT_EQ(r.position.y, -0.25f);
    EXPECT_EQ(r.position.z, 0.0625f);
    EXPECT_EQ(r.position.w, 3.0f);
    EXPECT_EQ(r.velocity.x, -1.0f);
    // 0.001 has no exact float, yet the exact comparison holds, because a change of byte order
    // keeps the bits of the value.
    EXPECT_EQ(r.velocity.y, 0.001f);
    EXPECT_EQ(r.velocity.z, 2.5e-3f);
    EXPECT_EQ(a.locus.RecordCount(), 2u);
}

TEST(RouletteLocus, TheCountIsCutToTheRecordsTheFileHoldsAndTheBytesPastThemAreLeft) {
    struct Case {
        const char* what;
        uint32_t frames;
        // Count written into the header; -1 stands for the true number of frames.
        int64_t count;
        size_t trailing;
        uint32_t usable;
        bool path;
    };
    const Case cases[] = {
        {"whole", 3000, -1, 0, 3000, true},
        {"one short of a path", 2999, -1, 0, 2999, false},
        {"count beyond the bytes", 10, 4000, 0, 10, false},
        {"count beyond, with a cut-off record", 3000, 3001, 31, 3000, true},
        {"count below the records held", 3000, 5, 0, 5, false},
    };
    for (const Case& c : cases) {
        const std::vector<zelk_test::RouletteLocusFrame> frames = zelk_test::roulette_track_flight(c.frames);
        Arrived a(zelk_test::write_roulette_locus(frames, c.count, c.trailing));
        EXPECT_EQ(a.locus.RecordCount(), c.usable) << c.what;
        EXPECT_EQ(a.locus.DeclaredCount(), c.count >= 0 ? uint32_t(c.count) : c.frames) << c.what;
        EXPECT_EQ(a.locus.HasPath(), c.path) << c.what;
        EXPECT_EQ(a.locus.Record(c.usable - 1).position.y, 0.09f) << c.what;
        // With a count of 5 and 3000 records held, record 5 is in the file but still reads as
        // zero: the count limits access too.
        EXPECT_EQ(a.locus.Record(c.usable).position.y, 0.0f) << c.what << ": past the records";
        // The trailing bytes are not touched by the conversion.
        for (size_t i = 16 + 32 * size_t(c.usable); i < a.bytes.size() && c.usable == c.frames; ++i)
            EXPECT_EQ(a.bytes[i], 0x5a) << c.what;
    }
}

TEST(RouletteLocus, AFailedShortOrEmptyFileLeavesNoHeaderButCountsAsLoaded) {
    struct Case {
        const char* what;
        std::string image;
        int32_t result;
    };
    // 16 + 4 * 32 = 144 bytes make a usable image, so in the first case only the result 0 keeps
    // the header null.
    const std::string good = zelk_test::write_roulette_locus(zelk_test::roulette_track_flight(4));
    const Case cases[] = {
        {"failed", good, 0},
        {"empty", "", 1},
        {"15 bytes", good.substr(0, 15), 1},
    };
    for (const Case& c : cases) {
        Arrived a(c.image, c.result);
        // Loaded means that the load is over, not that there is data; header and HasPath tell the
        // difference.
        EXPECT_TRUE(a.locus.IsLoaded()) << c.what;
        EXPECT_EQ(a.locus.header, nullptr) << c.what;
        EXPECT_EQ(a.locus.records, nullptr) << c.what;
        EXPECT_EQ(a.locus.RecordCount(), 0u) << c.what;
        EXPECT_FALSE(a.locus.HasPath()) << c.what;
        if (c.result == 1) { EXPECT_EQ(std::string(a.bytes.begin(), a.bytes.end()), c.image) << c.what << ": untouched"; }
    }
}

}  // namespace
