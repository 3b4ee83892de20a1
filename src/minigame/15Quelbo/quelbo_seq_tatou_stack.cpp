/*
 * Runs a question in which two contestants each choose a set of answers and the larger faultless
 * set wins. OnQuestionSet resets the state, Begin starts the step machine, and a step that does
 * not call Go runs again on the next frame. ReadInput and SelectForCpu fill Selected and SelCount,
 * with index 0 for the player and 1 for the opponent; StepBuild orders them into StackRight, which
 * StepReveal walks row by row. AllRightCount reads Selected again for the verdict, the bonus and
 * the statistics, so Selected has to stay unchanged until StepLeave has run.
 */
#include "src/minigame/15Quelbo/quelbo_seq_tatou_stack.h"

#include "port/button_assignment.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_camera.h"
#include "src/minigame/15Quelbo/quelbo_common_2d.h"
#include "src/minigame/15Quelbo/quelbo_main_timer_2d.h"
#include "src/minigame/15Quelbo/quelbo_player_base.h"
#include "src/minigame/15Quelbo/quelbo_quiz_result_2d.h"
#include "src/minigame/15Quelbo/quelbo_score.h"
#include "src/minigame/15Quelbo/quelbo_tatou_stack_2d.h"
#include "src/sixaxis_slot.h"

namespace mng_quelbo {

namespace stack_seq_local {

constexpr uint32_t kDecideMask = 0x8u;
// Added on top of the question's points, to each contestant whose faultless selection is as large
// as RightCount, so both can earn it, even on a draw.
constexpr int32_t kPerfectBonus = 5;

// One opponent level: perfect is the percentage of games with every right candidate, lowest to
// highest the inclusive range of right picks otherwise, and extra the threshold for adding one
// wrong pick.
struct CpuRow {
    int32_t perfect, extra, lowest, highest;
};
constexpr CpuRow kCpuRows[5] = {{0, 70, 0, 2}, {0, 60, 0, 3}, {1, 50, 1, 4}, {5, 30, 3, 6}, {10, 10, 4, 7}};

CQuizResult2D* StackResult() { return g_pQuelbo2D != nullptr ? g_pQuelbo2D->QuizResult : nullptr; }
CQuizCommon2D* StackCommon() { return g_pQuelbo2D != nullptr ? g_pQuelbo2D->Common : nullptr; }
int32_t StackPoints() { return g_pQuelboApp != nullptr ? g_pQuelboApp->PointsRight : 0; }
PadButtonState* StackPad(int32_t i) { return g_pQuelboApp != nullptr ? g_pQuelboApp->GetPadState(i) : nullptr; }
void StackMotion(int32_t i, int32_t motion, int32_t b) {
    if (CPlayerBase* p = QuizPlayer(i)) p->PlayMotion(motion, 0, b, 0);
}

}  // namespace stack_seq_local

using namespace stack_seq_local;

CQuestionSeqTatouStack::CQuestionSeqTatouStack() {
    Steps.owner = this;
    Drawer = new CQuestionDrawBase;
    Drawer->Speed = 10000.0f;
    Screen = new CTatouStack2D;
}

CQuestionSeqTatouStack::~CQuestionSeqTatouStack() { delete Screen; }

// Latches: once the screen has reported ready it is not asked again. UpdateSteps and DrawSequence
// do nothing before that, which is why the steps use Screen without a null check.
bool CQuestionSeqTatouStack::IsReady() {
    if (Ready == 0 && Screen != nullptr && Screen->IsReady()) Ready = 1;
    return Ready != 0;
}

void CQuestionSeqTatouStack::UpdateSteps() {
    if (Ready == 0) return;
    // The flow runs before the screen, so what a step starts on the screen is already picked up by
    // the screen's own update in the same frame.
    Steps.Run();
    Screen->UpdateSteps();
}

void CQuestionSeqTatouStack::DrawSequence() {
    if (Ready != 0) Screen->DrawTexts();
}

bool CQuestionSeqTatouStack::IsRight(int32_t candidate) const {
    return Question != nullptr && candidate >= 0 && candidate < Question->AnswerCount &&
           Question->Answers[candidate].IsCorrect();
}

// The 0 for a row outside the array matters to StepReveal: a contestant with all ten candidates
// selected is asked for row 10, and that 0 ends the run.
uint8_t CQuestionSeqTatouStack::StackRow(int32_t i, int32_t row) const {
    return row >= 0 && row < kStackCandidates ? StackRight[i & 1][row] : 0;
}

// Clears everything one question leaves behind, including StackRight, whose unused rows must read
// 0. Cursor is left alone, so the finger starts on the slot where it last stood.
void CQuestionSeqTatouStack::OnQuestionSet() {
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t k = 0; k < kStackCandidates; ++k) Selected[i][k] = StackRight[i][k] = 0;
    Revealed[0] = Revealed[1] = 0;
    Alive[0] = Alive[1] = 1;
    Decided = 0;
    CandidateCount = kStackCandidates;
    InputSide = 0;
    // The draw comes first so the sequence of draws does not depend on the question.
    RightCount = 5 + int32_t(QuelboRandom() % 3u);
    if (Question != nullptr) {
        Question->ShuffleAnswers();
        Question->SelectAnswers(kStackCandidates, RightCount, 1, 0);
        int32_t placed = 0;
        for (int32_t k = 0; k < kStackCandidates; ++k) placed += IsRight(k) ? 1 : 0;
        // RightCount follows what the question really supplied: a draw of 7 with 6 right answers
        // placed becomes 6. Otherwise no selection could equal it and the bonus would be out of
        // reach.
        if (placed < RightCount) RightCount = placed;
    } else {
        RightCount = 0;
    }
    if (Screen != nullptr) {
        Screen->ClearAnswerTexts();
        Screen->SetAnswerCount(kStackCandidates);
        for (int32_t k = 0; k < kStackCandidates; ++k)
            Screen->SetAnswerText(k, Question != nullptr && k < Question->AnswerCount ? Question->Answers[k].GetText()
                                                                                     : nullptr);
        Screen->PlaceResults();
    }
    TimerRunning = 0;
    TimerTotal = TimerFrames = QuelboFrames(11.0f);
    SetTimerState(1, 0);
    SelCount[0] = SelCount[1] = 0;
    Outcome = 2;
}

