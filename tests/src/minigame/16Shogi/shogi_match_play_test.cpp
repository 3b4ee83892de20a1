// A match played through the manager: the player's input on the board and the stand, the match's turns,
// dialogs, take-backs, countdown and ending, and the CPU's thinking step under the manual tick clock.
#include "tests/src/minigame/16Shogi/shogi_flow_fixture.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/input_keyboard.h"
#include "platform/os/tick_clock.h"
#include "platform/window/control.h"
#include "src/minigame/16Shogi/shogi_cues.h"
#include "src/cse/sprite_window.h"
#include "src/mission/mission_flags.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"
#include "engine/input/input_mouse.h"
#include "tests/support/csb_writer.h"
#include "tests/support/shogi_book_writer.h"

using namespace mng_shogi;
using shogi_test::ShogiFlow;

namespace {

// A start position built by chained calls. It begins as the initial diagram with empty hands, and
// Clear empties the board but leaves the hands alone. In the codes used below gote's piece is
// sente's plus 16 (pawns 17 and 33, golds 21 and 37, kings 24 and 40), and a promoted pawn is 17 +
// 8 = 25.
struct MatchBoard {
    uint8_t diagram[kDiagramBytes] = {};
    uint8_t hands[kHandBytes] = {};
    MatchBoard() { std::memcpy(diagram, kInitialDiagram, kDiagramBytes); }
    MatchBoard& Clear() {
        std::memset(diagram, 0, sizeof(diagram));
        return *this;
    }
    MatchBoard& Put(int file, int rank, uint8_t code) {
        // Rows run from rank 1 and, within a row, from file 9 down to file 1. So 9-1 is index 0,
        // 5-1 is 4, 7-7 is 6 * 9 + 2 = 56 and 1-9 is 80. File and rank must both be 1 to 9.
        diagram[(rank - 1) * 9 + (9 - file)] = code;
        return *this;
    }
    MatchBoard& Hand(int code, int count) {
        // The index is the full piece code with its side, so Hand(33, 1) gives gote a pawn and
        // Hand(17, 2) gives sente two.
        hands[code] = uint8_t(count);
        return *this;
    }
};


// Base of the match tests. Start builds a manager and its match, the helpers feed it pad input or
// a chosen CPU move, and Stop removes it so that one test can run several matches.
class ShogiMatchPlay : public ShogiFlow {
protected:
    void SetUp() override {
        ShogiFlow::SetUp();
        // The manual clock keeps the CPU's thinking time independent of the speed of the machine.
        // Tests that need time to pass during the search set a step themselves.
        plat::os::SetManualTickClock(true, 5000000, 0);
        ShogiCues().Clear();
    }
    void TearDown() override {
        // The repetition and check tables outlive the match, and one test writes hashes into them
        // by hand, so they are wiped for the next test.
        std::memset(Tables().hashHistory, 0, sizeof(Tables().hashHistory));
        std::memset(Tables().checkHistory, 0, sizeof(Tables().checkHistory));
        plat::os::SetManualTickClock(false);
        ShogiFlow::TearDown();
    }
    // A manager whose match starts at once, the player or the CPU to move, on `board` at `ply`.
    void Start(int32_t firstSide, const MatchBoard& board = MatchBoard(), int16_t ply = 0, float time = 300.0f,
               const char* takeBack = kTakeBackText, const char* book = "", int32_t strategy = 1,
               const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files = {}) {
        // The files are mounted before the manager exists, so a book named in StartMatch can be
        // found. Position, record and time limit follow, and StartMatch comes last because it
        // begins play from them.
        MountFiles(files);
        shogi = new CActionShogiManager;
        match = shogi->match;
        match->position->Setup(ply, board.diagram, board.hands);
        SetRecordText(match->record, kRecordTakeBackText, takeBack);
        SetRecordInt(match->record, kRecordStrategy, strategy);
        match->timeLimit = time;
        match->StartMatch(book, firstSide, shogi->listener);
        shogi->current = match;
        // Both shortcuts point into the match. They are stale once the manager is deleted, until
        // the next Start.
        input = &match->controller;
        cpu = &match->thinking;
    }
    void Press(uint32_t mask) { Frame(mask); }
    void Decide() { Frame(1u << ConfirmButtonIndex); }
    void Cursor(int file, int rank) {
        // The cursor is written directly, with no movement step and no cue, so cue checks after it
        // see what the following button press caused.
        input->cursorX = float(file);
        input->cursorZ = float(rank);
    }
    // Picks the piece on (f, r) up and puts it on (tf, tr) with the pad: the cursor is set, then moved.
    void PlayerMoves(int f, int r, int tf, int tr) {
        // The controller must be in its board step for the first press to pick the piece up; the
        // second press tries the target. The last frame has no button and gives the match time to
        // act, so after an ordinary move the CPU is already the mover on return.
        Cursor(f, r);
        Decide();
        Cursor(tf, tr);
        Decide();
        Frame();
    }
    bool InStep(CActionShogiController::Step s) const { return input->updateStep == s; }
    void Stop() {
        // The manager goes first and the archive it may have read from second. The tests that
        // repeat these lines at the end of a loop round keep the same order.
        delete shogi;
        shogi = nullptr;
        vqd::archive_unmount(mount);
        mount = 0;
    }
    // Runs the CPU up to its search and makes the search settle on `m`.
    void CpuSettlesOn(const SShogiMove& m) {
        while (cpu->updatePhase != &CActionShogiShikou::SearchPhase) match->Update();
        // Clearing thinking marks the search as finished, and the first entry of the first
        // variation is then taken as its best move. The CPU must be the mover when this is called,
        // or the loop above never reaches the search phase.
        cpu->search->thinking = 0;
        cpu->search->variation[0][0] = m;
    }
    uint32_t Cue(bool sheetB, uint32_t cue) const {
        // A cue id holds the sheet in its upper 16 bits and the cue number in the lower ones, so
        // cue 7 of sheet 0x94 is 0x940007. The protagonist has two sheets, and sheetB picks the
        // second.
        uint32_t a = 0, b = 0;
        ShogiProtagonistSheets(match->protagonist, &a, &b);
        return ((sheetB ? b : a) << 16) + cue;
    }

