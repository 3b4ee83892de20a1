/*
 * Runs one question in which seven answers are ordered by value: OnQuestionSet ranks them, Begin
 * starts the chain, and each step names its successor through Steps.Go, mostly with a wait in
 * frames. Every round StepRoundStart lays one card and asks for the gap of the next, StepChoose
 * and StepCpu fill the two entries of Choice, StepJudge compares them with Correct, and
 * StepRoundEnd loops back or settles Outcome. A choice of -1 means no answer and never matches, as
 * Correct is never negative. The steps use Screen untested, because the constructor creates it and
 * it lives until the destructor.
 */
#include "src/minigame/15Quelbo/quelbo_seq_junban_infla.h"

#include <cstring>

#include "port/button_assignment.h"
#include "src/cse/font.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_camera.h"
#include "src/minigame/15Quelbo/quelbo_common_2d.h"
#include "src/minigame/15Quelbo/quelbo_junban_infla_2d.h"
#include "src/minigame/15Quelbo/quelbo_main_timer_2d.h"
#include "src/minigame/15Quelbo/quelbo_player_base.h"
#include "src/minigame/15Quelbo/quelbo_quiz_result_2d.h"
#include "src/minigame/15Quelbo/quelbo_score.h"
#include "src/minigame/15Quelbo/quelbo_sound.h"
#include "src/sixaxis_slot.h"

