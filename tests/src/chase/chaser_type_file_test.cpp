/*
 * Builds a two-row big-endian table image in memory, loads it through the fixture and reads the
 * rows back by index, then runs the same loader with its file missing.
 */
#include "src/chase/chaser_type_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/src/file/table_fixture.h"
#include "tests/support/chaser_type_writer.h"

namespace {

class ChaserTypeFile : public table_test::Tables {};

// The loader hands what arrived to its table and answers for it; a missing file leaves no rows.
TEST_F(ChaserTypeFile, TheLoaderAnswersTheRowsOfTheFileItLoaded) {
    zelk_test::ChaserTypeRowSpec fast, slow;
    fast.maxGauge = 1200;
    fast.flags = 0x41;
    slow.maxGauge = 800;
    slow.healthThreshold = 30;
    const std::vector<uint8_t> image = zelk_test::ChaserTypeWriter().BigEndian().Row(fast).Row(slow).Build();
    ChaserTypeTable table;
    auto loader = Load<CFileChaserType>(std::string(image.begin(), image.end()), &table);
    ASSERT_TRUE(loader->IsLoaded());
    ASSERT_EQ(loader->GetRecordCount(), 2u);
    EXPECT_EQ(loader->GetRecord(0)->GetMaxGauge(), 1200);
    EXPECT_EQ(loader->GetRecord(0)->GetFlags(), 0x41u);
    EXPECT_EQ(loader->GetRecord(1)->GetHealthThreshold(), 30);
    // Rows 0 and 1 exist, so index 2 is the first past the end and gives null.
    EXPECT_EQ(loader->GetRecord(2), nullptr);

    ChaserTypeTable none;
    auto missing = LoadMissing<CFileChaserType>(&none);
    // A missing file still reports loaded; the count of 0 is what tells it from a filled table.
    EXPECT_TRUE(missing->IsLoaded());
    EXPECT_EQ(missing->GetRecordCount(), 0u);
    EXPECT_EQ(missing->GetRecord(0), nullptr);
}

}  // namespace