    CActionShogiTaikyoku* match = nullptr;
    CActionShogiController* input = nullptr;
    CActionShogiShikou* cpu = nullptr;
};

// ---- the player's input

TEST_F(ShogiMatchPlay, DecideOnAnEmptySquareDoesNothingAndPlaysNoCue) {
    Start(kSente);
    Cursor(5, 5);
    // The count is taken after Start, so cues played while the match opens do not matter.
    const int32_t before = ShogiCues().count;
    Decide();
    EXPECT_TRUE(InStep(&CActionShogiController::StepBoard));
    EXPECT_EQ(ShogiCues().count, before);
    EXPECT_EQ(input->heldPiece, 0);
}

TEST_F(ShogiMatchPlay, ACpuPieceCanBePickedUpButEveryTargetIsRefused) {
    Start(kSente);
    const uint32_t hash = match->position->Hash();
    // In the initial diagram 5-3 holds a gote pawn, code 33.
    Cursor(5, 3);
    Decide();
    EXPECT_TRUE(InStep(&CActionShogiController::StepMoveTarget));
    EXPECT_EQ(input->heldPiece, 33);
    EXPECT_EQ(ShogiCues().Last(), kCuePickUp);
    // 5-4 is the square this pawn could step to on gote's own turn, and 5-2 lies behind it. Both
    // are refused, and the step stays on the target choice, so the piece remains held.
    for (int rank : {4, 2}) {
        Cursor(5, rank);
        Decide();
        EXPECT_EQ(ShogiCues().Last(), kCueRefuse) << rank;
        EXPECT_TRUE(InStep(&CActionShogiController::StepMoveTarget)) << rank;
    }
    EXPECT_EQ(match->position->Hash(), hash);
}

TEST_F(ShogiMatchPlay, LeavingTheBoardToTheRightEntersTheStandRowBeside) {
    // The stand has three cells per row, beside ranks 7, 8 and 9. Rank 8 enters at cell 3 and rank
    // 9 at cell 6, while every rank tried above them enters at cell 0.
    struct Case { int rank; int cell; };
    Start(kSente);
    for (const Case c : {Case{4, 0}, Case{1, 0}, Case{7, 0}, Case{8, 3}, Case{9, 6}}) {
        // The round before left the controller on the stand, so the board step is set again.
        input->updateStep = &CActionShogiController::StepBoard;
        Cursor(1, c.rank);
        Press(kPadMenuRight);
        EXPECT_TRUE(InStep(&CActionShogiController::StepStand)) << c.rank;
        EXPECT_EQ(input->StandCell(), c.cell) << c.rank;
        EXPECT_EQ(ShogiCues().Last(), kCueCursorMove) << c.rank;
    }
}

TEST_F(ShogiMatchPlay, StandCellsCountOnlyTheKindsHeld) {
    struct Case { int cell; int32_t piece; };
    // The stand holds two pawns and one rook, which fill two cells and not three: cell 0 is the
    // pawn, cell 1 the rook, and cell 2 is empty although three pieces are held.
    for (const Case c : {Case{0, 17}, Case{1, 23}, Case{2, 0}}) {
        Start(kSente, MatchBoard().Clear().Put(5, 9, 24).Put(5, 1, 40).Hand(17, 2).Hand(23, 1));
        input->updateStep = &CActionShogiController::StepStand;
        // On the stand cursorX carries the cell number negated, so cell 1 is -1.
        input->cursorX = -float(c.cell);
        input->cursorZ = 5.0f;
        Decide();
        EXPECT_EQ(input->heldPiece, c.piece) << c.cell;
        EXPECT_EQ(InStep(&CActionShogiController::StepDropTarget), c.piece != 0) << c.cell;
        // An empty cell starts no drop, so targets are counted for the held kinds only.
        if (c.piece != 0) { EXPECT_GT(input->targetCount, 0) << c.cell; }
        delete shogi;
        shogi = nullptr;
        vqd::archive_unmount(mount);
        mount = 0;
    }
}

TEST_F(ShogiMatchPlay, AMoveThatRepeatsAPositionTheFourthTimeIsTakenBack) {
    // At ply 6 it is sente's turn, and the move tried here leads to ply 7.
    Start(kSente, MatchBoard(), 6);
    // The position after 7-7 to 7-6 already stood three times, two, four and six plies earlier.
    CKyokumen probe = *match->position;
    const SShogiMove m{uint8_t(SquareOf(7, 7)), uint8_t(SquareOf(7, 6)), 17, 0, 0, 0, 0};
    // The move is made on a copy, which gives the hash the real position will have without
    // touching the match.
    probe.DoMove(kSente, m);
    // The table is indexed by ply. Counted back from ply 7, entries 5, 3 and 1 are two, four and
    // six plies earlier, so the move would bring the position up for the fourth time.
    for (int k : {1, 3, 5}) Tables().hashHistory[k] = int32_t(probe.Hash());
    const uint32_t before = match->position->Hash();
    PlayerMoves(7, 7, 7, 6);
    EXPECT_EQ(match->position->Hash(), before);
    EXPECT_EQ(match->position->At(SquareOf(7, 7)), 17);
    EXPECT_EQ(ShogiCues().Last(), kCueRefuse);
    // Back in the board step with nothing held, the player can try again at once. The second half
    // of the test depends on this.
    EXPECT_TRUE(InStep(&CActionShogiController::StepBoard));
    EXPECT_EQ(match->mover, static_cast<CActionShogiBase*>(input)) << "the player stays to move";
    // Without the earlier positions the same move is played and the turn goes to the CPU.
    for (int k : {1, 3, 5}) Tables().hashHistory[k] = 0;
    PlayerMoves(7, 7, 7, 6);
    EXPECT_EQ(match->position->At(SquareOf(7, 6)), 17);
    EXPECT_EQ(match->mover, static_cast<CActionShogiBase*>(cpu));
    EXPECT_EQ(match->history[0].to, SquareOf(7, 6));
    // A single set-down cue after two attempts shows that the refused move played none.
    EXPECT_EQ(ShogiCues().Count(kCueSetDown), 1);
}

TEST_F(ShogiMatchPlay, MovesLeftCountDownPerMoveAndTheByoyomiRefillsOnlyWithoutALimit) {
    struct Case { int32_t limited, movesLeft, wantLeft; bool refilled; };
    // With a limit, 3 moves left become 2, and 0 stays 0 instead of going negative. Without one,
    // -1 stays -1 and the byoyomi is refilled.
    for (const Case c : {Case{1, 3, 2, false}, Case{0, -1, -1, true}, Case{1, 0, 0, false}}) {
        Start(kSente);
        match->movesLimited = c.limited;
        match->movesLeft = c.movesLeft;
        // A value different from kPlayerByoyomi, so that a refill can be told from a byoyomi left
        // alone.
        input->byoyomi = 5.0f;
        PlayerMoves(7, 7, 7, 6);
        // If the move had been refused, the counters below would be unchanged for the wrong
        // reason, so the round stops here.
        ASSERT_EQ(match->position->At(SquareOf(7, 6)), 17) << c.movesLeft;
        EXPECT_EQ(match->movesLeft, c.wantLeft) << c.movesLeft;
        EXPECT_EQ(input->byoyomi == kPlayerByoyomi, c.refilled) << c.movesLeft;
        delete shogi;
        shogi = nullptr;
        vqd::archive_unmount(mount);
        mount = 0;
    }
}

TEST_F(ShogiMatchPlay, APromotionTheRulesForceNeedsNoQuestion) {
    // A pawn reaching the last rank must promote; one reaching rank 3 asks.
    Start(kSente, MatchBoard().Clear().Put(5, 9, 24).Put(9, 1, 40).Put(2, 2, 17).Put(4, 4, 17));
    PlayerMoves(2, 2, 2, 1);
    // 25 is the promoted pawn, and it stands on the board with no dialog answered in between.
    EXPECT_EQ(match->position->At(SquareOf(2, 1)), 25);
    // Hands the turn straight back to the player, so the second pawn can move without waiting for
    // a CPU reply.
    match->SetPlayerToMove();
    Cursor(4, 4);
    Decide();
    Cursor(4, 3);
    Decide();
    // On rank 3 a pawn may stay as it is, so the move waits in the dialog phase for an answer.
    EXPECT_EQ(match->updatePhase, &CActionShogiTaikyoku::UpdateDialogPhase);
    EXPECT_EQ(match->dialog.state, CActionShogiDialog::kPromotionQuestion);
    EXPECT_EQ(match->dialog.cursor, 0);
}

TEST_F(ShogiMatchPlay, AHeldArrowKeyMovesAtOnceThenRepeatsEveryTwoFramesFromFrame32) {
    Start(kSente);
    InputKeyboard keyboard(0);
    // The global is about to point at a keyboard on this stack frame. It is restored before the
    // first assertion that can leave the test early, so it never outlives that object.
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    keyboard.SetActiveDevice(kInputDeviceKeyboardMouse);
    // File 1 leaves room to the left: moves at frames 1, 32, 34, 36, 38 and 40 would end on file
    // 7, short of the edge at file 9.
    Cursor(1, 5);
    Frame();  // no key down
    plat::window::control().key_down(0x25);  // left: towards the higher files
    std::vector<int> moves;
    for (int frame = 1; frame <= 40; ++frame) {
        const float before = input->cursorX;
        Frame();
        if (input->cursorX != before) moves.push_back(frame);
    }
    plat::window::control().key_up(0x25);
    g_pInputKeyboard.store(savedKeyboard);
    plat::window::control().reset();
    ASSERT_GE(moves.size(), 4u);
    // The press itself moves on frame 1. Nothing follows until frame 32, and from there the gap is
    // two frames.
    EXPECT_EQ(moves[0], 1);
    EXPECT_EQ(moves[1], 32);
    EXPECT_EQ(moves[2], 34);
    EXPECT_EQ(moves[3], 36);
}

TEST_F(ShogiMatchPlay, ACheckIsAnnouncedAndThePlayResumesAfterTheBanner) {
    // The player's rook moves onto the open fifth file below gote's king.
    Start(kSente, MatchBoard().Clear().Put(9, 9, 24).Put(5, 1, 40).Put(1, 1, 34).Put(2, 5, 23));
    // Slot 0 is checked below, so patterns left by earlier play must be gone first.
    Brix::reset_pad_vibration();
    // From 5-5 the rook looks up the file through the empty squares 5-4, 5-3 and 5-2 to the king
    // on 5-1.
    PlayerMoves(2, 5, 5, 5);
    ASSERT_EQ(match->position->At(SquareOf(5, 5)), 23);
    EXPECT_EQ(match->dialog.state, CActionShogiDialog::kCheckBanner);
    EXPECT_EQ(ShogiCues().Last(), 0x940007u);
    uint32_t a = 0, b = 0;
    ShogiProtagonistSheets(match->protagonist, &a, &b);
    EXPECT_EQ(ShogiCues().Count((b << 16) + 1), 1);
    EXPECT_EQ(Brix::vibration_state.slots[0].state, 6) << "the player's check shakes the pad with pattern 6";
    // The piece already stands on its new square while the banner shows, but the turn and the
    // history entry wait for the banner to close.
    EXPECT_EQ(match->mover, static_cast<CActionShogiBase*>(input)) << "the move finishes after the banner";
    ASSERT_TRUE(RunUntil([&] { return match->mover == static_cast<CActionShogiBase*>(cpu); }, 60));
    EXPECT_EQ(match->updatePhase, &CActionShogiTaikyoku::UpdateTurnPhase);
    EXPECT_EQ(match->history[0].to, SquareOf(5, 5));
    Brix::reset_pad_vibration();
}

// ---- the match

TEST_F(ShogiMatchPlay, NoTakeBacksWhenTheFileSaysNone) {
    Start(kSente, MatchBoard(), 0, 300.0f, kNoTakeBackText);
    EXPECT_EQ(match->takeBacks, 0);
    // Two moves go into the history so that a take-back would have something to undo. Only the
    // zero allowance can be what stops it.
    match->PushHistory(SShogiMove{uint8_t(SquareOf(7, 7)), uint8_t(SquareOf(7, 6)), 17, 0, 0, 0, 0});
    match->PushHistory(SShogiMove{uint8_t(SquareOf(3, 3)), uint8_t(SquareOf(3, 4)), 33, 0, 0, 0, 0});
    Frame(kPadTakeBack);
    EXPECT_EQ(match->updatePhase, &CActionShogiTaikyoku::UpdateTurnPhase) << "the Square button does nothing";
}

TEST_F(ShogiMatchPlay, ATakeBackUndoesTheLastTwoMovesAndKeepsFourHistoryEntries) {
    struct Case { int32_t limited; int32_t takeBacksAfter; };
    // A take-back in a free game lowers the allowance to 2 and refills the byoyomi. In a
    // move-limited game the allowance stays at 3 and the byoyomi is left alone.
    for (const Case c : {Case{0, 2}, Case{1, 3}}) {
        Start(kSente);
        match->movesLimited = c.limited;
        const SShogiMove moves[6] = {
            {uint8_t(SquareOf(7, 7)), uint8_t(SquareOf(7, 6)), 17, 0, 0, 0, 0},
            {uint8_t(SquareOf(3, 3)), uint8_t(SquareOf(3, 4)), 33, 0, 0, 0, 0},
            {uint8_t(SquareOf(2, 7)), uint8_t(SquareOf(2, 6)), 17, 0, 0, 0, 0},
            {uint8_t(SquareOf(8, 3)), uint8_t(SquareOf(8, 4)), 33, 0, 0, 0, 0},
            {uint8_t(SquareOf(2, 6)), uint8_t(SquareOf(2, 5)), 17, 0, 0, 0, 0},
            {uint8_t(SquareOf(8, 4)), uint8_t(SquareOf(8, 5)), 33, 0, 0, 0, 0},
        };
        uint32_t hashAfterFour = 0;
        for (int i = 0; i < 6; ++i) {
            // Even entries are sente's and odd ones gote's. The moves go straight to the position
            // and the history, so no turn changes hands and the player is still to move when the
            // button is pressed.
            match->position->DoMove(i % 2 == 0 ? kSente : kGote, moves[i]);
            match->PushHistory(moves[i]);
            // Six moves less the two taken back leave four, so this is the hash the position must
            // return to.
            if (i == 3) hashAfterFour = match->position->Hash();
        }
        input->byoyomi = 3.0f;
        Frame(kPadTakeBack);
        ASSERT_EQ(match->dialog.state, CActionShogiDialog::kTakeBackQuestion);
        EXPECT_EQ(match->dialog.cursor, 1) << "opened on no";
        // Starts the take-back directly instead of answering the question, which has opened on no.
        match->StartTakeBack();
        ASSERT_TRUE(RunUntil([&] { return match->updatePhase == &CActionShogiTaikyoku::UpdateTurnPhase; }, 60));
        EXPECT_EQ(match->position->Hash(), hashAfterFour);
        // The history runs from newest to oldest: after the take-back entry 0 is moves[3] and
        // entry 3 is moves[0]. The two entries freed at the end must read as empty, with a target
        // of 0.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(match->history[i].to, moves[3 - i].to) << i;
        EXPECT_EQ(match->history[4].to, 0);
        EXPECT_EQ(match->history[5].to, 0);
        EXPECT_EQ(match->takeBacks, c.takeBacksAfter);
        EXPECT_EQ(input->byoyomi == kPlayerByoyomi, c.limited == 0);
        EXPECT_EQ(ShogiCues().Last(), kCueSetDown);
        delete shogi;
        shogi = nullptr;
        vqd::archive_unmount(mount);
        mount = 0;
    }
}

TEST_F(ShogiMatchPlay, TheCountdownSpeaksNineCuesAndALastAtZeroAndStartsAgain) {
    Start(kSente);
    // With the main time gone the byoyomi runs at once, and 12 seconds start it above the 11 at
    // which the countdown is armed.
    input->mainTime = 0.0f;
    input->byoyomi = 12.0f;
    while (match->updatePhase == &CActionShogiTaikyoku::UpdateTurnPhase) match->Update();
    // Ten ids in a row, 0x94000E to 0x940017: nine spoken seconds and the last cue at zero. Each
    // must play exactly once although the match updates many times within a second.
    for (uint32_t cue = 0x94000E; cue <= 0x940017; ++cue) EXPECT_EQ(ShogiCues().Count(cue), 1) << std::hex << cue;
    EXPECT_EQ(match->countdownVoice, 0);
    EXPECT_EQ(match->dialog.state, CActionShogiDialog::kTimeUpBanner) << "the player ran out of time";
    // The next byoyomi period above 11 seconds arms it again.
    match->ResumeTurn();
    // The time ran out above, so it is refilled by hand before the turn goes on. One update is
    // then enough to arm the countdown.
    input->byoyomi = kPlayerByoyomi;
    match->Update();
    EXPECT_EQ(match->countdownVoice, 1);
}

TEST_F(ShogiMatchPlay, EndingFromThePauseMenuIsATimeUpThatClearsTheChoice) {
    Start(kSente);
    // One flag from each of the two choice ranges, 340 to 370 and 382 to 391, so both have to be
    // cleared.
    CScenarioState::SetNamedFlag(345, 1);
    CScenarioState::SetNamedFlag(385, 1);
    auto* pause = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(pause, nullptr);
    Frame();
    // Stands in for choosing to quit in the menu; the next frame has to notice it.
    pause->m_quitRequest = 1;
    Frame();
    uint32_t a = 0, b = 0;
    ShogiProtagonistSheets(match->protagonist, &a, &b);
    // The same voice cue the player's own resignation uses: cue 3 of the second sheet.
    EXPECT_EQ(ShogiCues().Count((b << 16) + 3), 1);
    EXPECT_EQ(match->dialog.state, CActionShogiDialog::kTimeUpBanner);
    EXPECT_EQ(match->watchPhase, &CActionShogiTaikyoku::IdlePhase);
    EXPECT_EQ(CScenarioState::TestNamedFlag(345, 1), 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(385, 1), 0);
}

TEST_F(ShogiMatchPlay, ACpuResignationSpeaksByThePlyParityAndWins) {
    struct Case { int16_t ply; uint32_t cue; };
    // The parity of the ply picks the line: odd ply 7 gives cue 3 and even ply 8 gives cue 2, both
    // from the protagonist's first sheet.
    for (const Case c : {Case{7, 3}, Case{8, 2}}) {
        Start(kGote, MatchBoard(), c.ply);
        // The first round sets the flag, so without this the second would pass even if it set
        // nothing.
        CScenarioState::SetNamedFlag(kShogiWinFlag, 0);
        match->OnResign();
        uint32_t a = 0, b = 0;
        ShogiProtagonistSheets(match->protagonist, &a, &b);
        EXPECT_EQ(ShogiCues().Last(), (a << 16) + c.cue) << c.ply;
        EXPECT_EQ(CScenarioState::TestNamedFlag(kShogiWinFlag, 1), 1) << c.ply;
        EXPECT_EQ(match->dialog.state, CActionShogiDialog::kResignBanner);
        delete shogi;
        shogi = nullptr;
        vqd::archive_unmount(mount);
        mount = 0;
    }
}

TEST_F(ShogiMatchPlay, TheEndWaitKeepsTheChoiceOfAWinAndClearsItAfterALossAtThreeSeconds) {
    struct Case { bool won; };
    for (const Case c : {Case{true}, Case{false}}) {
        Start(kSente);
        CScenarioState::SetNamedFlag(kShogiWinFlag, c.won ? 1 : 0);
        // Flag 350 lies inside the choice range 340 to 370 and stands for the choice as a whole.
        CScenarioState::SetNamedFlag(350, 1);
        match->StartEnding();
        // These updates use up the wait without touching the flag. The one after the loop ends the
        // match, and there the win flag decides whether the choice stays.
        for (int i = 0; i < kEndWaitFrames; ++i) match->Update();
        EXPECT_EQ(CScenarioState::TestNamedFlag(350, 1), 1) << "not before the 181st frame";
        match->Update();
        EXPECT_EQ(match->updatePhase, &CActionShogiTaikyoku::IdlePhase);
        EXPECT_EQ(CScenarioState::TestNamedFlag(350, 1), c.won ? 1 : 0) << c.won;
        delete shogi;
        shogi = nullptr;
        vqd::archive_unmount(mount);
        mount = 0;
    }
    // The fixture's TearDown does not reset this flag, so a test that sets it clears it itself.
    CScenarioState::SetNamedFlag(kShogiWinFlag, 0);
}

// ---- the CPU's thinking step

TEST_F(ShogiMatchPlay, TheCpuPlaysALegalMoveAndHandsTheTurnBack) {
    Start(kGote);
    // Gives the manual clock a step, so that time passes for the search while it thinks.
    plat::os::SetTickClockStep(100);
    const uint32_t before = match->position->Hash();
    ASSERT_TRUE(RunUntil([&] { return match->mover == static_cast<CActionShogiBase*>(input); }, 600));
    EXPECT_NE(match->position->Hash(), before);
    EXPECT_EQ(match->position->Ply(), 1);
    // The newest history entry must carry gote's side bit, which shows that the CPU's piece was
    // moved.
    EXPECT_EQ(match->history[0].piece & kGote, kGote);
    EXPECT_EQ(ShogiCues().Count(kCueSetDown), 1);
    EXPECT_EQ(cpu->gauge, 0);
}

TEST_F(ShogiMatchPlay, AtPly499TheCpuGivesUpNinetyOneFramesAfterItsComment) {
    Start(kGote, MatchBoard(), 499);
    while (cpu->updatePhase != &CActionShogiShikou::ResignWaitPhase) {
        match->Update();
        // Also the way out of the loop: if the match left the turn phase early, the awaited phase
        // might never come.
        ASSERT_EQ(match->updatePhase, &CActionShogiTaikyoku::UpdateTurnPhase);
    }
    int frames = 0;
    // The limit of 200 frames lets a missing banner show up as a wrong count instead of an endless
    // loop.
    while (match->dialog.state != CActionShogiDialog::kResignBanner && frames < 200) {
        match->Update();
        ++frames;
    }
    EXPECT_EQ(frames, 91);
}

TEST_F(ShogiMatchPlay, WithoutAClockTheFirstSliceStartsTheByoyomi) {
    Start(kGote, MatchBoard(), 0, 0.0f);
    plat::os::SetTickClockStep(100);
    // A time limit of 0 starts the match with the clock off.
    EXPECT_EQ(input->clockOn, 0);
    while (cpu->updatePhase != &CActionShogiShikou::SearchPhase) match->Update();
    match->Update();
    // With no main time to spend, the first slice moves straight to the byoyomi: 30 seconds on the
    // clock and a thinking limit of 20 for this move.
    EXPECT_EQ(cpu->byoyomi, 1);
    EXPECT_FLOAT_EQ(cpu->timeLeft, 30.0f);
    EXPECT_EQ(cpu->search->thinkLimit, 20);
}

TEST_F(ShogiMatchPlay, ACpuDropSlidesInFromBesideTheBoard) {
    // The bare kings leave gote one pawn in hand, and 5-5 is empty, so the drop is legal.
    Start(kGote, MatchBoard().Clear().Put(5, 9, 24).Put(5, 1, 40).Hand(33, 1));
    while (cpu->updatePhase != &CActionShogiShikou::SearchPhase) match->Update();
    // The search settled on dropping the pawn on 5-5.
    cpu->search->thinking = 0;
    // A source square of 0 marks a drop from the hand.
    cpu->search->variation[0][0] = SShogiMove{0, uint8_t(SquareOf(5, 5)), 33, 0, 0, 0, 0};
    match->Update();
    ASSERT_EQ(cpu->updatePhase, &CActionShogiShikou::SlidePhase);
    // The first pair is the start of the slide, beside the board, and the second pair is the
    // centre of the target square. A move on the board would have a square for both.
    EXPECT_FLOAT_EQ(cpu->slide[0], -1.1f);
    EXPECT_FLOAT_EQ(cpu->slide[1], 0.32f);
    EXPECT_FLOAT_EQ(cpu->slide[2], SquareX(5.0f));
    EXPECT_FLOAT_EQ(cpu->slide[3], SquareZ(5.0f));
    ASSERT_TRUE(RunUntil([&] { return match->mover == static_cast<CActionShogiBase*>(input); }, 60));
    // The pawn is on the board and gone from the hand, so the drop was made once.
    EXPECT_EQ(match->position->At(SquareOf(5, 5)), 33);
    EXPECT_EQ(match->position->Hand(33), 0);
}

TEST_F(ShogiMatchPlay, AfterEachCpuMoveTheByoyomiRefillsAndMovesLeftStopAtZero) {
    struct Case { int32_t byoyomi; int32_t movesLeft, wantLeft; float wantTime; };
    // In its byoyomi the CPU gets the full 30 seconds back, and on main time it keeps its 12.
    // Moves left go from 2 to 1, stop at 0, and stay at -1 where there is no limit.
    for (const Case c : {Case{1, 2, 1, 30.0f}, Case{1, 0, 0, 30.0f}, Case{0, -1, -1, 12.0f}}) {
        Start(kGote);
        cpu->byoyomi = c.byoyomi;
        cpu->timeLeft = 12.0f;
        match->movesLeft = c.movesLeft;
        cpu->move = SShogiMove{uint8_t(SquareOf(3, 3)), uint8_t(SquareOf(3, 4)), 33, 0, 0, 0, 0};
        // The phase is called directly and follows a move already made, so the move is first
        // played on the position by hand.
        match->position->DoMove(kGote, cpu->move);
        cpu->AfterMovePhase();
        EXPECT_FLOAT_EQ(cpu->timeLeft, c.wantTime) << c.movesLeft;
        EXPECT_EQ(match->movesLeft, c.wantLeft) << c.movesLeft;
        // The move is emptied, so the next turn does not start with the old one.
        EXPECT_EQ(cpu->move.to, 0);
        delete shogi;
        shogi = nullptr;
        vqd::archive_unmount(mount);
        mount = 0;
    }
}

TEST_F(ShogiMatchPlay, TheCpuCommentsOnHowTheScoreMoved) {
    struct Case { int32_t previous, last; const char* text; uint32_t cue; };
    // Each row gives the score before, the score now and the start of the comment expected. A cue
    // of 0 in the last column means that the comment comes without a voice.
    const Case kCases[] = {
        {-200, 900, "\xe3\x81\xaf\xe3\x81\xaf\xe3\x81\xa3", 4},  // ははっ
        {0, 700, "\xe5\x85\xa8\xe9\x83\xa8", 6},                  // 全部
        {0, -1200, "\xe3\x81\x8f\xe3\x81\xa3", 0},                // くっ
        {-400, -1000, "\xe3\x81\x93\xe3\x81\xae", 0},             // この
        {0, -700, "\xe3\x81\x93\xe3\x81\xae", 0},                 // a fall below -500 to -700: この
        {0, -1200 + 300, "\xe3\x81\x93\xe3\x81\xae", 0},          // -900: not yet くっ
    };
    Start(kGote);
    const uint32_t voice = ShogiOpponentSheet() << 16;
    for (const Case& c : kCases) {
        // The list is emptied for each row, so entry 0 is this row's comment and not one left from
        // the row before.
        cpu->balloons->Release();
        cpu->balloons->Init(0);
        ShogiCues().Clear();
        cpu->search->previousScore = c.previous;
        cpu->search->lastScore = c.last;
        cpu->Comment();
        const CSprPopupTextList::Entry& e = cpu->balloons->m_entries[0];
        ASSERT_TRUE(e.active) << c.last;
        // The expected text is a prefix, so what follows it in the balloon is not compared.
        EXPECT_EQ(std::strncmp(e.text, c.text, std::strlen(c.text)), 0) << c.last;
        EXPECT_EQ(e.colour, 0xff323232u);
        if (c.cue != 0) {
            EXPECT_EQ(ShogiCues().Last(), voice | c.cue) << c.last;
        }
        else EXPECT_EQ(ShogiCues().count, 0) << c.last;
    }
    // A quiet move comments only on a seventh of the shared generator's draws.
    int comments = 0;
    for (int i = 0; i < 700; ++i) {
        cpu->balloons->Release();
        cpu->balloons->Init(0);
        cpu->search->previousScore = 0;
        cpu->search->lastScore = 10;
        cpu->Comment();
        if (cpu->balloons->m_entries[0].active) ++comments;
    }
    // A seventh of 700 is 100. The bounds are wide because the generator starts from whatever
    // state earlier code left.
    EXPECT_GT(comments, 40);
    EXPECT_LT(comments, 170);
    // Draw by draw: "う～ん" exactly when the generator's next value is a multiple of 7.
    for (uint32_t seed : {0u, 12345u, 32767u}) {
        // With a known seed the draws can be predicted one by one, which also shows that a quiet
        // move takes exactly one value from the generator.
        g_Random15State = seed;
        uint32_t x = seed;
        int want = 0;
        for (int i = 0; i < 300; ++i) {
            cpu->balloons->Release();
            cpu->balloons->Init(0);
            cpu->search->previousScore = 0;
            cpu->search->lastScore = 10;
            cpu->Comment();
            // The test steps its own copy of the generator, modulo 32768. From seed 32767 the
            // first value is 42, a multiple of 7, so a comment is due. From seed 0 it is 127,
            // which leaves 1, so the CPU stays silent.
            x = (x * 85u + 127u) & 0x7fffu;
            const bool hmm = x % 7u == 0;
            const CSprPopupTextList::Entry& e = cpu->balloons->m_entries[0];
            // Stops at the first difference, because once the two sequences part the later draws
            // say nothing.
            ASSERT_EQ(e.active, hmm) << "seed " << seed << " draw " << i;
            if (hmm) { EXPECT_EQ(std::strncmp(e.text, "\xe3\x81\x86", 3), 0) << "seed " << seed << " draw " << i; }
            want += hmm ? 1 : 0;
        }
        // Guards against a run in which no comment was ever due and the checks above only compared
        // silence.
        EXPECT_GT(want, 0) << seed;
    }
}

// ---- the ends of a match

// The player's mating move: the win flag, the player's mate voice, the pause menu shut, the checkmate
// banner, and after the ending the choice kept.
TEST_F(ShogiMatchPlay, ThePlayersMateWinsTheMatchWithItsFlagCueAndBanner) {
    // The gold on 5-2 will attack the king on 5-1 and each square beside it. The pawn on 5-3
    // protects the gold, so the king cannot take it.
    Start(kSente, MatchBoard().Clear().Put(5, 9, 24).Put(5, 1, 40).Put(5, 3, 17).Put(4, 3, 21));
    auto* pause = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(pause, nullptr);
    // Makes the pause menu count as open, so that the match ending has something to shut.
    pause->m_menuKind = 1;
    CScenarioState::SetNamedFlag(kShogiWinFlag, 0);
    CScenarioState::SetNamedFlag(350, 1);
    PlayerMoves(4, 3, 5, 2);
    ASSERT_EQ(match->position->At(SquareOf(5, 2)), 21);
    ASSERT_TRUE(RunUntil([&] { return match->dialog.state == CActionShogiDialog::kCheckmateBanner; }, 80));
    EXPECT_EQ(CScenarioState::TestNamedFlag(kShogiWinFlag, 1), 1);
    EXPECT_EQ(ShogiCues().Count(Cue(true, 2)), 1);
    // Cue 5 of the first sheet belongs to the CPU's mate and must not sound for the player's.
    EXPECT_EQ(ShogiCues().Count(Cue(false, 5)), 0);
    // The end reasons checked in these tests are 1 for the player's resignation, 3 for the
    // player's mate, 4 for the CPU's mate and 5 for the CPU giving up.
    EXPECT_EQ(match->endReason, 3);
    EXPECT_EQ(pause->m_menuKind, 0);
    // The ending waits 180 frames after the banner, so this limit has to be well above that.
    ASSERT_TRUE(RunUntil([&] { return match->updatePhase == &CActionShogiTaikyoku::IdlePhase; }, 300));
    EXPECT_EQ(CScenarioState::TestNamedFlag(350, 1), 1) << "a win keeps the choice";
    CScenarioState::SetNamedFlag(kShogiWinFlag, 0);
}

// The CPU's mating move: with take-backs left the player is offered one, and refusing it loses the match;
// a file that forbids take-backs goes straight to the checkmate banner with the CPU's mate voice.
TEST_F(ShogiMatchPlay, TheCpusMateOffersATakeBackOnlyWhenTheFileAllowsThem) {
    // The mirror of the player's mate: the gold goes from 4-7 to 5-8 next to the king on 5-9,
    // protected by the pawn on 5-7.
    const MatchBoard board = MatchBoard().Clear().Put(5, 9, 24).Put(5, 1, 40).Put(5, 7, 33).Put(4, 7, 37);
    const SShogiMove mate{uint8_t(SquareOf(4, 7)), uint8_t(SquareOf(5, 8)), 37, 0, 0, 0, 0};
    struct Case { const char* what; const char* takeBack; bool playerMovedFirst; CActionShogiDialog::State shown; };
    // The case table keeps a pointer into this string, so it has to live as long as the table.
    const std::string noTakeBackSjis = zelk_test::bin_sjis("なし");  // as a localised record holds it
    const Case kCases[] = {
        {"take-backs left", kTakeBackText, true, CActionShogiDialog::kMateOffer},
        {"none allowed", kNoTakeBackText, true, CActionShogiDialog::kCheckmateBanner},
        {"none allowed, Shift-JIS", noTakeBackSjis.c_str(), true, CActionShogiDialog::kCheckmateBanner},
        // Nothing of the player's to take back with the mate: the position could not be restored.
        {"the CPU's first move", kTakeBackText, false, CActionShogiDialog::kCheckmateBanner},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        MatchBoard start = board;
        // A spare pawn on 1-7 gives the player a move that does nothing against the mate. Where
        // the CPU moves first it is left out, and the history then holds no player's move to undo.
        if (c.playerMovedFirst) start.Put(1, 7, 17);
        Start(c.playerMovedFirst ? kSente : kGote, start, 0, 300.0f, c.takeBack);
        if (c.playerMovedFirst) {
            PlayerMoves(1, 7, 1, 6);
            ASSERT_EQ(match->mover, static_cast<CActionShogiBase*>(cpu));
        }
        // The player's move has played cues of its own; the counts below are about the mate.
        ShogiCues().Clear();
        CScenarioState::SetNamedFlag(kShogiWinFlag, 0);
        CpuSettlesOn(mate);
        ASSERT_TRUE(RunUntil([&] {
            // Waits for either dialog, so a wrong one is reported by the comparison below and not
            // as a timeout.
            return match->dialog.state == CActionShogiDialog::kMateOffer ||
                   match->dialog.state == CActionShogiDialog::kCheckmateBanner;
        }, 120));
        EXPECT_EQ(match->position->At(SquareOf(5, 8)), 37);
        EXPECT_EQ(match->dialog.state, c.shown);
        EXPECT_EQ(CScenarioState::TestNamedFlag(kShogiWinFlag, 1), 0);
        if (c.shown == CActionShogiDialog::kCheckmateBanner) {
            EXPECT_EQ(ShogiCues().Count(Cue(false, 5)), 1);
            EXPECT_EQ(match->endReason, 4);
        } else {
            EXPECT_EQ(ShogiCues().Count(Cue(false, 5)), 0);
            // While the offer is open the turn already belongs to the player, who has to answer
            // it.
            EXPECT_EQ(match->mover, static_cast<CActionShogiBase*>(input));
            // The player says no: the match is lost by resignation.
            match->dialog.cursor = 1;
            // The press is repeated because the dialog need not take an answer on its first frame.
            // The loop ends as soon as the offer is gone, so the next dialog gets no extra press
            // from it.
            for (int i = 0; i < 30 && match->dialog.state == CActionShogiDialog::kMateOffer; ++i) Decide();
            EXPECT_EQ(match->dialog.state, CActionShogiDialog::kResignBanner);
            EXPECT_EQ(match->endReason, 1);
            EXPECT_EQ(ShogiCues().Count(Cue(true, 3)), 1);
            EXPECT_EQ(CScenarioState::TestNamedFlag(kShogiWinFlag, 1), 0);
        }
        Stop();
    }
}

// Taking the offer after the CPU's mate: the banner, then the mate and the player's move before it are
// undone, one take-back is spent and the player is to move again in the same position as before.
TEST_F(ShogiMatchPlay, AcceptingTheOfferAfterAMateTakesBothMovesBack) {
    Start(kSente, MatchBoard().Clear().Put(5, 9, 24).Put(5, 1, 40).Put(5, 7, 33).Put(4, 7, 37).Put(1, 7, 17));
    // Taken before the player's move, since accepting undoes that move together with the mate.
    const uint32_t before = match->position->Hash();
    const int32_t takeBacks = match->takeBacks;
    // With nothing left to spend no offer would be made, and the wait below would fail for another
    // reason.
    ASSERT_GT(takeBacks, 0);
    PlayerMoves(1, 7, 1, 6);
    ASSERT_EQ(match->mover, static_cast<CActionShogiBase*>(cpu));
    CpuSettlesOn(SShogiMove{uint8_t(SquareOf(4, 7)), uint8_t(SquareOf(5, 8)), 37, 0, 0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return match->dialog.state == CActionShogiDialog::kMateOffer; }, 120));
    EXPECT_EQ(match->dialog.cursor, 0) << "the offer opens on yes";
    // The cursor is left on yes, so pressing decide accepts.
    for (int i = 0; i < 30 && match->dialog.state == CActionShogiDialog::kMateOffer; ++i) Decide();
    EXPECT_EQ(match->dialog.state, CActionShogiDialog::kTakeBackBanner);
    ASSERT_TRUE(RunUntil([&] { return match->updatePhase == &CActionShogiTaikyoku::UpdateTurnPhase; }, 120));
    EXPECT_EQ(match->position->Hash(), before);
    EXPECT_EQ(match->position->At(SquareOf(4, 7)), 37);
    EXPECT_EQ(match->position->At(SquareOf(1, 7)), 17);
    // Two moves are undone for the price of one take-back.
    EXPECT_EQ(match->takeBacks, takeBacks - 1);
    EXPECT_EQ(match->mover, static_cast<CActionShogiBase*>(input));
    EXPECT_EQ(CScenarioState::TestNamedFlag(kShogiWinFlag, 1), 0);
}