void CQuestionSeqTatouStack::Begin() { Steps.Go(&CQuestionSeqTatouStack::StepEnter); }

void CQuestionSeqTatouStack::StepEnter() {
    Screen->EnterAnswers();
    Screen->ShowBidCounter(0);
    Screen->PointAt(&FingerPointer::JumpTo, Cursor);
    if (Drawer != nullptr) Drawer->Start();
    if (CQuizCommon2D* common = StackCommon()) common->ShowPoints(StackPoints());
    Steps.Go(&CQuestionSeqTatouStack::StepStart);
}

void CQuestionSeqTatouStack::StepStart() {
    // The countdown starts here, after the answers have entered, and StepStacks stops it.
    TimerRunning = 1;
    if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotCloseUp(0);
    StackMotion(0, 35, 1);
    Steps.Go(&CQuestionSeqTatouStack::StepSelect);
}

// Handles one press per frame, with the decide button before confirm and confirm before the
// directions. A frame with a confirm press therefore does not move the cursor.
void CQuestionSeqTatouStack::ReadInput() {
    PadButtonState* pad = StackPad(InputSide);
    if (pad == nullptr) return;
    if (PadTestButtons(pad, kDecideMask) != 0) {
        // An empty selection cannot be decided by button and just gets a cue; it can still come
        // about when the time runs out.
        if (SelCount[0] == 0) {
            PlayQuelboCue(858, 44);
        } else {
            Decided = 1;
            Screen->PressDecideButton();
        }
        return;
    }
    if (PadTestButtons(pad, 1u << (ConfirmButtonIndex & 31)) == 0) {
        const uint32_t t = pad->pressed;
        // Candidates lie in two columns, even numbers left and odd right, so left and right change
        // the lowest bit and up and down change the number by 2. From 8, down would give 10, which
        // is not below the count of 10, so the cursor stays.
        if ((t & kPadMenuRight) != 0) Cursor |= 1;
        if ((t & kPadMenuLeft) != 0) Cursor &= ~1;
        if ((t & kPadMenuUp) != 0 && Cursor > 1) Cursor -= 2;
        if ((t & kPadMenuDown) != 0 && Cursor + 2 < CandidateCount) Cursor += 2;
        Screen->PointAt(&FingerPointer::MoveTo, Cursor);
        return;
    }
    const int32_t c = Cursor;
    if (c < 0 || c >= kStackCandidates) return;
    // Confirm toggles the candidate. The decide button opens with the first selection and closes
    // when the last one is taken back, so it follows SelCount[0].
    if (Selected[0][c] == 0) {
        Selected[0][c] = 1;
        ++SelCount[0];
        Screen->SetBidCount(0, SelCount[0]);
        Screen->SelectSlot(c);
        if (SelCount[0] == 1) Screen->OpenDecideButton();
    } else if (SelCount[0] > 0) {
        Selected[0][c] = 0;
        --SelCount[0];
        Screen->SetBidCount(0, SelCount[0]);
        Screen->DeselectSlot(c);
        PlayQuelboCue(858, 13);
        if (SelCount[0] == 0) Screen->CloseDecideButton();
    }
}

