/*
 * Runs the quick-press question: the contestants race to press, and the one who gets in first
 * picks a choice or spells the answer character by character. OnQuestionSet settles the form and
 * draws the computer's plan before Begin starts the chain on Steps. CpuSteps moves the computer's
 * cursor, and both chains meet in Cursor and TypingActive. In the ordinary form a miss gives the
 * other contestant one second chance; in the association form (AnswerMode 1) the question resumes
 * on its saved clock, unless a typed miss puts the contestant out. Right answers join in
 * StepAfterRight, and StepEnd closes the question.
 */
#include "src/minigame/15Quelbo/quelbo_seq_hayaoshi.h"

#include <cmath>
#include <cstring>

#include "port/button_assignment.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_camera.h"
#include "src/minigame/15Quelbo/quelbo_common_2d.h"
#include "src/minigame/15Quelbo/quelbo_easy_typing.h"
#include "src/minigame/15Quelbo/quelbo_main_timer_2d.h"
#include "src/minigame/15Quelbo/quelbo_penalty_2d.h"
#include "src/minigame/15Quelbo/quelbo_penalty_tracker.h"
#include "src/minigame/15Quelbo/quelbo_player_base.h"
#include "src/minigame/15Quelbo/quelbo_quiz_result_2d.h"
#include "src/minigame/15Quelbo/quelbo_rensou_2d.h"
#include "src/minigame/15Quelbo/quelbo_sound.h"
#include "src/minigame/15Quelbo/quelbo_yontaku_2d.h"
#include "src/sixaxis_slot.h"
#include "src/util/text_convert.h"
#include "src/wanderer/random15.h"

