// A match played through the manager: the player's input on the board and the stand, the match's turns,
// dialogs, take-backs, countdown and ending, and the CPU's thinking step under the manual tick clock.
#include "tests/src/minigame/16Shogi/shogi_flow_fixture.h"

#include <cstring>
#include <vector>

#include "engine/input/input_keyboard.h"
#include "platform/os/tick_clock.h"
#include "platform/window/control.h"
#include "src/minigame/16Shogi/shogi_cues.h"
#include "src/cse/sprite_window.h"
#include "src/mission/mission_flags.h"
#include "src/util/pad_vibration.h"

using namespace mng_shogi;
using shogi_test::ShogiFlow;

namespace {

struct MatchBoard {
    uint8_t diagram[kDiagramBytes] = {};
    uint8_t hands[kHandBytes] = {};
    MatchBoard() { std::memcpy(diagram, kInitialDiagram, kDiagramBytes); }
    MatchBoard& Clear() {
        std::memset(diagram, 0, sizeof(diagram));
        return *this;
    }
    MatchBoard& Put(int file, int rank, uint8_t code) {
        diagram[(rank - 1) * 9 + (9 - file)] = code;
        return *this;
    }
    MatchBoard& Hand(int code, int count) {
        hands[code] = uint8_t(count);
        return *this;
    }
};


class ShogiMatchPlay : public ShogiFlow {
protected:
    void SetUp() override {
        ShogiFlow::SetUp();
        plat::os::SetManualTickClock(true, 5000000, 0);
        ShogiCues().Clear();
    }
    void TearDown() override {
        std::memset(Tables().hashHistory, 0, sizeof(Tables().hashHistory));
        std::memset(Tables().checkHistory, 0, sizeof(Tables().checkHistory));
        plat::os::SetManualTickClock(false);
        ShogiFlow::TearDown();
    }
    // A manager whose match starts at once, the player or the CPU to move, on `board` at `ply`.
    void Start(int32_t firstSide, const MatchBoard& board = MatchBoard(), int16_t ply = 0, float time = 300.0f,
               const char* takeBack = kTakeBackText) {
        MountFiles({});
        shogi = new CActionShogiManager;
        match = shogi->match;
        match->position->Setup(ply, board.diagram, board.hands);
        SetRecordText(match->record, kRecordTakeBackText, takeBack);
        match->timeLimit = time;
        match->StartMatch("", firstSide, shogi->listener);
        shogi->current = match;
        input = &match->controller;
        cpu = &match->thinking;
    }
    void Press(uint32_t mask) { Frame(mask); }
    void Decide() { Frame(1u << ConfirmButtonIndex); }
    void Cursor(int file, int rank) {
        input->cursorX = float(file);
        input->cursorZ = float(rank);
    }
    // Picks the piece on (f, r) up and puts it on (tf, tr) with the pad: the cursor is set, then moved.
    void PlayerMoves(int f, int r, int tf, int tr) {
        Cursor(f, r);
        Decide();
        Cursor(tf, tr);
        Decide();
        Frame();
    }
    bool InStep(CActionShogiController::Step s) const { return input->updateStep == s; }

