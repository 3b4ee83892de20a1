/*
 * Tests the betting board: its grid of spots, payouts, chip amounts, cursor, stake window and what
 * it draws in which pass. Simple rules are checked by calling the board directly; tests of input
 * go through PadBoard, which feeds the board one frame of buttons at a time. Bets made through
 * play take chips from the counter in the save data, and destroying a board can give them back, so
 * chip tests first bring that counter to a known amount. Tests that need entities, screens or
 * scene options call Create() before they make a PadBoard.
 */
#include "src/minigame/11Roulette/roulette_board.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/gs/draw_packets.h"
#include "engine/gs/render_context.h"
#include "engine/gs/shadow_fit.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_task.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/minigame/minigame_bet.h"
#include "src/minigame/11Roulette/roulette_cse.h"
#include "src/minigame/11Roulette/roulette_camera.h"
#include "src/minigame/11Roulette/roulette_entities.h"
#include "src/minigame/11Roulette/roulette_scene.h"
#include "src/msg/language_index.h"
#include "src/scene/shadow_map.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "tests/support/recording_context.h"
#include "tests/src/minigame/11Roulette/roulette_fixture.h"

namespace {

using namespace mng_roulette;
using roulette_test::RouletteTest;

int32_t Chips() { return g_pSaveData->GetCounter(kCurrentProtagonist, kChipCounter); }
// Adds a difference, so GiveChips(500 - Chips()) brings the count to 500 whatever an earlier test
// left. The difference is negative when more than 500 are held.
void GiveChips(int32_t n) { g_pSaveData->AddCounter(kChipCounter, n, kChipsNoNotice, 0, kCurrentProtagonist); }

TEST(RouletteBoardGrid, CellsHoldTheirSpots) {
    struct Case { int32_t row, column, code; };
    // Codes 0 to 36 are the numbers themselves and 37 is 00. Several cells can share a code: rows
    // 3, 4 and 5 of column 2 all hold number 2. Code 64 is the answer for empty cells such as (9,
    // 0) and also for coordinates off the grid, here row -1, row 11 and column 26, so the lookup
    // has to check its range before it indexes.
    const Case cases[] = {
        {1, 2, 3},   {3, 2, 2},   {4, 2, 2},   {5, 2, 2},   {7, 2, 1},   {1, 24, 36}, {7, 24, 34}, {4, 4, 5},
        {0, 0, 37},  {3, 0, 37},  {4, 0, 56},  {5, 0, 0},   {8, 1, 54},  {4, 1, 63},  {2, 2, 50},  {2, 3, 53},
        {4, 5, 51},  {0, 2, 52},  {8, 3, 55},  {9, 9, 38},  {9, 10, 39}, {9, 24, 40}, {10, 2, 41}, {10, 22, 46},
        {9, 0, 64},  {10, 25, 64}, {0, 25, 47}, {4, 25, 48}, {8, 25, 49}, {-1, 0, 64}, {11, 3, 64}, {3, 26, 64},
    };
    for (const Case& c : cases) EXPECT_EQ(BetGrid(c.row, c.column), c.code) << c.row << "," << c.column;
}

// What a spot at a cell wins for: the numbers around splits, corners, streets and six lines, and the outside
// bets that never win on 0 or 00.
TEST(RouletteBoardGrid, SpotsWinForTheNumbersTheyCover) {
    struct Case { int32_t row, column; const char* wins; };
    const Case cases[] = {
        {2, 2, " 2 3 "},               // vertical split between 3 and 2
        {4, 3, " 2 5 "},               // horizontal split in the middle row
        {2, 3, " 2 3 5 6 "},           // corner
        {8, 2, " 1 2 3 "},             // street from the bottom row
        {0, 2, " "},                   // never from the top row
        {8, 3, " 1 2 3 4 5 6 "},       // six line
        {8, 1, " 0 1 2 3 37 "},        // five numbers
        {4, 0, " 0 37 "},
        {4, 1, " 0 2 37 "},
        {1, 0, " 37 "},
    };
    for (const Case& c : cases) {
        // Winning numbers are appended in rising order with a space after each, so a split reads "
        // 2 3 " and a spot that wins for nothing leaves the single space. 00 counts as 37 and
        // therefore comes last.
        std::string got = " ";
        for (int32_t n = 0; n <= 37; ++n)
            if (BetWins(c.row, c.column, n)) got += std::to_string(n) + " ";
        EXPECT_EQ(got, c.wins) << c.row << "," << c.column;
    }
    for (int32_t code : {38, 41, 42, 43, 44, 45, 46, 47}) {
        int32_t row = 0, column = 0;
        // Finds a cell by its code instead of fixing coordinates here. The scan does not stop at a
        // match, so for a spot that covers several cells the last one in row order is used.
        for (int32_t r = 0; r < kBoardRows; ++r)
            for (int32_t col = 0; col < kBoardColumns; ++col)
                if (BetGrid(r, col) == code) row = r, column = col;
        EXPECT_FALSE(BetWins(row, column, 0)) << code;
        EXPECT_FALSE(BetWins(row, column, 37)) << code;
    }
}

TEST(RouletteBoard, PaysTheMultiplierOfEveryWinningSpot) {
    struct Bet { int32_t row, column, chips; };
    struct Case { Bet bet; int32_t number, payout; };
    // A payout is the chips times the spot's multiplier: 36 for a single number (7 * 36 = 252), 2
    // for red (100 * 2 = 200), 7 for the five-number spot and 3 for a dozen (10 * 3 = 30).
    const Case cases[] = {
        {{5, 12, 7}, 17, 252},  // 7 on 17, straight up
        {{5, 12, 7}, 18, 0},
        {{10, 10, 100}, 19, 200},  // red
        {{10, 10, 100}, 0, 0},
        {{10, 10, 100}, 37, 0},
        {{8, 1, 1}, 37, 7},  // five numbers
        {{8, 1, 1}, 3, 7},
        {{8, 1, 1}, 4, 0},
        {{9, 5, 10}, 12, 30},  // first dozen, bet kept on its spot's cell
    };
    for (const Case& c : cases) {
        // A new board per case keeps an earlier case's chips out of the payout.
        CRouletteTaskLayout board;
        board.CanonicalBet(c.bet.row, c.bet.column) = c.bet.chips;
        EXPECT_EQ(board.Payout(c.number), c.payout) << c.bet.row << "," << c.bet.column << " on " << c.number;
        EXPECT_EQ(board.HasWinningBet(c.number), c.payout != 0);
    }
}

TEST(RouletteBoard, TheMiddleNumberRowIsOneSpotPerColumn) {
    CRouletteTaskLayout board;
    // CanonicalBet returns a reference to the one stored amount of a spot, so writing 3 through
    // row 4 and adding 2 through row 5 gives 5, which is then read back through row 3.
    board.CanonicalBet(4, 12) = 3;
    board.CanonicalBet(5, 12) += 2;
    EXPECT_EQ(board.Bet(3, 12), 5);
    EXPECT_EQ(board.PlacesUsed(), 1);
    EXPECT_EQ(board.TotalBet(), 5);
    EXPECT_EQ(board.RemainingBet(), kBetTableLimit - 5);
    EXPECT_EQ(board.Payout(17), 5 * 36) << "counted once though three cells show it";
}

TEST(RouletteBoard, FormatChipsGroupsThousands) {
    struct Case { int32_t value, digits; const char* text; };
    // digits is a minimum length filled up with zeros, so 5 with 3 digits becomes 005. The last
    // case is the lowest 32-bit value, whose positive counterpart does not fit in int32_t; it is
    // written as a subtraction because the literal 2147483648 does not fit either.
    const Case cases[] = {{1234567, 1, "1,234,567"}, {999, 1, "999"}, {1000, 1, "1,000"}, {0, 1, "0"},
                          {5, 3, "005"}, {-1234, 1, "-1,234"}, {-7, 1, "-7"}, {-2147483647 - 1, 1, "-2,147,483,648"}};
    for (const Case& c : cases) {
        char out[32];
        FormatChips(out, sizeof out, c.value, c.digits);
        EXPECT_STREQ(out, c.text) << c.value;
    }
    // There is room for three characters and the terminator, so 123,456 is cut before its comma.
    // The return value is the length written, not the length the full text would have had.
    char small[4];
    EXPECT_EQ(FormatChips(small, sizeof small, 123456, 1), 3) << "cut to the buffer";
    EXPECT_STREQ(small, "123");
}

TEST(RouletteBoard, AmountsSplitIntoChipsFromTheLargestDown) {
    int32_t counts[kChipKinds] = {};
    // 347 = 3 * 100 + 1 * 25 + 4 * 5 + 2 * 1, which makes 3 + 1 + 4 + 2 = 10 chips. counts runs
    // from the smallest chip to the largest, so index 3 holds the hundreds.
    EXPECT_EQ(SplitChips(347, counts), 10);
    EXPECT_EQ(counts[3], 3);
    EXPECT_EQ(counts[2], 1);
    EXPECT_EQ(counts[1], 4);
    EXPECT_EQ(counts[0], 2);
    EXPECT_FLOAT_EQ(10 * kChipHeight, 0.03f);
    EXPECT_EQ(SplitChips(0, counts), 0);
    EXPECT_EQ(SplitChips(-5, counts), 0);
}

TEST(RouletteBoard, TheCursorWrapsSkipsEmptyCellsAndSnapsBetweenWideSpots) {
    // e steps along the columns and d along the rows. Where a spot spans many cells, the cursor
    // settles on a chosen cell of it: a step right from the first dozen lands on column 13,
    // although the second dozen already begins at column 10.
    struct Case { int32_t row, column, e, d, wantRow, wantColumn; };
    const Case cases[] = {
        {1, 0, -1, 0, 1, 25},   // 00 wraps left to the top column bet
        {9, 9, 1, 0, 9, 13},    // first dozen to second dozen
        {9, 2, -1, 0, 9, 21},   // past the empty corner cells to the third dozen
        {2, 4, 0, 1, 4, 4},     // from the split row over the middle row into row 4
        {6, 4, 0, -1, 4, 4},
        {10, 5, 1, 0, 10, 7},   // low to even
        {7, 0, 0, -1, 4, 0},    // from 0 up onto the 0-00 split
        {4, 0, 0, -1, 1, 0},    // from the split up to 00
        {1, 25, 0, 1, 4, 25},   // top column to middle column
    };
    for (const Case& c : cases) {
        CRouletteTaskLayout board;
        board.cursorRow = c.row;
        board.cursorColumn = c.column;
        board.MoveCursor(c.e, c.d);
        EXPECT_EQ(board.cursorRow, c.wantRow) << c.row << "," << c.column;
        EXPECT_EQ(board.cursorColumn, c.wantColumn) << c.row << "," << c.column;
        EXPECT_NE(BetGrid(board.cursorRow, board.cursorColumn), kBetNoSpot);
    }
}

TEST(RouletteBoard, TheBetTimerEndsBettingAfterItsFrames) {
    CRouletteTaskLayout board;
    board.StartBetting();
    // This is whole-number division, so the check accepts a betTimer from 1800 to 1859.
    EXPECT_EQ(board.betTimer / 60, 30) << "the bar shows 30 seconds at the start";
    // Runs one update fewer than the timer's length, so the single Update() further down is the
    // one that reaches the end.
    for (int32_t f = 1; f < kBetTimerFrames; ++f) board.Update();
    EXPECT_FALSE(board.IsIdle());
    EXPECT_EQ(board.betsOnTable, 1);
    board.Update();
    EXPECT_TRUE(board.IsIdle()) << "betting ends in the frame the timer runs out";
    EXPECT_EQ(board.betsOnTable, 1) << "the bets lie on the table until the result";
}

TEST(RouletteBoard, ResultMarksTheNumberAndShiftsTheHistory) {
    CRouletteTaskLayout board;
    for (int32_t n : {17, 37}) {
        board.ShowResult(n);
        // The test counts m_waitTimer down itself: a waiting frame lowers the timer and skips
        // Update(). The loop is bounded at 400 frames, and the IsIdle() check after it catches a
        // result that has not finished by then.
        for (int32_t f = 0; f < 400 && !board.IsIdle(); ++f) {
            if (board.m_waitTimer > 0) --board.m_waitTimer;
            else board.Update();
        }
        EXPECT_TRUE(board.IsIdle());
        EXPECT_FLOAT_EQ(board.markerProgress, 1.0f);
    }
    // The history is newest first: 17 was shown, then 37, and -1 marks a place not used yet.
    EXPECT_EQ(board.history[0], 37);
    EXPECT_EQ(board.history[1], 17);
    EXPECT_EQ(board.history[2], -1);
}

// A board betting on a scripted pad, one frame per Press/Hold.
struct PadBoard {
    // The pad is connected before betting starts. Two frames without buttons then take the board
    // past its intro, so a test's first Frame() is already read as betting input.
    PadBoard() {
        board.input = &pad;
        board.StartBetting();
        Frame(0);  // the intro
        Frame(0);  // betting input from here on
    }
    // Buttons are recorded on waiting frames too, so the pad's account of presses and releases has
    // no gaps. A frame that finds m_waitTimer above 0 just counts it down, and the board does not
    // act on the buttons of that frame.
    void Frame(uint32_t buttons) {
        pad.Record(buttons, 0, 0, 0, 0);
        if (board.m_waitTimer > 0) --board.m_waitTimer;
        else board.Update();
    }
    // Has to stay above board: members are destroyed in reverse order, so the board goes first,
    // while the pad it points to still exists.
    mng_billiard::CBilliardInput pad;
    CRouletteTaskLayout board;
};

// Wrapping depends on the press, not on the direction alone. From column 0 of row 1 a new press
// goes round to column 25, while the 200 held frames travel back to column 0 and stay there. A
// frame without buttons has to come between before the next press counts as new.
TEST(RouletteBoardPad, ANewPressWrapsButAHeldDirectionStopsAtTheEdge) {
    PadBoard p;
    EXPECT_EQ(p.board.cursorRow, 4);
    EXPECT_EQ(p.board.cursorColumn, 12);
    p.board.cursorRow = 1, p.board.cursorColumn = 0;
    p.Frame(kBoardPadLeft);
    EXPECT_EQ(p.board.cursorColumn, 25) << "a fresh press wraps";
    for (int f = 0; f < 200; ++f) p.Frame(kBoardPadLeft);
    EXPECT_EQ(p.board.cursorColumn, 0) << "held, it runs along the row and stops at 00";
    p.Frame(0);
    p.Frame(kBoardPadLeft);
    EXPECT_EQ(p.board.cursorColumn, 25);
    p.Frame(0);
    p.Frame(kBoardPadDown);
    EXPECT_EQ(p.board.cursorRow, 4) << "top column bet to middle column bet";
}

TEST(RouletteBoardPad, TheShoulderButtonsPickTheShotAndTheWheelShotTakesNoInput) {
    struct Case { uint32_t held; int32_t shot, active; };
    const Case cases[] = {{0, kBoardShotTable, 1}, {kBoardPadCloseUpShot, kBoardShotCloseUp, 1},
                          {kBoardPadWheelShot, kBoardShotWheel, 0}, {kBoardPadWheelShot | kBoardPadCloseUpShot, kBoardShotTable, 1}};
    for (const Case& c : cases) {
        PadBoard p;
        // The shoulder button is held alone for one frame, so Right is a new press in the second
        // frame, when the shot has already been chosen. Holding both shoulder buttons gives the
        // table shot just as holding neither does, and the cursor moves there.
        p.Frame(c.held);
        p.Frame(c.held | kBoardPadRight);
        EXPECT_EQ(p.board.cameraShot, c.shot) << c.held;
        EXPECT_EQ(p.board.messageOpen, c.shot != kBoardShotWheel ? 1 : 0) << c.held;
        EXPECT_EQ(p.board.cursorColumn != 12, c.active != 0) << c.held << ": the cursor moves only off the wheel";
    }
}

using RouletteBoardChips = RouletteTest;

TEST_F(RouletteBoardChips, TheTimerRunningOutWhileTheEndQuestionIsAskedClosesTheQuestion) {
    ASSERT_NE(Create(), nullptr);
    ASSERT_NE(scene->msgWindows, nullptr);
    mng_billiard::CBilliardTaskSelectWindow* select = scene->msgWindows->GetSelectWindow();
    ASSERT_NE(select, nullptr);
    PadBoard p;
    p.Frame(mng_billiard::BilliardCancelMask());
    p.Frame(0);
    ASSERT_TRUE(p.board.IsInState(&CRouletteTaskLayout::WaitEndAnswer));
    EXPECT_NE(select->shown, 0) << "the end question is asked";
    // With 2 left, the first frame brings the timer to 1 and the question stays; the second brings
    // it to 0, which ends betting although the board is still waiting for an answer.
    p.board.betTimer = 2;
    p.Frame(0);
    EXPECT_NE(select->shown, 0) << "still asked while time is left";
    p.Frame(0);
    EXPECT_TRUE(p.board.IsIdle()) << "the timer ended betting";
    EXPECT_EQ(select->shown, 0) << "the question went with it";
}

TEST_F(RouletteBoardChips, TheIntroTellsTheTableLimitInTheLanguagesOwnNumbers) {
    struct Case {
        int language;
        uint8_t event;
        const char* limit;
    };
    // The language index outlives this test, so it is put back after the loop.
    const int before = GetLanguageIndex();
    for (const Case c : {Case{3, 0, "1,000枚"}, Case{3, 1, "2,000枚"}, Case{0, 0, "1000枚"}, Case{0, 1, "2000枚"}}) {
        ASSERT_NE(Create(), nullptr);
        scene->options[kRouletteOptionEventMode] = c.event;
        // Option and language are set before PadBoard is made, because its constructor runs the
        // intro that composes the text.
        SetLanguageIndex(c.language);
        PadBoard p;
        EXPECT_NE(std::strstr(p.board.LastText(), c.limit), nullptr) << c.language << ": " << p.board.LastText();
        // Comparing no more than the opening line's length checks that the text begins with it;
        // the limit that follows is looked for separately above.
        EXPECT_EQ(std::strncmp(p.board.LastText(), "チップをベットしてください。\n", std::strlen("チップをベットしてください。\n")), 0);
        Destroy();
    }
    SetLanguageIndex(before);
}

TEST_F(RouletteBoardChips, TheQuickBetButtonBetsAndTakesBack) {
    GiveChips(500 - Chips());
    PadBoard p;
    p.board.lastStake = 25;
    p.Frame(kBoardPadQuickBet);
    EXPECT_EQ(p.board.Bet(3, 12), 25);
    EXPECT_EQ(Chips(), 475);
    // The empty frame makes the next press a new one. The same button now works the other way,
    // because the spot holds a bet: the chips go from 500 to 475 and back to 500.
    p.Frame(0);
    p.Frame(kBoardPadQuickBet);
    EXPECT_EQ(p.board.Bet(3, 12), 0);
    EXPECT_EQ(Chips(), 500);
}

TEST_F(RouletteBoardChips, ConfirmOpensTheStakeWindowWithinTheLimitAndItsDecisionStands) {
    GiveChips(300 - Chips());
    PadBoard p;
    auto* window = dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
    ASSERT_NE(window, nullptr) << "the board makes the stake window when there is none";
    p.board.CanonicalBet(1, 2) = 0;
    p.board.CanonicalBet(7, 2) = 900;  // 100 left under the limit
    // The player holds 300 chips and last staked 250, but 1000 - 900 leaves room for 100. The
    // window's limit must therefore come from the table here, not from the hand or the last stake.
    p.board.lastStake = 250;
    p.Frame(mng_billiard::BilliardDecideMask());
    p.Frame(0);
    EXPECT_TRUE(p.board.IsInState(&CRouletteTaskLayout::StakeWait));
    EXPECT_NE(window->m_betFlags & kMinigameBetOpen, 0u);
    EXPECT_EQ(window->m_limit, 100);
    EXPECT_EQ(p.board.cameraShot, kBoardShotCloseUp);
    // The test acts for the window, writing the amount and the decided flag itself. The board then
    // needs a few frames to notice the decision, lay the bet and close the window.
    window->m_value = 60;
    window->m_betFlags |= kMinigameBetDecided;
    for (int f = 0; f < 3; ++f) p.Frame(0);
    EXPECT_EQ(p.board.Bet(3, 12), 60) << "the decided amount lies on the spot";
    EXPECT_EQ(p.board.lastStake, 60);
    EXPECT_EQ(window->m_betFlags & kMinigameBetOpen, 0u);
    EXPECT_TRUE(p.board.IsInState(&CRouletteTaskLayout::BettingInput));
}

TEST_F(RouletteBoardChips, TheStakeWindowStaysShutWithoutChipsOrAtTheLimit) {
    struct Case { int32_t chips, onTable; const char* text; };
    // First no chips at all, then chips in hand but the table's 1000 already reached. A null text
    // means the message is not compared in that case.
    const Case cases[] = {{0, 0, kBetTooFewChips}, {50, 1000, nullptr}};
    for (const Case& c : cases) {
        GiveChips(c.chips - Chips());
        PadBoard p;
        p.board.CanonicalBet(1, 2) = c.onTable;
        auto* window = dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
        ASSERT_NE(window, nullptr);
        p.Frame(mng_billiard::BilliardDecideMask());
        // The two empty frames after the press give the board time to turn the request down and
        // come back to BettingInput.
        p.Frame(0);
        p.Frame(0);
        EXPECT_EQ(window->m_betFlags & kMinigameBetOpen, 0u) << c.chips;
        if (c.text != nullptr) {
            EXPECT_STREQ(p.board.LastText(), c.text);
        }
        EXPECT_TRUE(p.board.IsInState(&CRouletteTaskLayout::BettingInput)) << c.chips;
    }
}

TEST_F(RouletteBoardChips, QuickBetTakesBackOrBetsTheLastStakeUpToTheChipsHeld) {
    GiveChips(30 - Chips());
    CRouletteTaskLayout board;
    // Rows 3 and 5 of this column are the same number, so a bet made at the cursor can be read
    // back from row 3.
    board.cursorRow = 5, board.cursorColumn = 12;
    board.lastStake = 50;
    board.QuickBet();
    EXPECT_EQ(board.Bet(3, 12), 30) << "more than the chips held bets them all";
    EXPECT_EQ(Chips(), 0);
    // On a spot that already holds chips the last stake plays no part: the whole 30 comes back,
    // not 50.
    board.QuickBet();
    EXPECT_EQ(board.Bet(3, 12), 0);
    EXPECT_EQ(Chips(), 30);
    board.lastStake = 0;
    board.QuickBet();
    EXPECT_EQ(board.TotalBet(), 0) << "no last stake: nothing";
}

// A stake through the stake window, one frame of the board per frame.
bool Stake(PadBoard& p, int32_t row, int32_t column, int32_t amount) {
    p.board.cursorRow = row, p.board.cursorColumn = column;
    // Returns whether the stake went through. Some tests expect false: on a spot the window does
    // not open for, or for an amount of 0.
    return roulette_test::StakeThroughWindow(p.board, amount, [&p](uint32_t buttons) { p.Frame(buttons); });
}

TEST_F(RouletteBoardChips, TheCursorEntityLeavesTheTableWhileTheStakeWindowIsOpen) {
    ASSERT_NE(Create(), nullptr);
    ASSERT_NE(roulette_test::StakeWindowWithLayout(), nullptr);
    GiveChips(500 - Chips());
    CStagePartsRouletteGeometry* piece = scene->cursor->geometry;
    PadBoard p;
    p.Frame(0);
    ASSERT_EQ(piece->visible, 1);
    // Every frame spent choosing the stake, the cursor is off the table.
    int waited = 0, shownWhileWaiting = 0;
    p.board.cursorRow = 4, p.board.cursorColumn = 12;
    ASSERT_TRUE(roulette_test::StakeThroughWindow(p.board, 5, [&](uint32_t buttons) {
        p.Frame(buttons);
        if (!p.board.IsInState(&CRouletteTaskLayout::StakeWait)) return;
        // Counting the waiting frames keeps the check from passing on nothing: a visible sum of 0
        // proves the cursor hidden only when waited is above 0.
        ++waited;
        shownWhileWaiting += piece->visible;
    }));
    EXPECT_GT(waited, 0);
    EXPECT_EQ(shownWhileWaiting, 0);
    // Back at the board after the stake, it shows again from the second frame of the input.
    for (int f = 0; f < 30 && !p.board.IsInState(&CRouletteTaskLayout::BettingInput); ++f) p.Frame(0);
    p.Frame(0);
    p.Frame(0);
    EXPECT_EQ(piece->visible, 1);
}

TEST_F(RouletteBoardChips, StakesThroughTheWindowAreHeldToTheTableLimitAndMoveTheChips) {
    GiveChips(5000 - Chips());
    PadBoard p;
    // The window whose layout has loaded: one still loading is replaced by a new window.
    CActionMinigameBet* window = roulette_test::StakeWindowWithLayout();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Stake(p, 1, 2, kBetTableLimit));
    EXPECT_EQ(window->m_limit, kBetTableLimit) << "the window offers the table limit at most";
    EXPECT_EQ(p.board.Bet(1, 2), kBetTableLimit);
    EXPECT_EQ(Chips(), 4000) << "the chips left the hand";
    EXPECT_NE(std::strstr(p.board.LastText(), "これ以上ベットできません。"), nullptr);
    // A second stake on the same spot replaces the amount instead of adding to it. 1000 becomes
    // 400, the difference returns to the hand (4000 + 600 = 4600), and the same 600 is open again
    // under the limit.
    ASSERT_TRUE(Stake(p, 1, 2, 400));
    EXPECT_EQ(p.board.Bet(1, 2), 400);
    EXPECT_EQ(Chips(), 4600) << "lowering a bet gives the rest back";
    EXPECT_NE(std::strstr(p.board.LastText(), "残り600枚"), nullptr);
    // Brought down to 0, the amount is not confirmed: the window stays open and the bet stands; the cancel
    // button then leaves it as it was.
    EXPECT_FALSE(Stake(p, 1, 2, 0));
    EXPECT_TRUE(p.board.IsInState(&CRouletteTaskLayout::StakeWait));
    EXPECT_NE(window->m_betFlags & kMinigameBetOpen, 0u);
    EXPECT_EQ(window->m_value, 0);
    // Cancel is pressed on even frames and released on odd ones, so if one press falls in a frame
    // that does not take it, another new press follows.
    for (int f = 0; f < 30 && !p.board.IsInState(&CRouletteTaskLayout::BettingInput); ++f)
        p.Frame(f % 2 == 0 ? mng_billiard::BilliardCancelMask() : 0u);
    EXPECT_TRUE(p.board.IsInState(&CRouletteTaskLayout::BettingInput));
    EXPECT_EQ(p.board.Bet(1, 2), 400);
    EXPECT_EQ(Chips(), 4600) << "a cancelled stake leaves the bet and the chips as they were";
}