namespace mng_quelbo {

namespace {

constexpr uint32_t kHySheet = 605;
// Answer groups: an association question carries its hints as answers of group 3, while the
// choices come from group 0.
constexpr int32_t kHyAssociationGroup = 3;
constexpr int32_t kHyOrdinaryGroup = 0;
// Cursor bits: back and forward walk through the choices or select the column of typing
// candidates, and the other two select the row.
constexpr uint32_t kHyBack = 1u << 28, kHyForward = 1u << 29, kHyRow0 = 1u << 30, kHyRow1 = 1u << 31;
constexpr const char* kHyAssociationPrompt = "次のことばから\n連想されるものを答えなさい。";

// One computer level. chance is the percent of questions it does not know, and in half of those it
// never presses. min and max bound the share of the clock still left when it presses, so smaller
// values mean a later press.
struct SHyCpuRow {
    int32_t chance;
    float min, max;
};
constexpr SHyCpuRow kHyCpuRows[5] = {
    {60, 0.6f, 0.9f}, {50, 0.5f, 0.9f}, {40, 0.4f, 0.8f}, {20, 0.3f, 0.6f}, {10, 0.25f, 0.5f}};

// An index outside 0-1 gives null, so callers can pass Answerer as it stands and test only the
// pointer.
CPlayerBase* HyPlayer(int32_t i) { return g_pQuelboApp != nullptr && i >= 0 && i < 2 ? g_pQuelboApp->GetPlayer(i) : nullptr; }
bool HyTwoPlayer() { return g_pQuelboApp != nullptr && g_pQuelboApp->TwoPlayer != 0; }
COperationGuide2D* HyGuide() { return g_pQuelbo2D != nullptr ? g_pQuelbo2D->Guide : nullptr; }
CQuizResult2D* HyResult() { return g_pQuelbo2D != nullptr ? g_pQuelbo2D->QuizResult : nullptr; }
CQuizCommon2D* HyCommon() { return g_pQuelbo2D != nullptr ? g_pQuelbo2D->Common : nullptr; }
CQuizCommon2D::CPressTiming* HyTiming() { return HyCommon() != nullptr ? HyCommon()->Timing : nullptr; }
void HyPadPause(int32_t i, int32_t on) {
    if (g_pQuelboApp != nullptr && i >= 0 && i < 2) g_pQuelboApp->SetPadPause(i, on);
}
void HyCloseGuide() {
    if (COperationGuide2D* g = HyGuide()) g->Close();
}
void HyOpenGuide(int32_t hint) {
    if (COperationGuide2D* g = HyGuide()) g->Open(hint);
}
void HyTimingCloseAll() {
    if (CQuizCommon2D::CPressTiming* t = HyTiming()) t->CloseAll();
}
// floor(rate x num / den): thirds of a second stay whole frames.
int32_t HyFrames(float num, float den = 1.0f) { return int32_t(std::floor(QuelboFrameRate() * num / den)); }
int32_t HyPercent() { return int32_t(QuelboRandom() % 100u); }
float HyFraction() {
    const float f = float(double(QuelboRandom()) * (1.0 / 4294967296.0));
    // A draw near the top rounds up to 1 when narrowed to float, so it is replaced by the largest
    // float below 1.
    return f < 1.0f ? f : 0.99999994f;
}
// A delay in frames between base and base + spread seconds; 0.2 and 0.2 give about 12 to 24 frames
// at 60 a second.
int32_t HyCpuDelay(float base, float spread) { return HyFrames(base + spread * HyFraction()); }
int32_t HyPointsRight() { return g_pQuelboApp != nullptr ? g_pQuelboApp->PointsRight : 0; }

}  // namespace

CQuestionSeqHayaoshi::CQuestionSeqHayaoshi(int32_t association) {
    Steps.owner = this;
    CpuSteps.owner = this;
    Drawer = new CQuestionDrawBase;
    ChoiceScreen = new CYontaku2D;
    PressScreen = new CHayaoshi2D;
    Typing = new CEasyTyping;
    // The hint screen and the penalty tracker exist only in a sequence made for the association
    // form. Elsewhere both stay null, which is why later steps test them together with AnswerMode.
    if (association != 0) {
        HintScreen = new CRensou2D;
        Penalty = new CPenaltyTracker;
        // The hints carry the question: its text shows whole from the start.
        Drawer->Speed = 10000.0f;
    } else {
        Drawer->Speed = 1.0f / 6.0f;
    }
    std::memset(CpuMemory, kCpuForgot, sizeof CpuMemory);
    CQuelboSoundLayer::Get().LoadSheet(kHySheet);
}

CQuestionSeqHayaoshi::~CQuestionSeqHayaoshi() {
    CQuelboSoundLayer::Get().ReleaseSheet(kHySheet);
    delete Penalty;
    delete HintScreen;
    delete Typing;
    delete PressScreen;
    delete ChoiceScreen;
    delete Drawer;
    Drawer = nullptr;
}

bool CQuestionSeqHayaoshi::IsReady() {
    if (Ready != 0) return true;
    bool ready = ChoiceScreen->IsReady();
    // The call stands before && so that each part is polled on every frame. The other way round a
    // part would not be polled until those before it were ready.
    ready = PressScreen->IsReady() && ready;
    ready = Typing->IsReady() && ready;
    if (HintScreen != nullptr) ready = HintScreen->IsReady() && ready;
    if (Penalty != nullptr) ready = Penalty->IsReady() && ready;
    ready = ready && CQuelboSoundLayer::Get().IsSheetAvailable(kHySheet);
    if (ready) Ready = 1;
    return ready;
}

const PadButtonState* CQuestionSeqHayaoshi::ReadPad(int32_t i) {
    return g_pQuelboApp != nullptr ? g_pQuelboApp->GetPadState(i) : nullptr;
}

bool CQuestionSeqHayaoshi::IsCpu(int32_t contestant) const { return contestant == 1 && !HyTwoPlayer(); }

bool CQuestionSeqHayaoshi::Confirms(int32_t contestant) {
    if (contestant < 0 || contestant > 1) return false;
    return PadTestButtons(ReadPad(contestant), 1u << (ConfirmButtonIndex & 31)) != 0;
}

uint32_t CQuestionSeqHayaoshi::Trigger(int32_t contestant, uint32_t mask) {
    if (contestant < 0 || contestant > 1) return 0;
    return PadTestButtons(ReadPad(contestant), mask);
}

// Tells whether a contestant presses on this frame. In the association form a lock-out rules it
// out first. The computer has no pad: it presses once fewer frames are left than CpuPressAt, so -1
// means never, since StepWaitPress gives up at 0.
bool CQuestionSeqHayaoshi::Presses(int32_t contestant) {
    if (AnswerMode != 0 && Penalty != nullptr && !Penalty->CanPress(contestant)) return false;
    if (contestant == 0 || HyTwoPlayer()) return Confirms(contestant);
    return TimerFrames < CpuPressAt;
}

// True only when the step is current and its delay has run out; a step queued with a delay does
// not count as reached.
bool CQuestionSeqHayaoshi::StepsAt(void (CQuestionSeqHayaoshi::*step)()) const {
    return Steps.current == step && Steps.pending == 0;
}

// Adds the frames from the start of the question to the press, so it has to run while TimerTotal
// and TimerFrames still hold the question's clock. A press with 420 of 600 frames left adds 180.
void CQuestionSeqHayaoshi::CountPress(int32_t contestant) {
    CPlayerBase* p = HyPlayer(contestant);
    if (p == nullptr) return;
    IncrementSaturated8(TotalViewQuestions(p->Record.stats));
    const int32_t elapsed = TimerTotal - TimerFrames;
    SetTotalViewFrames(p->Record.stats, TotalViewFrames(p->Record.stats) + uint32_t(elapsed > 0 ? elapsed : 0));
}

// Pays whoever Answerer names and ends the other's streak. TypedMiss relies on this when it swaps
// the two before calling it.
void CQuestionSeqHayaoshi::Award() {
    CPlayerBase* p = HyPlayer(Answerer);
    if (p != nullptr) {
        AddScore(p->Record, HyPointsRight());
        IncrementSaturated8(p->Record.streak);
        IncrementSaturated8(TotalViewCounter(p->Record.stats, 0));
    }
    if (CPlayerBase* o = HyPlayer(1 - Answerer)) o->Record.streak = 0;
}

void CQuestionSeqHayaoshi::Penalise() {
    CPlayerBase* p = HyPlayer(Answerer);
    if (p == nullptr) return;
    // A miss on the second chance costs no points; it only raises the wrong counter and ends the
    // streak.
    if (SecondChance == 0 && g_pQuelboApp != nullptr) {
        AddScore(p->Record, g_pQuelboApp->PointsWrong);
        KeepPreviousScore(p->Record);
        if (CQuizResult2D* r = HyResult()) {
            r->SetScore(Answerer, p->Record.score);
            // The indicator goes off when one right answer would no longer reach the target: with
            // a target of 60 and 10 points a question, a score of 45 falls short at 55.
            if (p->Record.score + g_pQuelboApp->PointsRight < g_pQuelboApp->Target) r->ShowReachIndicator(Answerer, 0);
        }
    }
    IncrementSaturated8(TotalViewCounter(p->Record.stats, 1));
    p->Record.streak = 0;
}

void CQuestionSeqHayaoshi::Announce(int32_t contestant, int32_t band) {
    HyCloseGuide();
    HyTimingCloseAll();
    if (CPlayerBase* p = HyPlayer(contestant)) p->DecidedReaction(band);
    if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotPreset(contestant, band);
}

void CQuestionSeqHayaoshi::Hurry() {
    CPlayerBase* p = HyPlayer(Answerer);
    // Called on every frame of answering; IsHurrying makes the reaction start once, when less than
    // two seconds are left.
    if (p == nullptr || p->IsHurrying() || TimerFrames >= HyFrames(2.0f)) return;
    p->SetHurry(1);
    p->PlayHurry(1);
    if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotReveal(Answerer);
}

void CQuestionSeqHayaoshi::CloseAnswerScreens() {
    ChoiceScreen->Close();
    Typing->Close();
    if (HintScreen != nullptr) HintScreen->Close();
    if (Penalty != nullptr) Penalty->Stop();
}

// ---- the frame

void CQuestionSeqHayaoshi::UpdateSteps() {
    Steps.Run();
    if (AnswerMode != 0 && HintScreen != nullptr && Penalty != nullptr) {
        HintScreen->Update();
        Penalty->Update();
        // Takes down the lock-out that TypedMiss put up, on the frame the tracker frees the
        // player. It is used only against the computer.
        if (!HyTwoPlayer() && Penalty->Active != 0 && Penalty->JustFreed(0)) HintScreen->ShowLockout(0);
    }
    if (TypedAnswer != 0) {
        // The typing cursor is read after Steps.Run, so a confirm in StepTypeChoose takes the
        // cursor as it stood after the previous frame. Choices are different: StepChoosing reads
        // the cursor itself, just before it looks for the confirm.
        if (TypingActive != 0) ReadTypingCursor();
        Typing->UpdateScreen();
    }
}

void CQuestionSeqHayaoshi::DrawSequence() {
    if (AnswerMode != 0 && HintScreen != nullptr) HintScreen->Draw();
    if (TypedAnswer != 0)
        Typing->Draw();
    else
        ChoiceScreen->Draw();
}

void CQuestionSeqHayaoshi::ReadChoiceCursor() {
    // The computer's chain is advanced only here and in ReadTypingCursor, so its delays do not
    // count down before the answering has started.
    if (IsCpu(Answerer)) {
        CpuSteps.Run();
        return;
    }
    if (ChoiceCount <= 0) return;
    // Wraps at both ends. From -1, where nothing is marked yet, back goes to the last choice and
    // forward to the first.
    if (Trigger(Answerer, kHyBack) != 0) Cursor = Cursor <= 0 ? ChoiceCount - 1 : Cursor - 1;
    if (Trigger(Answerer, kHyForward) != 0) Cursor = Cursor + 1 >= ChoiceCount ? 0 : Cursor + 1;
}

void CQuestionSeqHayaoshi::ReadTypingCursor() {
    if (Answerer < 0 || Answerer > 1) return;
    const int32_t before = Cursor;
    if (IsCpu(Answerer)) {
        CpuSteps.Run();
    } else {
        // The four candidates form two columns of two, numbered row + 2 * column, so 3 is row 1 of
        // column 1. A button sets its row or column outright, with no wrapping, and an unset
        // cursor starts from 0.
        int32_t row = Cursor >= 0 ? Cursor & 1 : 0;
        int32_t column = Cursor >= 0 ? (Cursor >> 1) & 1 : 0;
        if (Trigger(Answerer, kHyBack) != 0) column = 0;
        if (Trigger(Answerer, kHyForward) != 0) column = 1;
        if (Trigger(Answerer, kHyRow1) != 0) row = 1;
        if (Trigger(Answerer, kHyRow0) != 0) row = 0;
        Cursor = row + 2 * column;
    }
    if (Cursor != before) Typing->PointAtCandidate(Cursor);
}

// ---- the question

void CQuestionSeqHayaoshi::OnQuestionSet() {
    CQuizQuestion* q = Question;
    // Without an index entry the question is treated as format 1, which offers choices only.
    const int32_t format = IndexEntry != nullptr ? IndexEntry->Format : 1;
    bool typed = false, choices = true;
    if (q != nullptr) {
        switch (format) {
        case 1: AnswerMode = 0; break;
        case 4:
        case 9:
            // Only a sequence made for the association form has its hints and lock-outs.
            AnswerMode = format == 9 && HintScreen != nullptr && Penalty != nullptr ? 1 : 0;
            // These formats may carry a spelled answer, choices or both; the groups present in the
            // question tell which.
            typed = q->HasAnswerInGroup(kTypingGroup);
            choices = q->HasAnswerInGroup(kHyOrdinaryGroup);
            // A question with no text of its own gets the general prompt, converted from UTF-8 to
            // Shift-JIS.
            if (format == 9 && q->GetText()[0] == '\0') {
                char prompt[128] = {};
                Brix::utf8_to_sjis(prompt, int(sizeof prompt), kHyAssociationPrompt);
                q->SetText(prompt);
            }
            break;
        default: break;
        }
    }
    // When only one form is possible, or flag bit 0x80 is set, the answer is typed wherever it can
    // be. Otherwise a percent draw decides: 30 to 99 means typing, so about 70 questions in 100.
    if (!typed || !choices || (q != nullptr && (q->Flags & 0x80) != 0))
        TypedAnswer = typed ? 1 : 0;
    else
        TypedAnswer = HyPercent() >= 30 ? 1 : 0;
    TimerTotal = HyFrames(AnswerMode != 0 ? 20.0f : 10.0f);
    // Runs ahead of ShuffleAnswers and SelectAnswers, because the hint pools go by each answer's
    // position within its group.
    if (AnswerMode != 0) SetupRensouString();
    if (TypedAnswer != 0) {
        Typing->Build(q);
        Position = 0;
    } else {
        if (q != nullptr) {
            q->ShuffleAnswers();
            q->SelectAnswers(4, 1, 1, kHyOrdinaryGroup);
        }
        ChoiceCount = 4;
        for (int32_t i = 0; i < 4; ++i) {
            // ChoiceList turns a cursor position into a choice number. It starts one to one and
            // shrinks in StepSecondChance.
            ChoiceList[i] = i;
            ChoiceOpen[i] = 1;
        }
        ChoiceScreen->SetQuestion(q);
    }
    Cursor = -1;
    TimerRunning = 0;
    SecondChance = 0;
    LatePress = 0;
    BothPressed = 0;
    Chosen = -1;
    TimerFrames = TimerTotal;
    Answerer = Other = kNoContestant;
    CpuSteps.Clear();

    // The computer's plan, drawn for every question so the draws stay in step in the two-player game too.
    const int32_t d = HyPercent();
    int32_t level = g_pQuelboApp != nullptr && q != nullptr ? g_pQuelboApp->GetCpuLevel(q->Category, q->Difficulty) : 0;
    level = level < 0 ? 0 : (level > 4 ? 4 : level);
    const float f = HyFraction();
    const SHyCpuRow& row = kHyCpuRows[level];
    // The press is planned as frames left, not frames passed. At level 0 with 600 frames and f at
    // 0.5 the share is 0.75, so it comes when about 450 are left.
    int32_t m = int32_t(std::floor(float(TimerTotal) * (row.min + f * (row.max - row.min))));
    // One draw splits into three cases. At level 0, where chance is 60, 0-29 never presses, 30-59
    // presses without knowing the answer, and 60-99 presses and knows it.
    if (d < row.chance / 2) {
        CpuPressAt = kCpuNeverPresses;
        CpuKnows = 0;
    } else if (d < row.chance) {
        // One in five of these presses at levels 0 and 1 comes at half the frames left, which is
        // later. The percent is drawn before the level is tested, so this branch takes the same
        // number of draws at each level.
        if (HyPercent() < 20 && level < 2) m /= 2;
        CpuPressAt = m;
        CpuKnows = 0;
    } else {
        CpuKnows = 1;
        const bool strong = g_pQuelboApp != nullptr && q != nullptr && (g_pQuelboApp->StrongGenres & GenreBit(q->Category)) != 0;
        // In a strong genre the top level waits for 60 frames fewer on the clock, so it presses
        // later.
        CpuPressAt = level == 4 && strong ? m - 60 : m;
    }
    std::memset(CpuMemory, kCpuForgot, sizeof CpuMemory);
    SetTimerState(1, 0);
}

void CQuestionSeqHayaoshi::SetupRensouString() {
    // The three pools the hints are drawn from: far hints first, the closest last.
    class CHint : public CListingRandom<int> {};
    // First and last position within the hint group for each pool. Three hints in a row share a
    // pool, so hints 0-2 come from position 7 on, 3-5 from 3-6 and 6-8 from 0-2.
    static constexpr uint8_t kRanges[3][2] = {{7, 255}, {3, 6}, {0, 2}};
    for (CQuizText& t : HintTexts) t = CQuizText();
    CQuizQuestion* q = Question;
    const int32_t n = q != nullptr ? q->CountAnswers(kHyAssociationGroup) : 0;
    CHint* lists = new CHint[3];
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t first = kRanges[k][0];
        // Cut to the answers there are. With 5 of them the first pool is empty (last 4 lies before
        // 7), the second holds 3 and 4, and the third 0 to 2.
        const int32_t last = int32_t(kRanges[k][1]) < n - 1 ? int32_t(kRanges[k][1]) : n - 1;
        const int32_t count = last >= first ? last - first + 1 : 0;
        int values[256];
        for (int32_t i = 0; i < count; ++i) values[i] = first + i;
        lists[k].Fill(values, count);
    }
    for (int32_t i = 0; i < kHayaoshiHints; ++i) {
        const int index = lists[i / 3].Draw();
        // A pool with no values gives no hint: its plate stays empty.
        if (index >= 0 && q != nullptr)
            if (CQuizAnswer* a = q->GetAnswer(kHyAssociationGroup, index)) HintTexts[i] = a->Text;
        if (HintScreen != nullptr) HintScreen->SetHintText(i, HintTexts[i].IsEmpty() ? nullptr : HintTexts[i].Get());
    }
    delete[] lists;
}

