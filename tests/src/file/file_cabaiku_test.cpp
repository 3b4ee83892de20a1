/*
 * Tables are built in memory as columns of text cells, packed with a row count in one of two byte
 * orders, loaded through the table classes and then queried. The suite runs once for each byte
 * order, so a value read without the needed swap fails in one of the two runs. Several item
 * queries depend on conditions, and those answers change when a test sets a flag.
 */
#include "src/file/file_cabaiku.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/file/table_fixture.h"
#include "tests/support/bin_table_writer.h"

namespace {

using table_test::kAlways;
using table_test::Str;
using zelk_test::bin_conditions;
using zelk_test::bin_term;
using zelk_test::bin_text_grid;
using zelk_test::write_bin_table;

// LoadItems is shared by the item tests. Its rows are 0 "HAIRACC", 1 to 3 "HAIR", 4 "DRESS", 5
// "DRESS_COLOR" and 6 "H", and the expected row numbers below refer to this order.
class CabaikuTables : public table_test::TablesBothOrders {
protected:
    // Category, name, label, column 3, description, number, condition, columns 7 to 10.
    std::unique_ptr<CFileCabaikuItem> LoadItems() {
        auto columns = bin_text_grid({{"HAIRACC", "acc", "", "7", "", "1", "", "2"},
                                      {"HAIR", "h0", "lab0", "1", "", "0"},
                                      {"HAIR", "h1", "", "", "", "1"},
                                      {"HAIR", "h2", "", "3", "", "2", "", "-4"},
                                      {"DRESS", "d0", "", "5", "", "0"},
                                      {"DRESS_COLOR", "dc", "", "9", "", "0"},
                                      {"H", "short", "", "", "", "0"}},
                                     34);
        // Replaces column 6, whose grid cells are just placeholders. Row 2 ("h1") holds once flag
        // (1, 0) is on, row 4 has an empty condition, and the others hold from the start.
        columns[6] = bin_conditions({{kAlways}, {kAlways}, {bin_term(1, 0, true)}, {kAlways}, {}, {kAlways}, {kAlways}});
        return Load<CFileCabaikuItem>(write_bin_table(columns, 7, big()), 2u, 0u);
    }
};

TEST_P(CabaikuTables, GirlDefinitionsReadSignedDecimals) {
    auto t = Load<CFileCabaikuGirlDef>(write_bin_table(bin_text_grid({{"a", "120", "-12", ""}}, 32), 1, big()), 2u, 0u);
    EXPECT_EQ(t->GetInt(0, 1), 120);
    EXPECT_EQ(t->GetInt(0, 2), -12);
    EXPECT_EQ(t->GetInt(0, 3), 0);  // empty
    EXPECT_EQ(Str(t->GetCell(0, 0)), "a");
    auto missing = LoadMissing<CFileCabaikuGirlDef>(2u, 0u);
    EXPECT_EQ(missing->GetInt(0, 1), 0);
}

TEST_P(CabaikuTables, TablesClaimingMoreRowsThanTheirBytesAreRefused) {
    // One real row is packed with a claimed count of 0x7FFFFFFF. Walking that many rows would run
    // far past the data, so the table stays null and queries answer 0. The same columns with a
    // count of 1 are accepted, which shows that the count alone causes the refusal.
    auto columns = bin_text_grid({{"EYEBLOW", "0.5"}}, 10);
    auto t = Load<CFileCabaikuDressupValue>(write_bin_table(columns, 0x7FFFFFFF, big()), 2u, 0u);
    EXPECT_EQ(t->table, nullptr);
    EXPECT_EQ(t->CountChoices("EYEBLOW"), 0u);
    auto fine = Load<CFileCabaikuDressupValue>(write_bin_table(columns, 1, big()), 2u, 0u);
    EXPECT_EQ(fine->CountChoices("EYEBLOW"), 1u);
    // The lesson table is walked the same way.
    auto lessons = bin_text_grid({{"1", "", "走る", "7"}}, 13);
    auto refused = Load<CFileCabaikuTrainingParam>(write_bin_table(lessons, 0x7FFFFFFF, big()), 2u, 0u);
    EXPECT_EQ(refused->table, nullptr);
    EXPECT_EQ(refused->GetParam3(1, "走る"), 0);
    auto taken = Load<CFileCabaikuTrainingParam>(write_bin_table(lessons, 1, big()), 2u, 0u);
    EXPECT_EQ(taken->GetParam3(1, "走る"), 7);
}

TEST_P(CabaikuTables, DressUpChoicesFollowTheirKey) {
    auto t = Load<CFileCabaikuDressupValue>(
        write_bin_table(bin_text_grid({{"EYEBLOW", "0.5"}, {"EYEBLOW", "1.5"}, {"EYEBLOW", "", "2"}, {"PUPIL_NONE", "9"},
                                       {"PUPIL", "3.25"}},
                                      10),
                        5, big()),
        2u, 0u);
    EXPECT_EQ(t->CountChoices("EYEBLOW"), 3u);
    EXPECT_EQ(t->CountChoices("PUPIL"), 1u);  // "PUPIL_NONE" is a key of its own
    EXPECT_EQ(t->CountChoices(nullptr), 0u);
    // The arguments are key, column and k, the place within the key's rows counted from 0. Here k
    // 1 is the second "EYEBLOW" row, whose column 1 holds "1.5".
    EXPECT_FLOAT_EQ(t->GetValue("EYEBLOW", 1, 1), 1.5f);
    EXPECT_FLOAT_EQ(t->GetValue("EYEBLOW", 1, 2), 0.0f);  // empty cell
    EXPECT_FLOAT_EQ(t->GetValue("EYEBLOW", 2, 2), 2.0f);
    EXPECT_FLOAT_EQ(t->GetValue("EYEBLOW", 1, 3), 0.0f);  // k equal to the group size
    EXPECT_FLOAT_EQ(t->GetValue("PUPIL", 1, 0), 3.25f);
    EXPECT_FLOAT_EQ(t->GetValue("LIP", 1, 0), 0.0f);
}

TEST_P(CabaikuTables, ItemsCountAndFindTheirAvailableRows) {
    auto t = LoadItems();
    ASSERT_NE(t->table, nullptr);
    EXPECT_EQ(t->CountAll("HAIR"), 3u);
    EXPECT_EQ(t->CountAvailable("HAIR"), 2u);
    EXPECT_EQ(t->IsAvailable(4), 0);  // an empty condition is never available
    // Searches the group for the number in column 5 and gives the place counted from 0. A number
    // that is not found also gives 0, the same answer as a match in the first row.
    EXPECT_EQ(t->FindPosition("HAIR", 2), 2u);
    EXPECT_EQ(t->FindPosition("HAIR", 5), 0u);
    // Unavailable rows are skipped in the count: with "h1" off, "h2" is the second available row
    // and gets 1. After the flag is set below, it gets 2.
    EXPECT_EQ(t->FindAvailablePosition("HAIR", 2), 1u);
    EXPECT_EQ(t->FindAvailablePosition("HAIR", 5), 2u);  // the count of available rows
    EXPECT_EQ(t->CountAvailableWithNumber("HAIR", 0), 1u);
    EXPECT_EQ(t->GetAvailableRow("HAIR", 1), 3u);
    // The second available row is "h2", which gives 2; once "h1" is available it becomes the
    // second and gives 1.
    EXPECT_EQ(t->GetAvailableRank("HAIR", 1), 2u);
    // Out of range gives 0, which is also the index of a real row, so k has to be checked against
    // the count beforehand.
    EXPECT_EQ(t->GetAvailableRow("HAIR", 5), 0u);
    Flag(1, 0, true);
    EXPECT_EQ(t->FindAvailablePosition("HAIR", 2), 2u);
    EXPECT_EQ(t->GetAvailableRank("HAIR", 1), 1u);
}

// Two rules meet here: k is limited by the number of available rows whose category is exactly the
// name, but the walk also steps on longer categories. For "HAIR" the limit is 2 and the walk meets
// "acc", "h0", "h2", so k 0 gives "acc", k 1 gives "h0", and "h2" cannot be reached.
TEST_P(CabaikuTables, ItemValuesWalkEveryCategoryThatBeginsWithTheName) {
    auto t = LoadItems();
    ASSERT_NE(t->table, nullptr);
    EXPECT_EQ(t->GetColumn3("HAIR", 0), 7);  // the available "HAIRACC" row comes first
    EXPECT_EQ(Str(t->GetName("HAIR", 1)), "h0");
    EXPECT_EQ(Str(t->GetLabel("HAIR", 1)), "lab0");
    EXPECT_EQ(t->GetLabel("HAIR", 0), nullptr);  // the row's cell is empty
    EXPECT_EQ(Str(t->GetName("HAIR", 2)), "");   // k is not below the exact count
    EXPECT_EQ(t->GetColumn5("HAIR", 0), 1);
    EXPECT_FLOAT_EQ(t->GetColumn7("HAIR", 0), 2.0f);
    EXPECT_EQ(t->GetNumber("DRESS", 0, 3), 0);  // no available "DRESS" row, though "DRESS_COLOR" has one
    EXPECT_EQ(Str(t->GetName("H", 0)), "acc");  // a short category walks the longer names that begin with it
    EXPECT_EQ(t->CountAvailable("H"), 1u);
    EXPECT_EQ(t->GetNumber(nullptr, 0, 3), 0);
    // Pairs: each i below 2 counts 1, plus the available "HAIRACC" rows numbered like the remembered row.
    EXPECT_EQ(t->CountPaired("HAIR", "HAIRACC", 2), 4u);
    EXPECT_EQ(t->CountPaired("HAIR", nullptr, 2), 0u);
}

// The sheets hold lesson names in Shift-JIS (level 1 here), some in UTF-8 (level 2); the screens ask in either.
TEST_P(CabaikuTables, LessonParametersMatchLevelAndWholeName) {
    // Parameters come back as the low 16 bits without a sign: 70000 - 65536 = 4464, and -1 becomes
    // 0xFFFF.
    std::vector<std::string> run = {"1", "", zelk_test::bin_sjis("走る"), "70000", "-1", "12"};
    std::vector<std::string> other = {"2", "", "走る", "5"};
    // Placed first in the table, so a comparison that let an empty cell match would return 6
    // before the right row was reached.
    std::vector<std::string> empty = {"1", "", "", "6"};
    auto t = Load<CFileCabaikuTrainingParam>(write_bin_table(bin_text_grid({empty, run, other}, 13), 3, big()), 2u, 0u);
    const std::string sjisRun = zelk_test::bin_sjis("走る");
    struct Case {
        int32_t level;
        const char* name;
        uint16_t value;
    } const cases[] = {
        {1, "走る", uint16_t(70000 & 0xFFFF)}, {1, sjisRun.c_str(), uint16_t(70000 & 0xFFFF)},
        {2, "走る", 5},                         {2, sjisRun.c_str(), 5},
        {1, "走り", 0},  // differs in its last character
        {3, "走る", 0},
        {1, "", 0},  // an empty lesson cell matches no name
    };
    for (const Case& c : cases) EXPECT_EQ(t->GetParam3(c.level, c.name), c.value) << c.level << ' ' << c.name;
    EXPECT_EQ(t->GetParam4(1, "走る"), 0xFFFF);
    EXPECT_EQ(t->GetParam5(1, "走る"), 12);
    auto missing = LoadMissing<CFileCabaikuTrainingParam>(2u, 0u);
    EXPECT_EQ(missing->GetParam3(1, "走る"), 0);
}

TEST_P(CabaikuTables, ItemsAnswerEmptyWithoutATable) {
    auto t = LoadMissing<CFileCabaikuItem>(2u, 0u);
    EXPECT_EQ(t->CountAll("HAIR"), 0u);
    EXPECT_EQ(t->CountAvailable("HAIR"), 0u);
    EXPECT_EQ(t->GetNumber("HAIR", 0, 3), 0);
    // Without a table, text queries give an empty string that can be read, but GetCell gives null
    // and must be tested first.
    EXPECT_STREQ(t->GetText("HAIR", 0, 1), "");
    EXPECT_EQ(t->IsAvailable(0), 0);
    EXPECT_EQ(t->CountPaired("A", "B", 3), 0u);
    EXPECT_EQ(t->GetCell(0, 0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, CabaikuTables, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BigEndian" : "Native"; });

}  // namespace