// The CPU gives up when its byoyomi runs out during a slice, and when the search's best move is none or one
// the position refuses; out of its main time with no byoyomi yet it only starts the byoyomi.
TEST_F(ShogiMatchPlay, TheCpuResignsOnTimeInItsByoyomiAndWhenItsBestMoveIsRefused) {
    struct Case { const char* what; int32_t byoyomi; float timeLeft; SShogiMove best; bool resigns; };
    // An empty move has target square 0, which the CPU reads as having nothing to play.
    const SShogiMove none{};
    // Gote's gold on 5-2 shields its king from sente's rook on 5-5: moving it away is refused.
    const MatchBoard pinned = MatchBoard().Clear().Put(5, 9, 24).Put(5, 1, 40).Put(5, 2, 37).Put(5, 5, 23);
    // A gold could normally step from 5-2 to 4-3. Here it would open the fifth file from the rook
    // on 5-5 to the king on 5-1.
    const SShogiMove unpin{uint8_t(SquareOf(5, 2)), uint8_t(SquareOf(4, 3)), 37, 0, 0, 0, 0};
    const Case kCases[] = {
        {"byoyomi out", 1, 0.001f, none, true},
        {"main time out", 0, 0.001f, none, false},
        {"no move", 0, 100.0f, none, true},
        {"refused move", 0, 100.0f, unpin, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Start(kGote, c.best.to != 0 ? pinned : MatchBoard());
        plat::os::SetTickClockStep(100);
        CScenarioState::SetNamedFlag(kShogiWinFlag, 0);
        while (cpu->updatePhase != &CActionShogiShikou::SearchPhase) match->Update();
        // Set once the search phase is reached, so the preparation before it cannot change the
        // values and the next slice is the one that meets them.
        cpu->byoyomi = c.byoyomi;
        cpu->timeLeft = c.timeLeft;
        // The rows with 100 seconds test the best move, so their search is ended by hand. In the
        // rows with 0.001 seconds it goes on thinking, and the slice runs out of time.
        const bool settled = c.timeLeft > 1.0f;
        if (settled) {
            cpu->search->thinking = 0;
            cpu->search->variation[0][0] = c.best;
        }
        match->Update();
        EXPECT_EQ(match->dialog.state == CActionShogiDialog::kResignBanner, c.resigns);
        // A CPU that gives up makes the player the winner, so the win flag follows the
        // resignation.
        EXPECT_EQ(CScenarioState::TestNamedFlag(kShogiWinFlag, 1), c.resigns ? 1 : 0);
        if (c.resigns) { EXPECT_EQ(match->endReason, 5); }
        if (!c.resigns) {
            EXPECT_EQ(cpu->byoyomi, 1);
            EXPECT_FLOAT_EQ(cpu->timeLeft, 30.0f);
        }
        EXPECT_EQ(match->position->Ply(), 0) << "no move was made";
        Stop();
    }
    CScenarioState::SetNamedFlag(kShogiWinFlag, 0);
}

// The CPU's book is the file the match names, loaded and handed to its engine; strategies 6 to 8 play
// without one.
TEST_F(ShogiMatchPlay, TheCpuReadsItsBookFromTheFileUnlessItsStrategyHasNone) {
    std::vector<uint8_t> book;
    // A record names the target before the source and is written from sente's side: this one is
    // 2-7 to 2-6. For gote file and rank are each taken from 10, which gives 8-3 to 8-4. The
    // second record, 7-7 to 7-6, becomes 3-3 to 3-4.
    zelk_test::AddBookRecord(book, {{zelk_test::BookSquare(2, 6), zelk_test::BookSquare(2, 7)}});
    zelk_test::AddBookRecord(book, {{zelk_test::BookSquare(7, 6), zelk_test::BookSquare(7, 7)}});
    struct Case { int32_t strategy; bool read; };
    // Strategies 5 and 9 stand directly beside the range without a book, so both of its ends are
    // checked.
    for (const Case c : {Case{1, true}, Case{5, true}, Case{6, false}, Case{7, false}, Case{8, false}, Case{9, true}}) {
        SCOPED_TRACE(c.strategy);
        Start(kGote, MatchBoard(), 0, 300.0f, kTakeBackText, "data/minigame/shogi/gotejoseki.bin", c.strategy,
              {{"gotejoseki.bin", book}});
        EXPECT_EQ(cpu->book != nullptr, c.read);
        // The hand-over step is passed even when there is no book, so this wait holds for every
        // strategy.
        ASSERT_TRUE(RunUntil([&] { return cpu->bookHandedOver != 0; }, 100));
        EXPECT_EQ(cpu->engine->josekiCount, c.read ? 2 : 0);
        if (c.read) {
            ASSERT_NE(cpu->engine->josekiData, nullptr);
            // The engine must see the file's bytes unchanged, both records in their order.
            EXPECT_EQ(std::memcmp(cpu->engine->josekiData, book.data(), book.size()), 0);
            // The first move is the book's: one of the two records, turned onto gote's side.
            while (cpu->updatePhase != &CActionShogiShikou::SearchPhase) match->Update();
            while (cpu->updatePhase == &CActionShogiShikou::SearchPhase) match->Update();
            // Read after the search phase has ended, when the chosen move is stored. Either record
            // is accepted, because the choice between them is not fixed here.
            const SShogiMove& m = cpu->move;
            EXPECT_TRUE((m.from == SquareOf(8, 3) && m.to == SquareOf(8, 4)) ||
                        (m.from == SquareOf(3, 3) && m.to == SquareOf(3, 4)))
                << int(m.from) << "-" << int(m.to);
        }
        Stop();
    }
}

// Move-limited problems have no byoyomi: when the main time is up the player gives up at once, the
// time-up flag is set and the byoyomi is 0; a free game goes on into its byoyomi.
TEST_F(ShogiMatchPlay, TimeUpInAMoveLimitedGameGivesUpAtOnce) {
    struct Case { int32_t limited; bool givesUp; };
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.limited);
        Start(kSente);
        match->movesLimited = c.limited;
        // So little main time is left that two updates are enough to use it up and act on it.
        input->mainTime = 0.01f;
        input->byoyomi = 5.0f;
        ShogiCues().Clear();
        match->Update();
        match->Update();
        EXPECT_EQ(match->dialog.state == CActionShogiDialog::kTimeUpBanner, c.givesUp);
        EXPECT_EQ(input->timeOut, c.givesUp ? 1u : 0u);
        if (c.givesUp) {
            // The 5 seconds set above are dropped, so nothing remains that could keep the game
            // going.
            EXPECT_EQ(input->byoyomi, 0.0f);
            EXPECT_EQ(ShogiCues().Count(Cue(true, 3)), 1);
        } else {
            // The byoyomi has begun to run but lost less than a tenth of a second, so it was
            // neither skipped nor refilled.
            EXPECT_LT(input->byoyomi, 5.0f);
            EXPECT_GT(input->byoyomi, 4.9f);
        }
        Stop();
    }
}