void CQuestionSeqHayaoshi::Begin() {
    Answerer = Other = kNoContestant;
    Drawer->Start();
    PressScreen->Open();
    if (CQuizCommon2D* c = HyCommon()) c->ShowPoints(HyPointsRight());
    // The ordinary form starts its clock at once. The association form first shows its panel for
    // two seconds and leaves the clock to StepAssocStart.
    if (AnswerMode == 0) {
        HyOpenGuide(2);
        TimerRunning = 1;
        if (CQuizCommon2D::CPressTiming* t = HyTiming()) t->Begin();
        Steps.Go(&CQuestionSeqHayaoshi::StepWaitPress);
        return;
    }
    // No null test is needed here: OnQuestionSet sets AnswerMode to 1 only where both the hint
    // screen and the tracker exist.
    HintScreen->Open();
    Penalty->Start();
    if (Penalty->Screen != nullptr) Penalty->Screen->ShowPanel(1);
    Steps.Go(&CQuestionSeqHayaoshi::StepAssocIntro, HyFrames(2.0f));
}

void CQuestionSeqHayaoshi::StepAssocIntro() {
    PressScreen->Close();
    if (Penalty->Screen != nullptr) Penalty->Screen->ShowPanel(0);
    HyOpenGuide(2);
    Steps.Go(&CQuestionSeqHayaoshi::StepAssocStart, HyFrames(0.25f));
}

