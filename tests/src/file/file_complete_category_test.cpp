// The minigame, skill and arms completion tables, and the cabaret profile table.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "src/file/file_caba_profile.h"
#include "src/file/file_complete_arms.h"
#include "src/file/file_complete_minigame.h"
#include "src/file/file_complete_skill.h"
#include "src/menu/item_name_lookup.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "tests/support/cabaiku_name_scope.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/file/table_fixture.h"
#include "tests/support/bin_table_writer.h"
#include "tests/support/item_table_texts.h"

namespace {

using table_test::kAlways;
using table_test::Str;
using zelk_test::bin_conditions;
using zelk_test::bin_term;
using zelk_test::bin_text_grid;
using zelk_test::write_bin_table;

// The test parameter chooses the byte order of the tables built. The profile tests derive from
// this class to add their own loader and name state.
class CategoryTables : public table_test::TablesBothOrders {};

// 25 named rows, each followed by one item row: named row k is table row 2k.
std::string MinigameTable(bool big) {
    std::vector<std::vector<std::string>> rows;
    for (int k = 0; k < 25; ++k) {
        // Each text carries its own position: k = 16 gives "G16", "D16" and "I32" at table row 32,
        // followed by "I33" at row 33. A wrong row is then readable from the failure.
        rows.push_back({"G" + std::to_string(k), "D" + std::to_string(k), "I" + std::to_string(2 * k)});
        rows.push_back({"", "", "I" + std::to_string(2 * k + 1)});
    }
    return write_bin_table(bin_text_grid(rows, 3), 50, big);
}

TEST_P(CategoryTables, MinigameGroupsTakeTheirFixedSlots) {
    auto t = Load<CFileCompleteMinigame>(MinigameTable(big()), 10u, 0u);
    ASSERT_NE(t->table, nullptr);
    std::vector<uint32_t> want;
    for (uint32_t k = 0; k < 15; ++k) want.push_back(2 * k);              // named rows 1-15
    // Counting k from 0, the named rows 15, 18 and 24 open no group. Group 15 is therefore k = 16
    // at table row 32, and the last one, group 21, is k = 23 at row 46.
    for (uint32_t k : {16u, 17u, 19u, 20u, 21u, 22u, 23u}) want.push_back(2 * k);  // the 17th, 18th, 20th, 21st-24th
    for (uint32_t g = 0; g < kCompleteMinigameGroups; ++g) EXPECT_EQ(t->GetGroupFirstRow(g), want[g]) << g;
    // Past the last group the answer is 0, which is also the first row of group 0, so this value
    // alone doesn't tell a bad group number from a good one.
    EXPECT_EQ(t->GetGroupFirstRow(22), 0u);

    // Group 14 starts at row 28. Running to the next group, which starts at row 32, would end it
    // at 32 instead of 29.
    EXPECT_EQ(t->GetGroupEndRow(14), 29u);  // one row, whatever follows
    EXPECT_EQ(t->GetGroupEndRow(13), 28u);
    // The end is the first row of the following group: group 20 starts at 2 * 22 = 44 and group 21
    // at 2 * 23 = 46.
    EXPECT_EQ(t->GetGroupEndRow(20), 46u);
    // The last group has no follower, so it runs from row 46 to the end of the table and takes in
    // the named row 48 as well.
    EXPECT_EQ(t->GetGroupEndRow(21), 50u);  // the row count
    EXPECT_EQ(t->GetGroupEndRow(40), 50u);
    EXPECT_STREQ(t->GetGroupName(15), "G16");
    EXPECT_STREQ(t->GetGroupDescription(15), "D16");
    EXPECT_STREQ(t->GetGroupItemText(0, 0), "I0");  // the group's own first row
    EXPECT_STREQ(t->GetGroupItemText(0, 1), "I1");
    EXPECT_STREQ(t->GetGroupItemText(0, 2), "");  // at the end row
    // Row 29 does hold "I29", but group 14 ends there, so its second item is empty.
    EXPECT_STREQ(t->GetGroupItemText(14, 1), "");
    EXPECT_STREQ(t->GetGroupItemText(22, 0), "");
    EXPECT_EQ(t->GetRowCount(), 50u);

    auto missing = LoadMissing<CFileCompleteMinigame>(10u, 0u);
    EXPECT_STREQ(missing->GetGroupName(0), "");
    EXPECT_STREQ(missing->GetGroupDescription(0), "");
    EXPECT_STREQ(missing->GetGroupItemText(0, 0), "");
}

TEST_P(CategoryTables, SkillRowsNameTheirOwnCategory) {
    auto columns = bin_text_grid({{"A", "a0"}, {"B", "b0"}, {"A", "a1"}}, 3);
    // Row 0 waits for flag (1, 0), row 1 for flag (0, 31), which stays down throughout, and row 2
    // has an empty condition.
    columns[2] = bin_conditions({{bin_term(1, 0, true)}, {bin_term(0, 31, true)}, {}});
    auto t = Load<CFileCompleteSkill>(write_bin_table(columns, 3, big()), 2u, 1u);
    ASSERT_NE(t->table, nullptr);
    EXPECT_EQ(t->GetCategoryCount(), 2u);
    // Items are counted within their category: rows 0 and 2 are items 0 and 1 of "A". With a null
    // category every row counts, and the item number is the row number.
    EXPECT_EQ(t->GetCategoryItemCount("A"), 2u);
    EXPECT_EQ(t->GetCategoryItemCount(nullptr), 3u);
    EXPECT_EQ(Str(t->GetCategoryItemCell(1, 1, "A")), "a1");  // row 2
    EXPECT_EQ(Str(t->GetCategoryItemCell(1, 1, nullptr)), "b0");
    EXPECT_EQ(t->GetCategoryItemCell(2, 1, "A"), nullptr);
    EXPECT_TRUE(t->IsCategoryItemComplete(1, "A"));  // empty condition
    EXPECT_FALSE(t->IsCategoryItemComplete(0, "A"));
    Flag(1, 0, true);
    EXPECT_TRUE(t->IsCategoryItemComplete(0, "A"));
    EXPECT_FALSE(t->IsCategoryItemComplete(1, nullptr));
    // Item 2 lies past the two rows of "A". It must be refused by the count, as no condition
    // exists to decide it.
    EXPECT_FALSE(t->IsCategoryItemComplete(2, "A"));

    auto missing = LoadMissing<CFileCompleteSkill>(2u, 1u);
    EXPECT_EQ(missing->GetCategoryItemCount(nullptr), 0u);
    EXPECT_EQ(missing->GetCategoryItemCell(0, 0, nullptr), nullptr);
    EXPECT_FALSE(missing->IsCategoryItemComplete(0, nullptr));
}

TEST_P(CategoryTables, ArmsRowsFindTheirItemsAndIndexTheirCategories) {
    // The scope is held by pointer so that it can be ended in the middle of the test. It puts the
    // names into column 28: "sword" is item 0 and "knife" is item 1.
    std::unique_ptr<zelk_test::ItemTableTexts> items = std::make_unique<zelk_test::ItemTableTexts>(2);
    items->Set(0, 28, "sword");
    items->Set(1, 28, "knife");
    auto t = Load<CFileCompleteArms>(
        write_bin_table(bin_text_grid({{"A", "x", "knife"}, {"B", "y", "club"}, {"A", "z", "sword"}}, 3), 3, big()), 2u, 1u);
    // The item texts go away before the first id is asked for, so the ids must have been looked up
    // while the table was loading.
    items.reset();
    ASSERT_NE(t->table, nullptr);
    EXPECT_EQ(t->GetItemId(0), 1);
    EXPECT_EQ(t->GetItemId(1), kItemIdNone);  // no item of that name
    // Id 0 is a real item, so a caller has to compare with kItemIdNone and can't treat 0 as
    // nothing found.
    EXPECT_EQ(t->GetItemId(2), 0);
    EXPECT_EQ(t->GetItemId(3), kItemIdNone);
    EXPECT_EQ(t->GetCategoryItemCount("A"), 2u);
    EXPECT_EQ(t->GetCategoryItemCount(nullptr), 3u);
    // Item 1 of "A" is table row 2, because the "B" row between them is skipped.
    EXPECT_EQ(t->FindCategoryItemRow(1, "A"), 2);
    EXPECT_EQ(t->FindCategoryItemRow(2, "A"), -1);  // past the category's rows
    // Without a category the number comes back as given, even past the three rows of this table.
    // Only when no table is loaded does the same request give -1, as checked below.
    EXPECT_EQ(t->FindCategoryItemRow(5, nullptr), 5);
    EXPECT_EQ(t->FindCategoryItemRow(0, "C"), -1);
    EXPECT_EQ(Str(t->GetCategoryItemCell(0, 1, "B")), "y");

    auto missing = LoadMissing<CFileCompleteArms>(2u, 1u);
    EXPECT_EQ(missing->FindCategoryItemRow(0, nullptr), -1);
    EXPECT_EQ(missing->GetCategoryItemCount("A"), 0u);
    EXPECT_EQ(missing->GetItemId(0), kItemIdNone);
}

TEST_P(CategoryTables, ArmsTablesOfMoreRowsThanTheirIndexHoldsAreRefused) {
    // One row more than the index holds. The load is refused as a whole and not cut to the limit:
    // the table pointer stays null and the queries answer as for no table.
    std::vector<std::vector<std::string>> rows(kCompleteArmsMaxRows + 1, std::vector<std::string>{"A", "", "k"});
    auto t = Load<CFileCompleteArms>(write_bin_table(bin_text_grid(rows, 3), uint32_t(rows.size()), big()), 2u, 1u);
    EXPECT_EQ(t->table, nullptr);
    EXPECT_EQ(t->GetCategoryCount(), 0u);
    EXPECT_EQ(t->FindCategoryItemRow(0, "A"), -1);
}

// Adds the name state and a three-row table to the byte-order fixture. Names are set through the
// scope and may change after loading, because the profile getters put them in at the time of the
// call.
class CabaProfile : public CategoryTables {
protected:
    std::unique_ptr<CFileCabaProfile> LoadProfiles() {
        const std::string ph0 = CabaikuNamePlaceholders[0];
        const std::string ph1 = CabaikuNamePlaceholders[1];
        // Row 0 has no placeholder. Row 1 is named by a whole placeholder, repeats it in column 12
        // and mentions another girl in column 13. Row 2 has a placeholder inside a longer name,
        // which must be left alone.
        auto columns = bin_text_grid({{"Yui", "age", "", "", "", "", "", "", "", "", "", "", "hello"},
                                      {ph1, "", "", "", "", "", "", "", "", "", "", "", "I am " + ph1 + " and " + ph1 + "!",
                                       "by " + ph0},
                                      {"x" + ph0, "", "", "", "", "", "", "", "", "", "", "", "no"}},
                                     14);
        // Column 11 decides whether an entry's texts are shown. Row 2 waits for flag (1, 0), which
        // the tests using this table never raise, so its column 12 text is withheld.
        columns[11] = bin_conditions({{kAlways}, {kAlways}, {bin_term(1, 0, true)}});
        return Load<CFileCabaProfile>(write_bin_table(columns, 3, big()), 10u, 0u);
    }
    zelk_test::CabaikuNameScope names;
};

TEST_P(CabaProfile, RaisedHostessesShowTheirCurrentNames) {
    auto t = LoadProfiles();
    ASSERT_EQ(t->GetEntryCount(), 3u);
    EXPECT_EQ(Str(t->GetEntryName(0)), "Yui");
    EXPECT_STREQ(t->GetEntryName(1), GetCabaikuGirlName(1));  // the built-in name
    // No reload follows: the next call for the same entry must already give the new name.
    names.Set(1, "Rin");
    EXPECT_EQ(Str(t->GetEntryName(1)), "Rin");
    EXPECT_EQ(Str(t->GetEntryName(2)), "x" + std::string(CabaikuNamePlaceholders[0]));  // only a whole match
}

TEST_P(CabaProfile, TextsGetTheNameInACopyAndTheTableKeepsItsPlaceholders) {
    auto t = LoadProfiles();
    names.Set(1, "Rin");
    EXPECT_EQ(Str(t->GetEntryText(1)), "I am Rin and Rin!");
    // A name longer than the placeholder (the longest a name field holds), and a change of name between two
    // calls, both come through.
    const std::string longName(32, 'N');
    names.Set(1, longName);
    EXPECT_EQ(Str(t->GetEntryText(1)), "I am " + longName + " and " + longName + "!");
    // The cell must still hold its placeholder after two substitutions. Had the first name been
    // written into the table, the second call would have found nothing to replace.
    EXPECT_NE(std::strstr(BinaryTableGetCell(t->table, 12, 1), CabaikuNamePlaceholders[1]), nullptr);
    // Row 1 carries the placeholder of girl 0 in this column, so the name follows the placeholder
    // and not the entry's own number.
    EXPECT_EQ(Str(t->GetEntryColumn13Text(1)), std::string("by ") + GetCabaikuGirlName(0));
    EXPECT_EQ(Str(t->GetEntryText(0)), "hello");  // no placeholder: the cell itself
    EXPECT_EQ(t->GetEntryText(2), nullptr);       // no condition holds: nothing to replace
    EXPECT_EQ(t->GetEntryColumn13Text(0), nullptr);

    // A long text full of placeholders gets the longest name at every one of them, whole.
    std::string many, expected;
    // The result is 80 * 32 = 2560 characters, longer than the source text. Room must be reckoned
    // from the number of placeholders, not from the length of the cell.
    for (uint32_t i = 0; i < 80; ++i) {
        many += CabaikuNamePlaceholders[1];
        expected += longName;
    }
    auto wideColumns = bin_text_grid({{"w", "", "", "", "", "", "", "", "", "", "", "", many}}, 14);
    wideColumns[11] = bin_conditions({{kAlways}});
    auto wide = Load<CFileCabaProfile>(write_bin_table(wideColumns, 1, big()), 10u, 0u);
    EXPECT_EQ(Str(wide->GetEntryText(0)), expected);
}

// A page shows the texts of several hostesses at once: each text handed out keeps its own name while others
// are asked for, and a later call for the same text writes the current name into that text.
TEST_P(CabaProfile, EachSubstitutedTextHasItsOwnStorage) {
    const std::string ph0 = CabaikuNamePlaceholders[0];
    const std::string ph1 = CabaikuNamePlaceholders[1];
    const std::string ph2 = CabaikuNamePlaceholders[2];
    auto columns = bin_text_grid({{"a", "", "", "", "", "", "", "", "", "", "", "", "I am " + ph0, "A: " + ph0},
                                  {"b", "", "", "", "", "", "", "", "", "", "", "", "I am " + ph1, "B: " + ph1},
                                  {"c", "", "", "", "", "", "", "", "", "", "", "", ph2 + " here", "C: " + ph2}},
                                 14);
    columns[11] = bin_conditions({{kAlways}, {kAlways}, {kAlways}});
    auto t = Load<CFileCabaProfile>(write_bin_table(columns, 3, big()), 10u, 0u);
    names.Set(0, "Aoi");
    names.Set(1, "Rin");
    names.Set(2, "Mio");
    // All six pointers are fetched before any is compared. With one shared buffer, the earlier
    // ones would now show the last text written.
    const char* texts[] = {t->GetEntryText(0), t->GetEntryText(1), t->GetEntryText(2),
                           t->GetEntryColumn13Text(0), t->GetEntryColumn13Text(1), t->GetEntryColumn13Text(2)};
    const char* const expected[] = {"I am Aoi", "I am Rin", "Mio here", "A: Aoi", "B: Rin", "C: Mio"};
    for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(Str(texts[i]), expected[i]) << i;
    names.Set(1, std::string(32, 'R'));
    // This compares addresses, not characters. The call also writes the new name into that
    // storage, so the check of texts[1] must come after it; the 32-character name has to fit
    // without the text moving.
    EXPECT_EQ(t->GetEntryText(1), texts[1]) << "the same text keeps its storage";
    EXPECT_EQ(Str(texts[1]), "I am " + std::string(32, 'R'));
    EXPECT_EQ(Str(texts[0]), "I am Aoi");
    // This text also names girl 1 but hasn't been asked for since the renaming, so it keeps the
    // old name.
    EXPECT_EQ(Str(texts[4]), "B: Rin") << "column 13 is a text of its own";
}

// Once the string table is bound, its stage-name text is the placeholder the profiles carry.
TEST_P(CabaProfile, TheStringTablesStageNameTextIsThePlaceholderOnceBound) {
    // The pointer is global and outlives this test. The checks below are EXPECTs, which go on
    // after a failure; an ASSERT could return before the old value is put back and leave the
    // changed placeholder to later tests.
    const char* saved = HostessBStageNameText;
    // The bound text takes the part of placeholder 1: a cell holding it is filled with the name of
    // girl 1.
    HostessBStageNameText = "<Name:B>";
    auto columns = bin_text_grid({{"<Name:B>", "", "", "", "", "", "", "", "", "", "", "", "I am <Name:B>."}}, 14);
    columns[11] = bin_conditions({{kAlways}});
    auto t = Load<CFileCabaProfile>(write_bin_table(columns, 1, big()), 10u, 0u);
    names.Set(1, "Rin");
    EXPECT_EQ(Str(t->GetEntryName(0)), "Rin");
    EXPECT_EQ(Str(t->GetEntryText(0)), "I am Rin.");
    HostessBStageNameText = saved;
}

TEST_P(CabaProfile, FixedColumnsReadTheFirstRow) {
    auto t = LoadProfiles();
    EXPECT_STREQ(t->GetEntryColumnText(0, 1), "age");
    EXPECT_STREQ(t->GetEntryColumnText(0, 2), "");
    // Columns 10 and 11 give null even though the entry exists, while an empty cell such as column
    // 2 gives an empty string.
    EXPECT_EQ(t->GetEntryColumnText(0, 10), nullptr);
    EXPECT_EQ(t->GetEntryColumnText(0, 11), nullptr);
    EXPECT_STREQ(t->GetEntryColumnText(7, 1), "");  // past the last entry

    auto missing = LoadMissing<CFileCabaProfile>(10u, 0u);
    EXPECT_EQ(missing->GetEntryCount(), 0u);
    // Without a table the getters differ: the name and the column 13 text are null, but the main
    // text is an empty string. Callers have to allow for both.
    EXPECT_EQ(missing->GetEntryName(0), nullptr);
    EXPECT_STREQ(missing->GetEntryText(0), "");
    EXPECT_EQ(missing->GetEntryColumn13Text(0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, CategoryTables, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BigEndian" : "Native"; });
// The derived fixture forms a suite of its own in googletest, so the instantiation of
// CategoryTables doesn't run its tests.
INSTANTIATE_TEST_SUITE_P(ByteOrder, CabaProfile, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BigEndian" : "Native"; });

}  // namespace
