/*
 * Drives the minigame completion list through the selection menu that opens it, using the same
 * input steps a player would cause. A test writes its play records first and opens the list
 * afterwards, because complete rows are counted when the page is made. The checks then read rows,
 * lines and scroll position back from the page, and the last test follows a confirm into the item
 * model window and out again. That window is looked up as an action, so the fixture installs an
 * action manager of its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/action/action_manager.h"
#include "src/menu/item_model_window.h"
#include "src/pause/pause_complete_select.h"
#include "src/sixaxis_slot.h"
#include "tests/src/pause/complete_minigame_rows/minigame_rows_fixture.h"

namespace zelk_test {
namespace {

// These tags wrap the text of a reached goal. As string literals they join with the neighbouring
// text, so an expected line can be written whole.
#define HI "<Color:20>"
#define END "<Color:Default>"

class CompleteMinigamePageTest : public MinigameRowsTest {
protected:
    void SetUp() override {
        MinigameRowsTest::SetUp();
        m_manager = new CActionManager();
        m_savedManager = g_pActionManager;
        g_pActionManager = m_manager;
    }
    void TearDown() override {
        // The list closes while the manager still exists, and the manager then destroys any action
        // left over, such as a model window from a failed case. The base teardown comes last, so
        // the save data and texts stay in place until the pages are gone.
        m_select.Close();
        m_manager->DestroyAll();
        delete m_manager;
        g_pActionManager = m_savedManager;
        MinigameRowsTest::TearDown();
    }
    static PauseInput Press(uint32_t buttons) {
        PauseInput in;
        in.pressed = buttons;
        return in;
    }
    static PauseInput Confirm() {
        PauseInput in;
        in.confirm = true;
        return in;
    }
    // Opens the selection, moves to the minigame row and confirms it.
    CPauseCompleteMinigame* OpenMinigameList() {
        m_select.Open();
        for (int32_t i = 0; i < CPauseCompleteSelect::kMinigameRow; ++i) m_select.Step(Press(kPadMenuDown));
        m_select.Step(Confirm());
        // The cast gives null when no list opened or a different one did, so callers assert on the
        // result before using it.
        return dynamic_cast<CPauseCompleteMinigame*>(m_select.OpenList());
    }
    void MoveToRow(int32_t row) {
        // Moves only to the right, so an earlier row, such as row 0 after the fishing row, is
        // reached by wrapping round. The row has to exist on the page, as nothing else ends the
        // loop while the page stays open.
        auto* page = dynamic_cast<CPauseCompleteMinigame*>(m_select.OpenList());
        while (page != nullptr && page->SelectedRow() != row) m_select.Step(Press(kPadMenuRight));
    }

    CPauseCompleteSelect m_select;
    CActionManager* m_manager = nullptr;
    CActionManager* m_savedManager = nullptr;
};

TEST_F(CompleteMinigamePageTest, TheSelectionOpensTheListWithEachRowFilledByItsRoutine) {
    // Massage: all four courses played, ranks 3, 3, 2, 3. Crane: every prize obtained.
    Put32(57996, 0xF);
    const int32_t ranks[4] = {3, 3, 2, 3};
    for (uint32_t c = 0; c < 4; ++c) Put32(58000 + 4 * c, uint32_t(ranks[c]));
    SetNamed(955);
    for (uint32_t i = 0; i < 23; ++i) Put32(69608 + 4 * i, 1);

    CPauseCompleteMinigame* page = OpenMinigameList();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(m_select.Cursor(), CPauseCompleteSelect::kMinigameRow);
    // The rows complete when the page was made are counted (and recorded) against 22.
    EXPECT_EQ(page->CompleteRows(), 1);
    // Rows are recorded from the top bit down: row 14 is bit 31 - 14 = 17.
    EXPECT_NE(Get32(40236) & (1u << (31 - 14)), 0u);

    // Rows 4 and 21 were given no record, so they show an untouched row: its goals are known but
    // nothing is played or achieved.
    const struct {
        int32_t row;
        int played, goals, achieved;
        bool complete;
    } list[] = {{0, 1, 4, 3, false}, {14, 1, 23, 23, true}, {4, 0, 1, 0, false}, {21, 0, 18, 0, false}};
    for (const auto& r : list) {
        SCOPED_TRACE(r.row);
        const CPauseCompleteMinigame::ListRow& e = page->ListEntry(r.row);
        EXPECT_EQ(e.played, r.played);
        EXPECT_EQ(e.goals, r.goals);
        EXPECT_EQ(e.achieved, r.achieved);
        EXPECT_EQ(e.Complete(), r.complete);
    }

    // The selected row shows its lines as its routine filled them, reached ones marked complete.
    ASSERT_EQ(page->SelectedRow(), 0);
    ASSERT_EQ(page->ShownLineCount(), 4);
    const char* lines[4] = {HI "R3" END, HI "R3" END, "R2", HI "R3" END};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(page->Line(i).text, lines[i]);
        EXPECT_EQ(page->Line(i).complete, i == 2 ? 0 : 1);
    }

    // Cancel closes the list and leaves the selection open.
    m_select.Step([] {
        PauseInput in;
        in.cancel = true;
        return in;
    }());
    EXPECT_EQ(m_select.OpenList(), nullptr);
    EXPECT_EQ(m_select.GetState(), 0);
}

TEST_F(CompleteMinigamePageTest, SevenLinesShowAndTheyScrollWithTheSelectedLine) {
    SetNamed(955);
    // The word for prize 8 is at 69608 + 32 = 69640, and a 2 there counts as obtained just as a 1
    // does.
    Put32(69608 + 4 * 8, 2);  // prize 8 obtained
    CPauseCompleteMinigame* page = OpenMinigameList();
    ASSERT_NE(page, nullptr);
    MoveToRow(CPauseCompleteMinigame::kCraneRow);
    ASSERT_EQ(page->ShownLineCount(), CPauseCompleteMinigame::kVisibleLines);
    for (int32_t i = 0; i < 8; ++i) m_select.Step(Press(kPadMenuDown));
    EXPECT_EQ(page->SelectedLine(), 8);
    EXPECT_EQ(page->FirstVisibleLine(), 2);
    // Visible line 6 is line 8, the obtained prize.
    EXPECT_STREQ(page->Line(6).text, HI "PRIZE" END);
    EXPECT_EQ(page->Line(6).complete, 1);
    EXPECT_STREQ(page->Line(5).text, "?PRIZE");
}

TEST_F(CompleteMinigamePageTest, ConfirmOnAnObtainedPrizeOrCaughtFishOpensTheModelWindow) {
    SetNamed(955);
    Put32(69608 + 4 * 1, 1);     // prize 1 obtained, prize 0 not
    Put32(76672, 1u << 31);      // fish kind 0 caught
    Put8(76748, 1);
    Put16(76676, 42);            // its best size
    // Nothing opens for a prize not obtained, a fish not caught or a row of another kind. The
    // catcher is left unwritten and reads as 0, which gives P0 in the fish detail.
    const struct {
        int32_t row;
        int32_t line;
        int32_t item;  // 0: nothing opens
        const char* detail;
    } cases[] = {
        {CPauseCompleteMinigame::kCraneRow, 0, 0, ""},
        {CPauseCompleteMinigame::kCraneRow, 1, 301, ""},
        {CPauseCompleteMinigame::kFishingRow, 0, 243, "FISH 42cm by P0"},
        {CPauseCompleteMinigame::kFishingRow, 1, 0, ""},
        {0, 0, 0, ""},
    };
    CPauseCompleteMinigame* page = OpenMinigameList();
    ASSERT_NE(page, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "/" + std::to_string(c.line));
        MoveToRow(c.row);
        for (int32_t i = 0; i < c.line; ++i) m_select.Step(Press(kPadMenuDown));
        ASSERT_EQ(page->SelectedLine(), c.line);
        m_select.Step(Confirm());
        // The lookup is by a fixed id, so a window left open by an earlier case would be found
        // here too. Each case therefore destroys the one it opened.
        CActionBase* window = GetActionById(kItemModelWindowActionId);
        EXPECT_EQ(window != nullptr, c.item != 0);
        EXPECT_EQ(page->ViewedItem(), c.item);
        EXPECT_STREQ(page->ViewedDetail(), c.detail);
        if (window != nullptr) {
            // While the window is up the page takes no input; once it has gone the view ends.
            m_select.Step(Press(kPadMenuRight));
            EXPECT_EQ(page->SelectedRow(), c.row);
            window->DestroyNow();
            // The empty input gives the page a step in which to notice that the window has gone.
            m_select.Step(PauseInput{});
            EXPECT_EQ(page->ViewedItem(), 0);
            EXPECT_STREQ(page->ViewedDetail(), "");
        }
        // Back to line 0 of a row with lines for the next case.
        m_select.Step(Press(kPadMenuRight));
        m_select.Step(Press(kPadMenuLeft));
    }
}

}  // namespace
}  // namespace zelk_test
