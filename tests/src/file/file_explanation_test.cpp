#include "src/file/file_explanation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/file/file_manager.h"
#include "src/file/file_ultimate.h"
#include "src/mission/scenario_manager.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/src/file/table_fixture.h"
#include "tests/support/bin_table_writer.h"
#include "tests/support/tutorial_ultimate_writer.h"

namespace {

using table_test::Str;
using zelk_test::bin_conditions;
using zelk_test::bin_ints;
using zelk_test::bin_term;
using zelk_test::bin_text_grid;
using zelk_test::write_bin_table;

class ExplanationTable : public table_test::TablesBothOrders {
protected:
    void SetUp() override {
        TablesBothOrders::SetUp();
        CScenarioState::s_namedPairs[20] = {10, 0};   // the first chapter's group
        CScenarioState::s_namedPairs[875] = {12, 0};  // the last chapter's group
    }
    void TearDown() override {
        g_pScenarioManager = nullptr;
        TablesBothOrders::TearDown();
    }
    // Chapters 10 to 12 (their story flag groups); rows 0 and 1 of chapter 10, row 2 of chapter 11 with an
    // empty condition, row 3 of chapter 12 without a title.
    std::unique_ptr<CFileExplanation> LoadChapters() {
        auto columns = bin_text_grid({{"T1", "", "E1a", "", "", "x"},
                                      {"", "", "E1b", "S1b"},
                                      {"T2", "", "E2"},
                                      {"", "", "E3"}},
                                     6);
        columns[1] = bin_ints({10, 10, 11, 12});
        columns[4] = bin_conditions({{bin_term(1, 0, true)}, {bin_term(1, 1, true)}, {}, {bin_term(1, 2, true)}});
        return Load<CFileExplanation>(write_bin_table(columns, 4, big()), 0, 2u, 1u);
    }
};

TEST_P(ExplanationTable, AChapterTakesItsLastHoldingRow) {
    auto t = LoadChapters();
    ASSERT_NE(t->table, nullptr);
    EXPECT_EQ(t->listMode, 0);
    EXPECT_EQ(t->FindChapterRow(10), -1);
    EXPECT_STREQ(t->GetChapterTitle(10), kExplanationNoTitleText);
    EXPECT_STREQ(t->GetChapterText(10, 0), kExplanationNoText);  // only failing conditions

    Flag(1, 0, true);
    EXPECT_EQ(Str(t->GetChapterTitle(10)), "T1");
    EXPECT_EQ(Str(t->GetChapterText(10, 0)), "E1a");
    EXPECT_EQ(Str(t->GetChapterText(10, 1)), "E1a");  // no short form: the explanation
    Flag(1, 1, true);
    EXPECT_EQ(t->FindChapterRow(10), 1);
    EXPECT_EQ(Str(t->GetChapterTitle(10)), "T1");  // no title of its own: the nearest earlier one
    EXPECT_EQ(Str(t->GetChapterText(10, 1)), "S1b");
    EXPECT_EQ(Str(t->GetChapterText(10, 0)), "E1b");

    EXPECT_STREQ(t->GetChapterText(11, 0), kExplanationNoText);  // an empty condition never holds
    Flag(1, 2, true);
    EXPECT_EQ(Str(t->GetChapterTitle(12)), "T2");  // even one of another chapter
    EXPECT_EQ(t->FindFirstChapterRow(11), 2);
    EXPECT_EQ(Str(t->GetChapterCell(10, 5)), "<null>");
    EXPECT_EQ(t->GetColumnType(4), kBinColCondition);
}

TEST_P(ExplanationTable, TheCurrentChapterComesFromTheStoryFlags) {
    auto t = LoadChapters();
    ASSERT_NE(t->table, nullptr);
    EXPECT_EQ(t->GetCurrentTitle(), nullptr);  // no chapter group set
    Flag(1, 1, true);
    Flag(10, 0, true);
    EXPECT_EQ(Str(t->GetCurrentTitle()), "T1");
    EXPECT_EQ(Str(t->GetCurrentText(1)), "S1b");
    Flag(12, 0, true);  // the search runs from the last chapter's group down
    EXPECT_STREQ(t->GetCurrentTitle(), kExplanationNoTitleText);
    Flag(1, 2, true);
    EXPECT_EQ(Str(t->GetCurrentText(0)), "E3");

    CScenarioState::SetNamedFlag(3, 1);  // roaming
    EXPECT_STREQ(t->GetCurrentTitle(), PremiumAdventureActiveText);
    EXPECT_STREQ(t->GetCurrentText(0), PremiumAdventureGoalText);

    CScenarioState::SetNamedFlag(5, 1);  // premium adventure: the chapter record of scenario data file 4
    EXPECT_EQ(t->GetCurrentTitle(), nullptr);  // no scenario manager
    CScenarioManager manager;
    g_pScenarioManager = &manager;
    EXPECT_EQ(t->GetCurrentTitle(), nullptr);  // the file is not loaded
    // The ultimate table, as its loader leaves it: the running challenge's record has a title and no
    // description.
    zelk_test::UltimateRow row;
    row.title = "title";
    const std::string bytes = zelk_test::write_ultimate_table({row});
    std::vector<uint8_t> image(bytes.begin(), bytes.end());
    auto* ultimate = new CFileUltimate("ultimate.bin", 2u, 1u, 0);
    if (g_pFileManager != nullptr) g_pFileManager->WaitAll();  // its own request ends (no such file)
    ultimate->externalBuffer = true;
    ultimate->buffer = image.data();
    ultimate->size = uint32_t(image.size());
    ultimate->result = 1;
    ultimate->OnLoaded(ultimate->size, 1, 0);
    ultimate->loaded = true;
    manager.files[4] = ultimate;
    ScenarioRecordView view;
    ASSERT_TRUE(manager.GetCurrentRecord(4, &view));
    EXPECT_EQ(view.record, image.data());
    EXPECT_FALSE(manager.GetCurrentRecord(0, &view));  // no current record in the other files
    EXPECT_STREQ(t->GetCurrentTitle(), "");  // no caption for the record's title yet
    {
        // The chapter title is the string-table caption (kind 21) keyed by the record's title.
        CActionManager actions;
        CActionManager* const savedActions = g_pActionManager;
        g_pActionManager = &actions;
        {
            zelk_test::ScopedDbTextTables texts({}, {{21, "title", "The Chapter"}, {20, "title", "another kind"}});
            ASSERT_TRUE(texts.Ready());
            EXPECT_STREQ(t->GetCurrentTitle(), "The Chapter");
        }
        actions.DestroyAll();
        g_pActionManager = savedActions;
    }
    EXPECT_EQ(t->GetCurrentText(0), nullptr);  // it has no explanation

    CScenarioState::s_exists = false;
    EXPECT_EQ(t->GetCurrentTitle(), nullptr);
    EXPECT_EQ(t->GetCurrentText(0), nullptr);
}

TEST_P(ExplanationTable, WithoutATableTitlesAreNullAndTextsFixed) {
    Flag(10, 0, true);
    auto t = LoadMissing<CFileExplanation>(0, 2u, 1u);
    EXPECT_EQ(t->FindChapterRow(10), -1);
    EXPECT_EQ(t->GetChapterTitle(10), nullptr);
    EXPECT_STREQ(t->GetChapterText(10, 0), kExplanationNoText);
    EXPECT_EQ(t->GetCurrentTitle(), nullptr);
    EXPECT_EQ(t->GetChapterCell(10, 0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, ExplanationTable, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BigEndian" : "Native"; });

}  // namespace