TEST_F(RouletteBoardChips, LeavingWithBetsOnTheTableGivesThemBack) {
    GiveChips(200 - Chips());
    // The board is held by pointer so that it can be destroyed in the middle of the test. Its
    // destructor pays the 120 back onto the 80 left in the hand.
    auto p = std::make_unique<PadBoard>();
    ASSERT_TRUE(Stake(*p, 10, 10, 120));
    EXPECT_EQ(Chips(), 80);
    p.reset();
    EXPECT_EQ(Chips(), 200);
}

TEST_F(RouletteBoardChips, EventTablesTakeFivePlacesDoublePayAndKeepTheCursorOnTheInnerBoard) {
    ASSERT_NE(Create(), nullptr);
    scene->options[kRouletteOptionEventMode] = 1;
    GiveChips(100 - Chips());
    PadBoard p;
    CRouletteTaskLayout& board = p.board;
    EXPECT_EQ(board.TableLimit(), kBetTableLimitEvent);
    const int32_t columns[5] = {2, 4, 6, 8, 10};
    // Five single chips on five cells of row 1 use up the places and leave 100 - 5 = 95. Raising
    // one of these bets from 1 to 3 later costs the difference of 2, which gives 93.
    for (int32_t column : columns) ASSERT_TRUE(Stake(p, 1, column, 1)) << column;
    EXPECT_EQ(board.PlacesUsed(), 5);
    EXPECT_EQ(Chips(), 95);
    EXPECT_FALSE(Stake(p, 1, 12, 1)) << "the window stays shut on a sixth place";
    EXPECT_STREQ(board.LastText(), kBetFivePlaces);
    EXPECT_EQ(board.PlacesUsed(), 5);
    EXPECT_EQ(Chips(), 95);
    ASSERT_TRUE(Stake(p, 1, 2, 3)) << "a spot already bet on may still change";
    EXPECT_EQ(board.Bet(1, 2), 3);
    EXPECT_EQ(Chips(), 93);
    // This cell holds no bet, so a quick bet here would need a sixth place.
    board.cursorRow = 1, board.cursorColumn = 12;
    board.lastStake = 1;
    board.QuickBet();
    EXPECT_EQ(board.PlacesUsed(), 5) << "the quick bet is refused as well";
    // Column 4 of row 1 is number 6, staked with one chip in the loop above: 1 * 36 * 2 = 72.
    EXPECT_EQ(board.Payout(6), 72) << "one chip on 6 pays double";

    struct Case { int32_t row, column, e, d, wantRow, wantColumn; };
    const Case cases[] = {
        {1, 0, -1, 0, 1, 24},  // no top column bet
        {7, 1, 0, 1, 1, 1},    // over the five-number spot, never into rows 9 and 10
        {1, 4, 0, -1, 8, 4},   // up from the top stops on row 8
    };
    for (const Case& c : cases) {
        board.cursorRow = c.row, board.cursorColumn = c.column;
        board.MoveCursor(c.e, c.d);
        EXPECT_EQ(board.cursorRow, c.wantRow) << c.row << "," << c.column;
        EXPECT_EQ(board.cursorColumn, c.wantColumn) << c.row << "," << c.column;
    }
}

}  // namespace

