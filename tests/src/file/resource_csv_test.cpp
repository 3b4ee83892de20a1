#include "src/file/resource_csv.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace resource_csv_test {

// Columns are found by their four-character tags: a longer or shorter header tag is no match for its first
// four characters.
TEST(ResourceCsvTags, OnlyAFourCharacterHeaderTagMatches) {
    const std::string text = "SPEED,SPE,SPEE\n1,2,3\n";
    teResourceCSV* t = teResourceCSV::AcquireFromText("t/tags.tec", text.data(), uint32_t(text.size()));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->FindColumn("SPEE"), 2);
    EXPECT_EQ(t->GetInt("SPEE", 0), 3);
    EXPECT_EQ(t->FindColumn("SPE"), -1);
    teResourceCSV::Release(t);
    EXPECT_EQ(teResourceCSV::LiveCount(), 0);
}

}  // namespace resource_csv_test
}  // namespace