void CQuestionSeqHayaoshi::StepAssocStart() {
    // The clock and the hints start in the same step, so the intro costs no answering time.
    TimerRunning = 1;
    if (CQuizCommon2D::CPressTiming* t = HyTiming()) t->Begin();
    HintScreen->StartHints(2.0f);
    Steps.Go(&CQuestionSeqHayaoshi::StepWaitPress);
}

void CQuestionSeqHayaoshi::StepWaitPress() {
    // Time is checked before the presses, so a press on the frame that finds the clock at 0 is
    // ignored.
    if (TimerFrames <= 0) {
        Steps.Go(&CQuestionSeqHayaoshi::StepNobody);
        return;
    }
    const bool p0 = Presses(0), p1 = Presses(1);
    if (!p0 && !p1) return;
    int32_t a = p0 ? 0 : 1;
    // When both press on one frame contestant 1 gets to answer, and BothPressed makes
    // StepLatePress record contestant 0 as the late one.
    if (p0 && p1) {
        BothPressed = 1;
        a = 1;
    }
    PlayQuelboCue(858, a == 0 ? 1 : 2);
    if (g_pQuelboApp != nullptr) g_pQuelboApp->SetPadsPause(0);
    SetTimerState(0, 0);
    const bool locked = Penalty != nullptr && AnswerMode != 0 && (!Penalty->CanPress(0) || !Penalty->CanPress(1));
    if (CQuizCommon2D::CPressTiming* t = HyTiming()) t->SetPressTime(a, float(TimerTotal - TimerFrames), locked ? 180 : -1);
    // Answering reuses TimerTotal and TimerFrames for its own five seconds, so the question's
    // clock is kept here for StepResumeGo.
    SavedTotal = TimerTotal;
    SavedFrames = TimerFrames;
    if (AnswerMode != 0 && HintScreen != nullptr) HintScreen->Pause(1);
    Answerer = a;
    Other = 1 - a;
    CountPress(a);
    Drawer->Paused = 1;
    PressScreen->Close();
    HyCloseGuide();
    const int32_t band = GetTimeBand(TimerFrames);
    if (CPlayerBase* p = HyPlayer(a)) p->AnswerBandReaction(band);
    if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotOrbit(a, band, AnswerMode);
    CpuSteps.Clear();
    // Only queues the computer's first move; it waits there until the answering steps begin to run
    // CpuSteps.
    if (IsCpu(a))
        CpuSteps.Go(TypedAnswer != 0 ? &CQuestionSeqHayaoshi::CpuTypeStart : &CQuestionSeqHayaoshi::CpuChoiceStart);
    LateWindow = 0.5f;
    Steps.Go(&CQuestionSeqHayaoshi::StepLatePress);
    Steps.Run();  // the late window opens in the frame of the press
}