namespace {

// The models the board asked to draw while a recording context was the thread's: mesh id and the world
// matrix it was drawn under.
struct DrawnModel {
    int32_t mesh;
    float world[4][4];
};

// Collects the meshes drawn while the object exists, through the trace hook of the stage parts.
// The hook keeps a pointer to this object, which is why copying is ruled out and why the
// destructor has to clear the hook.
class ModelTrace {
public:
    ModelTrace() { SetStagePartsDrawTrace(&ModelTrace::Event, this); }
    ~ModelTrace() { SetStagePartsDrawTrace(nullptr, nullptr); }
    ModelTrace(const ModelTrace&) = delete;
    ModelTrace& operator=(const ModelTrace&) = delete;
    std::vector<DrawnModel> models;

private:
    static void Event(void* user, const char* event, int32_t value) {
        // Events other than a mesh are passed over. The world matrix is copied at the moment of
        // the event, because the context's transform is set anew for other models. A render
        // context therefore has to be current on the thread whenever something is traced.
        if (std::strcmp(event, "mesh") != 0) return;
        DrawnModel m{value, {}};
        std::memcpy(m.world, &vqd::gs_current_render_context()->transform.world.m[0][0], sizeof m.world);
        static_cast<ModelTrace*>(user)->models.push_back(m);
    }
};

// Turns board distances u and v into world x and z, both of which run against the world axes.
// Number 17 has u = 3 * 0.046664864 + 0.3829435 = 0.522938, so its x is -0.635471 - 0.522938 =
// -1.158409.
float TableX(float u) { return -0.63547134f - u; }
float TableZ(float v) { return 0.525511f - v; }

TEST_F(RouletteBoardChips, TheWinMarkerEntityDropsOntoTheChipsOfTheWinningNumberAndBettingHidesIt) {
    ASSERT_NE(Create(), nullptr);
    CRouletteEntityWinMarker* marker = scene->winMarker;
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(marker->geometry, nullptr);
    EXPECT_EQ(marker->geometry->visible, 0) << "no marker on the table before a result";
    CRouletteTaskLayout board;
    board.CanonicalBet(5, 12) = 347;  // on 17
    board.ShowResult(17);
    // The close-up's wait: the marker stays hidden until it starts to fall.
    int f = 0;
    // The marker is checked before each Update(), so the frame that enters MarkerDrop ends the
    // loop unchecked and is examined right after it, where the marker must already be visible.
    for (; f < 40 && !board.IsInState(&CRouletteTaskLayout::MarkerDrop); ++f) {
        EXPECT_EQ(marker->geometry->visible, 0) << f;
        board.Update();
    }
    EXPECT_EQ(marker->geometry->visible, 1);
    float world[4][4];
    marker->geometry->GetWorldMatrix(world);
    // At the start of the fall the marker has dropped by 0.2 * 0.05 cubed = 0.000025 from its
    // place 0.2 above the chips, so it stands at 0.229975. At progress 1 the same term takes off
    // the whole 0.2 and leaves it on the stack, at 0.03.
    EXPECT_NEAR(world[3][1], 0.03f + 0.2f - 0.2f * 0.05f * 0.05f * 0.05f, 1e-6f);
    for (f = 0; f < 40 && board.IsInState(&CRouletteTaskLayout::MarkerDrop); ++f) board.Update();
    EXPECT_FLOAT_EQ(board.markerProgress, 1.0f);
    marker->geometry->GetWorldMatrix(world);
    EXPECT_NEAR(world[3][1], 0.03f, 1e-6f) << "ten chips, 0.003 each";
    // Column 12 of the middle number row on the table.
    EXPECT_FLOAT_EQ(world[3][0], -0.63547134f - (3 * 0.046664864f + 0.3829435f));
    EXPECT_FLOAT_EQ(world[3][2], 0.525511f - 3 * 0.072598524f);
    EntityVec4 at{};
    marker->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, world[3][0]) << "the entity stands where its geometry draws";
    // The next betting, and clearing the bets, take the marker off the table.
    board.StartBetting();
    EXPECT_EQ(marker->geometry->visible, 0);
    // The marker is shown by hand because StartBetting() has just hidden it; without this the
    // check on ClearBets() would prove nothing.
    marker->SetVisible(true);
    board.ClearBets();
    EXPECT_EQ(marker->geometry->visible, 0);
}

