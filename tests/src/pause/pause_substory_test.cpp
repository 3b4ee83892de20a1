/*
 * Feeds hand-made PauseInput values to a CPauseSubstory page and checks its cursor, scroll
 * position, tab and count texts. A test calls Fill, which points the table's lists at the
 * fixture's own entries, then makes the page, gives it the table and opens it. The page starts on
 * tab 0, which shows group 1, so the second number given to Fill is the length of the visible
 * list. Table pointer, protagonist and tab flags are global, so SetUp and TearDown set and reset
 * them around a test.
 */
#include "src/pause/pause_substory.h"
#include "src/pause/pause_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "src/file/file_explanation_substory.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/sixaxis_slot.h"

namespace {

// A side-story table whose lists the test fills directly: group g lists counts[g] stories.
class SubstoryPage : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pFileSubstory;
        g_pFileSubstory = nullptr;
        table = std::make_unique<CFileSubstory>("", 2u, 1u);
        // Set by hand because the lists come from Fill and not from a file.
        table->loaded = true;
        ProtagonistStandIn = 1;  // first tab 0 (group 1)
    }
    void TearDown() override {
        page.reset();
        // The lists point into the entries vectors, which the table does not own. Members are
        // destroyed in reverse order, so entries goes before table; without this loop the table
        // would be destroyed while holding pointers into freed memory. The page, which uses the
        // table, goes first.
        for (uint32_t k = 0; k < kSubstoryCategories; ++k) {
            table->lists[k] = nullptr;
            table->entryCounts[k] = table->completedCounts[k] = 0;
        }
        g_pFileSubstory = saved;
        ProtagonistStandIn = 0;
        for (int32_t flag : CPauseSubstory::kTabFlag) CScenarioState::SetNamedFlag(flag, 0);
    }
    // Groups beyond the end of counts get no stories, and an empty group is stored as a null list
    // with count 0. Fill({0, 7}) thus gives seven rows in group 1 and nothing elsewhere.
    void Fill(const std::vector<uint32_t>& counts) {
        for (uint32_t k = 0; k < kSubstoryCategories; ++k) {
            entries[k].assign(k < counts.size() ? counts[k] : 0, SubstoryEntry{"title", "", "text", " "});
            table->lists[k] = entries[k].empty() ? nullptr : entries[k].data();
            table->entryCounts[k] = uint32_t(entries[k].size());
        }
        page = std::make_unique<CPauseSubstory>();
        page->UseTable(table.get());
        page->Open();
    }
    // Press and Hold fill different fields because the page treats them differently: a fresh press
    // wraps at the ends, a repeat stops there.
    static PauseInput Press(uint32_t bits) {
        PauseInput in;
        in.pressed = bits;
        return in;
    }
    static PauseInput Hold(uint32_t bits) {
        PauseInput in;
        in.repeat = bits;
        return in;
    }
    static PauseInput Wheel(int32_t step) {
        PauseInput in;
        in.mouse = true;
        in.wheel = step;
        return in;
    }

    CFileSubstory* saved = nullptr;
    std::unique_ptr<CFileSubstory> table;
    std::vector<SubstoryEntry> entries[kSubstoryCategories];
    std::unique_ptr<CPauseSubstory> page;
};

TEST_F(SubstoryPage, AnEmptyTabCountsZeroOfZeroAndItsListDoesNotMove) {
    // Group 1 is empty, hence "0/0" for the tab, while the total is 2 + 0 + 3 + 0 = 5.
    Fill({2, 0, 3, 0});
    ASSERT_EQ(page->m_tab, 0);
    char text[32];
    page->FormatTabCount(text, sizeof text);
    EXPECT_STREQ(text, "0/0");
    page->FormatAllCount(text, sizeof text);
    EXPECT_STREQ(text, "0/5");
    page->HandleInput(Press(kPadMenuDown));
    page->HandleInput(Press(kPadMenuUp));
    EXPECT_EQ(page->m_cursor, 0);
}