// A lost match clears every choice flag from 340 to 370 and from 382 to 391, ends included, and no flag
// beside those ranges.
TEST_F(ShogiMatchPlay, ALossClearsTheWholeChoiceRangesAndNothingBeside) {
    Start(kSente);
    struct Case { int32_t flag; bool cleared; };
    // Both ends of each range, one flag inside the first, and the direct neighbours 339, 371, 381
    // and 392, which would show a range that is off by one.
    const Case kCases[] = {{339, false}, {340, true}, {355, true}, {370, true}, {371, false},
                           {381, false}, {382, true}, {391, true}, {392, false}};
    for (const Case& c : kCases) CScenarioState::SetNamedFlag(c.flag, 1);
    CScenarioState::SetNamedFlag(kShogiWinFlag, 0);
    match->StartEnding();
    // The comparison is <=, which gives one update more than the wait; the flags are cleared on
    // that last one.
    for (int i = 0; i <= kEndWaitFrames; ++i) match->Update();
    ASSERT_EQ(match->updatePhase, &CActionShogiTaikyoku::IdlePhase);
    for (const Case& c : kCases) EXPECT_EQ(CScenarioState::TestNamedFlag(c.flag, 1), c.cleared ? 0 : 1) << c.flag;
}

// After the player's move the board cursor is hidden until the player is to move again.
TEST_F(ShogiMatchPlay, ThePlayersMoveHidesTheCursor) {
    Start(kSente);
    // The cursor is an object of this layout and cannot be looked up before the layout is built.
    ASSERT_TRUE(RunUntil([&] { return shogi->layout1->IsBuilt(); }));
    // Gives the turn to the player again now that the cursor object exists, so that it is shown.
    match->SetPlayerToMove();
    CSEObj* cursor = shogi->layout1->GetObj(2);
    ASSERT_NE(cursor, nullptr);
    Frame();
    EXPECT_FALSE(cursor->IsHidden());
    PlayerMoves(7, 7, 7, 6);
    ASSERT_EQ(match->mover, static_cast<CActionShogiBase*>(cpu));
    EXPECT_TRUE(cursor->IsHidden());
    // Bit 2 of the object's flags is checked besides the hidden state, since hiding the cursor has
    // to set both.
    EXPECT_NE(cursor->m_flags & 2u, 0u);
}