// The cursor entity stands on its new cell as soon as the board has moved it, before any pass of the frame
// draws it, and the board's own draw finds it there.
TEST_F(RouletteBoardChips, TheCursorEntityMovesWithTheCursorBeforeTheFrameDraws) {
    ASSERT_NE(Create(), nullptr);
    CStagePartsRouletteGeometry* piece = scene->cursor->geometry;
    ASSERT_NE(piece, nullptr);
    PadBoard p;
    p.Frame(0);
    ASSERT_EQ(piece->visible, 1);
    // The coordinates are copied because the geometry's position is changed in place by the next
    // frame.
    const float before[3] = {piece->position[0], piece->position[1], piece->position[2]};
    p.Frame(kBoardPadLeft);
    ASSERT_EQ(p.board.cursorColumn, 11);
    const float after[3] = {piece->position[0], piece->position[1], piece->position[2]};
    EXPECT_NE(after[0], before[0]) << "moved in the update, before any draw";
    p.board.InvokeHandler(mng_billiard::BilliardDrawBinding(10));
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(piece->position[k], after[k]) << "the draw finds it in place";
}

TEST_F(RouletteBoardChips, ChipStacksAndTheCursorAreDrawnOnTheirSpotsInThePassesTheCameraSees) {
    ASSERT_NE(Create(), nullptr);
    ASSERT_NE(scene->cursor, nullptr);
    CStagePartsRouletteGeometry* cursorPiece = scene->cursor->geometry;
    ASSERT_NE(cursorPiece, nullptr);
    EXPECT_EQ(cursorPiece->visible, 0) << "no cursor on the table before betting";
    PadBoard p;
    EXPECT_EQ(cursorPiece->visible, 0) << "hidden in the first frame of the input";
    p.Frame(0);
    ASSERT_EQ(cursorPiece->visible, 1);
    // The shots are the camera's, as the board's cuts and the game's leave them.
    CRouletteCamera camera;
    CRouletteTaskCamera shots{&camera};
    shots.Update();
    // The board takes the shot from this camera task, so the CutToShot() calls below decide which
    // shot it believes is on screen. Together with the pass and resultFlag that settles what it
    // draws.
    p.board.camera = &shots;
    p.board.CanonicalBet(5, 12) = 131;  // 17: 100 + 25 + 5 + 1
    p.board.CanonicalBet(10, 13) = 7;   // red: 5 + 1 + 1
    zelk_test::recording_context context;
    // 17 sits in column 12 of the middle number row; the red spot's chips stand at its own centre.
    const float x17 = TableX(3 * 0.046664864f + 0.3829435f), z17 = TableZ(3 * 0.072598524f);
    const float xRed = TableX(0.47241253f), zRed = TableZ(0.6034748f);
    struct Want { int32_t mesh; float x, y, z; bool turned; };
    // Stacks are built from the largest chip at the bottom upward, 0.003 per chip. The list
    // follows the order of drawing, 17 before red, because the comparison goes by index.
    const Want chips[] = {
        {100, x17, 0.0f, z17, true}, {25, x17, 0.003f, z17, true}, {5, x17, 0.006f, z17, true}, {1, x17, 0.009f, z17, true},
        {5, xRed, 0.0f, zRed, true}, {1, xRed, 0.003f, zRed, true}, {1, xRed, 0.006f, zRed, true},
    };
    const Want cursor = {kRouletteCursorMesh, x17, 0.012f, z17, false};  // on top of the four chips of 17
    struct Case { int32_t pass, shot, result; bool chips, cursor; };
    // Pass 10 draws the chips and the cursor in both shots tried. In the wheel shot, pass 5 leaves
    // the chips out until resultFlag is set. Pass 12 draws no models here; the outline of the
    // cursor's spot belongs to it.
    const Case cases[] = {
        {10, kBoardShotTable, 0, true, true}, {10, kBoardShotWheel, 0, true, true},
        {2, kBoardShotTable, 0, true, false}, {4, kBoardShotCloseUp, 0, true, false},
        {5, kBoardShotWheel, 0, false, false}, {5, kBoardShotWheel, 1, true, false},
        {12, kBoardShotTable, 0, false, false},
    };
    for (const Case& c : cases) {
        ModelTrace trace;
        shots.CutToShot(c.shot);
        p.board.resultFlag = c.result;
        p.board.InvokeHandler(mng_billiard::BilliardDrawBinding(c.pass));
        std::vector<Want> want;
        // The cursor is drawn ahead of the chips, so it has to head the expected list.
        if (c.cursor) want.push_back(cursor);
        if (c.chips) want.insert(want.end(), std::begin(chips), std::end(chips));
        ASSERT_EQ(trace.models.size(), want.size()) << "pass " << c.pass << " shot " << c.shot;
        for (size_t i = 0; i < want.size(); ++i) {
            const DrawnModel& m = trace.models[i];
            EXPECT_EQ(m.mesh, want[i].mesh) << c.pass << ": " << i;
            EXPECT_NEAR(m.world[3][0], want[i].x, 1e-5f) << c.pass << ": " << i;
            EXPECT_NEAR(m.world[3][1], want[i].y, 1e-6f) << c.pass << ": " << i;
            EXPECT_NEAR(m.world[3][2], want[i].z, 1e-5f) << c.pass << ": " << i;
            // Half a turn about the vertical axis negates x and z and leaves y alone, which gives
            // the diagonal -1, 1, -1. The cursor is not turned and keeps 1, 1, 1.
            const float diagonal = want[i].turned ? -1.0f : 1.0f;  // half a turn about the vertical axis
            EXPECT_NEAR(m.world[0][0], diagonal, 1e-6f) << c.pass << ": " << i;
            EXPECT_NEAR(m.world[1][1], 1.0f, 1e-6f) << c.pass << ": " << i;
            EXPECT_NEAR(m.world[2][2], diagonal, 1e-6f) << c.pass << ": " << i;
        }
    }
    // The cursor entity's own geometry draws it on the same spot.
    float world[4][4];
    cursorPiece->GetWorldMatrix(world);
    EXPECT_NEAR(world[3][0], cursor.x, 1e-5f);
    EXPECT_NEAR(world[3][1], cursor.y, 1e-6f);
    EXPECT_NEAR(world[3][2], cursor.z, 1e-5f);
    // While the stake window stakes a spot, that spot shows the window's amount.
    ModelTrace trace;
    shots.CutToShot(kBoardShotTable);
    p.board.stakeWindowOpen = 1;
    auto* window = dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
    ASSERT_NE(window, nullptr);
    // The window's amount of 2 stands in for the 131 on the cursor's spot: two chips of 1 there
    // and the three on red make 5 models.
    window->m_value = 2;
    p.board.InvokeHandler(mng_billiard::BilliardDrawBinding(2));
    ASSERT_EQ(trace.models.size(), 5u);
    EXPECT_EQ(trace.models[0].mesh, 1);
    EXPECT_EQ(trace.models[1].mesh, 1);
    EXPECT_NEAR(trace.models[0].world[3][0], x17, 1e-5f);
    p.board.stakeWindowOpen = 0;
    // Betting over, the cursor is no longer drawn.
    p.board.EndBettingByPlayer();
    ModelTrace after;
    p.board.InvokeHandler(mng_billiard::BilliardDrawBinding(10));
    // With the stake window marked closed, 17 shows its four chips again, and red adds three. The
    // same pass drew 8 models while the cursor was still among them.
    EXPECT_EQ(after.models.size(), 7u);
    EXPECT_EQ(cursorPiece->visible, 0) << "betting's end takes the cursor entity off the table too";
}