    CActionShogiTaikyoku* match = nullptr;
    CActionShogiController* input = nullptr;
    CActionShogiShikou* cpu = nullptr;
};

// ---- the player's input

TEST_F(ShogiMatchPlay, DecideOnAnEmptySquareDoesNothingAndPlaysNoCue) {
    Start(kSente);
    Cursor(5, 5);
    const int32_t before = ShogiCues().count;
    Decide();
    EXPECT_TRUE(InStep(&CActionShogiController::StepBoard));
    EXPECT_EQ(ShogiCues().count, before);
    EXPECT_EQ(input->heldPiece, 0);
}

TEST_F(ShogiMatchPlay, ACpuPieceCanBePickedUpButEveryTargetIsRefused) {
    Start(kSente);
    const uint32_t hash = match->position->Hash();
    Cursor(5, 3);
    Decide();
    EXPECT_TRUE(InStep(&CActionShogiController::StepMoveTarget));
    EXPECT_EQ(input->heldPiece, 33);
    EXPECT_EQ(ShogiCues().Last(), kCuePickUp);
    for (int rank : {4, 2}) {
        Cursor(5, rank);
        Decide();
        EXPECT_EQ(ShogiCues().Last(), kCueRefuse) << rank;
        EXPECT_TRUE(InStep(&CActionShogiController::StepMoveTarget)) << rank;
    }
    EXPECT_EQ(match->position->Hash(), hash);
}

TEST_F(ShogiMatchPlay, LeavingTheBoardToTheRightEntersTheStandRowBeside) {
    struct Case { int rank; int cell; };
    Start(kSente);
    for (const Case c : {Case{4, 0}, Case{1, 0}, Case{7, 0}, Case{8, 3}, Case{9, 6}}) {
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
    for (const Case c : {Case{0, 17}, Case{1, 23}, Case{2, 0}}) {
        Start(kSente, MatchBoard().Clear().Put(5, 9, 24).Put(5, 1, 40).Hand(17, 2).Hand(23, 1));
        input->updateStep = &CActionShogiController::StepStand;
        input->cursorX = -float(c.cell);
        input->cursorZ = 5.0f;
        Decide();
        EXPECT_EQ(input->heldPiece, c.piece) << c.cell;
        EXPECT_EQ(InStep(&CActionShogiController::StepDropTarget), c.piece != 0) << c.cell;
        if (c.piece != 0) EXPECT_GT(input->targetCount, 0) << c.cell;
        delete shogi;
        shogi = nullptr;
        vqd::archive_unmount(mount);
        mount = 0;
    }
}

TEST_F(ShogiMatchPlay, AMoveThatRepeatsAPositionTheFourthTimeIsTakenBack) {
    Start(kSente, MatchBoard(), 6);
    // The position after 7-7 to 7-6 already stood three times, two, four and six plies earlier.
    CKyokumen probe = *match->position;
    const SShogiMove m{uint8_t(SquareOf(7, 7)), uint8_t(SquareOf(7, 6)), 17, 0, 0, 0, 0};
    probe.DoMove(kSente, m);
    for (int k : {1, 3, 5}) Tables().hashHistory[k] = int32_t(probe.Hash());
    const uint32_t before = match->position->Hash();
    PlayerMoves(7, 7, 7, 6);
    EXPECT_EQ(match->position->Hash(), before);
    EXPECT_EQ(match->position->At(SquareOf(7, 7)), 17);
    EXPECT_EQ(ShogiCues().Last(), kCueRefuse);
    EXPECT_TRUE(InStep(&CActionShogiController::StepBoard));
    EXPECT_EQ(match->mover, static_cast<CActionShogiBase*>(input)) << "the player stays to move";
    // Without the earlier positions the same move is played and the turn goes to the CPU.
    for (int k : {1, 3, 5}) Tables().hashHistory[k] = 0;
    PlayerMoves(7, 7, 7, 6);
    EXPECT_EQ(match->position->At(SquareOf(7, 6)), 17);
    EXPECT_EQ(match->mover, static_cast<CActionShogiBase*>(cpu));
    EXPECT_EQ(match->history[0].to, SquareOf(7, 6));
    EXPECT_EQ(ShogiCues().Count(kCueSetDown), 1);
}

TEST_F(ShogiMatchPlay, MovesLeftCountDownPerMoveAndTheByoyomiRefillsOnlyWithoutALimit) {
    struct Case { int32_t limited, movesLeft, wantLeft; bool refilled; };
    for (const Case c : {Case{1, 3, 2, false}, Case{0, -1, -1, true}, Case{1, 0, 0, false}}) {
        Start(kSente);
        match->movesLimited = c.limited;
        match->movesLeft = c.movesLeft;
        input->byoyomi = 5.0f;
        PlayerMoves(7, 7, 7, 6);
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
    EXPECT_EQ(match->position->At(SquareOf(2, 1)), 25);
    match->SetPlayerToMove();
    Cursor(4, 4);
    Decide();
    Cursor(4, 3);
    Decide();
    EXPECT_EQ(match->updatePhase, &CActionShogiTaikyoku::UpdateDialogPhase);
    EXPECT_EQ(match->dialog.state, CActionShogiDialog::kPromotionQuestion);
    EXPECT_EQ(match->dialog.cursor, 0);
}

TEST_F(ShogiMatchPlay, AHeldArrowKeyMovesAtOnceThenRepeatsEveryTwoFramesFromFrame32) {
    Start(kSente);
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    keyboard.SetActiveDevice(kInputDeviceKeyboardMouse);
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
    EXPECT_EQ(moves[0], 1);
    EXPECT_EQ(moves[1], 32);
    EXPECT_EQ(moves[2], 34);
    EXPECT_EQ(moves[3], 36);
}

TEST_F(ShogiMatchPlay, ACheckIsAnnouncedAndThePlayResumesAfterTheBanner) {
    // The player's rook moves onto the open fifth file below gote's king.
    Start(kSente, MatchBoard().Clear().Put(9, 9, 24).Put(5, 1, 40).Put(1, 1, 34).Put(2, 5, 23));
    Brix::reset_pad_vibration();
    PlayerMoves(2, 5, 5, 5);
    ASSERT_EQ(match->position->At(SquareOf(5, 5)), 23);
    EXPECT_EQ(match->dialog.state, CActionShogiDialog::kCheckBanner);
    EXPECT_EQ(ShogiCues().Last(), 0x940007u);
    uint32_t a = 0, b = 0;
    ShogiProtagonistSheets(match->protagonist, &a, &b);
    EXPECT_EQ(ShogiCues().Count((b << 16) + 1), 1);
    EXPECT_EQ(Brix::vibration_state.slots[0].state, 6) << "the player's check shakes the pad with pattern 6";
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
    match->PushHistory(SShogiMove{uint8_t(SquareOf(7, 7)), uint8_t(SquareOf(7, 6)), 17, 0, 0, 0, 0});
    match->PushHistory(SShogiMove{uint8_t(SquareOf(3, 3)), uint8_t(SquareOf(3, 4)), 33, 0, 0, 0, 0});
    Frame(kPadTakeBack);
    EXPECT_EQ(match->updatePhase, &CActionShogiTaikyoku::UpdateTurnPhase) << "the Square button does nothing";
}

TEST_F(ShogiMatchPlay, ATakeBackUndoesTheLastTwoMovesAndKeepsFourHistoryEntries) {
    struct Case { int32_t limited; int32_t takeBacksAfter; };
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
            match->position->DoMove(i % 2 == 0 ? kSente : kGote, moves[i]);
            match->PushHistory(moves[i]);
            if (i == 3) hashAfterFour = match->position->Hash();
        }
        input->byoyomi = 3.0f;
        Frame(kPadTakeBack);
        ASSERT_EQ(match->dialog.state, CActionShogiDialog::kTakeBackQuestion);
        EXPECT_EQ(match->dialog.cursor, 1) << "opened on no";
        match->StartTakeBack();
        ASSERT_TRUE(RunUntil([&] { return match->updatePhase == &CActionShogiTaikyoku::UpdateTurnPhase; }, 60));
        EXPECT_EQ(match->position->Hash(), hashAfterFour);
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
    input->mainTime = 0.0f;
    input->byoyomi = 12.0f;
    while (match->updatePhase == &CActionShogiTaikyoku::UpdateTurnPhase) match->Update();
    for (uint32_t cue = 0x94000E; cue <= 0x940017; ++cue) EXPECT_EQ(ShogiCues().Count(cue), 1) << std::hex << cue;
    EXPECT_EQ(match->countdownVoice, 0);
    EXPECT_EQ(match->dialog.state, CActionShogiDialog::kTimeUpBanner) << "the player ran out of time";
    // The next byoyomi period above 11 seconds arms it again.
    match->ResumeTurn();
    input->byoyomi = kPlayerByoyomi;
    match->Update();
    EXPECT_EQ(match->countdownVoice, 1);
}

TEST_F(ShogiMatchPlay, EndingFromThePauseMenuIsATimeUpThatClearsTheChoice) {
    Start(kSente);
    CScenarioState::SetNamedFlag(345, 1);
    CScenarioState::SetNamedFlag(385, 1);
    auto* pause = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(pause, nullptr);
    Frame();
    pause->m_quitRequest = 1;
    Frame();
    uint32_t a = 0, b = 0;
    ShogiProtagonistSheets(match->protagonist, &a, &b);
    EXPECT_EQ(ShogiCues().Count((b << 16) + 3), 1);
    EXPECT_EQ(match->dialog.state, CActionShogiDialog::kTimeUpBanner);
    EXPECT_EQ(match->watchPhase, &CActionShogiTaikyoku::IdlePhase);
    EXPECT_EQ(CScenarioState::TestNamedFlag(345, 1), 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(385, 1), 0);
}

TEST_F(ShogiMatchPlay, ACpuResignationSpeaksByThePlyParityAndWins) {
    struct Case { int16_t ply; uint32_t cue; };
    for (const Case c : {Case{7, 3}, Case{8, 2}}) {
        Start(kGote, MatchBoard(), c.ply);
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
        CScenarioState::SetNamedFlag(350, 1);
        match->StartEnding();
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
    CScenarioState::SetNamedFlag(kShogiWinFlag, 0);
}

// ---- the CPU's thinking step

TEST_F(ShogiMatchPlay, TheCpuPlaysALegalMoveAndHandsTheTurnBack) {
    Start(kGote);
    plat::os::SetTickClockStep(100);
    const uint32_t before = match->position->Hash();
    ASSERT_TRUE(RunUntil([&] { return match->mover == static_cast<CActionShogiBase*>(input); }, 600));
    EXPECT_NE(match->position->Hash(), before);
    EXPECT_EQ(match->position->Ply(), 1);
    EXPECT_EQ(match->history[0].piece & kGote, kGote);
    EXPECT_EQ(ShogiCues().Count(kCueSetDown), 1);
    EXPECT_EQ(cpu->gauge, 0);
}

TEST_F(ShogiMatchPlay, AtPly499TheCpuGivesUpNinetyOneFramesAfterItsComment) {
    Start(kGote, MatchBoard(), 499);
    while (cpu->updatePhase != &CActionShogiShikou::ResignWaitPhase) {
        match->Update();
        ASSERT_EQ(match->updatePhase, &CActionShogiTaikyoku::UpdateTurnPhase);
    }
    int frames = 0;
    while (match->dialog.state != CActionShogiDialog::kResignBanner && frames < 200) {
        match->Update();
        ++frames;
    }
    EXPECT_EQ(frames, 91);
}

TEST_F(ShogiMatchPlay, WithoutAClockTheFirstSliceStartsTheByoyomi) {
    Start(kGote, MatchBoard(), 0, 0.0f);
    plat::os::SetTickClockStep(100);
    EXPECT_EQ(input->clockOn, 0);
    while (cpu->updatePhase != &CActionShogiShikou::SearchPhase) match->Update();
    match->Update();
    EXPECT_EQ(cpu->byoyomi, 1);
    EXPECT_FLOAT_EQ(cpu->timeLeft, 30.0f);
    EXPECT_EQ(cpu->search->thinkLimit, 20);
}

TEST_F(ShogiMatchPlay, ACpuDropSlidesInFromBesideTheBoard) {
    Start(kGote, MatchBoard().Clear().Put(5, 9, 24).Put(5, 1, 40).Hand(33, 1));
    while (cpu->updatePhase != &CActionShogiShikou::SearchPhase) match->Update();
    // The search settled on dropping the pawn on 5-5.
    cpu->search->thinking = 0;
    cpu->search->variation[0][0] = SShogiMove{0, uint8_t(SquareOf(5, 5)), 33, 0, 0, 0, 0};
    match->Update();
    ASSERT_EQ(cpu->updatePhase, &CActionShogiShikou::SlidePhase);
    EXPECT_FLOAT_EQ(cpu->slide[0], -1.1f);
    EXPECT_FLOAT_EQ(cpu->slide[1], 0.32f);
    EXPECT_FLOAT_EQ(cpu->slide[2], SquareX(5.0f));
    EXPECT_FLOAT_EQ(cpu->slide[3], SquareZ(5.0f));
    ASSERT_TRUE(RunUntil([&] { return match->mover == static_cast<CActionShogiBase*>(input); }, 60));
    EXPECT_EQ(match->position->At(SquareOf(5, 5)), 33);
    EXPECT_EQ(match->position->Hand(33), 0);
}

TEST_F(ShogiMatchPlay, AfterEachCpuMoveTheByoyomiRefillsAndMovesLeftStopAtZero) {
    struct Case { int32_t byoyomi; int32_t movesLeft, wantLeft; float wantTime; };
    for (const Case c : {Case{1, 2, 1, 30.0f}, Case{1, 0, 0, 30.0f}, Case{0, -1, -1, 12.0f}}) {
        Start(kGote);
        cpu->byoyomi = c.byoyomi;
        cpu->timeLeft = 12.0f;
        match->movesLeft = c.movesLeft;
        cpu->move = SShogiMove{uint8_t(SquareOf(3, 3)), uint8_t(SquareOf(3, 4)), 33, 0, 0, 0, 0};
        match->position->DoMove(kGote, cpu->move);
        cpu->AfterMovePhase();
        EXPECT_FLOAT_EQ(cpu->timeLeft, c.wantTime) << c.movesLeft;
        EXPECT_EQ(match->movesLeft, c.wantLeft) << c.movesLeft;
        EXPECT_EQ(cpu->move.to, 0);
        delete shogi;
        shogi = nullptr;
        vqd::archive_unmount(mount);
        mount = 0;
    }
}

TEST_F(ShogiMatchPlay, TheCpuCommentsOnHowTheScoreMoved) {
    struct Case { int32_t previous, last; const char* text; uint32_t cue; };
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
        cpu->balloons->Release();
        cpu->balloons->Init(0);
        ShogiCues().Clear();
        cpu->search->previousScore = c.previous;
        cpu->search->lastScore = c.last;
        cpu->Comment();
        const CSprPopupTextList::Entry& e = cpu->balloons->m_entries[0];
        ASSERT_TRUE(e.active) << c.last;
        EXPECT_EQ(std::strncmp(e.text, c.text, std::strlen(c.text)), 0) << c.last;
        EXPECT_EQ(e.colour, 0xff323232u);
        if (c.cue != 0) EXPECT_EQ(ShogiCues().Last(), voice | c.cue) << c.last;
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
    EXPECT_GT(comments, 40);
    EXPECT_LT(comments, 170);
}

}  // namespace
