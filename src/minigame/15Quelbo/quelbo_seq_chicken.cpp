/*
 * Plays the climbing question as a chain of steps. OnQuestionSet parses the scale, clears both
 * entries and draws the computer's climb; Begin then starts the steps that read them. StepInput
 * gathers climbs and lock-ins, StepJudge turns them into Exact, Bust and Outcome (0 or 1 for the
 * winner, 2 for nobody), and the steps after it present and pay out that verdict. The bonus for an
 * exact landing runs beside them on BonusSteps, and StepWaitBonus holds the main chain until it is
 * idle.
 */
#include "src/minigame/15Quelbo/quelbo_seq_chicken.h"

#include <cmath>
#include <cstring>

#include "engine/base/number_parse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_camera.h"
#include "src/minigame/15Quelbo/quelbo_chicken_2d.h"
#include "src/minigame/15Quelbo/quelbo_common_2d.h"
#include "src/minigame/15Quelbo/quelbo_main_timer_2d.h"
#include "src/minigame/15Quelbo/quelbo_player_base.h"
#include "src/minigame/15Quelbo/quelbo_quiz_result_2d.h"
#include "src/minigame/15Quelbo/quelbo_score.h"
#include "src/minigame/15Quelbo/quelbo_sound.h"
#include "src/sixaxis_slot.h"