TEST_F(RouletteBoardChips, TheCursorSpotBlinksInOutlineWithTheNumbersItWinsFor) {
    ASSERT_NE(Create(), nullptr);
    PadBoard p;
    zelk_test::recording_context context;
    struct Case { int32_t row, column, frame; size_t fans; uint32_t corners; float x0, z0; };
    // fans is the number of polygons drawn; corners, x0 and z0 describe the first of them. A bet
    // on several numbers draws its own outline, if it has one, and one more per number it wins
    // for: 1 + 18 = 19 on red, 1 + 12 = 13 on a column, 0 + 4 on a corner. A single number is
    // outlined once.
    const Case cases[] = {
        // 17: its rectangle on the board, from u = 0.09312149 + 0.38222706, v = 0.14493982.
        {4, 12, 2, 1, 4, TableX(0.09312149f + 0.38222706f), TableZ(0.14493982f)},
        {4, 12, 14, 1, 4, TableX(0.09312149f + 0.38222706f), TableZ(0.14493982f)},
        {4, 12, 15, 0, 0, 0.0f, 0.0f},  // the off half of the blink
        {4, 12, 44, 1, 4, TableX(0.09312149f + 0.38222706f), TableZ(0.14493982f)},
        // Red: its own rectangle (starting a little early), then the eighteen red numbers.
        {10, 10, 3, 19, 4, TableX(2 * 0.18889183f + 0.00103379f - 0.0005f), TableZ(0.5412852f)},
        // 00: the five-cornered plate.
        {1, 0, 3, 1, 5, TableX(-0.122426f), TableZ(0.107123f)},
        // A corner has no outline of its own: only its four numbers.
        {2, 3, 3, 4, 4, TableX(0.0f), TableZ(0.14493982f)},
        // The bottom column bet: its plate moved down two rows.
        {7, 25, 3, 13, 5, TableX(1.133474f), TableZ(2 * 0.14343043f)},
    };
    for (const Case& c : cases) {
        context.clear();
        p.board.cursorRow = c.row, p.board.cursorColumn = c.column;
        // The frames tried fit a cycle of 30 that is lit for its first 15: 2 and 14 are lit, 15 is
        // dark, and 44 = 30 + 14 is lit again.
        p.board.frameCounter = c.frame;
        p.board.InvokeHandler(mng_billiard::BilliardDrawBinding(12));
        const std::vector<zelk_test::recorded_draw> draws = context.draws();
        ASSERT_EQ(draws.size(), c.fans) << c.row << "," << c.column << " frame " << c.frame;
        // In the dark half nothing is recorded, so there is no first draw to read.
        if (c.fans == 0) continue;
        const zelk_test::recorded_draw& first = draws[0];
        EXPECT_EQ(first.kind, vqd::kPrimitiveFan);
        ASSERT_EQ(first.count, c.corners);
        ASSERT_EQ(first.stride, 16u);
        float xyz[3];
        uint32_t colour = 0;
        // A vertex takes 16 bytes: three floats of position, then a 4-byte colour at offset 12.
        // The recording holds them as plain bytes, so the values are copied out instead of being
        // read through a cast pointer.
        std::memcpy(xyz, first.vertices.data(), sizeof xyz);
        std::memcpy(&colour, first.vertices.data() + 12, 4);
        EXPECT_NEAR(xyz[0], c.x0, 1e-5f) << c.row << "," << c.column;
        EXPECT_FLOAT_EQ(xyz[1], 0.0f);
        EXPECT_NEAR(xyz[2], c.z0, 1e-5f) << c.row << "," << c.column;
        for (const zelk_test::recorded_draw& d : draws) {
            uint32_t each = 0;
            std::memcpy(&each, d.vertices.data() + 12, 4);
            EXPECT_EQ(each, kCellHighlightColour);
        }
        EXPECT_EQ(colour, 0x80ffffffu);
    }
    // Choosing a stake, the spot stays lit whatever the frame.
    p.board.cursorRow = 4, p.board.cursorColumn = 12;
    // Frame 20 falls in the dark half of the blink, so the one outline drawn below shows that
    // StakeWait overrides it. The state is set directly, without opening the window.
    p.board.frameCounter = 20;
    p.board.SetState(&CRouletteTaskLayout::StakeWait);
    context.clear();
    p.board.InvokeHandler(mng_billiard::BilliardDrawBinding(12));
    EXPECT_EQ(context.draws().size(), 1u);
}

