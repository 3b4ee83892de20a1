/*
 * Drives the item page directly through its input handlers and reads back its state, with no frame
 * updates in between. Both tests set the global save pointer to null and put it back at the end,
 * so later tests see the original.
 */
#include "src/pause/pause_item.h"

#include <gtest/gtest.h>

#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"

namespace {

TEST(ItemPage, CancelOnThePanelWithoutAModeAsksTheRootToCloseAndOpenStartsAgain) {
    CSaveData* saved = g_pSaveData;
    g_pSaveData = nullptr;
    CPauseItem page;
    page.Open();
    EXPECT_EQ(page.m_stateBits, CPauseItem::kOpening);
    EXPECT_EQ(page.GetResult(), 0);
    // Clears the opening state by hand, as no update runs here to finish it.
    page.m_stateBits = 0;
    PauseInput in;
    in.cancel = true;
    page.HandlePanelInput(in);
    EXPECT_EQ(page.GetResult(), 1);
    EXPECT_EQ(page.GetState(), 0) << "closed only once the leave animations end";
    page.Close();
    page.Open();
    EXPECT_EQ(page.m_stateBits, CPauseItem::kOpening);
    page.Close();
    g_pSaveData = saved;
}

TEST(ItemPage, ThePanelCursorWrapsAcrossTheThreeColumnsAndTogglesTheRow) {
    CSaveData* saved = g_pSaveData;
    g_pSaveData = nullptr;
    CPauseItem page;
    page.m_column = 1;
    PauseInput right;
    right.pressed = kPadMenuRight;
    page.HandlePanelInput(right);
    EXPECT_EQ(page.m_column, 2);
    // A fresh input with only repeat set, so the earlier press cannot move the cursor again.
    PauseInput held;
    held.repeat = kPadMenuRight;
    page.HandlePanelInput(held);
    EXPECT_EQ(page.m_column, 2) << "a held step at the edge column does nothing";
    PauseInput down;
    down.pressed = kPadMenuDown;
    page.HandlePanelInput(down);
    EXPECT_EQ(page.m_row, 1);
    // Slots count along the rows of three: row 1, column 2 is 1 * 3 + 2.
    EXPECT_EQ(page.CursorSlot(), 5);
    int32_t words[4];
    page.GuideWords(words);
    EXPECT_EQ(words[0], 61) << "an empty slot offers the choice";
    EXPECT_EQ(words[1], 15);
    EXPECT_EQ(words[2], 0);
    EXPECT_EQ(words[3], 0);
    g_pSaveData = saved;
}

}  // namespace