namespace mng_quelbo {

namespace junban_seq_local {

constexpr uint32_t kJunbanSheet = 1186;
constexpr int32_t kJunbanBonus = 5;

// Thresholds for rolls of 0 to 99, one row per level. A roll up to base + perRound * Round makes
// the computer err, and a roll up to giveUp makes it pass. Level 0 errs on 0 to 60 in the first
// round and on 0 to 90 in the fourth; level 4 errs on 0 to 15 and then on 0 to 30.
struct JunbanCpuRow {
    int32_t base, perRound, giveUp;
};
constexpr JunbanCpuRow kJunbanCpuRows[5] = {{60, 10, 20}, {50, 10, 10}, {40, 10, 5}, {20, 5, 0}, {15, 5, 0}};

void JunbanMotion(int32_t i, int32_t motion, int32_t b = 0) {
    if (CPlayerBase* p = QuizPlayer(i)) p->PlayMotion(motion, 0, b, 0);
}
// Callers pass two cue numbers for the same occasion, because the two model kinds speak from
// different sets and the numbering differs between them.
void JunbanVoice(int32_t i, uint32_t cue0, uint32_t cue1) {
    if (CPlayerBase* p = QuizPlayer(i)) p->PlayVoice(p->ModelKind() == 0 ? QuelboCue(611, cue0) : QuelboCue(612, cue1));
}
// The player's side shot brings both views up; the opponent's then drives the second view alone.
void SideShot(int32_t i) {
    if (g_pQuelboCamera == nullptr) return;
    if (i == 0) g_pQuelboCamera->ShotSideViews();
    g_pQuelboCamera->ShotSideGlide(i);
}
// Falls back to 60 when there is no action manager or its rate is not positive, so the round timer
// never starts at zero frames.
int32_t JunbanIntRate() {
    return g_pActionManager != nullptr && g_pActionManager->m_framesPerSecond > 0 ? g_pActionManager->m_framesPerSecond
                                                                                   : 60;
}

}  // namespace junban_seq_local

using namespace junban_seq_local;

// Null leaves the caption empty, which Draw takes as "no caption line". At most 259 bytes are
// kept; strncpy writes no terminator when it fills its limit, hence the explicit last byte.
void CQuestionDrawJunbanInfla::SetCaption(const char* text) {
    Caption[0] = '\0';
    if (text == nullptr) return;
    std::strncpy(Caption, text, sizeof Caption - 1);
    Caption[sizeof Caption - 1] = '\0';
}

void CQuestionDrawJunbanInfla::Draw() {
    if (Question == nullptr || Active == 0 || g_pFont == nullptr) return;
    CFont* font = g_pFont;
    font->ResetDrawState();
    font->m_z = 45056.0f;
    font->m_style = kFontStyleShadow;
    FontSetDesignSize(36.0f);
    FontSetDesignPosition(512.0f, 104.0f, 10);
    // Only the question text sets LastFade; the result of the caption's DrawBudget below is
    // dropped on purpose of keeping one value per frame.
    LastFade = DrawBudget(Question->GetText(), Revealed);
    if (Caption[0] == '\0') return;
    // Moves the caption down by 36 for each text line beyond the first, less 3 once it moves at
    // all. A height of 52 gives n = 2 and a = 33, so the caption sits at 221; a height of 26 gives
    // a = 0 and leaves it at 188.
    const int32_t n = int32_t(font->GetTextHeight(Question->GetText(), 0)) / 26;
    int32_t a = 36 * n - 36;
    if (a > 0) a -= 3;
    font->m_gradient = 1;
    font->m_gradientColours[0] = 0xFF75DDFCu;
    font->m_gradientColours[1] = 0xFFFFFFFFu;
    font->m_gradientColours[2] = 0xFFFFFFFFu;
    font->m_gradientColours[3] = 0xFF75DDFCu;
    FontSetDesignSize(64.0f);
    FontSetDesignPosition(512.0f, 188.0f + float(a), kAlignCentre);
    DrawBudget(Caption, Revealed);
    // The font object is shared, so the gradient is switched off again before other text is drawn
    // with it.
    font->m_gradient = 0;
}

CQuestionSeqJunbanInfla::CQuestionSeqJunbanInfla() {
    Steps.owner = this;
    // Must stay a CQuestionDrawJunbanInfla: CaptionDrawer casts Drawer to that type without a
    // check.
    Drawer = new CQuestionDrawJunbanInfla;
    Drawer->Speed = 10000.0f;
    Screen = new CJunbanInfla2D;
    CQuelboSoundLayer::Get().LoadSheet(kJunbanSheet);
}

CQuestionSeqJunbanInfla::~CQuestionSeqJunbanInfla() {
    CQuelboSoundLayer::Get().ReleaseSheet(kJunbanSheet);
    delete Screen;
}

bool CQuestionSeqJunbanInfla::IsReady() { return Screen != nullptr && Screen->IsReady(); }

void CQuestionSeqJunbanInfla::UpdateSteps() {
    Steps.Run();
    if (Screen != nullptr) Screen->Update();
}

void CQuestionSeqJunbanInfla::DrawSequence() {
    // The question text and its caption are the base's draw of the drawer, after this.
    if (Screen != nullptr) Screen->Draw();
}

void CQuestionSeqJunbanInfla::OnQuestionSet() {
    CQuizAnswer* caption = Question != nullptr ? Question->GetAnswer(kAssociationGroup, 0) : nullptr;
    CaptionDrawer()->SetCaption(caption != nullptr ? caption->GetText() : nullptr);
    if (Question != nullptr) {
        Question->ShuffleAnswers();
        Question->SelectAnswers(kJunbanCards, kJunbanCards, 1, 0);
    }
    TimerRunning = 0;
    Outcome = 2;
    Round = 0;
    for (JunbanCard& c : Cards) c = JunbanCard{};
    // A card's rank is the number of answers with a smaller value, so Cards ends up sorted by
    // value while AnswerIndex keeps the shuffled position. Slots beyond AnswerCount count as value
    // 0.
    for (int32_t i = 0; i < kJunbanCards; ++i) {
        const uint32_t v = Question != nullptr && i < Question->AnswerCount ? uint32_t(Question->Answers[i].Order) : 0u;
        int32_t r = 0;
        for (int32_t j = 0; j < kJunbanCards; ++j) {
            const uint32_t w = Question != nullptr && j < Question->AnswerCount ? uint32_t(Question->Answers[j].Order) : 0u;
            r += w < v ? 1 : 0;
        }
        // Equal values would share a rank; the later one takes the next free rank.
        while (r < kJunbanCards - 1 && Cards[r].Placed == 0xFF) ++r;
        // 0xFF in Placed marks a rank as taken during this loop only. With values 30, 10, 10 and
        // four larger ones, the first goes to rank 2, the second to rank 0, and the third finds
        // rank 0 taken and moves on to rank 1.
        Cards[r] = JunbanCard{r, i, int32_t(v), 0xFF};
    }
    // The marks have to go before play starts, since NextCard looks for cards whose Placed is 0.
    for (JunbanCard& c : Cards) c.Placed = 0;
    for (int32_t r = 0; r < kJunbanCards; ++r) {
        Cards[r].Rank = r;
        if (Screen != nullptr)
            Screen->SetCardText(r, Question != nullptr && Cards[r].AnswerIndex < Question->AnswerCount
                                       ? Question->Answers[Cards[r].AnswerIndex].GetText()
                                       : nullptr);
    }
    // The lowest and highest cards lie open from the start, so every asked card belongs somewhere
    // between them and the gaps are counted from rank 1.
    for (int32_t r : {0, kJunbanCards - 1}) {
        Cards[r].Placed = 1;
        if (Screen != nullptr) Screen->ShowCard(r);
    }
    Correct = 0;
}

// Returns a rank, that is an index into Cards, not an answer index. Taking the smallest
// AnswerIndex brings the cards up in shuffled order; going by rank would give the answer away.
int32_t CQuestionSeqJunbanInfla::NextCard() const {
    int32_t best = -1;
    for (int32_t r = 0; r < kJunbanCards; ++r)
        if (Cards[r].Placed == 0 && (best < 0 || Cards[r].AnswerIndex < Cards[best].AnswerIndex)) best = r;
    return best;
}

void CQuestionSeqJunbanInfla::Begin() {
    if (CQuizCommon2D* common = g_pQuelbo2D != nullptr ? g_pQuelbo2D->Common : nullptr)
        common->ShowPoints(g_pQuelboApp != nullptr ? g_pQuelboApp->PointsRight : 0);
    Steps.Go(&CQuestionSeqJunbanInfla::StepRoundStart);
}

void CQuestionSeqJunbanInfla::StepRoundStart() {
    TimedOut[0] = TimedOut[1] = 0;
    Choice[0] = Choice[1] = 0;
    TimerTotal = TimerFrames = 7 * JunbanIntRate();
    SetTimerState(1, 0);
    Outcome = 2;
    if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotRoundStart();
    // NextCard is called twice, with the first card marked as placed in between, so the second
    // call yields the card to ask for. That card stays unplaced, and therefore the next round's
    // first call returns it and lays it down. Five middle cards thus last exactly four rounds.
    const int32_t free = NextCard();
    if (free >= 0) {
        Cards[free].Placed = 1;
        Screen->ShowCard(free);
    }
    const int32_t c = NextCard();
    Correct = 0;
    if (c >= 0) {
        // Correct is the number of laid cards, rank 0 left out, that are smaller than the asked
        // one. With 10, 30 and 70 on the table and 50 asked, 30 counts and 70 ends the loop,
        // giving gap 1, between 30 and 70. The casts matter because Value holds an unsigned number
        // in a signed field.
        for (int32_t r = 1; r < kJunbanCards; ++r) {
            if (Cards[r].Placed == 0) continue;
            if (uint32_t(Cards[r].Value) >= uint32_t(Cards[c].Value)) break;
            ++Correct;
        }
        const char* text = Question != nullptr && Cards[c].AnswerIndex < Question->AnswerCount
                               ? Question->Answers[Cards[c].AnswerIndex].GetText()
                               : nullptr;
        Screen->SetInfoText(text);
        // The table now holds the two ends and Round + 1 middle cards, which makes Round + 3 cards
        // and Round + 2 gaps.
        Screen->LayoutCards(Round + 3);
        Screen->LayoutGaps(text);
    }
    Steps.Go(&CQuestionSeqJunbanInfla::StepOpen, 120);
}

void CQuestionSeqJunbanInfla::StepOpen() {
    if (Drawer != nullptr) Drawer->Start();
    Screen->OpenBoard();
    Screen->OpenQuestionPanel();
    Steps.Go(&CQuestionSeqJunbanInfla::StepDeal, 120);
}

void CQuestionSeqJunbanInfla::StepDeal() {
    Screen->DealCards();
    Steps.Go(&CQuestionSeqJunbanInfla::StepInfo, 60);
}

void CQuestionSeqJunbanInfla::StepInfo() {
    Screen->OpenInfo();
    PlayQuelboCue(kJunbanSheet, uint32_t(Round));
    Steps.Go(&CQuestionSeqJunbanInfla::StepGaps, 180);
}

void CQuestionSeqJunbanInfla::StepGaps() {
    Screen->CloseInfo();
    Screen->OpenGaps();
    if (FingerPointer* f = QuelboFinger()) f->Show();
    Screen->PointAt(&FingerPointer::JumpTo, Choice[0]);
    JunbanMotion(0, 35, 1);
    if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotCloseUp(0);
    Steps.Go(&CQuestionSeqJunbanInfla::StepTimer, 20);
}

void CQuestionSeqJunbanInfla::StepTimer() {
    TimerRunning = 1;
    Steps.Go(&CQuestionSeqJunbanInfla::StepChoose);
}

// Stays the current step until the player confirms or time runs out. The confirm branch returns
// before the timer is looked at, so a press on the very last frame still counts.
void CQuestionSeqJunbanInfla::StepChoose() {
    PadButtonState* pad = g_pQuelboApp != nullptr ? g_pQuelboApp->GetPadState(0) : nullptr;
    if (pad != nullptr) {
        const uint32_t moves = pad->GetRepeat(kPadMenuUp | kPadMenuDown, 30, 2);
        if ((moves & kPadMenuUp) != 0 && Choice[0] > 0) --Choice[0];
        // Gaps are numbered 0 to Round + 1, so the first round offers two and the fourth five.
        if ((moves & kPadMenuDown) != 0 && Choice[0] < Round + 1) ++Choice[0];
        if (PadTestButtons(pad, 1u << (ConfirmButtonIndex & 31)) != 0) {
            TimerRunning = 0;
            if (FingerPointer* f = QuelboFinger()) f->Hide();
            Screen->PointAt(&FingerPointer::JumpTo, Choice[0]);
            Screen->Decide();
            PlayQuelboCue(858, 10);
            SideShot(0);
            Steps.Go(&CQuestionSeqJunbanInfla::StepCpu, 5);
            return;
        }
    }
    Screen->PointAt(&FingerPointer::JumpTo, Choice[0]);
    if (TimerFrames > 0) return;
    if (CQuizResult2D* result = g_pQuelbo2D != nullptr ? g_pQuelbo2D->QuizResult : nullptr) result->ShowNoAnswer();
    if (FingerPointer* f = QuelboFinger()) f->Hide();
    TimerRunning = 0;
    TimedOut[0] = 1;
    // -1 can't equal Correct, so running out of time is judged as a wrong answer; TimedOut
    // additionally tells the later steps which display to use.
    Choice[0] = -1;
    JunbanMotion(0, 13);
    SideShot(0);
    Steps.Go(&CQuestionSeqJunbanInfla::StepCpu, 5);
}

// Rolls first for an error, then for giving up, and giving up wins over both results. The level is
// clamped so that it can't index outside the table.
int32_t CQuestionSeqJunbanInfla::CpuChoose(int32_t level) {
    const JunbanCpuRow& row = kJunbanCpuRows[level < 0 ? 0 : (level > 4 ? 4 : level)];
    const int32_t c = int32_t(QuelboRandom() % 100u);
    const bool wrong = c <= row.base + row.perRound * Round;
    // The computer gives up only if the player has answered, so the two never both end a round
    // without a choice.
    if (TimedOut[0] == 0) {
        const int32_t d = int32_t(QuelboRandom() % 100u);
        if (d <= row.giveUp) return -1;
    }
    if (!wrong) return Correct;
    // Picks any gap and, if it hits the right one, takes the next with wrap-around. With three
    // gaps and Correct = 2, a draw of 2 becomes 0. There are at least two gaps, so the result is
    // always wrong.
    int32_t h = int32_t(QuelboRandom() % uint32_t(Round + 2));
    if (h == Correct) h = (h + 1) % (Round + 2);
    return h;
}

void CQuestionSeqJunbanInfla::StepCpu() {
    if (TimedOut[0] != 0) {
        JunbanMotion(0, 13);
    } else {
        JunbanMotion(0, 9);
        JunbanVoice(0, 11, 13);
    }
    Screen->ShowOpponentChoosing();
    const int32_t level = g_pQuelboApp != nullptr && Question != nullptr
                              ? g_pQuelboApp->GetCpuLevel(Question->Category, Question->Difficulty)
                              : 0;
    Choice[1] = CpuChoose(level);
    // Derived from the choice, so -1 and TimedOut[1] always agree; a pass also gets the longer
    // wait before StepShow.
    TimedOut[1] = Choice[1] < 0 ? 1 : 0;
    SideShot(1);
    JunbanMotion(1, 35, 1);
    Steps.Go(&CQuestionSeqJunbanInfla::StepShow, TimedOut[1] != 0 ? 90 : 60);
}

void CQuestionSeqJunbanInfla::StepShow() {
    if (TimedOut[1] != 0) {
        if (CQuizResult2D* result = g_pQuelbo2D != nullptr ? g_pQuelbo2D->QuizResult : nullptr)
            result->ShowNoAnswerSmall(640.0f, 350.0f);
        JunbanMotion(1, 13);
    }
    Screen->HideOpponentChoosing();
    if (TimedOut[1] == 0) {
        JunbanMotion(1, 9);
        JunbanVoice(1, 11, 13);
    }
    Screen->CloseQuestionPanel();
    Screen->ShowChoices(Choice[0], Choice[1]);
    Screen->CloseOtherGaps(Choice[0]);
    Screen->PlaceIcon(0, TimedOut[0]);
    Screen->PlaceIcon(1, TimedOut[1]);
    Steps.Go(&CQuestionSeqJunbanInfla::StepJudge, 180);
}

void CQuestionSeqJunbanInfla::StepJudge() {
    const bool right[2] = {Choice[0] == Correct, Choice[1] == Correct};
    // Cleared every time, as it lengthens the wait at the end of this step: 180 frames normally,
    // 240 with one bonus and 300 with two.
    BonusWait = 0;
    for (int32_t i = 0; i < 2; ++i) {
        CPlayerBase* p = QuizPlayer(i);
        int32_t motion;
        // When both are right, the motion depends on the model kind; otherwise 7 goes with a right
        // placement and 6 with a wrong one.
        if (right[0] && right[1])
            motion = p != nullptr && p->ModelKind() != 0 ? 8 : 7;
        else
            motion = right[i] ? 7 : 6;
        if (right[i]) {
            if (i == 0) {
                PlayQuelboCue(858, 3);
                PlayQuelboCue(858, 5);
            }
            Screen->ShowRight(i, Choice[i]);
            if (p != nullptr) {
                IncrementSaturated8(TotalViewCounter(p->Record.stats, 0));
                JunbanVoice(i, 29, 30);
                // The bonus is paid here, apart from the award in StepAward, so both contestants
                // can receive it even when the question ends level.
                if (Round == kJunbanRounds - 1) {
                    IncrementSaturated8(TotalViewQuestions(p->Record.stats));
                    Screen->ShowBonus(i);
                    AddScore(p->Record, kJunbanBonus);
                    KeepPreviousScore(p->Record);
                    if (CQuizResult2D* result = g_pQuelbo2D != nullptr ? g_pQuelbo2D->QuizResult : nullptr)
                        result->SetScore(i, p->Record.score);
                    BonusWait += 60;
                }
            }
        } else {
            if (i == 0) {
                PlayQuelboCue(858, 6);
                PlayQuelboCue(858, 7);
            }
            if (p != nullptr) {
                JunbanVoice(i, 31, 32);
                IncrementSaturated8(TotalViewCounter(p->Record.stats, 1));
            }
            Screen->ShowWrong(i, Choice[i]);
        }
        if (p != nullptr) p->PlayMotion(motion, 0, 0, 0);
    }
    Steps.Go(&CQuestionSeqJunbanInfla::StepRoundEnd, 180 + BonusWait);
}

void CQuestionSeqJunbanInfla::StepRoundEnd() {
    for (int32_t i = 0; i < 2; ++i)
        if (TimedOut[i] == 0) Screen->CloseIcon(i);
    Screen->CloseCards();
    Screen->CloseBoard();
    Screen->CloseChoices(Choice[0], Choice[1]);
    const bool r0 = Choice[0] == Correct, r1 = Choice[1] == Correct;
    // Only a round that both got right leads to another. Round must go up before StepRoundStart,
    // which derives the number of cards and gaps from it.
    if (Round < kJunbanRounds - 1 && r0 && r1) {
        ++Round;
        Steps.Go(&CQuestionSeqJunbanInfla::StepRoundStart, 20);
        return;
    }
    // 0 or 1 names the only contestant who was right. 2 means level: both wrong, or both right in
    // the last round.
    Outcome = r0 && !r1 ? 0 : (r1 && !r0 ? 1 : 2);
    Steps.Go(&CQuestionSeqJunbanInfla::StepAward, 30);
}

// A level question adds no points and starts no result, yet takes the same way through
// StepAwardWait.
void CQuestionSeqJunbanInfla::StepAward() {
    if (Drawer != nullptr) Drawer->Stop();
    if (Outcome < 2) {
        if (CPlayerBase* p = QuizPlayer(Outcome)) AddScore(p->Record, g_pQuelboApp != nullptr ? g_pQuelboApp->PointsRight : 0);
        StartResult(Outcome);
    }
    Steps.Go(&CQuestionSeqJunbanInfla::StepAwardWait);
}

void CQuestionSeqJunbanInfla::StepAwardWait() {
    if (IsResultDone()) Steps.Go(&CQuestionSeqJunbanInfla::StepClose);
}

void CQuestionSeqJunbanInfla::StepClose() {
    Screen->ClearCards();
    if (g_pQuelbo2D != nullptr && g_pQuelbo2D->Timer != nullptr) g_pQuelbo2D->Timer->FinishItem();
    if (g_pQuelbo2D != nullptr && g_pQuelbo2D->Common != nullptr) g_pQuelbo2D->Common->HidePoints();
    if (Drawer != nullptr) Drawer->Stop();
    Steps.Go(&CQuestionSeqJunbanInfla::StepFinish, QuelboFrames(1.0f / 6.0f));
}

// Finished is set last, after the cards, points display and timer item have been dealt with in
// StepClose.
void CQuestionSeqJunbanInfla::StepFinish() {
    Finished = 1;
    Steps.Stop();
}

}  // namespace mng_quelbo