TEST_F(RouletteBoardChips, TheTableCastsItsShadowBoxUnlessTheWheelIsShownOutsideTheResult) {
    CShadowMap::Create();
    ASSERT_TRUE(vqd::gs_shadow_bounds_init(16));
    PadBoard p;
    // The shot is the camera's: the game cuts it to the wheel at no more bets without the board.
    CRouletteCamera camera;
    CRouletteTaskCamera shots{&camera};
    shots.Update();
    p.board.camera = &shots;
    struct Case { int32_t shot, result; uint32_t slots; };
    for (const Case& c : {Case{kBoardShotTable, 0, 2}, Case{kBoardShotCloseUp, 0, 2}, Case{kBoardShotWheel, 0, 0},
                          Case{kBoardShotWheel, 1, 2}}) {
        vqd::gs_shadow_bounds_clear();
        shots.CutToShot(c.shot);
        p.board.resultFlag = c.result;
        p.board.InvokeHandler(mng_billiard::BilliardDrawBinding(1));
        // Slots are counted, not boxes: one oriented box takes two, with its size in the first and
        // its rotation in the second.
        ASSERT_EQ(vqd::gs_shadow_bounds_registered(), c.slots) << c.shot << "," << c.result;
        if (c.slots == 0) continue;
        const float* box = vqd::gs_shadow_bounds_slot(0);
        const float* turn = vqd::gs_shadow_bounds_slot(1);
        // The fourth value is the length of the last three taken as a vector: sqrt(1 + 1 + 1) =
        // 1.7320508.
        const float wantBox[7] = {0, 0, 0, 1.7320508f, 1, 1, 1};
        for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(box[i], wantBox[i]) << i;
        uint32_t mask = 0;
        // The eighth float carries flag bits, so its bytes are copied into an integer; converting
        // its value would lose them.
        std::memcpy(&mask, box + 7, 4);
        EXPECT_EQ(mask, vqd::kShadowBoundOriented | 1u);
        const float wantTurn[4] = {0, 0, 0, 1};
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(turn[i], wantTurn[i]) << i;
    }
    vqd::gs_shadow_bounds_free();
    CShadowMap::Destroy();
}

