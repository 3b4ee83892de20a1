#include "src/hud/money_board.h"

#include <gtest/gtest.h>

#include "src/mission/mission_flags.h"
#include "src/save_data/save_data.h"
#include "tests/src/hud/hud_fixture.h"

namespace {

class HudMoneyBoard : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        board = Create<CActionBoard>(kBoardActionId);
        ASSERT_NE(board, nullptr);
        MissionAttributeStandIn = 0;
    }
    void TearDown() override {
        MissionAttributeStandIn = 0xFFFFFFFFu;
        HudTest::TearDown();
    }
    CActionBoard* board = nullptr;
};

TEST_F(HudMoneyBoard, ARowRollsToItsTargetOverTwentySteps) {
    NotifyMoneyBoard(2, 2000, 1, 0, 0);
    EXPECT_TRUE(board->IsShown());
    EXPECT_TRUE(IsMoneyBoardAnimating());
    for (int step = 1; step <= kBoardRollSteps; ++step) {
        Frame(board);
        EXPECT_EQ(board->Counter(2).shown, 2000 * step / kBoardRollSteps) << step;
        EXPECT_EQ(IsMoneyBoardAnimating(), step < kBoardRollSteps) << step;
    }
    // A second change rolls from what is shown to the new total; a spend rolls down.
    NotifyMoneyBoard(2, -500, 1, 0, 0);
    Frame(board, 10);
    EXPECT_EQ(board->Counter(2).shown, 1750);
    Frame(board, 10);
    EXPECT_EQ(board->Counter(2).shown, 1500);
    EXPECT_EQ(board->Counter(0).shown, 0);  // the other rows stay
}

// A shown change of a save-data counter rolls its row from the balance to the new balance: +500 on 10,000
// shows 10,000 to 10,500, and the roll sound ends with the stop cue when the row comes to rest.
TEST_F(HudMoneyBoard, ARowShowsTheCountersBalanceAsTheSaveDataChangesIt) {
    CSaveData save;
    g_pSaveData = &save;
    save.AddCounter(0, 10000, 0x80000000u, 0, 4);  // silent: the board is not told
    EXPECT_FALSE(IsMoneyBoardAnimating());
    save.AddCounter(0, 500, 0, 0, 4);
    EXPECT_TRUE(board->IsShown());
    EXPECT_EQ(board->Counter(0).shown, 10000);
    Frame(board, kBoardRollSteps / 2);
    EXPECT_EQ(board->Counter(0).shown, 10250);
    Frame(board, kBoardRollSteps / 2);
    EXPECT_EQ(board->Counter(0).shown, 10500);
    EXPECT_FALSE(IsMoneyBoardAnimating());
    EXPECT_EQ(board->StopCueCount(), 1);
    EXPECT_FALSE(board->IsRollSoundPlaying());
    // Silent changes since then (a refund) are where the next shown change starts: the whole bill leaves.
    save.AddCounter(0, 2000, 0x80000000u, 0, 4);
    save.AddCounter(0, -3000, 0, 0, 4);
    EXPECT_EQ(board->Counter(0).shown, 12500);
    EXPECT_EQ(board->Counter(0).target, 9500);
    // A spend past the balance rolls to 0, not below.
    FinishMoneyBoard(1);
    EXPECT_EQ(board->StopCueCount(), 2);  // it was still changing
    save.AddCounter(0, -100000, 0, 0, 4);
    EXPECT_EQ(board->Counter(0).target, 0);
    g_pSaveData = nullptr;
}

TEST_F(HudMoneyBoard, FinishEndsEveryRollAtOnceUnlessASoftFinishIsHeld) {
    NotifyMoneyBoard(0, 300, 1, 0, 0);
    NotifyMoneyBoard(5, 70, 1, 0, 0);
    Frame(board, 3);
    MissionAttributeStandIn = 1u << 27;  // the active mission holds the board
    FinishMoneyBoard(0);
    EXPECT_TRUE(IsMoneyBoardAnimating());
    FinishMoneyBoardRolls(1);  // forced: the same operation
    EXPECT_FALSE(IsMoneyBoardAnimating());
    EXPECT_EQ(board->Counter(0).shown, 300);
    EXPECT_EQ(board->Counter(5).shown, 70);
    EXPECT_FALSE(board->IsShown());
    EXPECT_EQ(board->StopCueCount(), 1);  // a shown amount was still changing
    EXPECT_FALSE(board->Finish(1));  // nothing was changing any more
    EXPECT_EQ(board->StopCueCount(), 1);
    MissionAttributeStandIn = 0;
    NotifyMoneyBoard(1, 10, 1, 0, 0);
    EXPECT_TRUE(board->Finish(0));  // not held: a soft finish ends it too
}

TEST_F(HudMoneyBoard, TheShownRowsPrintTheirAmountsAndRaisingBringsThemToTheFront) {
    NotifyMoneyBoard(1, 1234, 1, 0, 0);
    Frame(board, kBoardRollSteps + 1);
    ASSERT_TRUE(board->IsShown());
    auto texts = Drawn(board);
    ASSERT_FALSE(texts.empty());  // the glyphs of "1234"
    for (const zelk_test::DrawnQuad& q : texts) EXPECT_EQ(q.priority, kBoardTextPriority);
    EXPECT_NEAR(texts[0].centreY(), 50.0f + 40.0f, 40.0f);  // at row 1's text node
    RaiseMoneyBoard();
    Frame(board);
    for (const zelk_test::DrawnQuad& q : Drawn(board)) EXPECT_EQ(q.priority, kBoardFrontTextPriority);
    EXPECT_EQ(board->ObjectPriority(), kBoardFrontObjectPriority);
    LowerMoneyBoard();
    EXPECT_EQ(board->ObjectPriority(), kBoardObjectPriority);
    HideMoneyBoardNow();
    EXPECT_TRUE(Drawn(board).empty());
}

TEST_F(HudMoneyBoard, TheFlagWordsMoneyBitShowsTheBoard) {
    board->FlagWord() |= kBoardShowMoneyBit;
    Frame(board);
    EXPECT_TRUE(board->IsShown());
    EXPECT_EQ(board->FlagWord() & kBoardShowMoneyBit, 0u);
}

TEST(HudMoneyBoardAbsent, TheOperationsDoNothingWithoutTheBoard) {
    NotifyMoneyBoard(0, 5, 1, 0, 0);
    FinishMoneyBoard(1);
    EXPECT_FALSE(IsMoneyBoardAnimating());
}

}  // namespace
