/*
 * Runs a question in which two contestants take turns picking the right answers from a shared
 * board. Steps drives the course of play, while CpuSteps is a second chain that moves the
 * computer's cursor and is run only from StepPicking during its turn. Both it and ReadInput work
 * on Cursor, PickCount, Picked, Found and Decided, so judging is the same for either kind of
 * contestant. An all-right turn passes play on, or wins if nothing right remains; a wrong pick or
 * an empty turn hands the win to the other side. IsReady must have succeeded once before any step
 * runs.
 */
#include "src/minigame/15Quelbo/quelbo_seq_tatou.h"

#include <cmath>

#include "port/button_assignment.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_camera.h"
#include "src/minigame/15Quelbo/quelbo_common_2d.h"
#include "src/minigame/15Quelbo/quelbo_main_timer_2d.h"
#include "src/minigame/15Quelbo/quelbo_player_base.h"
#include "src/minigame/15Quelbo/quelbo_quiz_result_2d.h"
#include "src/minigame/15Quelbo/quelbo_score.h"
#include "src/minigame/15Quelbo/quelbo_sound.h"
#include "src/minigame/15Quelbo/quelbo_tatou_2d.h"
#include "src/minigame/15Quelbo/quelbo_text_indication_2d.h"
#include "src/sixaxis_slot.h"
#include "src/wanderer/random15.h"