using roulette_test::ScriptedMouse;

TEST_F(RouletteBoardChips, TheMousePointsTheCursorAtTheNearestSpotOfTheBoardPartUnderIt) {
    ASSERT_NE(Create(), nullptr);
    struct Case { int32_t x, y, row, column; };
    // The cases run on one board in this order, and the last depends on the one before it: a
    // pointer off the board leaves the cursor at (10, 24), where the previous case put it.
    const Case cases[] = {
        {610, 231, 1, 1},    // the left end of the top band: the 00 and 3 split
        {1080, 231, 1, 24},  // its right end: 36
        {843, 282, 4, 12},   // the middle band, half way: 17
        {1000, 300, 6, 19},  // nearest to the band of row 6
        {1121, 233, 1, 25},  // the top column bet
        {1166, 330, 7, 25},  // the bottom column bet
        {570, 285, 4, 0},    // the zero column: 0 and 00
        {590, 320, 7, 0},
        {650, 430, 10, 5},   // the outside bets: low
        {1076, 390, 9, 24},  // the third dozen
        {1139, 437, 10, 24}, // high
        {300, 100, 10, 24},  // off the board: the cursor stays
    };
    for (uint8_t event : {uint8_t(0), uint8_t(1)}) {
        scene->options[kRouletteOptionEventMode] = event;
        PadBoard p;
        ScriptedMouse m;
        for (const Case& c : cases) {
            m.At(c.x, c.y);
            p.Frame(0);
            EXPECT_EQ(p.board.cursorRow, c.row) << c.x << "," << c.y << " event " << int(event);
            EXPECT_EQ(p.board.cursorColumn, c.column) << c.x << "," << c.y << " event " << int(event);
        }
        // The confirm button then stakes on the spot the mouse chose.
        GiveChips(100 - Chips());
        p.board.lastStake = 0;
        m.At(887, 387);  // the second dozen
        ASSERT_TRUE(roulette_test::StakeThroughWindow(p.board, 10, [&p](uint32_t buttons) { p.Frame(buttons); }));
        // The cursor stands on column 15 while the bet is read at column 10. Both are cells of the
        // second dozen, so they show the same amount.
        EXPECT_EQ(p.board.Bet(9, 10), 10) << "event " << int(event);
        EXPECT_EQ(p.board.cursorColumn, 15);
    }
}

TEST_F(RouletteBoardChips, TheBetScreensFollowTheTableAndTheFrameSnapsOnceAfterAClear) {
    ASSERT_NE(Create(), nullptr);
    GiveChips(500 - Chips());
    CRouletteCSEManager* screens = scene->cse;
    ASSERT_NE(screens, nullptr);
    PadBoard p;
    // The test calls the frame's own Update(), as PadBoard runs just the board. Board frames set
    // the targets, and this call brings the shown values toward them.
    screens->betFrame.Update();
    EXPECT_EQ(screens->betFrame.shownChips, 500) << "betting starts from the chips held at once";
    p.board.lastStake = 25;
    p.Frame(kBoardPadQuickBet);
    p.Frame(0);
    EXPECT_EQ(screens->betFrame.targetBet, 25);
    EXPECT_EQ(screens->betFrame.targetChips, 475);
    EXPECT_EQ(screens->lastBet.value, 25);
    screens->betFrame.Update();
    // After one update the shown bet lies strictly between 0 and 25, which tells rolling apart
    // from snapping.
    EXPECT_LT(screens->betFrame.shownBet, 25) << "a new bet rolls up";
    EXPECT_GT(screens->betFrame.shownBet, 0);
    p.board.ClearBets();
    // This board frame hands the snap over to the bet frame and resets snapBetFrame, so the jump
    // is made once and does not carry over to a later bet.
    p.Frame(0);
    screens->betFrame.Update();
    EXPECT_EQ(screens->betFrame.shownBet, 0) << "cleared bets snap";
    EXPECT_EQ(p.board.snapBetFrame, 0);
    p.board.ShowResult(17);
    for (int f = 0; f < 400 && !p.board.IsIdle(); ++f) p.Frame(0);
    // One more frame after the result lets the board pass its history on to the screens.
    p.Frame(0);
    EXPECT_EQ(screens->historyNumber.numbers[0], 17);
    EXPECT_EQ(screens->historyNumber.numbers[1], -1);
    // Without its screens the board keeps the snap for when they come.
    Destroy();
    CRouletteTaskLayout alone;
    alone.ClearBets();
    alone.Update();
    EXPECT_EQ(alone.snapBetFrame, 1);
}