// Watches for half a second whether the other contestant presses as well. A late press is timed,
// counted and shown, but does not change who answers.
void CQuestionSeqHayaoshi::StepLatePress() {
    LateWindow -= QuelboFrameTime();
    if (LateWindow <= 0.0f) {
        LatePress = 0;
        Steps.Go(&CQuestionSeqHayaoshi::StepHandOver);
        return;
    }
    // After a tie BothPressed stands for the late press, whatever the pad reads now.
    if (BothPressed == 0 && !Presses(Other)) return;
    PlayQuelboCue(858, Other == 0 ? 1 : 2);
    LatePress = 1;
    BothPressed = 0;
    // StepWaitPress left TimerRunning on, so the time counted below includes the delay after the
    // first press. The clock stops only here.
    TimerRunning = 0;
    CountPress(Other);
    if (CQuizCommon2D::CPressTiming* t = HyTiming()) t->SetPressTime(Other, float(TimerTotal - TimerFrames), -1);
    const int32_t band = GetTimeBand(TimerFrames);
    if (CPlayerBase* p = HyPlayer(Other)) p->AnswerBandReaction(band);
    if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotOrbitBoth(Other, band, AnswerMode);
    // Waits out the rest of the window plus half a second, so the hand-over comes about one second
    // after the first press: with 0.2 seconds left the wait is 0.7.
    Steps.Go(&CQuestionSeqHayaoshi::StepHandOver, int32_t(std::floor((LateWindow + 0.5f) * QuelboFrameRate())));
}

void CQuestionSeqHayaoshi::StepHandOver() {
    if (CQuizCommon2D::CPressTiming* t = HyTiming()) t->Finish();
    if (g_pQuelboCamera != nullptr) g_pQuelboCamera->SwapViews(Answerer);
    // A late press gets the longest pause; without one the computer takes a second to begin and a
    // person half a second.
    const float wait = LatePress != 0 ? 1.5f : (HyTwoPlayer() || Answerer == 0 ? 0.5f : 1.0f);
    Steps.Go(TypedAnswer != 0 ? &CQuestionSeqHayaoshi::StepTypeStart : &CQuestionSeqHayaoshi::StepAnswerStart,
             HyFrames(wait));
}

void CQuestionSeqHayaoshi::StepAnswerStart() {
    TimerRunning = 1;
    // Overwrites the question's clock with five seconds for the answer, which is why StepWaitPress
    // saved it.
    TimerTotal = TimerFrames = HyFrames(5.0f);
    SetTimerState(1, 1);
    HyPadPause(Answerer, 1);
    if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotSideQuick(Answerer);
    if (IsCpu(Answerer)) {
        ChoiceScreen->Open(1);
    } else {
        ChoiceScreen->Open(0);
        HyOpenGuide(3);
    }
    if (CPlayerBase* p = HyPlayer(Answerer)) {
        p->SetHurry(0);
        p->PlayHurry(0);
    }
    if (CPlayerBase* o = HyPlayer(Other)) o->PlayMotion(37, 0, 1, 0);
    // Starts with nothing marked, so the contestant has to move before a confirm can count.
    Cursor = -1;
    Steps.Go(&CQuestionSeqHayaoshi::StepChoosing);
}

void CQuestionSeqHayaoshi::StepChoosing() {
    // Running out of time leaves Chosen at -1, which StepJudge takes as no answer.
    if (TimerFrames <= 0) {
        HyCloseGuide();
        HyTimingCloseAll();
        Steps.Go(&CQuestionSeqHayaoshi::StepJudge);
        return;
    }
    Hurry();
    ReadChoiceCursor();
    if (Cursor < 0 || Cursor >= ChoiceCount) return;
    const int32_t c = ChoiceList[Cursor];
    if (ChoiceScreen->Cursor != c) ChoiceScreen->SetCursor(c);
    // The computer has no confirm button: CpuChoiceMove stops its chain on the last move, and an
    // idle chain counts as the confirm.
    const bool confirmed = IsCpu(Answerer) ? CpuSteps.IsIdle() : Confirms(Answerer);
    if (!confirmed) return;
    TimerRunning = 0;
    SetTimerState(0, 0);
    Chosen = c;
    ChoiceScreen->Decide(c);
    Announce(Answerer, GetTimeBand(TimerFrames));
    PlayQuelboCue(858, 10);
    Steps.Go(&CQuestionSeqHayaoshi::StepJudge, HyFrames(1.0f));
}

// Settles a chosen or missing answer. A right one is paid and goes to the result; a miss is
// penalised, then resumes the question in the association form, passes it to the other contestant,
// or ends it if that was the second chance already.
void CQuestionSeqHayaoshi::StepJudge() {
    CPlayerBase* p = HyPlayer(Answerer);
    const CQuizAnswer* a =
        Question != nullptr && Chosen >= 0 && Chosen < Question->AnswerCount ? &Question->Answers[Chosen] : nullptr;
    CQuizResult2D* result = HyResult();
    if (a != nullptr && a->IsCorrect()) {
        Award();
        Drawer->Revealed = kRevealCap;
        if (result != nullptr) result->ShowCorrect();
        if (p != nullptr) p->CorrectReaction(p->Expression, 0);
        Steps.Go(&CQuestionSeqHayaoshi::StepAfterRight, HyFrames(5.0f, 3.0f));
        return;
    }
    if (Chosen < 0) {
        // No choice gets its own notice and reaction, but Penalise below treats it like a wrong
        // one.
        if (result != nullptr) result->ShowNoAnswer();
        if (p != nullptr) p->TimeOutReaction();
        if (g_pQuelbo2D != nullptr && g_pQuelbo2D->Finger != nullptr) g_pQuelbo2D->Finger->Hide();
    } else {
        if (result != nullptr) result->ShowWrong();
        if (p != nullptr) p->WrongReaction(p->Expression, 0);
    }
    Penalise();
    CpuSteps.Clear();
    if (AnswerMode != 0) {
        // A wrong choice costs points but no strike: the question resumes.
        Steps.Go(&CQuestionSeqHayaoshi::StepResume);
        return;
    }
    if (SecondChance != 0)
        Steps.Go(&CQuestionSeqHayaoshi::StepEnd, HyFrames(8.0f, 3.0f));
    else
        Steps.Go(&CQuestionSeqHayaoshi::StepSecondChance, HyFrames(5.0f, 3.0f));
}

// Passes the question to the other contestant with the missed choice ruled out. SecondChance also
// tells later steps that another miss ends the question and costs no points.
void CQuestionSeqHayaoshi::StepSecondChance() {
    SecondChance = 1;
    HyPadPause(Answerer, 0);
    Answerer = 1 - Answerer;
    HyPadPause(Answerer, 1);
    if (CPlayerBase* p = HyPlayer(Answerer)) p->SetHurry(0);
    // The choice made is closed; with no choice nothing is.
    if (Chosen >= 0 && Chosen < 4) ChoiceOpen[Chosen] = 0;
    Chosen = -1;
    // Rebuilt from the choices still open: after choice 1 was missed the list is 0, 2, 3, so
    // cursor position 1 now means choice 2.
    ChoiceCount = 0;
    for (int32_t i = 0; i < 4; ++i)
        if (ChoiceOpen[i] != 0) ChoiceList[ChoiceCount++] = i;
    Cursor = -1;
    for (int32_t i = 0; i < 4; ++i)
        if (ChoiceOpen[i] == 0) ChoiceScreen->SetChoiceState(i, kChoiceRuledOut);
    Drawer->Revealed = kRevealCap;
    if (g_pQuelbo2D != nullptr) g_pQuelbo2D->ShowSecondChance(Answerer);
    Steps.Go(&CQuestionSeqHayaoshi::StepSecondChanceOpen, HyFrames(1.5f));
}