// ---- the mouse

class ShogiMatchMouse : public ShogiMatchPlay {
protected:
    void SetUp() override {
        // The base goes first. The keyboard and mouse are members of the fixture, so the globals
        // may point at them until TearDown.
        ShogiMatchPlay::SetUp();
        savedKeyboard = g_pInputKeyboard.load();
        savedMouse = g_pInputMouse.load();
        g_pInputKeyboard.store(&keyboard);
        g_pInputMouse.store(&mouse);
        // The pointer is followed while keyboard and mouse are the active device, so this is set
        // on the fixture's own keyboard.
        keyboard.SetActiveDevice(kInputDeviceKeyboardMouse);
    }
    void TearDown() override {
        // The old devices go back before the base is torn down, so nothing there reaches this
        // fixture's devices.
        g_pInputMouse.store(savedMouse);
        g_pInputKeyboard.store(savedKeyboard);
        ShogiMatchPlay::TearDown();
    }
    // The pointer moved onto (x, y) this frame.
    void Point(int32_t x, int32_t y) {
        mouse.m_cursorX = x;
        mouse.m_cursorY = y;
        // A non-zero movement marks the mouse as in use; a new position alone does not move the
        // cursor.
        mouse.m_moveRight = 1.0f;
        match->Update();
    }
    // Screen points inside a board square and a stand cell: columns from file 9, cells 58 x 64, gaps 3.
    static int32_t BoardX(int file) { return 370 + (9 - file) * 61 + 20; }
    // Cell and gap make a pitch of 61 by 67, and the extra 20 puts the point inside the cell.
    // Square 3-6 gives x = 370 + 6 * 61 + 20 = 756 and y = 64 + 5 * 67 + 20 = 419.
    static int32_t BoardY(int rank) { return 64 + (rank - 1) * 67 + 20; }
    // Three cells to a row: cell 4 is column 1 of row 1, so the point is (964 + 61 + 20, 453 + 67
    // + 20) = (1045, 540).
    static int32_t StandX(int cell) { return 964 + (cell % 3) * 61 + 20; }
    static int32_t StandY(int cell) { return 453 + (cell / 3) * 67 + 20; }
    InputKeyboard keyboard{0};
    InputMouse mouse;
    InputKeyboard* savedKeyboard = nullptr;
    InputMouse* savedMouse = nullptr;
};