// Betting over, the ball still rolling: a player who leaves the table then gets his bets back; once the result
// is shown, settling them is the game's.
TEST_F(RouletteBoardChips, LeavingWhileTheBallRollsGivesTheBetsBack) {
    struct Case { bool byPlayer, resultShown; int32_t chipsAfterLeaving; };
    // 120 of the 200 chips are staked, which leaves 80. Leaving before the result brings the 120
    // back; after it the count stays at 80, so bets that the game settles are not refunded by the
    // board as well.
    const Case cases[] = {{false, false, 200}, {true, false, 200}, {false, true, 80}, {true, true, 80}};
    for (const Case& c : cases) {
        GiveChips(200 - Chips());
        auto p = std::make_unique<PadBoard>();
        ASSERT_TRUE(Stake(*p, 10, 10, 120));
        ASSERT_EQ(Chips(), 80);
        if (c.byPlayer) {
            p->board.EndBettingByPlayer();
        } else {
            // A timer of 1 runs out in the very next frame, which saves playing through the whole
            // betting time.
            p->board.betTimer = 1;
            p->Frame(0);
        }
        ASSERT_TRUE(p->board.IsIdle()) << c.byPlayer;
        for (int f = 0; f < 20; ++f) p->Frame(0);
        EXPECT_EQ(p->board.betTimer, 0) << "betting does not end twice";
        if (c.resultShown) p->board.ShowResult(0);
        p.reset();
        EXPECT_EQ(Chips(), c.chipsAfterLeaving) << c.byPlayer << " " << c.resultShown;
    }
}

// The window is made once and kept: the place the player edited last in one stake is not where the next starts.
TEST_F(RouletteBoardChips, EachStakeStartsAtTheUnitsPlace) {
    GiveChips(5000 - Chips());
    PadBoard p;
    CActionMinigameBet* window = roulette_test::StakeWindowWithLayout();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Stake(p, 1, 2, 120));
    auto frame = [&p](uint32_t buttons) { p.Frame(buttons); };
    // Puts the cursor on a spot and opens the stake window there. It first waits for BettingInput,
    // because the board may still be finishing the stake before. The result is true when the board
    // is in StakeWait and the window is really open.
    const auto open = [&](int32_t row, int32_t column) {
        p.board.cursorRow = row, p.board.cursorColumn = column;
        for (int f = 0; f < 30 && !p.board.IsInState(&CRouletteTaskLayout::BettingInput); ++f) p.Frame(0);
        p.Frame(mng_billiard::BilliardDecideMask());
        for (int f = 0; f < 5 && !p.board.IsInState(&CRouletteTaskLayout::StakeWait); ++f) p.Frame(0);
        return p.board.IsInState(&CRouletteTaskLayout::StakeWait) && (window->m_betFlags & kMinigameBetOpen) != 0;
    };
    // One frame pressed and one released, so two taps of the same button count as two presses.
    const auto tap = [&](uint32_t button) {
        roulette_test::StakeWindowFrame(*window, button, frame);
        roulette_test::StakeWindowFrame(*window, 0u, frame);
    };
    ASSERT_TRUE(open(10, 10));
    EXPECT_EQ(window->m_value, 120) << "the last stake";
    // Two steps left take the edited place from 1 through 10 to 100.
    tap(kPadMenuLeft);
    tap(kPadMenuLeft);
    ASSERT_EQ(window->m_cursor, 100) << "the player moved to the hundreds";
    roulette_test::StakeWindowFrame(*window, 1u << ConfirmButtonIndex, frame);
    for (int f = 0; f < 60 && !p.board.IsInState(&CRouletteTaskLayout::BettingInput); ++f)
        roulette_test::StakeWindowFrame(*window, 0u, frame);
    ASSERT_EQ(p.board.Bet(10, 10), 120);
    ASSERT_TRUE(open(10, 5));
    EXPECT_EQ(window->m_cursor, 1);
    EXPECT_EQ(window->m_unit, 1);
    // The amount starts at the last stake, 120, so a step in the units place gives 121. Had the
    // place stayed at the hundreds, the same press would add 100.
    tap(kPadMenuUp);
    EXPECT_EQ(window->m_value, 121) << "up adds a unit";
}

// Held up in the stake window, the amount climbs once on the press and, after the hold delay, once every
// third frame.
TEST_F(RouletteBoardChips, AHeldDirectionInTheStakeWindowRepeatsEveryThirdFrame) {
    GiveChips(5000 - Chips());
    PadBoard p;
    CActionMinigameBet* window = roulette_test::StakeWindowWithLayout();
    ASSERT_NE(window, nullptr);
    auto frame = [&p](uint32_t buttons) { p.Frame(buttons); };
    p.board.cursorRow = 10, p.board.cursorColumn = 10;
    p.Frame(mng_billiard::BilliardDecideMask());
    for (int f = 0; f < 5 && !p.board.IsInState(&CRouletteTaskLayout::StakeWait); ++f) p.Frame(0);
    ASSERT_TRUE(p.board.IsInState(&CRouletteTaskLayout::StakeWait));
    ASSERT_NE(window->m_betFlags & kMinigameBetOpen, 0u);
    std::vector<int> steps;
    // The button is not released between frames, so held is the number of frames it has been down.
    // steps collects the frames in which the amount changed.
    for (int held = 1; held <= 45; ++held) {
        const int32_t before = window->m_value;
        roulette_test::StakeWindowFrame(*window, kPadMenuUp, frame);
        if (window->m_value != before) steps.push_back(held);
    }
    ASSERT_GE(steps.size(), 3u) << "the press and at least two repeats";
    EXPECT_EQ(steps[0], 1) << "the press itself";
    EXPECT_GE(steps[1], 30) << "nothing before the hold delay";
    // From the third entry on, the gaps are those between repeats. The gap between the press and
    // the first repeat is the hold delay, which is checked on its own above.
    for (size_t i = 2; i < steps.size(); ++i) EXPECT_EQ(steps[i] - steps[i - 1], 3) << "repeat " << i;
}

// Once the player has confirmed, the window shows the stake for its close delay: the cancel button pressed in
// those frames does not take it back.
TEST_F(RouletteBoardChips, ACancelDuringTheCloseDelayKeepsTheConfirmedStake) {
    GiveChips(500 - Chips());
    PadBoard p;
    CActionMinigameBet* window = roulette_test::StakeWindowWithLayout();
    ASSERT_NE(window, nullptr);
    auto frame = [&p](uint32_t buttons) { p.Frame(buttons); };
    p.board.cursorRow = 10, p.board.cursorColumn = 10;
    p.Frame(mng_billiard::BilliardDecideMask());
    for (int f = 0; f < 5 && !p.board.IsInState(&CRouletteTaskLayout::StakeWait); ++f) p.Frame(0);
    ASSERT_TRUE(p.board.IsInState(&CRouletteTaskLayout::StakeWait));
    const auto tap = [&](uint32_t button) {
        roulette_test::StakeWindowFrame(*window, button, frame);
        roulette_test::StakeWindowFrame(*window, 0u, frame);
    };
    zelk_test::TypeStakeAmount(*window, 40, tap);
    roulette_test::StakeWindowFrame(*window, 1u << ConfirmButtonIndex, frame);
    ASSERT_NE(window->m_betFlags & kMinigameBetConfirmed, 0u);
    ASSERT_GT(window->m_closeDelay, 0);
    int delayFrames = 0;
    // Window and board are stepped by hand so that cancel reaches the board's pad and not the
    // window's buttons. The loop ends when the board leaves StakeWait, and a count above 1 shows
    // that cancel was held while the delay was still running.
    for (; delayFrames < 120 && p.board.IsInState(&CRouletteTaskLayout::StakeWait); ++delayFrames) {
        window->Update();
        p.Frame(mng_billiard::BilliardCancelMask());
    }
    EXPECT_GT(delayFrames, 1);
    EXPECT_EQ(p.board.stakeCancelled, 0);
    EXPECT_EQ(p.board.Bet(10, 10), 40) << "the confirmed stake lies on the spot";
    EXPECT_EQ(Chips(), 460);
    EXPECT_EQ(p.board.lastStake, 40);
}

}  // namespace
