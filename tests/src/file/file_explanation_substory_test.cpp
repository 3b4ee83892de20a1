#include "src/file/file_explanation_substory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/action/action_result.h"
#include "src/action/action_manager.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/src/file/table_fixture.h"
#include "tests/support/bin_table_writer.h"

namespace {

using table_test::Str;
using zelk_test::bin_conditions;
using zelk_test::bin_ints;
using zelk_test::bin_term;
using zelk_test::bin_text_grid;
using zelk_test::write_bin_table;

using table_test::kAlways;

class SubstoryTable : public table_test::TablesBothOrders {
protected:
    void SetUp() override {
        TablesBothOrders::SetUp();
        // Category bounds (both groups excluded): 20-24, 30-31, 40-46, 50-53 hold 3, 0, 5 and 2 side stories.
        const int32_t bounds[8][2] = {{58, 20}, {59, 24}, {52, 30}, {53, 31}, {54, 40}, {55, 46}, {56, 50}, {57, 53}};
        for (const auto& b : bounds) CScenarioState::s_namedPairs[b[0]] = {b[1], 0};
    }

    std::unique_ptr<CFileSubstory> LoadStories() {
        struct Row {
            const char* title;
            int32_t key;
            const char* text;
            std::vector<uint32_t> condition;
            const char* status;
        };
        const std::vector<Row> rows = {
            {"Title21", 21, "Text21", {}, "済"},                       // 0 never applies
            {"", 21, "Text21b", {bin_term(1, 0, true)}, "済"},          // 1
            {"", 21, "Text21c", {bin_term(1, 1, true)}, "\x81\xAA"},    // 2 "↑" in Shift-JIS
            {"Title22", 22, "", {kAlways}, "完"},                     // 3 no explanation: not listed
            {"Title23", 23, "Text23", {kAlways}, ""},                  // 4
            {"Bound20", 20, "Text20", {kAlways}, ""},                  // 5 the bounding groups are not listed
            {"Bound24", 24, "Text24", {kAlways}, ""},                  // 6
            {"T41", 41, "x", {kAlways}, "完"}, {"T42", 42, "x", {kAlways}, ""}, {"T43", 43, "x", {kAlways}, ""},
            {"T44", 44, "x", {kAlways}, ""}, {"T45", 45, "x", {kAlways}, "終"},
            {"T51", 51, "x", {kAlways}, ""}, {"T52", 52, "x", {kAlways}, ""},
        };
        std::vector<std::vector<std::string>> cells;
        std::vector<int32_t> keys;
        std::vector<std::vector<uint32_t>> conditions;
        for (const Row& r : rows) {
            cells.push_back({r.title, r.title[0] != '\0' ? std::string("Sub") + r.title : "", "", r.text, "", "", r.status});
            keys.push_back(r.key);
            conditions.push_back(r.condition);
        }
        auto columns = bin_text_grid(cells, 7);
        columns[2] = bin_ints(keys);
        columns[5] = bin_conditions(conditions);
        return Load<CFileSubstory>(write_bin_table(columns, uint32_t(rows.size()), big()), 2u, 1u);
    }
};

TEST_P(SubstoryTable, ListsTheSideStoriesBetweenTheBoundingGroups) {
    auto t = LoadStories();
    ASSERT_NE(t->table, nullptr);
    const uint32_t totals[5] = {3, 0, 5, 2, 10};
    const uint32_t listed[5] = {1, 0, 5, 2, 8};  // key 21 has no applying row yet
    const uint32_t completed[5] = {0, 0, 2, 0, 2};
    for (uint32_t k = 0; k <= kSubstoryAllCategories; ++k) {
        EXPECT_EQ(t->GetTotalCount(k), totals[k]) << k;
        EXPECT_EQ(t->GetListCount(k), listed[k]) << k;
        EXPECT_EQ(t->GetCompletedCount(k), completed[k]) << k;
    }
    EXPECT_EQ(Str(t->GetEntryTitle(0, 0)), "Title23");
    EXPECT_EQ(Str(t->GetEntryTitle(0, 2)), "T41");
    EXPECT_EQ(t->IsEntryCompleted(0, 2), 1);
    EXPECT_EQ(t->IsEntryCompleted(4, 2), 1);
    EXPECT_EQ(t->IsEntryCompleted(1, 2), 0);
    EXPECT_EQ(Str(t->GetEntryTitle(5, 2)), " ");  // past the list
    EXPECT_EQ(Str(t->GetEntryText(0, 1)), " ");   // no list
    EXPECT_EQ(Str(t->GetEntryStatus(9, 0)), " ");
    EXPECT_EQ(t->IsEntryCompleted(0, 7), 0);
    EXPECT_EQ(t->GetTotalCount(5), 0u);
}

TEST_P(SubstoryTable, AnUpArrowTakesTheStatusOfTheApplyingRowAbove) {
    auto t = LoadStories();
    ASSERT_NE(t->table, nullptr);
    Flag(1, 1, true);  // row 2 applies, "↑", and no earlier row of key 21 applies
    EXPECT_EQ(t->GetStatusWord(21), nullptr);
    t->BuildLists();
    ASSERT_EQ(t->GetListCount(0), 2u);
    EXPECT_EQ(t->IsEntryCompleted(0, 0), 0);
    EXPECT_EQ(Str(t->GetEntryTitle(0, 0)), "Title21");  // no title of its own: the nearest earlier one
    EXPECT_EQ(Str(t->GetEntryText(0, 0)), "Text21c");

    Flag(1, 0, true);  // row 1 applies too, with "済"
    EXPECT_EQ(t->FindStoryRow(21), 2);
    EXPECT_EQ(Str(t->GetStatusWord(21)), "済");
    EXPECT_EQ(t->GetCompletedCount(0), 0u);  // the lists show the flags of the last build
    t->BuildLists();
    EXPECT_EQ(t->GetCompletedCount(0), 1u);
    EXPECT_EQ(t->IsEntryCompleted(0, 0), 1);
    EXPECT_EQ(Str(t->GetEntryStatus(0, 0)), " ");  // no database caption for it here
    EXPECT_EQ(Str(t->GetEntrySubtitle(1, 0)), "SubTitle23");
    EXPECT_EQ(t->FindFirstStoryRow(21), 0);
}

// The status shown is the string table's caption of kind 26 keyed by the entry's status word.
TEST_P(SubstoryTable, TheStatusIsTheCaptionOfItsStatusWord) {
    auto t = LoadStories();
    ASSERT_NE(t->table, nullptr);
    Flag(1, 0, true);  // key 21's row 1 applies, with "済"
    t->BuildLists();
    CActionManager actions;
    CActionManager* const savedActions = g_pActionManager;
    g_pActionManager = &actions;
    {
        zelk_test::ScopedDbTextTables texts(
            {}, {{26, "済", "Cleared"}, {25, "済", "another kind"}, {26, "完", "Done"}});
        ASSERT_TRUE(texts.Ready());
        struct Case {
            uint32_t entry, k;
            const char* want;
        } const cases[] = {
            {0, 0, "Cleared"},
            {0, 2, "Done"},
            {1, 2, " "},  // an empty status word has no caption
            {9, 0, " "},  // past the list
            {0, 1, " "},  // an empty list
        };
        for (const Case& c : cases) EXPECT_EQ(Str(t->GetEntryStatus(c.entry, c.k)), c.want) << c.entry << " " << c.k;
    }
    actions.DestroyAll();
    g_pActionManager = savedActions;
}

// A side story's title and explanation as it stands follow the flags at once, without a rebuild.
TEST_P(SubstoryTable, TheCurrentTitleAndExplanationOfASideStoryFollowTheFlags) {
    auto t = LoadStories();
    ASSERT_NE(t->table, nullptr);
    struct Case {
        bool flag10, flag11;
        int32_t key;
        const char* title;
        const char* text;
    } const cases[] = {
        {false, false, 21, " ", " "},                // no row of key 21 applies
        {true, false, 21, "Title21", "Text21b"},     // row 1: the title of the row above
        {true, true, 21, "Title21", "Text21c"},      // the last applying row
        {false, false, 23, "Title23", "Text23"},
        {false, false, 22, "Title22", " "},          // no explanation
        {false, false, 99, " ", " "},                // no such side story
    };
    for (const Case& c : cases) {
        Flag(1, 0, c.flag10);
        Flag(1, 1, c.flag11);
        EXPECT_EQ(Str(t->GetStoryTitle(c.key)), c.title) << c.key << " " << c.flag10 << c.flag11;
        EXPECT_EQ(Str(t->GetStoryText(c.key)), c.text) << c.key << " " << c.flag10 << c.flag11;
    }
    auto missing = LoadMissing<CFileSubstory>(2u, 1u);
    EXPECT_EQ(Str(missing->GetStoryTitle(23)), " ");
    EXPECT_EQ(Str(missing->GetStoryText(23)), " ");
}

TEST_P(SubstoryTable, WithoutATableEveryListIsEmpty) {
    Flag(1, 0, true);
    auto t = LoadMissing<CFileSubstory>(2u, 1u);
    t->BuildLists();
    EXPECT_EQ(t->GetListCount(kSubstoryAllCategories), 0u);
    EXPECT_EQ(t->GetCompletedCount(kSubstoryAllCategories), 0u);
    EXPECT_EQ(t->GetTotalCount(0), 3u);  // the totals come from the story flags alone
    EXPECT_EQ(t->FindStoryRow(21), -1);
    EXPECT_EQ(t->GetStatusWord(21), nullptr);
    EXPECT_EQ(Str(t->GetEntryTitle(0, 0)), " ");
    EXPECT_EQ(Str(t->GetEntryStatus(0, 0)), " ");
    EXPECT_EQ(t->IsEntryCompleted(0, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, SubstoryTable, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BigEndian" : "Native"; });

}  // namespace

namespace {

// The result screen shows the side-story figures of the flags as they are when it opens.
TEST_P(SubstoryTable, TheResultScreenRebuildsTheListsWhenItOpens) {
    auto t = LoadStories();
    ASSERT_NE(t->table, nullptr);
    CFileSubstory* const saved = g_pFileSubstory;
    g_pFileSubstory = t.get();
    Flag(1, 1, true);
    EXPECT_EQ(t->GetListCount(0), 1u);  // built when it loaded, before the flag
    {
        CActionResult screen(kResultActionId, 18, 10, -1);
        EXPECT_EQ(t->GetListCount(0), 2u);
    }
    g_pFileSubstory = saved;
}

}  // namespace