void CQuestionSeqHayaoshi::StepSecondChanceOpen() {
    TimerRunning = 1;
    // TimerTotal still holds the five seconds from StepAnswerStart, so the second contestant gets
    // the same time.
    TimerFrames = TimerTotal;
    SetTimerState(1, 1);
    if (IsCpu(Answerer)) {
        ChoiceScreen->Reopen(1);
    } else {
        ChoiceScreen->Reopen(0);
        HyOpenGuide(3);
    }
    if (CPlayerBase* p = HyPlayer(Answerer)) p->PlayHurry(0);
    if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotAnswer(Answerer);
    CpuSteps.Clear();
    if (IsCpu(Answerer)) CpuSteps.Go(&CQuestionSeqHayaoshi::CpuChoiceStart);
    Steps.Go(&CQuestionSeqHayaoshi::StepChoosing);
}

void CQuestionSeqHayaoshi::StepAfterRight() {
    // The text stays on screen, no longer revealed further, until the question ends.
    Drawer->Paused = 1;
    CloseAnswerScreens();
    CpuSteps.Clear();
    // Answerer has to name the winner by now; after an elimination TypedMiss has already swapped
    // it.
    StartResult(Answerer);
    Steps.Go(&CQuestionSeqHayaoshi::StepResultWait);
}

void CQuestionSeqHayaoshi::StepResultWait() {
    if (IsResultDone()) Steps.Go(&CQuestionSeqHayaoshi::StepEnd);
}

void CQuestionSeqHayaoshi::StepNobody() {
    if (CQuizResult2D* r = HyResult()) r->ShowTimeOver(0.0f, 0.0f);
    PressScreen->Close();
    HyCloseGuide();
    if (Penalty != nullptr) Penalty->Stop();
    // With no press in time there is no miss to penalise, but both streaks end.
    for (int32_t i = 0; i < 2; ++i)
        if (CPlayerBase* p = HyPlayer(i)) p->Record.streak = 0;
    Steps.Go(&CQuestionSeqHayaoshi::StepEnd, HyFrames(2.0f));
}

// The one way out for awards, missed second chances and questions nobody pressed for. Some parts
// are closed already on some of these paths and are closed again here.
void CQuestionSeqHayaoshi::StepEnd() {
    SetTimerState(0, 0);
    if (g_pQuelbo2D != nullptr && g_pQuelbo2D->Timer != nullptr) g_pQuelbo2D->Timer->FinishItem();
    HyCloseGuide();
    if (CQuizCommon2D::CPressTiming* t = HyTiming()) t->Reset();
    Drawer->Stop();
    CloseAnswerScreens();
    CpuSteps.Clear();
    TypingActive = 0;
    if (CQuizCommon2D* c = HyCommon()) c->HidePoints();
    Steps.Go(&CQuestionSeqHayaoshi::StepFinish, 10);
}

void CQuestionSeqHayaoshi::StepFinish() {
    Finished = 1;
    Steps.Stop();
}

// ---- the typed answer

void CQuestionSeqHayaoshi::StepTypeStart() {
    TimerRunning = 1;
    TimerTotal = TimerFrames = HyFrames(5.0f);
    SetTimerState(1, 1);
    HyPadPause(Answerer, 1);
    Typing->SetupScreen();
    if (IsCpu(Answerer))
        Typing->ShowIndicator(1);
    else
        HyOpenGuide(3);
    // Typing starts on candidate 0, unlike the choices, so a confirm without a move picks that
    // one.
    Cursor = 0;
    Position = 0;
    Typing->PointAtCandidate(0);
    if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotSideQuick(Answerer);
    if (CPlayerBase* p = HyPlayer(Answerer)) {
        p->SetHurry(0);
        p->PlayHurry(0);
    }
    if (CPlayerBase* o = HyPlayer(Other)) o->PlayMotion(37, 0, 1, 0);
    Steps.Go(&CQuestionSeqHayaoshi::StepTypeNext);
}

void CQuestionSeqHayaoshi::StepTypeNext() {
    // Given characters are skipped, so only the open ones are asked for.
    const int32_t length = Typing->GetLength();
    while (Position < length && Typing->IsFixed(Position)) ++Position;
    if (Position >= length) {
        // Nothing is left to choose (every character was given): the answer stands complete.
        TypingActive = 0;
        TimerRunning = 0;
        SetTimerState(0, 0);
        Steps.Go(&CQuestionSeqHayaoshi::StepTypeComplete);
        return;
    }
    // Lets UpdateSteps read the cursor from this frame on. It can move during the quarter second
    // before StepTypeChoose runs, but a confirm is not looked at until then.
    TypingActive = 1;
    Typing->ShowCandidates(Position);
    Chosen = -1;
    Steps.Go(&CQuestionSeqHayaoshi::StepTypeChoose, HyFrames(0.25f));
}

void CQuestionSeqHayaoshi::StepTypeChoose() {
    if (TimerFrames <= 0) {
        SetTimerState(0, 0);
        Steps.Go(&CQuestionSeqHayaoshi::StepTypeTimeOver);
        return;
    }
    Hurry();
    // The computer confirms by standing in CpuTypeHold with its delay used up; CpuTypePick has put
    // the cursor on the candidate before that.
    const bool confirmed = IsCpu(Answerer) ? CpuSteps.current == &CQuestionSeqHayaoshi::CpuTypeHold && CpuSteps.pending == 0
                                           : Confirms(Answerer);
    if (!confirmed || Cursor < 0) return;
    Chosen = Cursor;
    Typing->PickCandidate(Chosen);
    // The last position of the answer has a cue of its own.
    PlayQuelboCue(858, Position + 1 >= Typing->GetLength() ? 11 : 10);
    Steps.Go(&CQuestionSeqHayaoshi::StepTypeCheck, HyFrames(1.0f, 12.0f));
}