void CQuestionSeqTatouStack::StepSelect() {
    if (TimerFrames > 0) {
        if (Decided == 0) ReadInput();
        // Decided is tested again because ReadInput may just have set it; the step then moves on
        // in the same frame. When the time runs out, the selection counts as it stands.
        if (Decided == 0) return;
    }
    Screen->SetBidCount(0, SelCount[0]);
    Screen->StackCardsIn(0);
    Steps.Go(&CQuestionSeqTatouStack::StepStacks);
}

void CQuestionSeqTatouStack::StepStacks() {
    if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotRoundStart();
    StackMotion(0, 0, 1);
    StackMotion(1, 0, 1);
    TimerRunning = 0;
    Screen->LeaveAll();
    Screen->EnterStacks();
    // The opponent chooses after 120 frames of waiting, which leaves the stacks time to enter.
    Steps.Go(&CQuestionSeqTatouStack::StepCpu, 120);
}

void CQuestionSeqTatouStack::StepCpu() {
    // Without an app or a question the lowest level is used.
    const int32_t level = g_pQuelboApp != nullptr && Question != nullptr
                              ? g_pQuelboApp->GetCpuLevel(Question->Category, Question->Difficulty)
                              : 0;
    SelectForCpu(level);
    Steps.Go(&CQuestionSeqTatouStack::StepOpponentBid);
}

// Fills Selected[1] and SelCount[1] from the level's row without looking at the player's
// selection. Both must agree at the end, because StepBuild stacks from the first and StepReveal
// counts with the second.
void CQuestionSeqTatouStack::SelectForCpu(int32_t level) {
    const CpuRow& row = kCpuRows[level < 0 ? 0 : (level > 4 ? 4 : level)];
    int32_t right[kStackCandidates], wrong[kStackCandidates];
    int32_t nr = 0, nw = 0;
    for (int32_t k = 0; k < kStackCandidates; ++k) {
        Selected[1][k] = 0;
        if (IsRight(k))
            right[nr++] = k;
        else
            wrong[nw++] = k;
    }
    const int32_t d = int32_t(QuelboRandom() % 100u);
    // A draw of 0 to 99 is compared with the percentage, so 10 at level 4 means the draws 0 to 9,
    // and 0 at the two lowest levels can never succeed.
    if (d < row.perfect) {
        for (int32_t k = 0; k < nr; ++k) Selected[1][right[k]] = 1;
        SelCount[1] = nr;
        return;
    }
    int32_t n = int32_t(QuelboRandom() % uint32_t(row.highest - row.lowest + 1)) + row.lowest;
    // Outside the perfect case the opponent stays at least one short of the full set. At level 4
    // with RightCount 5, a drawn 7 becomes 4.
    if (n >= RightCount) n = RightCount - 1;
    // With no right candidate there is nothing to take; never more than there are.
    if (n > nr) n = nr;
    // A RightCount of 0 has made n -1 above, which is raised to 0 here.
    if (n < 0) n = 0;
    if (nr > 0) {
        // Takes n neighbours in the list of right candidates from a random start, wrapping round:
        // with nr 5, g 3 and n 4 these are entries 3, 4, 0 and 1. As n is at most nr, none is
        // taken twice.
        const int32_t g = int32_t(QuelboRandom() % uint32_t(nr));
        for (int32_t k = 0; k < n; ++k) Selected[1][right[(g + k) % nr]] = 1;
    }
    if (n > 0) {
        const int32_t e = int32_t(QuelboRandom() % 100u);
        // An extra of 70 lets e run from 0 to 68, which is 69 chances in 100. The one wrong pick
        // makes AllRightCount return 0 for the opponent, however many right ones it has.
        if (e + 1 < row.extra && nw > 0) {
            Selected[1][wrong[QuelboRandom() % uint32_t(nw)]] = 1;
            ++n;
        }
    }
    SelCount[1] = n;
}