namespace mng_quelbo {

namespace tatou_seq_local {

constexpr uint32_t kTatouSheet = 609;
constexpr uint32_t kTatouDecideMask = 0x8u;

// A pick is known when a roll of 0 to 99 reaches base + i * step, i being the pick's number within
// the turn. Level 0 has limits 60, 70 and 80, so it knows the first pick in 40 of 100 rolls and
// the third in 20; level 4 has 20, 25 and 30.
struct TatouCpuRow {
    int32_t base, step;
};
constexpr TatouCpuRow kTatouCpuRows[5] = {{60, 10}, {50, 10}, {40, 5}, {30, 5}, {20, 5}};

// Without an app object this counts as a game against the computer, which also decides IsCpuTurn.
bool TatouTwoPlayer() { return g_pQuelboApp != nullptr && g_pQuelboApp->TwoPlayer != 0; }
CQuizResult2D* TatouResult() { return g_pQuelbo2D != nullptr ? g_pQuelbo2D->QuizResult : nullptr; }
CQuizCommon2D* TatouCommon() { return g_pQuelbo2D != nullptr ? g_pQuelbo2D->Common : nullptr; }
COperationGuide2D* TatouGuide() { return g_pQuelbo2D != nullptr ? g_pQuelbo2D->Guide : nullptr; }
void SetPadPauseOf(int32_t i, int32_t v) {
    if (g_pQuelboApp != nullptr) g_pQuelboApp->SetPadPause(i, v);
}

}  // namespace tatou_seq_local

using namespace tatou_seq_local;

// The mask keeps the starter at 0 or 1, as Turn is used as a player index and flipped with 1 -
// Turn.
CQuestionSeqTatou::CQuestionSeqTatou(int32_t starter) : NextStarter(starter & 1) {
    Steps.owner = this;
    CpuSteps.owner = this;
    Drawer = new CQuestionDrawBase;
    Drawer->Speed = 10000.0f;
    Screen = new CTatou2D;
    TurnScreen = new CTextIndication2D;
    CQuelboSoundLayer::Get().LoadSheet(kTatouSheet);
}

CQuestionSeqTatou::~CQuestionSeqTatou() {
    CQuelboSoundLayer::Get().ReleaseSheet(kTatouSheet);
    delete TurnScreen;
    delete Screen;
}

bool CQuestionSeqTatou::IsReady() {
    if (Ready != 0) return true;
    if (Screen == nullptr || TurnScreen == nullptr) return false;
    // Both screens are asked on each call, not the second only after the first succeeds. Once
    // everything is there, Ready stays set and the checks are skipped.
    const bool screen = Screen->IsReady();
    const bool turn = TurnScreen->IsReady();
    if (screen && turn && CQuelboSoundLayer::Get().IsSheetAvailable(kTatouSheet)) Ready = 1;
    return Ready != 0;
}

void CQuestionSeqTatou::UpdateSteps() {
    // Ready is set only by IsReady, so until that has returned true the chain stands still, even
    // if Begin has already named a step.
    if (Ready == 0) return;
    Steps.Run();
    Screen->UpdateSteps();
}

void CQuestionSeqTatou::DrawSequence() {
    if (Ready != 0) Screen->DrawAnswerTexts();
}

// An index outside the answers counts as wrong, so callers can run over all candidates even if the
// question holds fewer.
bool CQuestionSeqTatou::IsRight(int32_t c) const {
    return Question != nullptr && c >= 0 && c < Question->AnswerCount && Question->Answers[c].IsCorrect();
}

bool CQuestionSeqTatou::IsCpuTurn() const { return !TatouTwoPlayer() && Turn == 1; }

void CQuestionSeqTatou::OnQuestionSet() {
    for (int32_t c = 0; c < kTatouCandidates; ++c) Found[c] = Picked[c] = 0;
    CandidateCount = kTatouCandidates;
    // The draw comes first; the counter then agrees with the right answers the board really holds.
    RightLeft = 5 + int32_t(QuelboRandom() % 3u);
    if (Question != nullptr) {
        Question->ShuffleAnswers();
        Question->SelectAnswers(kTatouCandidates, RightLeft, 1, 0);
    }
    int32_t placed = 0;
    for (int32_t c = 0; c < kTatouCandidates; ++c) placed += IsRight(c) ? 1 : 0;
    // RightLeft was drawn as 5, 6 or 7. If 7 was drawn but the board holds only 6 right answers,
    // it drops to 6, so that the counter can reach zero.
    if (placed < RightLeft) RightLeft = placed;
    if (Screen != nullptr) {
        Screen->ClearAnswerTexts();
        Screen->SetAnswerCount(kTatouCandidates);
        Screen->SetCounter(RightLeft);
        for (int32_t c = 0; c < kTatouCandidates; ++c)
            Screen->SetAnswerText(c, Question != nullptr && c < Question->AnswerCount ? Question->Answers[c].GetText()
                                                                                     : nullptr);
    }
    TimerRunning = 0;
    TimerTotal = TimerFrames = QuelboFrames(10.0f);
    SetTimerState(1, 0);
    Outcome = 2;
    Cursor = 0;
}

void CQuestionSeqTatou::Begin() {
    // The starter alternates from question to question: NextStarter is flipped here for the
    // following one, independent of who wins.
    Turn = NextStarter;
    NextStarter = 1 - Turn;
    Steps.Go(&CQuestionSeqTatou::StepBanner);
}

void CQuestionSeqTatou::StepBanner() {
    if (CQuizCommon2D* common = TatouCommon()) {
        if (TatouTwoPlayer())
            common->ShowWinnerBanner(Turn, 0);
        else
            common->ShowWinnerBanner(2, Turn == 1 ? 1 : 0);
    }
    Steps.Go(&CQuestionSeqTatou::StepBannerClose, QuelboFrames(1.0f));
}

void CQuestionSeqTatou::StepBannerClose() {
    if (CQuizCommon2D* common = TatouCommon()) common->CloseWinnerBanner();
    Steps.Go(&CQuestionSeqTatou::StepEnter, QuelboFrames(1.0f / 12.0f));
}

void CQuestionSeqTatou::StepEnter() {
    if (Drawer != nullptr) Drawer->Start();
    if (CQuizCommon2D* common = TatouCommon()) common->ShowPoints(g_pQuelboApp != nullptr ? g_pQuelboApp->PointsRight : 0);
    Screen->EnterAnswers();
    Screen->PointAt(&FingerPointer::JumpTo, Cursor);
    Screen->ShowOpponentTurn(IsCpuTurn());
    if (IsCpuTurn())
        for (int32_t c = 0; c < kTatouCandidates; ++c) Screen->MarkSlotLocked(c);
    Steps.Go(&CQuestionSeqTatou::StepTurnSetUp, QuelboFrames(0.25f));
}

// The answer shot of the contestant on turn, with the quick side move in place of the answer move.
void CQuestionSeqTatou::TurnShot() {
    if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotSideQuickDissolve(Turn);
}

// Prepares the first turn only. Later turns get the same resets from StepNextTurn and join again
// at StepTurnStart, so a new per-turn field has to be reset in both.
void CQuestionSeqTatou::StepTurnSetUp() {
    PickCount = 0;
    Decided = 0;
    for (uint8_t& p : Picked) p = 0;
    Screen->SetSelectionsLeft(kTatouMaxPicks);
    Screen->EnterPanel();
    Screen->EnterCounter();
    TimerFrames = TimerTotal;
    if (CPlayerBase* p = QuizPlayer(Turn)) {
        p->SetHurry(0);
        p->PlayHurry(0);
    }
    SetPadPauseOf(Turn, 1);
    SetPadPauseOf(1 - Turn, 0);
    TurnShot();
    Steps.Go(&CQuestionSeqTatou::StepTurnStart);
}

int32_t CQuestionSeqTatou::CpuFrames(float base, float spread) {
    const float f = float(QuelboRandom()) * 2.3283064e-10f;
    return int32_t(std::floor((base + spread * f) * QuelboFrameRate()));
}

void CQuestionSeqTatou::StepTurnStart() {
    // The clock is filled again here, so each turn has its full time from the moment picking
    // starts.
    TimerRunning = 1;
    TimerFrames = TimerTotal;
    SetTimerState(1, 1);
    Cursor = 0;
    Screen->PointAt(&FingerPointer::JumpTo, Cursor);
    if (IsCpuTurn())
        CpuSteps.Go(&CQuestionSeqTatou::CpuPlan, CpuFrames(0.3f, 0.3f));
    else if (COperationGuide2D* guide = TatouGuide())
        guide->Open(3);
    Steps.Go(&CQuestionSeqTatou::StepPicking);
}

// Callers must have checked that the slot is in range and free and that picks remain. Picked
// covers this turn only, while Found lasts for the question and keeps the slot from being taken
// again.
void CQuestionSeqTatou::Pick(int32_t c) {
    Found[c] = Picked[c] = 1;
    ++PickCount;
    Screen->SelectSlot(c);
    Screen->SetSelectionsLeft(kTatouMaxPicks - PickCount);
    if (PickCount == 1) Screen->OpenDecideButton();
}

void CQuestionSeqTatou::PressConfirm() {
    const int32_t c = Cursor;
    if (c < 0 || c >= kTatouCandidates) return;
    // Picked has to be tested before Found, because a slot picked this turn has both set. That
    // case takes the pick back; a slot found in an earlier turn falls through to the refusal cue,
    // as does a pick beyond the limit.
    if (Picked[c] != 0) {
        if (PickCount <= 0) return;
        Found[c] = Picked[c] = 0;
        --PickCount;
        Screen->DeselectSlot(c);
        Screen->SetSelectionsLeft(kTatouMaxPicks - PickCount);
        PlayQuelboCue(858, 13);
        if (PickCount == 0) Screen->CloseDecideButton();
    } else if (Found[c] == 0 && PickCount < kTatouMaxPicks) {
        Pick(c);
    } else {
        PlayQuelboCue(858, 44);
    }
}

// Handles one kind of input per call: decide comes before confirm, and confirm before cursor
// moves.
void CQuestionSeqTatou::ReadInput() {
    PadButtonState* pad = g_pQuelboApp != nullptr ? g_pQuelboApp->GetPadState(Turn) : nullptr;
    if (pad == nullptr) return;
    if (PadTestButtons(pad, kTatouDecideMask) != 0) {
        // Deciding without a pick is refused, so a player can't hand in an empty turn; that
        // happens only through the clock.
        if (PickCount > 0) {
            Decided = 1;
            Screen->PressDecideButton();
        } else {
            PlayQuelboCue(858, 44);
        }
        return;
    }
    if (PadTestButtons(pad, 1u << (ConfirmButtonIndex & 31)) == 0) {
        const uint32_t t = pad->pressed;
        // The board has two columns: bit 0 of Cursor is the column and the rest is the row. From
        // 5, left leads to 4 and up to 3, while down leads to 7 only if that slot exists.
        if ((t & kPadMenuRight) != 0) Cursor |= 1;
        if ((t & kPadMenuLeft) != 0) Cursor &= ~1;
        if ((t & kPadMenuUp) != 0 && Cursor > 1) Cursor -= 2;
        if ((t & kPadMenuDown) != 0 && Cursor + 2 < CandidateCount) Cursor += 2;
        Screen->PointAt(&FingerPointer::MoveTo, Cursor);
        return;
    }
    PressConfirm();
}

void CQuestionSeqTatou::StepPicking() {
    // Time is checked before input, so nothing can be picked once it is up. Picks already made are
    // still judged; only an empty turn goes to StepNoPick.
    if (TimerFrames <= 0) {
        // Drops the computer's pending step, which would otherwise still be queued when the turn
        // is over.
        CpuSteps.Clear();
        Steps.Go(PickCount > 0 ? &CQuestionSeqTatou::StepAnswered : &CQuestionSeqTatou::StepNoPick);
        return;
    }
    if (IsCpuTurn())
        CpuSteps.Run();
    else
        ReadInput();
    CPlayerBase* p = QuizPlayer(Turn);
    // Fires once per turn, when less than a quarter of the time is left: with 600 frames in total,
    // from 149 on. IsHurrying blocks repeats until the next turn clears it.
    if (p != nullptr && !p->IsHurrying() && TimerFrames < TimerTotal / 4) {
        p->SetHurry(1);
        p->PlayHurry(1);
        if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotReveal(Turn);
    }
    if (Decided != 0) Steps.Go(&CQuestionSeqTatou::StepAnswered);
}

void CQuestionSeqTatou::StepAnswered() {
    CpuSteps.Clear();
    TimerRunning = 0;
    SetTimerState(0, 0);
    Screen->LeavePanel();
    if (COperationGuide2D* guide = TatouGuide()) guide->Close();
    // Three or more picks get the stronger variant, used for both the reaction and the camera.
    const int32_t v = PickCount >= 3 ? 2 : 1;
    if (CPlayerBase* p = QuizPlayer(Turn)) p->AnsweredReaction(v);
    if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotPreset(Turn, v);
    Steps.Go(&CQuestionSeqTatou::StepJudge, QuelboFrames(1.0f));
}

void CQuestionSeqTatou::StepJudge() {
    CPlayerBase* p = QuizPlayer(Turn);
    bool allRight = true;
    // The loop runs to the end even after a wrong pick, so every wrong slot is marked and every
    // right one is credited to the player, including in a lost turn.
    for (int32_t c = 0; c < kTatouCandidates; ++c) {
        if (Picked[c] == 0) continue;
        if (IsRight(c)) {
            if (p != nullptr) {
                uint16_t n = CountViewCounter(p->Record.stats, 0);
                AddSaturated16(n, 1);
                SetCountViewCounter(p->Record.stats, 0, n);
            }
        } else {
            allRight = false;
            Screen->MarkSlotWrong(c);
        }
    }
    CQuizResult2D* result = TatouResult();
    if (allRight) {
        // Only the display counts down here, for example from 6 to 4 after two picks. RightLeft
        // itself is lowered in StepNextTurn, so it must not be reduced here as well.
        if (RightLeft >= PickCount) Screen->CountDown(RightLeft, RightLeft - PickCount);
        if (p != nullptr) p->CorrectReaction(p->Expression, 0);
        if (result != nullptr) result->ShowCorrect();
        Steps.Go(&CQuestionSeqTatou::StepCounted, QuelboFrames(5.0f / 3.0f));
        return;
    }
    Outcome = 1 - Turn;
    if (p != nullptr) {
        IncrementSaturated8(p->Record.stats[3]);
        p->WrongReaction(p->Expression, 0);
    }
    if (result != nullptr) result->ShowWrong();
    Steps.Go(&CQuestionSeqTatou::StepAward, QuelboFrames(5.0f / 3.0f));
}

void CQuestionSeqTatou::StepCounted() {
    if (Screen->IsCounting()) return;
    bool rightLeft = false;
    // Looks at the board itself rather than at RightLeft to see whether a right answer is still
    // open.
    for (int32_t c = 0; c < kTatouCandidates; ++c) rightLeft = rightLeft || (IsRight(c) && Found[c] == 0);
    if (rightLeft) {
        // Turn changes here, before StepNextTurn, which therefore already works for the new
        // contestant.
        Turn = 1 - Turn;
        Steps.Go(&CQuestionSeqTatou::StepNextTurn);
        return;
    }
    Outcome = Turn;
    if (CPlayerBase* p = QuizPlayer(Turn)) IncrementSaturated8(p->Record.stats[2]);
    Steps.Go(&CQuestionSeqTatou::StepLastFound);
}

void CQuestionSeqTatou::StepNextTurn() {
    // PickCount still belongs to the turn just finished, so this must come before it is cleared.
    // All those picks were right, or play would not have got here.
    RightLeft -= PickCount;
    Screen->SetCounter(RightLeft);
    PickCount = 0;
    Decided = 0;
    for (uint8_t& p : Picked) p = 0;
    Screen->SetSelectionsLeft(kTatouMaxPicks);
    SetPadPauseOf(Turn, 1);
    SetPadPauseOf(1 - Turn, 0);
    Screen->ShowOpponentTurn(IsCpuTurn());
    // Found slots stay marked for both sides. The open ones are locked while the computer plays
    // and released for a human player.
    for (int32_t c = 0; c < kTatouCandidates; ++c) {
        if (Found[c] != 0)
            Screen->MarkSlotFound(c);
        else if (IsCpuTurn())
            Screen->MarkSlotLocked(c);
        else
            Screen->DeselectSlot(c);
    }
    TimerFrames = TimerTotal;
    CPlayerBase* p = QuizPlayer(Turn);
    if (p != nullptr) {
        p->SetHurry(0);
        p->PlayHurry(0);
    }
    TurnShot();
    TurnScreen->ShowTurn(Turn);
    if (TatouTwoPlayer() && p != nullptr) p->TurnReaction();
    Steps.Go(&CQuestionSeqTatou::StepPanel, QuelboFrames(1.0f));
}

void CQuestionSeqTatou::StepPanel() {
    Screen->EnterPanel();
    TurnScreen->HideTurn();
    Steps.Go(&CQuestionSeqTatou::StepTurnStart);
}

void CQuestionSeqTatou::StepNoPick() {
    // An empty turn loses like a wrong pick, so the other contestant becomes the winner.
    Outcome = 1 - Turn;
    TimerRunning = 0;
    SetTimerState(0, 0);
    Screen->LeavePanel();
    if (CQuizResult2D* result = TatouResult()) result->ShowNoAnswer();
    if (COperationGuide2D* guide = TatouGuide()) guide->Close();
    if (CPlayerBase* p = QuizPlayer(Turn)) p->WrongReaction(0, 1);
    if (g_pQuelboApp != nullptr) g_pQuelboApp->SetPadsPause(1);
    Steps.Go(&CQuestionSeqTatou::StepAward, QuelboFrames(5.0f / 3.0f));
}

void CQuestionSeqTatou::StepLastFound() {
    if (CPlayerBase* p = QuizPlayer(Outcome)) {
        p->PlayMotion(p->ModelKind() == 0 ? 29 : 33, 0, 0, 0);
        p->TatouWinReaction();
    }
    // A win by the computer has its own cue; in a game of two players either winner gets the same
    // one.
    PlayQuelboCue(858, !TatouTwoPlayer() && Outcome == 1 ? 31 : 46);
    if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotJudge(Outcome);
    Screen->ShowEndA();
    Screen->LeaveCounter();
    Screen->ShowEndB();
    if (g_pQuelboApp != nullptr) g_pQuelboApp->SetPadsPause(1);
    Steps.Go(&CQuestionSeqTatou::StepAward, QuelboFrames(2.0f));
}

void CQuestionSeqTatou::StepAward() {
    if (Drawer != nullptr) Drawer->Stop();
    Screen->LeaveAll();
    // Every way into this step has set Outcome to 0 or 1, so unlike a question that can end level,
    // a winner is always paid and shown.
    if (CPlayerBase* p = QuizPlayer(Outcome)) AddScore(p->Record, g_pQuelboApp != nullptr ? g_pQuelboApp->PointsRight : 0);
    StartResult(Outcome);
    Steps.Go(&CQuestionSeqTatou::StepAwardWait);
}

void CQuestionSeqTatou::StepAwardWait() {
    if (!IsResultDone()) return;
    if (g_pQuelbo2D != nullptr && g_pQuelbo2D->Timer != nullptr) g_pQuelbo2D->Timer->FinishItem();
    if (CQuizCommon2D* common = TatouCommon()) common->HidePoints();
    if (Drawer != nullptr) Drawer->Stop();
    Screen->LeaveAll();
    Steps.Go(&CQuestionSeqTatou::StepFinish, QuelboFrames(1.0f / 6.0f));
}

void CQuestionSeqTatou::StepFinish() {
    Finished = 1;
    Steps.Stop();
}

// ---- the opponent's turn

void CQuestionSeqTatou::CpuPlan() {
    int32_t level = g_pQuelboApp != nullptr && Question != nullptr
                        ? g_pQuelboApp->GetCpuLevel(Question->Category, Question->Difficulty)
                        : 0;
    level = level < 0 ? 0 : (level > 4 ? 4 : level);
    const TatouCpuRow& row = kTatouCpuRows[level];
    // Fixes at the start of a turn which of its picks the computer will know. CpuKnowsAll is set
    // only if all three rolls succeed, and makes it bolder in CpuPick.
    CpuKnowsAll = 1;
    for (int32_t i = 0; i < 3; ++i) {
        CpuKnows[i] = int32_t(QuelboRandom() % 100u) >= row.base + i * row.step ? 1 : 0;
        if (CpuKnows[i] == 0) CpuKnowsAll = 0;
    }
    CpuSteps.Go(&CQuestionSeqTatou::CpuChooseTarget);
}

void CQuestionSeqTatou::CpuChooseTarget() {
    // PickCount is the number of the pick about to be made; the cap keeps the index within the
    // three planned entries.
    const bool knows = CpuKnows[PickCount < 3 ? PickCount : 2] != 0;
    CpuTarget = -1;
    for (int32_t c = 0; c < kTatouCandidates; ++c) {
        // With knowledge only right slots qualify; without it any free slot does, so a guess may
        // still be right.
        if (Found[c] != 0 || Picked[c] != 0 || (knows && !IsRight(c))) continue;
        const int32_t x = SharedRandom15();
        // Each qualifying slot replaces the one before, and a random bit decides whether to stop
        // there. Earlier slots are thus favoured, and if the bit never stops the scan, the last
        // one stays. -1 remains only if nothing qualified.
        CpuTarget = c;
        if ((x & 16) != 0) break;
    }
    CpuSteps.Go(CpuTarget < 0 ? &CQuestionSeqTatou::CpuDecide : &CQuestionSeqTatou::CpuWalk);
}

// Moves one slot per call, first to the right column and then row by row, as a player would. From
// 0 to 5 it goes 1, 3, 5; once the columns match, steps of two can't miss the target.
void CQuestionSeqTatou::CpuWalk() {
    if (Cursor == CpuTarget) {
        CpuSteps.Go(&CQuestionSeqTatou::CpuPick);
        return;
    }
    if ((Cursor & 1) != (CpuTarget & 1))
        Cursor ^= 1;
    else
        Cursor += CpuTarget > Cursor ? 2 : -2;
    Screen->PointAt(&FingerPointer::MoveTo, Cursor);
    CpuSteps.Go(&CQuestionSeqTatou::CpuWalk, CpuFrames(0.3f, 0.5f));
}

void CQuestionSeqTatou::CpuPick() {
    if (Cursor >= 0 && Cursor < kTatouCandidates && Found[Cursor] == 0 && PickCount < kTatouMaxPicks) Pick(Cursor);
    const int32_t w = CpuFrames(0.3f, 0.7f);
    if (PickCount > 2) {
        CpuSteps.Go(&CQuestionSeqTatou::CpuDecide, w);
        return;
    }
    const int32_t d = int32_t(QuelboRandom() % 100u);
    // RightLeft still includes this turn's picks, so n is what would remain if all of them are
    // right. With 6 left and one pick made, n is 5.
    const int32_t n = RightLeft - PickCount;
    bool more = false;
    if (n > 0) {
        // This entry is about the next pick. If it is known, the chance to go on is 40 in 100 for
        // n of 5 or more, 30 for 4, and for 1 to 3 it is 70 or 50 depending on CpuKnowsAll. An
        // unknown pick is risked in 35 of 100 cases.
        if (CpuKnows[PickCount] != 0) {
            if (n == 4)
                more = d < 30;
            else if (n >= 5)
                more = d < 40;
            else
                more = d < (CpuKnowsAll != 0 ? 70 : 50);
        } else {
            more = d < 35;
        }
    }
    CpuSteps.Go(more ? &CQuestionSeqTatou::CpuChooseTarget : &CQuestionSeqTatou::CpuDecide, w);
}

void CQuestionSeqTatou::CpuDecide() {
    // StepPicking tests Decided right after running this chain, so the turn closes in the same
    // call, just as after a player's button press.
    Decided = 1;
    Screen->PressDecideButton();
    CpuSteps.Stop();
}

}  // namespace mng_quelbo