void CQuestionSeqHayaoshi::StepTypeCheck() {
    const bool right = Typing->IsCorrectSlot(Chosen, Position);
    // Remembers picks by position, whoever made them, for CpuTypePick. A right pick replaces what
    // was there, while a wrong one is kept only where nothing was known, so it can't push out a
    // right one.
    if (Position >= 0 && Position < 10 && (CpuMemory[Position] == kCpuForgot || right))
        CpuMemory[Position] = uint8_t(Chosen);
    if (!right) {
        TypingActive = 0;
        TimerRunning = 0;
        SetTimerState(0, 0);
        Steps.Go(&CQuestionSeqHayaoshi::StepTypeWrong);
        return;
    }
    ++Position;
    Typing->ReleasePick();
    bool more = false;
    // Looks past given characters, so an answer whose remaining characters are all given is
    // complete here and gets no time back.
    for (int32_t p = Position; p < Typing->GetLength(); ++p) more = more || !Typing->IsFixed(p);
    if (more) {
        // Each right character gives a second back, never beyond the answer's start.
        const int32_t back = TimerFrames + HyFrames(1.0f);
        TimerFrames = back < TimerTotal ? back : TimerTotal;
        Steps.Go(&CQuestionSeqHayaoshi::StepTypeNext, 5);
        return;
    }
    TypingActive = 0;
    TimerRunning = 0;
    SetTimerState(0, 0);
    Steps.Go(&CQuestionSeqHayaoshi::StepTypeComplete);
}

// Reached from StepTypeCheck after the last right character, or from StepTypeNext when nothing was
// open at all.
void CQuestionSeqHayaoshi::StepTypeComplete() {
    Announce(Answerer, GetTimeBand(TimerFrames));
    Typing->HideCandidates();
    Steps.Go(&CQuestionSeqHayaoshi::StepTypeAward, HyFrames(1.0f));
}

void CQuestionSeqHayaoshi::StepTypeAward() {
    Award();
    if (CQuizResult2D* r = HyResult()) r->ShowCorrect();
    if (CPlayerBase* p = HyPlayer(Answerer)) p->CorrectReaction(p->Expression, 0);
    Drawer->Revealed = kRevealCap;
    Steps.Go(&CQuestionSeqHayaoshi::StepAfterRight, HyFrames(5.0f, 3.0f));
}

// A run-out clock is penalised at once, without the one-second pause that a wrong character gets
// in StepTypeWrong.
void CQuestionSeqHayaoshi::StepTypeTimeOver() {
    Typing->HideCandidates();
    Penalise();
    TypingActive = 0;
    HyCloseGuide();
    HyTimingCloseAll();
    if (CQuizResult2D* r = HyResult()) r->ShowNoAnswer();
    if (CPlayerBase* p = HyPlayer(Answerer)) p->WrongReaction(0, 1);
    TypedMiss(false);
}

void CQuestionSeqHayaoshi::StepTypeWrong() {
    Typing->HideCandidates();
    HyCloseGuide();
    HyTimingCloseAll();
    Announce(Answerer, 0);
    Steps.Go(&CQuestionSeqHayaoshi::StepTypeWrongJudge, HyFrames(1.0f));
}

void CQuestionSeqHayaoshi::StepTypeWrongJudge() {
    Penalise();
    if (CQuizResult2D* r = HyResult()) r->ShowWrong();
    if (CPlayerBase* p = HyPlayer(Answerer)) p->WrongReaction(p->Expression, 0);
    TypedMiss(true);
}

// Decides what follows a typed miss. In the association form it is a strike: the question resumes,
// or goes to the other contestant if the tracker says this one is out. In the ordinary form it
// leads to the second chance, or to the end if that was it.
void CQuestionSeqHayaoshi::TypedMiss(bool wrongCharacter) {
    CpuSteps.Clear();
    if (AnswerMode != 0 && Penalty != nullptr) {
        Penalty->AddMiss(Answerer);
        if (!HyTwoPlayer() && Answerer == 0 && HintScreen != nullptr) HintScreen->ShowLockout(1);
        if (!Penalty->IsOut(Answerer)) {
            if (wrongCharacter && IsCpu(Answerer)) {
                // The computer presses again some time into what is left; a window of no frames never.
                const int32_t span = TimerFrames - 60;
                // With 200 frames on the clock the span is 140, so the new press point is drawn
                // from 0 to 139.
                CpuPressAt = TimerFrames > QuelboIntegerFrameRate() && span > 0 ? int32_t(QuelboRandom() % uint32_t(span))
                                                                              : -1;
            }
            Steps.Go(&CQuestionSeqHayaoshi::StepResume);
            return;
        }
        // Out after a second miss: the question's points go to the other contestant.
        Other = Answerer;
        // The swap has to come before Award and StepAfterRight, since both go by Answerer.
        Answerer = 1 - Answerer;
        Award();
        Steps.Go(&CQuestionSeqHayaoshi::StepOutNotice, HyFrames(5.0f, 3.0f));
        return;
    }
    if (SecondChance != 0) {
        Steps.Go(&CQuestionSeqHayaoshi::StepEnd, HyFrames(5.0f, 3.0f));
        return;
    }
    HyPadPause(Answerer, 0);
    Steps.Go(&CQuestionSeqHayaoshi::StepTypeSecondChance, HyFrames(5.0f, 3.0f));
}

void CQuestionSeqHayaoshi::StepTypeSecondChance() {
    SecondChance = 1;
    HyPadPause(Answerer, 0);
    Answerer = 1 - Answerer;
    HyPadPause(Answerer, 1);
    // The second contestant spells from the first character again. CpuMemory is not cleared, so
    // the computer can use characters the player has already found.
    Position = 0;
    if (CPlayerBase* p = HyPlayer(Answerer)) p->SetHurry(0);
    Drawer->Revealed = kRevealCap;
    if (g_pQuelbo2D != nullptr) g_pQuelbo2D->ShowSecondChance(Answerer);
    Steps.Go(&CQuestionSeqHayaoshi::StepTypeSecondChanceOpen, HyFrames(1.5f));
}

void CQuestionSeqHayaoshi::StepTypeSecondChanceOpen() {
    TimerRunning = 1;
    TimerFrames = TimerTotal;
    SetTimerState(1, 1);
    Typing->ClearCells();
    if (CPlayerBase* p = HyPlayer(Answerer)) p->PlayHurry(0);
    if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotAnswer(Answerer);
    CpuSteps.Clear();
    if (IsCpu(Answerer)) {
        Typing->ShowIndicator(1);
        CpuSteps.Go(&CQuestionSeqHayaoshi::CpuTypeStart);
    } else {
        Typing->ShowIndicator(0);
        HyOpenGuide(3);
    }
    Cursor = 0;
    Typing->PointAtCandidate(0);
    Steps.Go(&CQuestionSeqHayaoshi::StepTypeNext);
}