TEST_F(SubstoryPage, TheCountsTextFromTheStringTableIsAFormatOnlyWithTwoNumbers) {
    Fill({2, 1, 3, 0});
    struct Case {
        const char* text;
        const char* shown;
    };
    // Only a text with exactly two %d is used as the format; the others fall back to "0/1". A %s
    // would take a number for a pointer, and %n would write through one.
    const Case cases[] = {{"%d of %d", "0 of 1"}, {"%s/%d", "0/1"}, {"%d/%d/%d", "0/1"}, {"%n%d", "0/1"}, {"%d", "0/1"}};
    for (const Case& c : cases) {
        g_PauseTexts[int32_t(PauseTextId::kSubstoryCounts)] = c.text;
        char text[32];
        page->FormatTabCount(text, sizeof text);
        EXPECT_STREQ(text, c.shown) << c.text;
    }
    g_PauseTexts[int32_t(PauseTextId::kSubstoryCounts)] = nullptr;
}

TEST_F(SubstoryPage, SevenStoriesDoNotScrollByWheelAndTheCursorWrapsOnAPressOnly) {
    Fill({0, 7});
    page->HandleInput(Wheel(1));
    EXPECT_EQ(page->m_top, 0) << "seven rows fit the page";
    page->HandleInput(Press(kPadMenuUp));
    EXPECT_EQ(page->m_cursor, 6) << "a press on the first row wraps to the last";
    EXPECT_EQ(page->m_top, 0);
    page->HandleInput(Hold(kPadMenuDown));
    EXPECT_EQ(page->m_cursor, 6) << "a held repeat stops on the last row";
    page->HandleInput(Press(kPadMenuDown));
    EXPECT_EQ(page->m_cursor, 0);
}

TEST_F(SubstoryPage, ALongListScrollsWithTheCursorAndTheWheelWrapsPages) {
    Fill({0, 10});
    // Seven presses reach the eighth story. Seven rows are visible, so the top moves to 7 - 6 = 1.
    // The wheel step up then gives top 0 and cursor 6, and the last page starts at 10 - 7 = 3.
    for (int32_t i = 0; i < 7; ++i) page->HandleInput(Press(kPadMenuDown));
    EXPECT_EQ(page->m_cursor, 7);
    EXPECT_EQ(page->m_top, 1);
    page->HandleInput(Wheel(-1));
    EXPECT_EQ(page->m_top, 0);
    EXPECT_EQ(page->m_cursor, 6) << "the cursor keeps its screen row";
    page->HandleInput(Wheel(-1));
    EXPECT_EQ(page->m_top, 3) << "up from the top wraps to the last page";
    page->HandleInput(Wheel(1));
    EXPECT_EQ(page->m_top, 0) << "down from the last page wraps to the top";
}

TEST_F(SubstoryPage, TabsStepOverDisabledOnesAndHeldStepsStopAtTheEnds) {
    // Once a tab flag is set, the tabs without one are disabled: here 1 and 3.
    CScenarioState::SetNamedFlag(CPauseSubstory::kTabFlag[0], 1);
    CScenarioState::SetNamedFlag(CPauseSubstory::kTabFlag[2], 1);
    Fill({1, 1, 1, 1});
    page->ReadTabFlags();
    EXPECT_EQ(page->m_tabEnabled[1], 0);
    page->HandleInput(Press(kPadMenuRight));
    EXPECT_EQ(page->m_tab, 2) << "tab 1 is disabled";
    page->HandleInput(Press(kPadMenuRight));
    EXPECT_EQ(page->m_tab, 0) << "a press wraps past the disabled tab 3";
    page->HandleInput(Hold(kPadMenuLeft));
    EXPECT_EQ(page->m_tab, 0) << "a held left stops at tab 0";
    page->HandleInput(Press(kPadMenuLeft));
    EXPECT_EQ(page->m_tab, 2);
}

TEST_F(SubstoryPage, WithoutAnyTabFlagEveryTabIsEnabled) {
    Fill({0, 1});
    page->ReadTabFlags();
    for (int32_t t = 0; t < CPauseSubstory::kTabs; ++t) EXPECT_EQ(page->m_tabEnabled[t], 1) << t;
}

}  // namespace