namespace mng_quelbo {

namespace chicken_seq_local {

constexpr uint32_t kChickenSheet = 604;
// The pad bit that locks in the current rung without climbing further.
constexpr uint32_t kLockInMask = 0x8u;
constexpr int32_t kExactBonus = 5;
constexpr int32_t kScaleBufferBytes = 2048;

// One opponent level: the percent chance of stopping exactly on the answer, then the inclusive
// range the offset is drawn from otherwise.
struct LevelRow {
    int32_t exact, lowest, highest;
};
constexpr LevelRow kLevels[5] = {{0, -4, 4}, {0, -3, 3}, {5, -3, 2}, {10, -3, 0}, {20, -2, 0}};

bool TwoPlayer() { return g_pQuelboApp != nullptr && g_pQuelboApp->TwoPlayer != 0; }
CQuizResult2D* Result() { return g_pQuelbo2D != nullptr ? g_pQuelbo2D->QuizResult : nullptr; }
CQuizCommon2D* Common() { return g_pQuelbo2D != nullptr ? g_pQuelbo2D->Common : nullptr; }
COperationGuide2D* Guide() { return g_pQuelbo2D != nullptr ? g_pQuelbo2D->Guide : nullptr; }
CQuelboCamera* Camera() { return g_pQuelboCamera; }
// Falls back to 60 when there is no action manager or no positive rate, so the question clock
// can't start at 0 frames.
int32_t IntRate() {
    return g_pActionManager != nullptr && g_pActionManager->m_framesPerSecond > 0 ? g_pActionManager->m_framesPerSecond
                                                                                   : 60;
}
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
// A missing app or pad state reads as nothing pressed.
uint32_t Pressed(int32_t pad, uint32_t mask) {
    PadButtonState* state = g_pQuelboApp != nullptr ? g_pQuelboApp->GetPadState(pad) : nullptr;
    return state != nullptr ? PadTestButtons(state, mask) : 0u;
}
void PlayCue(uint32_t sheet, uint32_t cue) { PlayQuelboCue(sheet, cue); }

}  // namespace chicken_seq_local

using namespace chicken_seq_local;

ChickenParams ReadChickenScale(const char* text) {
    // The text is copied bounded before it is cut at the commas; fields it does not carry read as 0.
    char buffer[kScaleBufferBytes] = {};
    if (text != nullptr) {
        std::strncpy(buffer, text, sizeof buffer - 1);
        buffer[sizeof buffer - 1] = '\0';
    }
    int32_t fields[7] = {};
    int32_t n = 0;
    char* start = buffer;
    // The terminator closes a field as a comma does, so "1,50,5" fills three fields and leaves the
    // other four at 0.
    for (char* p = buffer; n < 7; ++p) {
        const bool end = *p == '\0';
        if (*p == ',' || end) {
            *p = '\0';
            fields[n++] = vqd::str_to_int(start);
            start = p + 1;
            // Leaving here keeps p from moving past the terminator that closed the last field.
            if (end) break;
        }
    }
    ChickenParams s;
    s.AnswerValue = Clamp(fields[1], 0, 999999);
    // The step is a divisor below, so it has to be at least 1.
    s.StepSize = Clamp(fields[2], 1, 999999);
    s.Decimals = Clamp(fields[6], 0, 3);
    const int32_t a = s.AnswerValue, step = s.StepSize;
    // The answer's rung is its step number modulo 10, with 0 read as the tenth. Answer 50 with
    // step 5 gives 10, so k is 10 and the base is 50 - 9 * 5 = 5.
    int32_t k = (a / step) % 10;
    if (k == 0) k = 10;
    // For large steps the answer moves up one rung: 30000 with step 10000 gives rung 4 instead of
    // 3, and the scale then starts at 0.
    if (k < 10 && step >= 10000) ++k;
    int32_t b = a - (k - 1) * step;
    // One more rung goes in below when what lies under the base is positive but less than a step.
    // Answer 37 with step 5 starts as rung 7 and base 7; 7 - 5 = 2 fits, so the base becomes 2 and
    // the rung 8, and 2 + 7 * 5 is still 37.
    if (k < 10) {
        const int32_t r = b - step;
        if (r > 0 && r < step) {
            b = r;
            ++k;
        }
    }
    s.BaseValue = b;
    s.CorrectStep = k;
    return s;
}

// Draws the computer's whole climb in advance. A percent draw below the level's exact chance
// returns the answer's rung; otherwise an offset is drawn, applied and folded into the ten rungs.
// Out-of-range levels take the nearest row.
uint32_t ChickenOpponentSteps(int32_t level, int32_t k) {
    const int32_t l = Clamp(level, 0, 4);
    const LevelRow& row = kLevels[l];
    int32_t t;
    const int32_t d = int32_t(QuelboRandom() % 100u);
    if (d < row.exact) {
        t = k;
    } else {
        // Both ends of the range can come up: for -3 to 2 the remainder runs from 0 to 5, giving 2
        // down to -3.
        const int32_t o = row.highest - int32_t(QuelboRandom() % uint32_t(row.highest - row.lowest + 1));
        int32_t v = o;
        // The two top levels add k to the offset first, then hold the result between -k and the
        // row's highest value of 0, so they don't go past the answer through the offset. With k 5
        // and offset -3 the sum is 2, which is cut to 0.
        if (l >= 3) {
            v = k + o > -k ? k + o : -k;
            if (v > row.highest) v = row.highest;
        }
        // Folds the rung into 0-9, so a climb past the top comes round to the bottom: k 9 with an
        // offset of 2 gives 1.
        t = ((k + 10 + v) % 10 + 10) % 10;
        // Only a count that came from the offset is kept off the answer.
        if (t == k && l < 4) {
            // There is no rung under the first, so the miss goes one above it. Elsewhere it falls
            // one or two rungs short at levels 0 to 2, and exactly one short at level 3.
            if (k == 1)
                t = 2;
            else
                t = k - 1 - int32_t(QuelboRandom() % uint32_t(l <= 2 ? 2 : 1));
        }
    }
    // A folded 0 comes out as rung 1, as for k 8 with offset 2, so the computer never stays on the
    // ground and is never bust for not climbing.
    return uint32_t(Clamp(t, 1, 10));
}

CQuestionSeqChicken::CQuestionSeqChicken() {
    Steps.owner = this;
    BonusSteps.owner = this;
    Drawer = new CQuestionDrawBase;
    // The same speed the association question uses to show its text whole from the start.
    Drawer->Speed = 10000.0f;
    Screen = new CChicken2D(TwoPlayer() ? 1 : 0);
    CQuelboSoundLayer::Get().LoadSheet(kChickenSheet);
}

CQuestionSeqChicken::~CQuestionSeqChicken() {
    CQuelboSoundLayer::Get().ReleaseSheet(kChickenSheet);
    delete Screen;
}

// Has to be polled; once the screen and the sound sheet are both there the result is latched and
// neither is asked again.
bool CQuestionSeqChicken::IsReady() {
    if (Ready != 0) return true;
    if (Screen == nullptr || !Screen->IsReady()) return false;
    if (!CQuelboSoundLayer::Get().IsSheetAvailable(kChickenSheet)) return false;
    Ready = 1;
    return true;
}

void CQuestionSeqChicken::UpdateSteps() {
    Steps.Run();
    // Runs after the main chain, so a bonus started by StepExact is already in place for this
    // call, and the screen is updated last with the outcome of both.
    BonusSteps.Run();
    if (Screen != nullptr) Screen->Update();
}

void CQuestionSeqChicken::DrawSequence() {
    if (Screen != nullptr) Screen->Draw();
}

void CQuestionSeqChicken::OnQuestionSet() {
    CQuizAnswer* first = Question != nullptr ? Question->GetAnswer(-1, 0) : nullptr;
    // The scale is the text of the question's first answer. Without one the text is null, which
    // reads as all fields 0 with the step raised to 1.
    Params = ReadChickenScale(first != nullptr ? first->GetText() : nullptr);
    if (Screen != nullptr) {
        Screen->SetPrefix(Question != nullptr ? Question->GetPrefix() : nullptr);
        Screen->SetSuffix(Question != nullptr ? Question->GetSuffix() : nullptr);
        Screen->SetCorrectRung(Params.CorrectStep);
        Screen->SetRange(Params.BaseValue, Params.StepSize, Params.Decimals);
    }
    // Both entries are cleared before the computer's climb is written, or its StepCount would be
    // lost.
    Contestants[0] = ChickenEntry{};
    Contestants[1] = ChickenEntry{};
    if (!TwoPlayer() && g_pQuelboApp != nullptr) {
        const int32_t level = Question != nullptr ? g_pQuelboApp->GetCpuLevel(Question->Category, Question->Difficulty) : 0;
        // From here on the computer's rung is fixed; StepInput only settles when it locks in.
        Contestants[1].StepCount = ChickenOpponentSteps(level, Params.CorrectStep);
    }
    CpuWaitStarted = 0;
    Outcome = 2;
    // Eight seconds, 480 frames at 60 a second. The clock is filled here but stands still until
    // StepStart.
    TimerTotal = TimerFrames = 8 * IntRate();
    TimerRunning = 0;
    SetTimerState(1, 0);
}

void CQuestionSeqChicken::Begin() {
    if (Drawer != nullptr) Drawer->Start();
    if (CQuizCommon2D* common = Common()) common->ShowPoints(g_pQuelboApp != nullptr ? g_pQuelboApp->PointsRight : 0);
    if (COperationGuide2D* guide = Guide()) guide->Open(6);
    if (Screen != nullptr) Screen->Open();
    Steps.Go(&CQuestionSeqChicken::StepOpen);
}

void CQuestionSeqChicken::StepOpen() { Steps.Go(&CQuestionSeqChicken::StepStart, QuelboFrames(0.5f)); }

void CQuestionSeqChicken::StepStart() {
    for (int32_t i = 0; i < 2; ++i)
        if (CPlayerBase* p = QuizPlayer(i)) {
            p->SetHurry(0);
            p->PlayHurry(0);
        }
    if (CQuelboCamera* camera = Camera()) {
        if (TwoPlayer())
            camera->ShotBothCloseTwoViews();
        else
            camera->ShotSideQuick(0);
    }
    TimerRunning = 1;
    SetTimerState(1, 1);
    Steps.Go(&CQuestionSeqChicken::StepInput);
}

// Locks one contestant in. Between two players the clock runs on until the other has decided too;
// against the computer the player's decision alone stops it, and the computer's short wait passes
// on a stopped clock.
void CQuestionSeqChicken::Decide(int32_t i) {
    ChickenEntry& e = Contestants[i];
    e.Decided = 1;
    if (g_pQuelboApp != nullptr) g_pQuelboApp->SetPadPause(i, 0);
    if (!TwoPlayer() || Contestants[1 - i].Decided != 0) {
        TimerRunning = 0;
        SetTimerState(0, 0);
    }
}

// Takes one frame of pad input for a contestant who is still climbing. The two flags are left
// untouched unless the contestant locks in on this very frame.
void CQuestionSeqChicken::ReadContestant(int32_t i, bool* decidedNow, bool* lockedSelf) {
    ChickenEntry& e = Contestants[i];
    if (e.Decided != 0) return;
    bool lock = Pressed(i, kLockInMask) != 0;
    if (Pressed(i, 1u << (ConfirmButtonIndex & 31)) != 0) {
        if (e.StepCount == 0)
            if (CQuelboCamera* camera = Camera()) camera->ShotCloseUp(i);
        // The cue follows the height before this step, from 8 for the first rung up to 26 for the
        // tenth.
        PlayCue(kChickenSheet, 8 + 2 * (e.StepCount < 10 ? e.StepCount : 9));
        if (!TwoPlayer()) {
            const int32_t refund = QuelboFrames(0.5f);
            // Against the computer a press gives half a second back, but never more than the clock
            // started with: 470 frames plus 30 stops at 480.
            TimerFrames = TimerFrames + refund < TimerTotal ? TimerFrames + refund : TimerTotal;
        }
        if (e.StepCount < 10) {
            if (CPlayerBase* p = QuizPlayer(i)) p->StepReaction(0);
            ++e.StepCount;
            if (Screen != nullptr) Screen->StepUp(i);
        }
        // The tenth rung is the last, so reaching it locks in without a second press.
        if (e.StepCount >= 10) lock = true;
    }
    if (!lock) return;
    // A lock-in on the ground is refused with a cue, so only a run-out clock can leave a player
    // decided with no rungs.
    if (e.StepCount == 0) {
        PlayCue(858, 44);
        return;
    }
    Decide(i);
    *decidedNow = true;
    *lockedSelf = true;
}

// Runs each frame until both entries are decided, which is the only way out. The flags in now mark
// who became decided on this frame, so the reactions below play once for each contestant.
void CQuestionSeqChicken::StepInput() {
    bool now[2] = {}, self[2] = {};
    if (TimerFrames <= 0) {
        for (int32_t i = 0; i < 2; ++i)
            if (Contestants[i].Decided == 0) {
                // A run-out clock keeps the rungs climbed so far: someone caught on rung 4 is
                // judged as standing on 4.
                Contestants[i].Decided = Contestants[i].TimedOut = 1;
                now[i] = true;
            }
    } else {
        ReadContestant(0, &now[0], &self[0]);
        if (TwoPlayer()) {
            ReadContestant(1, &now[1], &self[1]);
        } else if (Contestants[1].Decided == 0 && Contestants[0].Decided != 0) {
            // The frame that first sees the player decided starts the wait; the opponent decides on the
            // frame that finds it run out.
            ChickenEntry& cpu = Contestants[1];
            if (CpuWaitStarted == 0) {
                CpuWaitStarted = 1;
                // Set on one frame, counted down on the following ones, and acted on in the frame
                // after it has reached 0.
                cpu.CpuWait = QuelboFrames(0.5f);
            } else if (cpu.CpuWait > 0) {
                --cpu.CpuWait;
            } else {
                Decide(1);
                now[1] = self[1] = true;
            }
        }
    }
    for (int32_t i = 0; i < 2; ++i) {
        if (!now[i] || Contestants[i].StepCount == 0) continue;
        const bool own = self[i] || (i == 1 && !TwoPlayer());
        // A contestant who ran out of time gets reaction 0, even the computer, for which own is
        // set regardless.
        if (CPlayerBase* p = QuizPlayer(i)) p->DecidedReaction(own && Contestants[i].TimedOut == 0 ? 2 : 0);
        if (CQuelboCamera* camera = Camera()) camera->ShotPresetTwoViews(i, Contestants[1 - i].Decided);
        if (Screen != nullptr) Screen->ShowDecided(i);
    }
    if (Contestants[0].Decided != 0 && Contestants[1].Decided != 0) {
        TimerRunning = 0;
        SetTimerState(0, 0);
        if (COperationGuide2D* guide = Guide()) guide->Close();
        Steps.Go(&CQuestionSeqChicken::StepPrepareReveal, QuelboFrames(0.25f));
    }
}

void CQuestionSeqChicken::StepPrepareReveal() {
    if (Drawer != nullptr) Drawer->Stop();
    if (Screen != nullptr) Screen->PrepareReveal();
    if (g_pQuelboApp != nullptr) g_pQuelboApp->SetPadsPause(1);
    Steps.Go(&CQuestionSeqChicken::StepOpponentClimb, QuelboFrames(1.0f));
}

void CQuestionSeqChicken::StepOpponentClimb() {
    for (int32_t i = 0; i < 2; ++i)
        if (Contestants[i].StepCount > 0)
            if (CPlayerBase* p = QuizPlayer(i)) p->PlayMotionFile(p->ModelKind() == 0 ? 58 : 49, 1, 1, 0);
    if (CQuelboCamera* camera = Camera()) camera->ShotBothTwoViews();
    if (Screen != nullptr) {
        // The computer never passes through ReadContestant, so its rung count first reaches the
        // screen here.
        Screen->SetClimbed(int32_t(Contestants[1].StepCount));
        Screen->ShowOpponentClimb();
    }
    Steps.Go(&CQuestionSeqChicken::StepBeginReveal, QuelboFrames(0.5f));
}

void CQuestionSeqChicken::StepBeginReveal() {
    if (Screen != nullptr) Screen->BeginReveal();
    Steps.Go(&CQuestionSeqChicken::StepWaitReveal);
}

void CQuestionSeqChicken::StepWaitReveal() {
    // With no screen there is nothing to wait for, and waiting would stall the question.
    if (Screen == nullptr || Screen->IsRevealed()) Steps.Go(&CQuestionSeqChicken::StepJudge);
}

// Judges both climbs against the answer's rung k and picks the winner. With k 7, no climb or 8
// rungs is bust, 7 is exact, and 1 to 6 is short but valid.
void CQuestionSeqChicken::StepJudge() {
    const uint32_t k = uint32_t(Params.CorrectStep);
    for (int32_t i = 0; i < 2; ++i) {
        ChickenEntry& e = Contestants[i];
        CPlayerBase* p = QuizPlayer(i);
        uint8_t* stats = p != nullptr ? p->Record.stats : nullptr;
        if (e.StepCount == 0 || e.StepCount > k) {
            e.Bust = 1;
            // A bust raises counter 1 only and skips the question count, so the average distance
            // covers just the climbs that were not bust.
            if (stats != nullptr) IncrementSaturated8(TotalViewCounter(stats, 1));
            continue;
        }
        if (stats != nullptr) {
            IncrementSaturated8(TotalViewQuestions(stats));
            const uint32_t t = TotalViewFrames(stats);
            // The low half of the frame total serves as the summed distance to the answer, the
            // half AveragePercent reads; the high half is written back unchanged. Stopping on rung
            // 5 with k 7 adds 2.
            uint16_t distance = uint16_t(t & 0xFFFFu);
            AddSaturated16(distance, k - e.StepCount);
            SetTotalViewFrames(stats, (t & 0xFFFF0000u) | distance);
        }
        if (e.StepCount == k) {
            e.Exact = 1;
            if (stats != nullptr) IncrementSaturated8(TotalViewCounter(stats, 0));
        }
    }
    // A bust climb loses to any that is not. With neither bust the higher one is nearer the answer
    // and wins; two busts or equal rungs leave 2, so two exact landings have no winner though both
    // still earn the bonus.
    const bool b0 = Contestants[0].Bust != 0, b1 = Contestants[1].Bust != 0;
    if (b0 && b1)
        Outcome = 2;
    else if (b0)
        Outcome = 1;
    else if (b1)
        Outcome = 0;
    else if (Contestants[0].StepCount == Contestants[1].StepCount)
        Outcome = 2;
    else
        Outcome = Contestants[0].StepCount > Contestants[1].StepCount ? 0 : 1;
    Steps.Go(&CQuestionSeqChicken::StepExact, QuelboFrames(1.0f / 6.0f));
}

void CQuestionSeqChicken::StepExact() {
    bool humanExact = false;
    for (int32_t i = 0; i < 2; ++i) {
        if (Contestants[i].Exact == 0) continue;
        // The idle test keeps a second exact contestant from restarting the chain, which handles
        // both entries anyway.
        if (BonusSteps.IsIdle()) BonusSteps.Go(&CQuestionSeqChicken::BonusShow);
        if (CPlayerBase* p = QuizPlayer(i)) {
            p->PlayMotion(7, 1, 0, 0);
            p->ExactReaction();
        }
        if (CQuelboCamera* camera = Camera()) camera->ShotSideTwoViewsAlt(i);
        if (Screen != nullptr) Screen->BlinkExactClimb(i);
        // The computer's own exact landing does not count here, so the cue below is kept for a
        // person's.
        if (i == 0 || TwoPlayer()) humanExact = true;
    }
    if (humanExact) {
        PlayCue(kChickenSheet, 1);
    } else if (Contestants[0].StepCount != Contestants[1].StepCount) {
        PlayCue(kChickenSheet, TwoPlayer() || Contestants[1].StepCount < Contestants[0].StepCount ? 4 : 7);
        // Two busts at different heights come this far with Outcome 2, and then there is no
        // winning climb to blink.
        if (Outcome < 2 && Screen != nullptr) Screen->BlinkWinningClimb(Outcome);
    }
    Steps.Go(&CQuestionSeqChicken::StepBust, QuelboFrames(1.0f / 6.0f));
}

void CQuestionSeqChicken::StepBust() {
    bool bustCue = false;
    for (int32_t i = 0; i < 2; ++i) {
        ChickenEntry& e = Contestants[i];
        if (e.Bust == 0) continue;
        if (CPlayerBase* p = QuizPlayer(i)) {
            p->PlayMotion(6, 1, 0, 0);
            p->BustReaction();
        }
        if (CQuelboCamera* camera = Camera()) camera->ShotSideTwoViews(i);
        // Someone who never left the ground is bust too, but gets no bust display and no cue.
        if (e.StepCount > 0) {
            if (Screen != nullptr) Screen->ShowBust(i);
            if (!bustCue) PlayCue(kChickenSheet, 2);
            bustCue = true;
        }
    }
    auto climbedBust = [this](int32_t i) { return Contestants[i].Bust != 0 && Contestants[i].StepCount > 0; };
    // One cue of this sheet at most is played. Between two players an exact landing by either goes
    // before a bust; against the computer the player's own result is looked at first, so a climbed
    // bust by the player gives 35 even if the computer was exact.
    if (TwoPlayer()) {
        if (Contestants[0].Exact != 0 || Contestants[1].Exact != 0)
            PlayCue(862, 34);
        else if (climbedBust(0) || climbedBust(1))
            PlayCue(862, 35);
    } else {
        for (int32_t i = 0; i < 2; ++i) {
            if (Contestants[i].Exact != 0) {
                PlayCue(862, 34);
                break;
            }
            if (climbedBust(i)) {
                PlayCue(862, 35);
                break;
            }
        }
    }
    Steps.Go(&CQuestionSeqChicken::StepBustWait);
}

void CQuestionSeqChicken::StepBustWait() {
    const bool anyBust = Contestants[0].Bust != 0 || Contestants[1].Bust != 0;
    Steps.Go(&CQuestionSeqChicken::StepWaitBonus, QuelboFrames(anyBust ? 5.0f / 3.0f : 0.5f));
}

void CQuestionSeqChicken::StepWaitBonus() {
    // BonusAdd has to finish first: it adds the bonus and copies the score to previous, and only
    // after that does StepAward add the question's points, so previous does not hold them yet.
    if (!BonusSteps.IsIdle()) return;
    Steps.Go(Outcome < 2 ? &CQuestionSeqChicken::StepWinner : &CQuestionSeqChicken::StepNobody);
}

void CQuestionSeqChicken::StepWinner() {
    CQuizResult2D* result = Result();
    if (TwoPlayer()) {
        if (result != nullptr) result->ShowVersusBanner(Outcome, 512.0f, 384.0f);
        PlayCue(858, 46);
    } else if (Outcome == 0) {
        if (result != nullptr) result->ShowPlayerBanner(512.0f, 384.0f);
        PlayCue(858, 46);
        PlayCue(862, 37);
    } else {
        if (result != nullptr) result->ShowOpponentBanner(512.0f, 384.0f);
        PlayCue(858, 31);
        PlayCue(862, 38);
    }
    for (int32_t i = 0; i < 2; ++i) {
        // Exact and bust contestants had their motion in StepExact or StepBust; only climbs that
        // were neither react here.
        if (Contestants[i].Exact != 0 || Contestants[i].Bust != 0) continue;
        CPlayerBase* p = QuizPlayer(i);
        if (i == Outcome) {
            if (p != nullptr) {
                p->PlayMotion(7, 1, 0, 0);
                p->WinReaction();
            }
            if (CQuelboCamera* camera = Camera()) camera->ShotSideTwoViewsAlt(i);
        } else {
            if (p != nullptr) {
                p->PlayMotion(6, 1, 0, 0);
                p->BustReaction();
            }
            if (CQuelboCamera* camera = Camera()) camera->ShotSideTwoViews(i);
        }
    }
    Steps.Go(&CQuestionSeqChicken::StepAward, QuelboFrames(2.0f));
}

void CQuestionSeqChicken::StepAward() {
    if (Drawer != nullptr) Drawer->Stop();
    if (Screen != nullptr) Screen->Close();
    // Outcome is 0 or 1 here, because StepWaitBonus sends 2 to StepNobody.
    if (CPlayerBase* p = QuizPlayer(Outcome)) AddScore(p->Record, g_pQuelboApp != nullptr ? g_pQuelboApp->PointsRight : 0);
    StartResult(Outcome);
    Steps.Go(&CQuestionSeqChicken::StepAwardWait);
}

void CQuestionSeqChicken::StepAwardWait() {
    if (IsResultDone()) Steps.Go(&CQuestionSeqChicken::StepClose);
}

// The ending for two busts or a tie: no points are awarded and no result is started, only the
// bonus of a double exact landing stands.
void CQuestionSeqChicken::StepNobody() {
    if (CQuizResult2D* result = Result()) result->ShowTimeOver(0.0f, 0.0f);
    if (COperationGuide2D* guide = Guide()) guide->Close();
    for (int32_t i = 0; i < 2; ++i)
        if (Contestants[i].Exact == 0 && Contestants[i].Bust == 0)
            if (CPlayerBase* p = QuizPlayer(i)) p->PlayMotion(40, 1, 0, 0);
    Steps.Go(&CQuestionSeqChicken::StepClose, QuelboFrames(2.5f));
}

// Both endings meet here, so some of these closes repeat what StepAward or StepNobody has already
// done.
void CQuestionSeqChicken::StepClose() {
    SetTimerState(0, 0);
    if (g_pQuelbo2D != nullptr && g_pQuelbo2D->Timer != nullptr) g_pQuelbo2D->Timer->FinishItem();
    if (COperationGuide2D* guide = Guide()) guide->Close();
    if (CQuizCommon2D* common = Common()) common->HidePoints();
    if (Drawer != nullptr) Drawer->Stop();
    if (Screen != nullptr) Screen->Close();
    Steps.Go(&CQuestionSeqChicken::StepFinish, QuelboFrames(1.0f / 6.0f));
}

void CQuestionSeqChicken::StepFinish() {
    for (int32_t i = 0; i < 2; ++i)
        if (CPlayerBase* p = QuizPlayer(i)) {
            // The streak goes by exact landings, not by who took the question: a winner on rung 6
            // of 7 is set back to 0.
            if (Contestants[i].StepCount == uint32_t(Params.CorrectStep))
                IncrementSaturated8(p->Record.streak);
            else
                p->Record.streak = 0;
        }
    Finished = 1;
    Steps.Stop();
}

void CQuestionSeqChicken::BonusShow() {
    for (int32_t i = 0; i < 2; ++i)
        if (Contestants[i].Exact != 0 && Screen != nullptr) {
            Screen->ShowExact(i);
            Screen->ShowBonus(i, kExactBonus);
        }
    BonusSteps.Go(&CQuestionSeqChicken::BonusHide, QuelboFrames(1.5f));
}

void CQuestionSeqChicken::BonusHide() {
    for (int32_t i = 0; i < 2; ++i)
        if (Contestants[i].Exact != 0 && Screen != nullptr) Screen->HideBonus(i);
    BonusSteps.Go(&CQuestionSeqChicken::BonusAdd, QuelboFrames(2.0f / 3.0f));
}

void CQuestionSeqChicken::BonusAdd() {
    for (int32_t i = 0; i < 2; ++i) {
        if (Contestants[i].Exact == 0) continue;
        CPlayerBase* p = QuizPlayer(i);
        if (p == nullptr) continue;
        AddScore(p->Record, kExactBonus);
        // Makes the bonus part of the previous score, so the points added later by StepAward are
        // the only difference between the two.
        KeepPreviousScore(p->Record);
        if (CQuizResult2D* result = Result()) result->SetScore(i, p->Record.score);
    }
    // This stop is what lets BonusSteps become idle, which StepWaitBonus is waiting for.
    BonusSteps.Stop(QuelboFrames(1.0f / 3.0f));
}

}  // namespace mng_quelbo
