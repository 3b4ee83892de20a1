/*
 * Parses stage flag tables built in memory and checks the record fields, the texture pack stages
 * and the refusal of damaged tables. Records lie one stride apart, with the stride read from the
 * file, and the pack stages follow them. Lookups take an index and answer null or -1 outside the
 * table.
 */
#include "src/file/file_stage_flag.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/stage_flag_writer.h"

namespace {

bool ParseFlags(CFileStageFlag& f, const std::string& image) {
    return f.Parse(reinterpret_cast<const uint8_t*>(image.data()), image.size());
}

TEST(StageFlagFile, ReadsFieldsAtTheirOffsetsWithAnyStride) {
    zelk_test::StageFlagSpec a;
    a.waterHeight = 1.5f;
    a.pendingLimitPlusOne = 4;
    a.stageBits = 0x1200;
    a.timeBits = 0x300;
    a.areaMask = 0x80000001u;
    a.nearClip = 0.25f;
    a.farClip = 800.0f;
    a.floorHeight = -3.0f;
    a.packStage = 49;
    zelk_test::StageFlagSpec b;
    for (uint32_t stride : {64u, 80u}) {
        // The filled record is the second one, at byte 64 or 80 of the record area, so a reader
        // that assumed a fixed stride would fail one of the two rounds.
        CFileStageFlag f(nullptr, 2, 0, 0);
        ASSERT_TRUE(ParseFlags(f, zelk_test::StageFlagFile({b, a}, stride))) << stride;
        ASSERT_EQ(f.RecordCount(), 2u);
        const StageFlagRecord* r = f.Record(1);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->waterHeight, 1.5f);
        EXPECT_EQ(r->pendingLimitPlusOne, 4);
        EXPECT_EQ(r->stageBits, 0x1200u);
        EXPECT_EQ(r->timeBits, 0x300u);
        // The highest and lowest bits are both set, which shows that the full 32 bits are read and
        // compared as unsigned.
        EXPECT_EQ(r->areaMask, 0x80000001u);
        EXPECT_EQ(r->nearClip, 0.25f);
        EXPECT_EQ(r->farClip, 800.0f);
        EXPECT_EQ(r->floorHeight, -3.0f);
        EXPECT_EQ(f.TexturePackStage(1), 49);
        // Record 0 has no pack stage set and gives -1, the same answer as index 2, which is past
        // the end.
        EXPECT_EQ(f.TexturePackStage(0), -1);
        EXPECT_EQ(f.TexturePackStage(2), -1);
        EXPECT_EQ(f.Record(2), nullptr);
        EXPECT_EQ(f.Record(-1), nullptr);
    }
}

TEST(StageFlagFile, MalformedTablesAreRefused) {
    const std::string good = zelk_test::StageFlagFile({{}, {}});
    // The last count would need about 137 GB at 64 bytes a record. The product does not fit in 32
    // bits, so the size check has to be made in a wider type or by division.
    const std::string cases[] = {
        "",
        good.substr(0, 7),
        good.substr(0, good.size() - 1),               // the last pack stage cut off
        zelk_test::StageFlagFile({{}}, 32),            // stride below the record
        zelk_test::StageFlagFile({{}}, 64, 3),         // count past the data
        zelk_test::StageFlagFile({{}}, 64, 0x7FFFFFFF),
    };
    int n = 0;
    for (const std::string& image : cases) {
        CFileStageFlag f(nullptr, 2, 0, 0);
        EXPECT_FALSE(ParseFlags(f, image)) << n;
        // A refused table must also report no records, so that later lookups find nothing.
        EXPECT_EQ(f.RecordCount(), 0u) << n;
        ++n;
    }
}

}  // namespace
