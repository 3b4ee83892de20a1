/*
 * Parses chaser type images built by a test writer and checks the rows, the refusal of images that
 * don't fit, and the equality of both byte orders. The writer collects row specs and builds a
 * header followed by the rows; Build can also be handed a count that differs from the rows
 * written. Parse replaces whatever the table held, and the getters then read single fields out of
 * the stored row bytes.
 */
#include "src/file/file_chaser_type.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/chaser_type_writer.h"

namespace {

TEST(ChaserTypeTable, ReadsEveryFieldOfEveryRow) {
    zelk_test::ChaserTypeRowSpec a, b;
    // The fields get values that differ from each other, so a getter reading at a neighbour's
    // offset fails its check.
    a.maxGauge = 0x1234;
    a.useMode1 = 1;
    a.useMode4 = 4;
    a.useMode5 = 5;
    // The top bit is set here and in 0xBEEF below, so a getter that returned a signed 16-bit value
    // would give a negative number and fail.
    a.useMode7 = 0x8007;
    a.stumbleOff = 10;
    a.stumbleOn = 12;
    // Only the first and the last slot of the 8 by 2 speed table are set, which pins both ends of
    // its layout.
    a.speeds[0][0] = 100;
    a.speeds[7][1] = 0xBEEF;
    a.flags = 0x80000021u;
    b.maxGauge = 9;
    const auto image = zelk_test::ChaserTypeWriter().Row(a).Row(b).Build();
    ChaserTypeTable t;
    ASSERT_TRUE(t.Parse(image.data(), image.size()));
    ASSERT_EQ(t.GetRowCount(), 2u);
    const ChaserTypeRow* r = t.GetRow(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetMaxGauge(), 0x1234);
    EXPECT_EQ(r->GetUseMode1(), 1);
    EXPECT_EQ(r->GetUseMode4(), 4);
    EXPECT_EQ(r->GetUseMode5(), 5);
    EXPECT_EQ(r->GetUseMode7(), 0x8007);
    EXPECT_EQ(r->GetStumbleLoss(false), 10);
    EXPECT_EQ(r->GetStumbleLoss(true), 12);
    EXPECT_EQ(r->GetSpeed(0, 0), 100);
    EXPECT_EQ(r->GetSpeed(7, 1), 0xBEEF);
    EXPECT_EQ(r->GetSpeed(8, 0), 0);  // past the speed table
    EXPECT_EQ(r->GetFlags(), 0x80000021u);
    EXPECT_EQ(t.GetRow(1)->GetMaxGauge(), 9);
    // Valid rows run from 0 to the count less one, so both 2 and -1 give null.
    EXPECT_EQ(t.GetRow(2), nullptr);
    EXPECT_EQ(t.GetRow(-1), nullptr);
}

// Bad images are refused whole and leave an empty table; trailing bytes after the counted rows are fine.
TEST(ChaserTypeTable, RefusesHeadersAndCountsThatDoNotFit) {
    zelk_test::ChaserTypeRowSpec row;
    const auto two = zelk_test::ChaserTypeWriter().Row(row).Row(row).Build();
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        bool ok;
        uint32_t rows;
    };
    std::vector<uint8_t> trailing = two;
    // The 0xEE filler follows the two counted rows. The header's count decides how many rows there
    // are, not the size of the image.
    trailing.resize(two.size() + 71, 0xEE);
    std::vector<uint8_t> cut = two;
    // The last row now lacks one byte. The expected result is no rows at all, not the one row that
    // is still whole.
    cut.pop_back();
    // The header takes 32 bytes: 31 are refused, while 32 zero bytes are a valid table of no rows.
    // The count 0xFFFFFFFF matters for the size check, because that many rows times the row size
    // doesn't fit in 32 bits.
    const Case cases[] = {
        {"empty", {}, false, 0},
        {"short header", {1, 0, 0}, false, 0},
        {"header cut at 31 bytes", std::vector<uint8_t>(31, 0), false, 0},
        {"no rows", std::vector<uint8_t>(32, 0), true, 0},
        {"big-endian count past the rows", zelk_test::ChaserTypeWriter().BigEndian().Row(row).Build(2), false, 0},
        {"two rows", two, true, 2},
        {"one byte short", cut, false, 0},
        {"trailing bytes", trailing, true, 2},
        {"count past the rows", zelk_test::ChaserTypeWriter().Row(row).Row(row).Build(3), false, 0},
        {"huge count", zelk_test::ChaserTypeWriter().Row(row).Build(0xFFFFFFFF), false, 0},
    };
    for (const Case& c : cases) {
        ChaserTypeTable t;
        const auto first = zelk_test::ChaserTypeWriter().Row(row).Build();
        // Without this first load, a count of 0 after a refused image would prove nothing, since a
        // new table may be empty anyway.
        ASSERT_TRUE(t.Parse(first.data(), first.size()));  // a table already loaded is replaced
        EXPECT_EQ(t.Parse(c.image.empty() ? nullptr : c.image.data(), c.image.size()), c.ok) << c.what;
        EXPECT_EQ(t.GetRowCount(), c.rows) << c.what;
    }
}