// One wrong candidate voids the whole selection: four right give 4, four right and one wrong give
// 0. An empty selection gives 0 too, so the two cases look the same to callers.
int32_t CQuestionSeqTatouStack::AllRightCount(int32_t i) const {
    int32_t n = 0;
    for (int32_t k = 0; k < kStackCandidates; ++k) {
        if (Selected[i & 1][k] == 0) continue;
        if (!IsRight(k)) return 0;
        ++n;
    }
    return n;
}

void CQuestionSeqTatouStack::StepOpponentBid() {
    Screen->ShowOpponentBid();
    Screen->ShowBidCounter(1);
    Screen->SetBidCount(1, SelCount[1]);
    Screen->StackCardsIn(1);
    Steps.Go(&CQuestionSeqTatouStack::StepBuild);
}

void CQuestionSeqTatouStack::StepBuild() {
    const int32_t most = SelCount[0] > SelCount[1] ? SelCount[0] : SelCount[1];
    for (int32_t i = 0; i < 2; ++i) {
        int32_t k = 0;
        // The first pass places the right candidates and the second the wrong ones, so each stack
        // is a run of 1s followed by 0s. Selecting 2 (wrong), 5 and 7 (both right) gives the rows
        // 5, 7, 2 and the flags 1, 1, 0. StepReveal relies on this order to stop at the first 0.
        for (int32_t pass = 0; pass < 2; ++pass)
            for (int32_t c = 0; c < kStackCandidates && k < kStackRows; ++c) {
                if (Selected[i][c] == 0 || IsRight(c) != (pass == 0)) continue;
                const bool right = pass == 0;
                Screen->SetCard(i, k, Question != nullptr ? Question->Answers[c].GetText() : nullptr, right ? 1 : 0);
                StackRight[i][k++] = right ? 1 : 0;
            }
        if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotPressTwoViews(i, 0, most);
    }
    Screen->BeginResults();
    RevealStep = 0;
    Steps.Go(&CQuestionSeqTatouStack::StepReveal, 20);
}

// Reveals one row per pass and calls itself again after 90 frames. With three right picks against
// one right and one wrong, row 0 keeps both alive, row 1 ends the opponent with Revealed 1, row 2
// brings the player to 3, and the pass after that reads an empty row and ends the player as well.
void CQuestionSeqTatouStack::StepReveal() {
    const int32_t most = SelCount[0] > SelCount[1] ? SelCount[0] : SelCount[1];
    if (most < RevealStep || (Alive[0] == 0 && Alive[1] == 0)) {
        // While the last rows are still turning the step returns without choosing a successor, so
        // this test is repeated every frame.
        if (!Screen->IsRowRevealed(Revealed[0], Revealed[1])) return;
        const int32_t a0 = AllRightCount(0), a1 = AllRightCount(1);
        Screen->ShowVerdict(a0, a1, RightCount, RevealStep);
        if (a0 == RightCount) Screen->ShowBonus(0);
        if (a1 == RightCount) Screen->ShowBonus(1);
        Steps.Go(&CQuestionSeqTatouStack::StepJudge, 120);
        return;
    }
    // Before the top row of the taller stack is turned, the earlier rows must have finished. With
    // at most one card on each side there is no earlier row to wait for.
    if (most == RevealStep + 1 && !(SelCount[0] <= 1 && SelCount[1] <= 1)) {
        const int32_t r0 = Revealed[0] - 1 > 0 ? Revealed[0] - 1 : 0;
        const int32_t r1 = Revealed[1] - 1 > 0 ? Revealed[1] - 1 : 0;
        if (!Screen->IsRowRevealed(r0, r1)) return;
    }
    for (int32_t i = 0; i < 2; ++i) {
        // Past the top of a stack the index stays at SelCount, where the flag is 0, so a completed
        // stack stops being alive just like one that met a wrong card. Revealed tells them apart:
        // it grows only on right rows and equals SelCount for a faultless stack.
        Alive[i] = StackRow(i, RevealStep < SelCount[i] ? RevealStep : SelCount[i]);
        if (Alive[i] != 0 && SelCount[i] > RevealStep)
            Revealed[i] = SelCount[i] < RevealStep + 1 ? SelCount[i] : RevealStep + 1;
        if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotPressTwoViews(i, Revealed[i], SelCount[i]);
    }
    Screen->RevealRow(RevealStep);
    ++RevealStep;
    Steps.Go(&CQuestionSeqTatouStack::StepReveal, 90);
}