// ---- the association form

void CQuestionSeqHayaoshi::StepResume() {
    // Against the computer only contestant 0 has a pad to handle here.
    const int32_t players = HyTwoPlayer() ? 2 : 1;
    for (int32_t i = 0; i < players; ++i)
        if (Penalty == nullptr || Penalty->CanPress(i)) HyPadPause(i, 1);
    Steps.Go(&CQuestionSeqHayaoshi::StepResumeGo, HyFrames(1.0f));
}

// Puts the question back to the state before the press: clock, hints, contestants and cursor. The
// saved clock is the one at the press, so the time spent answering is not taken from the question.
void CQuestionSeqHayaoshi::StepResumeGo() {
    ChoiceScreen->Close();
    Typing->Close();
    if (CQuizCommon2D::CPressTiming* t = HyTiming()) t->BeginWithoutDiff();
    TimerRunning = 1;
    TimerTotal = SavedTotal > 0 ? SavedTotal : 0;
    const int32_t frames = SavedFrames > 0 ? SavedFrames : 0;
    // Held between 0 and the total, so the clock can't resume with more than it started with.
    TimerFrames = frames < TimerTotal ? frames : TimerTotal;
    SetTimerState(1, 0);
    if (HintScreen != nullptr) HintScreen->Pause(0);
    if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotStage();
    Answerer = Other = kNoContestant;
    Chosen = Cursor = -1;
    LatePress = BothPressed = 0;
    TypingActive = 0;
    Steps.Go(&CQuestionSeqHayaoshi::StepWaitPress);
}

// Shows the elimination notice after the points were already awarded in TypedMiss, then joins the
// path of a right answer.
void CQuestionSeqHayaoshi::StepOutNotice() {
    if (Penalty != nullptr && Penalty->Screen != nullptr) Penalty->Screen->ShowNotice();
    Steps.Go(&CQuestionSeqHayaoshi::StepAfterRight, HyFrames(5.0f, 3.0f));
}

// ---- the computer

void CQuestionSeqHayaoshi::CpuChoiceStart() {
    if (ChoiceCount <= 0 || Question == nullptr) {
        CpuSteps.Stop();
        return;
    }
    // Moves are counted from an unset cursor, so the first lands on position 0. With all four
    // choices open, a right answer at index 2 takes 3 moves.
    CpuMoves = ChoiceCount;
    for (int32_t i = 0; i < ChoiceCount && i < Question->AnswerCount; ++i)
        if (Question->Answers[i].IsCorrect()) {
            CpuMoves = i + 1;
            break;
        }
    if (CpuKnows == 0) {
        // Not knowing, it shifts the count by 1 to 3, a draw of 0 counting as 1. With 3 moves to
        // the right answer this gives 0, 1 or 2, and 0 behaves like 1 because CpuChoiceMove steps
        // before it tests the count.
        const int32_t s = (SharedRandom15() >> 4) % ChoiceCount;
        CpuMoves = (CpuMoves + (s > 1 ? s : 1)) % ChoiceCount;
    }
    CpuSteps.Go(&CQuestionSeqHayaoshi::CpuChoiceMove, HyCpuDelay(0.2f, 0.2f));
}

void CQuestionSeqHayaoshi::CpuChoiceMove() {
    // Goes forward only and wraps to the first choice, also from the unset -1.
    Cursor = Cursor < 0 || Cursor >= ChoiceCount - 1 ? 0 : Cursor + 1;
    --CpuMoves;
    if (CpuMoves > 0)
        CpuSteps.Go(&CQuestionSeqHayaoshi::CpuChoiceMove, HyCpuDelay(0.2f, 0.2f));
    else
        CpuSteps.Stop();
}

void CQuestionSeqHayaoshi::CpuTypeStart() {
    CpuSteps.Go(&CQuestionSeqHayaoshi::CpuTypePick, HyCpuDelay(0.3f, 0.4f));
}

void CQuestionSeqHayaoshi::CpuTypePick() {
    // Stays the current step and tries again each frame until StepTypeChoose is ready for a pick,
    // so the cursor is not set for a position still being opened.
    if (TypingActive == 0 || !StepsAt(&CQuestionSeqHayaoshi::StepTypeChoose)) return;
    const int32_t d = HyPercent();
    int32_t pick = -1;
    // Even with the answer known, 2 draws in 100 fall through to the memory or a guess below.
    if (d >= 2 && CpuKnows != 0)
        for (int32_t s = 0; s < 4 && pick < 0; ++s)
            if (Typing->IsCorrectSlot(s, Position)) pick = s;
    if (pick < 0) {
        const uint8_t b = Position >= 0 && Position < 10 ? CpuMemory[Position] : kCpuForgot;
        // Slots run from 0 to 3, so a higher value means nothing is remembered for this position
        // and the pick is one of all four.
        if (b > 3) {
            pick = int32_t(QuelboRandom() & 3u);
        } else if (Typing->IsCorrectSlot(b, Position)) {
            pick = b;
        } else {
            // The remembered pick was wrong, so it is left out and the guess is one of the other
            // three.
            int32_t others[3], n = 0;
            for (int32_t s = 0; s < 4; ++s)
                if (s != b) others[n++] = s;
            pick = others[QuelboRandom() % 3u];
        }
    }
    Cursor = pick;
    // The cursor rests on the pick for 0.3 to 0.7 seconds before it counts as confirmed.
    CpuSteps.Go(&CQuestionSeqHayaoshi::CpuTypeHold, HyCpuDelay(0.3f, 0.4f));
}

void CQuestionSeqHayaoshi::CpuTypeHold() {
    // Has to stay current while StepTypeChoose is waiting, because that step reads this state as
    // the confirm. Once the pick is taken the step has changed, and the chain moves on to the next
    // character.
    if (StepsAt(&CQuestionSeqHayaoshi::StepTypeChoose)) return;
    CpuSteps.Go(&CQuestionSeqHayaoshi::CpuTypeAgain);
}

void CQuestionSeqHayaoshi::CpuTypeAgain() {
    // Adds a fresh delay before the next pick; CpuTypePick then still waits for the next position
    // to open.
    CpuSteps.Go(&CQuestionSeqHayaoshi::CpuTypePick, HyCpuDelay(0.3f, 0.4f));
}

}  // namespace mng_quelbo
