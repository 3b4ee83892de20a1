/*
 * Feeds tables built in memory to the fish and treasure loaders through the load-completion
 * callback, without touching a disk. Loaders convert the numbers inside the caller's byte vector,
 * so a test can compare that vector with a copy taken beforehand to see which bytes changed.
 * Accepted tables expose their rows through rowCount and Row; a table that breaks a limit gives no
 * rows and sets rejected. An empty or failed load also gives no rows, and the empty one is shown
 * not to count as a rejection.
 */
#include "src/minigame/27Fishing/fishing_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/fishing_tables.h"

namespace {

using zelk_test::FishingFishRowSpec;
using zelk_test::FishingTreasureRowSpec;

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Hands the vector's own storage to the loader, so the vector must stay alive and keep its size
// while the rows are in use. An empty vector is passed as a null buffer with size 0. The third
// callback argument is 1 for a load that succeeded; the failure test passes 0 there.
template <typename Loader>
void Deliver(Loader& loader, std::vector<uint8_t>& bytes) {
    loader.externalBuffer = true;
    loader.buffer = bytes.empty() ? nullptr : bytes.data();
    CFileBase::OnLoadComplete(&loader, uint32_t(bytes.size()), 1, 0);
}

TEST(FishingTables, FishRowsArriveInMachineOrderWithHeaderAndUnusedPairsUntouched) {
    FishingFishRowSpec a;
    a.id = 7;
    a.sizeMin = 25;
    a.sizeMax = 25;
    a.behaviourCount = 1;
    FishingFishRowSpec b;
    b.id = 9;
    b.behaviourCount = 0;
    std::vector<uint8_t> data = Bytes(zelk_test::WriteFishingFishTable({a, b}));
    const std::vector<uint8_t> original = data;
    CFishingFishFile file("fish.bin", 2, kFileLoadAlloc);
    Deliver(file, data);
    // Stops the test on a wrong count, because the row pointers are dereferenced below.
    ASSERT_EQ(file.rowCount, 2u);
    const FishingFishRow* row = file.Row(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->id, 7u);
    EXPECT_EQ(row->sizeMin, 25u);
    EXPECT_EQ(row->behaviours[0][0], 0u);
    EXPECT_EQ(row->behaviours[0][1], 1u);
    EXPECT_EQ(row->swimRows[3][3], 16u);
    EXPECT_EQ(file.Row(1)->id, 9u);
    // The reserved header words and the pairs beyond each row's count keep their stored bytes.
    EXPECT_EQ(std::memcmp(data.data() + 4, original.data() + 4, 12), 0);
    // Rows are 140 bytes after a 16-byte header, and the four behaviour pairs start at byte 44 of
    // a row, 8 bytes apiece. The first row uses one pair, so its unused part starts at 44 + 8 = 52
    // and runs for 3 * 8 = 24 bytes.
    EXPECT_EQ(std::memcmp(data.data() + 16 + 52, original.data() + 16 + 52, 24), 0);
    // The second row has a count of 0, so all four pairs, 32 bytes from byte 44, stay as stored.
    EXPECT_EQ(std::memcmp(data.data() + 16 + 140 + 44, original.data() + 16 + 140 + 44, 32), 0);
}

// One fish table expected to be refused: its single row, the count written in the header and the
// number of bytes cut from the end.
struct FishRejectCase {
    const char* what;
    FishingFishRowSpec row;
    int64_t count;
    int32_t trim;
};

// Starts from the default row and lets edit break one value in it; a null edit keeps the row as it
// is. A count of -1 leaves the header count to match the rows written. The lambdas passed in must
// capture nothing, since they convert to a plain function pointer.
FishRejectCase Make(const char* what, void (*edit)(FishingFishRowSpec&), int64_t count = -1, int32_t trim = 0) {
    FishRejectCase c{what, {}, count, trim};
    if (edit != nullptr) edit(c.row);
    return c;
}

TEST(FishingTables, FishTableBreakingItsLimitsIsRefusedWhole) {
    const FishRejectCase cases[] = {
        Make("count above the rows in the data", nullptr, 2),
        Make("data shorter than its rows", nullptr, -1, 1),
        Make("count of nineteen kinds", nullptr, 19),
        Make("five behaviours", [](FishingFishRowSpec& r) { r.behaviourCount = 5; }),
        Make("fight class 4", [](FishingFishRowSpec& r) { r.fightClass = 4; }),
        Make("swim pattern 4", [](FishingFishRowSpec& r) { r.behaviours[1][1] = 4; }),
        Make("behaviour type 3", [](FishingFishRowSpec& r) { r.behaviours[0][0] = 3; }),
        Make("slot above 150", [](FishingFishRowSpec& r) { r.slotMax = 151; }),
        Make("slot range reversed", [](FishingFishRowSpec& r) { r.slotMin = 70; }),
        Make("time band 4", [](FishingFishRowSpec& r) { r.timeBand = 4; }),
    };
    for (const FishRejectCase& c : cases) {
        std::string text = zelk_test::WriteFishingFishTable({c.row}, c.count);
        text.resize(text.size() - size_t(c.trim));
        std::vector<uint8_t> data = Bytes(text);
        const std::vector<uint8_t> original = data;
        CFishingFishFile file("fish.bin", 2, kFileLoadAlloc);
        Deliver(file, data);
        EXPECT_EQ(file.rowCount, 0u) << c.what;
        EXPECT_TRUE(file.rejected) << c.what;
        // The whole buffer must be unchanged, so the checks have to finish before any value is
        // converted in place; otherwise a fault found late would leave the data half converted.
        EXPECT_EQ(data, original) << c.what;
    }
}

TEST(FishingTables, EmptyOrFailedLoadGivesNoRowsWithoutRefusal) {
    std::vector<uint8_t> none;
    CFishingFishFile empty("fish.bin", 2, kFileLoadAlloc);
    Deliver(empty, none);
    EXPECT_EQ(empty.rowCount, 0u);
    EXPECT_FALSE(empty.rejected);
    // Row gives null for an index at or past rowCount, here with no rows at all.
    EXPECT_EQ(empty.Row(0), nullptr);

    std::vector<uint8_t> data = Bytes(zelk_test::WriteFishingTreasureTable({{5, 0xFFFF, 10, 0}}));
    CFishingTreasureFile failed("treasure.bin", 2, kFileLoadAlloc);
    failed.externalBuffer = true;
    failed.buffer = data.data();
    // The buffer holds a complete table, yet the status of 0 must keep it from being read.
    CFileBase::OnLoadComplete(&failed, uint32_t(data.size()), 0, 0);
    EXPECT_EQ(failed.rowCount, 0u);
}

TEST(FishingTables, TreasureRowsConvertAndCountsAreChecked) {
    // The values of a row are item, gate, weight and reserved, in that order.
    std::vector<uint8_t> data = Bytes(zelk_test::WriteFishingTreasureTable({{101, 0xFFFF, 30, 4}, {202, 12, 100, 0}}));
    CFishingTreasureFile file("treasure.bin", 2, kFileLoadAlloc);
    Deliver(file, data);
    ASSERT_EQ(file.rowCount, 2u);
    EXPECT_EQ(file.Row(0)->item, 101u);
    EXPECT_EQ(file.Row(0)->weight, 30u);
    EXPECT_EQ(file.Row(0)->reserved, 4u);
    EXPECT_EQ(file.Row(1)->gate, 12u);

    const struct {
        const char* what;
        int64_t rows;
        int64_t count;
        int32_t trim;
    } refused[] = {{"count above the data", 1, 2, 0}, {"a short last row", 2, -1, 3}, {"33 rows", 33, -1, 0}, {"header only cut", 0, -1, 1}};
    for (const auto& c : refused) {
        std::string text = zelk_test::WriteFishingTreasureTable(std::vector<FishingTreasureRowSpec>(size_t(c.rows)), c.count);
        text.resize(text.size() - size_t(c.trim));
        std::vector<uint8_t> bytes = Bytes(text);
        CFishingTreasureFile t("treasure.bin", 2, kFileLoadAlloc);
        Deliver(t, bytes);
        EXPECT_EQ(t.rowCount, 0u) << c.what;
        EXPECT_TRUE(t.rejected) << c.what;
    }
}

// A file may carry padding after its last row: the rows are read and the padding is left as it came.
TEST(FishingTables, BytesAfterTheLastRowAreAcceptedAndLeftAlone) {
    FishingFishRowSpec fish;
    fish.id = 11;
    // Seven bytes are too few for another fish row, and none is zero, since building a string from
    // a literal stops at the first zero byte.
    const std::string padding = "\x01\x02\x03\x04\x05\x06\x07";
    std::vector<uint8_t> fishData = Bytes(zelk_test::WriteFishingFishTable({fish, fish}) + padding);
    CFishingFishFile fishFile("fish.bin", 2, kFileLoadAlloc);
    Deliver(fishFile, fishData);
    EXPECT_FALSE(fishFile.rejected);
    ASSERT_EQ(fishFile.rowCount, 2u);
    // Reading the last row shows that the padding did not shift or drop it.
    EXPECT_EQ(fishFile.Row(1)->id, 11u);
    EXPECT_EQ(std::string(fishData.end() - 7, fishData.end()), padding);

    std::vector<uint8_t> treasureData =
        Bytes(zelk_test::WriteFishingTreasureTable({{101, 0xFFFF, 30, 0}, {202, 12, 40, 0}}) + padding);
    CFishingTreasureFile treasureFile("treasure.bin", 2, kFileLoadAlloc);
    Deliver(treasureFile, treasureData);
    EXPECT_FALSE(treasureFile.rejected);
    ASSERT_EQ(treasureFile.rowCount, 2u);
    EXPECT_EQ(treasureFile.Row(1)->item, 202u);
    EXPECT_EQ(std::string(treasureData.end() - 7, treasureData.end()), padding);
}

}  // namespace