void CQuestionSeqTatouStack::StepJudge() {
    const int32_t a0 = AllRightCount(0), a1 = AllRightCount(1);
    CQuizResult2D* result = StackResult();
    // A voided selection counts as 0, so four right picks beat six with one wrong among them.
    // Equal counts, 0 against 0 included, are a draw.
    if (a1 < a0) {
        Outcome = 0;
        PlayQuelboCue(858, 46);
        PlayQuelboCue(611, 60);
        if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotCloseUp(0);
        StackMotion(0, 14, 0);
        StackMotion(1, 13, 0);
        if (result != nullptr) result->ShowPlayerBanner(512.0f, 632.0f);
    } else if (a0 < a1) {
        Outcome = 1;
        PlayQuelboCue(858, 31);
        PlayQuelboCue(611, 61);
        if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotCloseUp(0);
        StackMotion(1, 0, 0);
        StackMotion(0, 13, 0);
        if (result != nullptr) result->ShowOpponentBanner(512.0f, 632.0f);
    } else {
        // Outcome 2 makes StepLeave skip the award steps; 0 and 1 are used as contestant numbers
        // there.
        Outcome = 2;
        if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotRoundStart();
        if (result != nullptr) result->ShowTimeOver(0.0f, 249.0f);
    }
    for (int32_t i = 0; i < 2; ++i) {
        if ((i == 0 ? a0 : a1) != RightCount) continue;
        CPlayerBase* p = QuizPlayer(i);
        if (p == nullptr) continue;
        AddScore(p->Record, kPerfectBonus);
        KeepPreviousScore(p->Record);
        if (result != nullptr) result->SetScore(i, p->Record.score);
    }
    Steps.Go(&CQuestionSeqTatouStack::StepLeave, 180);
}

void CQuestionSeqTatouStack::StepLeave() {
    const int32_t a[2] = {AllRightCount(0), AllRightCount(1)};
    Screen->LeaveVerdict(a[0], a[1], RevealStep);
    Screen->EndResults();
    Decided = 0;
    for (int32_t i = 0; i < 2; ++i) {
        Screen->LeaveBidCounter(i);
        Screen->StackCardsOut(i);
    }
    Screen->LeaveStackPanel();
    for (int32_t i = 0; i < 2; ++i) {
        CPlayerBase* p = QuizPlayer(i);
        if (p == nullptr) continue;
        uint8_t* stats = p->Record.stats;
        IncrementSaturated8(CountViewQuestions(stats));
        // Adds the number selected, the faultless count, and the faultless count again if the
        // whole stack was revealed. Four picks with one wrong add 4, 0 and 0. The value is changed
        // in a local and has to be written back; the additions saturate instead of wrapping.
        for (int32_t counter = 0; counter < 3; ++counter) {
            const uint32_t add = counter == 0 ? uint32_t(SelCount[i])
                                 : counter == 1 ? uint32_t(a[i])
                                 : (SelCount[i] == Revealed[i] ? uint32_t(a[i]) : 0u);
            uint16_t v = CountViewCounter(stats, counter);
            AddSaturated16(v, add);
            SetCountViewCounter(stats, counter, v);
        }
    }
    Steps.Go(Outcome == 2 ? &CQuestionSeqTatouStack::StepClose : &CQuestionSeqTatouStack::StepAward, QuelboFrames(0.5f));
}

void CQuestionSeqTatouStack::StepAward() {
    if (Drawer != nullptr) Drawer->Stop();
    // Outcome is 0 or 1 here, because a draw goes straight from StepLeave to StepClose.
    if (CPlayerBase* p = QuizPlayer(Outcome)) AddScore(p->Record, StackPoints());
    StartResult(Outcome);
    Steps.Go(&CQuestionSeqTatouStack::StepAwardWait);
}

void CQuestionSeqTatouStack::StepAwardWait() {
    if (IsResultDone()) Steps.Go(&CQuestionSeqTatouStack::StepClose);
}

// Won and drawn questions meet here. On a draw this is the first stop of the Drawer, after an
// award the second.
void CQuestionSeqTatouStack::StepClose() {
    if (g_pQuelbo2D != nullptr && g_pQuelbo2D->Timer != nullptr) g_pQuelbo2D->Timer->FinishItem();
    if (CQuizCommon2D* common = StackCommon()) common->HidePoints();
    if (Drawer != nullptr) Drawer->Stop();
    Screen->ResetCards();
    Steps.Go(&CQuestionSeqTatouStack::StepFinish, QuelboFrames(1.0f / 6.0f));
}

void CQuestionSeqTatouStack::StepFinish() {
    Finished = 1;
    // Without the stop this step would stay current and set Finished again on every frame.
    Steps.Stop();
}

}  // namespace mng_quelbo