TEST_F(ShogiMatchMouse, ThePointerMovesTheCursorOverTheBoardAndTheStand) {
    using C = CActionShogiController;
    enum Where { kOnBoard, kOnStand };
    struct Case {
        const char* what;
        Where from;
        float fromX, fromZ;
        int32_t x, y;
        C::Step step;
        float wantX, wantZ;
    };
    // A point in the gap between two cells still enters the stand, at cell 0. Leaving the stand
    // does not jump to the square under the pointer: the cursor goes to file 1 beside the row it
    // left, so cell 5 in row 1 leads to rank 8 and cell 1 in row 0 to rank 7.
    const Case kCases[] = {
        {"board square 3-6", kOnBoard, 5, 5, BoardX(3), BoardY(6), &C::StepBoard, 3, 6},
        {"board square 9-1", kOnBoard, 5, 5, BoardX(9), BoardY(1), &C::StepBoard, 9, 1},
        {"board square 1-9", kOnBoard, 5, 5, BoardX(1), BoardY(9), &C::StepBoard, 1, 9},
        {"board to stand cell 4", kOnBoard, 5, 5, StandX(4), StandY(4), &C::StepStand, -4, 5},
        {"board to the stand between cells", kOnBoard, 5, 5, 964 + 59, 460, &C::StepStand, 0, 5},
        {"stand cell 2 to 7", kOnStand, -2, 5, StandX(7), StandY(7), &C::StepStand, -7, 5},
        {"stand cell 5 off the stand", kOnStand, -5, 5, BoardX(4), BoardY(4), &C::StepBoard, 1, 8},
        {"stand cell 1 off the stand", kOnStand, -1, 5, BoardX(4), BoardY(4), &C::StepBoard, 1, 7},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Start(kSente);
        input->updateStep = c.from == kOnBoard ? &C::StepBoard : &C::StepStand;
        input->cursorX = c.fromX;
        input->cursorZ = c.fromZ;
        ShogiCues().Clear();
        Point(c.x, c.y);
        EXPECT_TRUE(InStep(c.step));
        EXPECT_FLOAT_EQ(input->cursorX, c.wantX);
        EXPECT_FLOAT_EQ(input->cursorZ, c.wantZ);
        // One cue for each jump, however far the cursor went.
        EXPECT_EQ(ShogiCues().Count(kCueCursorMove), 1);
        Stop();
    }
}