// The same rows written little-endian and big-endian (flag at byte 5) read alike: every swapped field is
// turned, the bytes at 18-33 and 66-67 are taken as stored.
TEST(ChaserTypeTable, BigAndLittleEndianImagesGiveIdenticalRows) {
    zelk_test::ChaserTypeRowSpec a;
    // The two bytes of each 16-bit value differ, so a field that was not turned shows up: 0x0102
    // would read as 0x0201.
    a.maxGauge = 0x0102;
    a.useMode1 = 0x0304;
    a.useMode7 = 0x0506;
    a.stumbleOn = 0x0708;
    a.unread14 = 0x090A;
    a.unread16 = 0x0B0C;
    a.healthThreshold = 40;
    a.rateHealthy = 95;
    a.rateHurt = 70;
    a.unread21 = 0xA5;
    // Each slot gets its own value. For n = 3 the pair is 0x1003 and 0x2000 + 3 * 0x101 = 0x2303,
    // which is checked further down.
    for (uint16_t n = 0; n < 8; ++n) {
        a.speeds[n][0] = uint16_t(0x1000 + n);
        a.speeds[n][1] = uint16_t(0x2000 + n * 0x101);
    }
    a.unread66 = 0x5A;
    a.unread67 = 0xC3;
    a.flags = 0x000001C9u;
    zelk_test::ChaserTypeRowSpec b;
    b.flags = 0x80000000u;
    const auto little = zelk_test::ChaserTypeWriter().Row(a).Row(b).Build();
    const auto big = zelk_test::ChaserTypeWriter().BigEndian().Row(a).Row(b).Build();
    // Guards the test itself: if the writer ignored the byte order, both images would be equal and
    // the comparison below would pass for nothing.
    ASSERT_NE(little, big);
    ChaserTypeTable lt, bt;
    ASSERT_TRUE(lt.Parse(little.data(), little.size()));
    ASSERT_TRUE(bt.Parse(big.data(), big.size()));
    ASSERT_EQ(bt.GetRecordCount(), 2u);
    // Comparing the raw row bytes also covers the fields that have no getter. It requires the
    // turning to be done while parsing, so that the stored rows no longer depend on the image's
    // order.
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(0, std::memcmp(lt.GetRecord(i)->bytes, bt.GetRecord(i)->bytes, kChaserTypeRowBytes)) << i;
    const ChaserTypeRow* r = bt.GetRecord(0);
    EXPECT_EQ(r->GetMaxGauge(), 0x0102);
    EXPECT_EQ(r->GetHealthThreshold(), 40);
    EXPECT_EQ(r->GetRateHealthy(), 95);
    EXPECT_EQ(r->GetRateHurt(), 70);
    EXPECT_EQ(r->bytes[21], 0xA5);
    EXPECT_EQ(r->bytes[66], 0x5A);
    EXPECT_EQ(r->bytes[67], 0xC3);
    EXPECT_EQ(r->GetSpeed(3, 0), 0x1003);
    EXPECT_EQ(r->GetSpeed(3, 1), 0x2303);
    EXPECT_EQ(r->GetFlags(), 0x1C9u);
    EXPECT_EQ(bt.GetRecord(1)->GetFlags(), 0x80000000u);
    EXPECT_EQ(bt.GetRecord(2), nullptr);  // an index at the count is refused

    // Any non-zero order byte marks a big-endian image.
    auto flagged = big;
    // The low bit of 0x80 is clear, so a reader that compared the byte with 1 would take this
    // image for little-endian and turn nothing.
    flagged[kChaserTypeOrderFlagAt] = 0x80;
    ChaserTypeTable ft;
    ASSERT_TRUE(ft.Parse(flagged.data(), flagged.size()));
    ASSERT_EQ(ft.GetRecordCount(), 2u);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(0, std::memcmp(lt.GetRecord(i)->bytes, ft.GetRecord(i)->bytes, kChaserTypeRowBytes)) << i;
}

}  // namespace