// A piece picked up follows the pointer over the board, and a pointer left lying still does not move it.
TEST_F(ShogiMatchMouse, AHeldPieceFollowsThePointerOnlyWhileTheMouseIsInUse) {
    Start(kSente);
    Cursor(7, 7);
    Decide();
    ASSERT_TRUE(InStep(&CActionShogiController::StepMoveTarget));
    Point(BoardX(7), BoardY(6));
    EXPECT_FLOAT_EQ(input->cursorX, 7.0f);
    EXPECT_FLOAT_EQ(input->cursorZ, 6.0f);
    // The pointer's position changes to 2-2 but no movement is reported, as when the player has
    // gone over to the pad.
    mouse.m_moveRight = 0.0f;
    mouse.m_cursorX = BoardX(2);
    mouse.m_cursorY = BoardY(2);
    match->Update();
    EXPECT_FLOAT_EQ(input->cursorX, 7.0f);
    EXPECT_FLOAT_EQ(input->cursorZ, 6.0f);
}


// ---- the cursor on the screen

// A layout whose object 2 carries the cursor's node (number 1 under top-level sibling 0).
class ShogiMatchCursor : public ShogiMatchPlay {
protected:
    zelk_test::CsbProjectSpec Layout1Spec() const override {
        // The plain layout is kept and only object 2 is replaced, so the rest of the match finds
        // the objects it expects.
        zelk_test::CsbProjectSpec layout = zelk_test::simple_csb(12);
        layout.objects[2] = zelk_test::csb_tree({1});
        return layout;
    }
};

// The board cursor sits at (934 - 61 x, 65 z + 25), the stand cursor at (995 + 61 column, 480 + 65 row);
// while the minigame pause screen is up the cursor is put far off screen, (934 - 1000 x, 1000 z + 25).
TEST_F(ShogiMatchCursor, TheCursorNodeFollowsTheCursorAndLeavesTheScreenUnderThePause) {
    Start(kSente);
    ASSERT_TRUE(RunUntil([&] { return shogi->layout1->IsBuilt(); }));
    CSEObj* cursor = shogi->layout1->GetObj(2);
    ASSERT_NE(cursor, nullptr);
    // Without the node the loop below would read through a null pointer, so the test stops here.
    ASSERT_NE(cursor->FindNode(0x20001), nullptr);
    using C = CActionShogiController;
    struct Case { const char* what; bool stand, paused; float x, z; float wantX, wantY; };
    // The stand row for cell 5 is column 2 of row 1: 995 + 122 = 1117 and 480 + 65 = 545. Under
    // the pause the stand uses the board's formula with the negated cell as x, so cell 5 lands at
    // 934 + 5000 = 5934.
    const Case kCases[] = {
        {"board 3-4", false, false, 3, 4, 934 - 61 * 3, 65 * 4 + 25},
        {"board 9-9", false, false, 9, 9, 934 - 61 * 9, 65 * 9 + 25},
        {"stand cell 0", true, false, 0, 5, 995, 480},
        {"stand cell 5", true, false, -5, 5, 995 + 61 * 2, 480 + 65},
        {"stand cell 7", true, false, -7, 5, 995 + 61, 480 + 65 * 2},
        {"board 3-4 under the pause", false, true, 3, 4, 934 - 1000 * 3, 1000 * 4 + 25},
        {"stand cell 5 under the pause", true, true, -5, 5, 934 + 1000 * 5, 1000 * 5 + 25},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The pause screen is created once and stays for the rest of the loop, so the paused rows
        // have to be the last in the table.
        if (c.paused && GetActionById(kPauseRootMinigameId) == nullptr) {
            ASSERT_NE(CreateAction(kPauseRootMinigameId, nullptr), nullptr);
        }
        match->SetPlayerToMove();
        // The input step and the draw step are set as a pair; with the board's drawing on a stand
        // position, x would be read as a file.
        input->updateStep = c.stand ? &C::StepStand : &C::StepBoard;
        input->drawStep = c.stand ? &C::DrawStandCursor : &C::DrawBoardCursor;
        input->cursorX = c.x;
        input->cursorZ = c.z;
        Frame();
        // Looked up again after the frame, so that the offsets are those just drawn.
        const CSENodeRecord* node = cursor->FindNode(0x20001);
        EXPECT_FLOAT_EQ(node->offsetX, c.wantX);
        EXPECT_FLOAT_EQ(node->offsetY, c.wantY);
        // Under the pause the position alone matters: the cursor is moved out of view, and whether
        // it is also hidden is not checked.
        if (!c.paused) {
            EXPECT_FALSE(cursor->IsHidden());
            EXPECT_EQ(cursor->m_priority, 0x8000);
        }
    }
}

}  // namespace
