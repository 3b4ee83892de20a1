/*
 * Runs one quiz question from its text reveal to the points on the board. SetQuestion binds the
 * question to the drawer, and Update then counts the answer timer down, runs the derived class's
 * steps, runs the result steps and advances the reveal. StartResult opens the result as a chain,
 * React, Announce, Count, Lead, Reach and End, where a step hands over by calling ResultSteps.Go.
 * The chain reads the players' scores but does not change them, so the points must be in the
 * records before StartResult. The drawer meters text in units, and its measuring and drawing must
 * agree on what a byte costs.
 */
#include "src/minigame/15Quelbo/quelbo_question_sequence.h"

#include <cmath>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_camera.h"
#include "src/minigame/15Quelbo/quelbo_common_2d.h"
#include "src/minigame/15Quelbo/quelbo_player_base.h"
#include "src/minigame/15Quelbo/quelbo_quiz_result_2d.h"
#include "src/minigame/15Quelbo/quelbo_sound.h"
#include "src/wanderer/random15.h"

namespace mng_quelbo {

namespace {

constexpr float kBannerX = 512.0f, kBannerY = 632.0f;
// From this question on there is no next one to play for, so the reach displays and the far-behind
// reaction are left out.
constexpr int32_t kLastQuestion = 10;
// Every entry plays the standing motion: the lists keep their lengths so the draws stay in step.
constexpr int32_t kCpuWonMotions[3] = {0, 0, 0};
constexpr int32_t kBigLeadMotions[2] = {0, 0};
constexpr int32_t kStreakMotions[2] = {0, 0};

// These accessors stand in for missing objects: screens come back as null and numbers as 0, so the
// steps below run through even when the 2D layer, the app or a player is absent.
CQuizResult2D* ResultScreen() { return g_pQuelbo2D != nullptr ? g_pQuelbo2D->QuizResult : nullptr; }
CQuizCommon2D* CommonScreen() { return g_pQuelbo2D != nullptr ? g_pQuelbo2D->Common : nullptr; }
int16_t ScoreOfPlayer(int32_t i) {
    CPlayerBase* p = QuizPlayer(i);
    return p != nullptr ? p->Record.score : 0;
}
int16_t PreviousOfPlayer(int32_t i) {
    CPlayerBase* p = QuizPlayer(i);
    return p != nullptr ? p->Record.previous : 0;
}
int32_t Points() { return g_pQuelboApp != nullptr ? g_pQuelboApp->PointsRight : 0; }
int32_t Target() { return g_pQuelboApp != nullptr ? g_pQuelboApp->Target : 0; }
int32_t QuestionNumber() { return g_pQuelboApp != nullptr ? g_pQuelboApp->QuestionNo : 0; }
bool TwoPlayerQuiz() { return g_pQuelboApp != nullptr && g_pQuelboApp->TwoPlayer != 0; }
// Rounds down to whole frames: at 60 frames a second, 0.5 seconds gives 30.
int32_t FramesOf(float seconds) { return int32_t(std::floor(QuelboFrameRate() * seconds)); }

// Bytes a control byte skips after itself; -1 for a byte that is not a control.
int32_t ControlParams(uint8_t c) {
    // MeasureUnits and DrawBudget both take their skips from this table. A length that is too
    // short would let parameter bytes be read as characters, adding width and printing garbage.
    switch (c) {
    case 28:
    case 29: return 1;
    case 24:
    case 27:
    case 30: return 2;
    case 25: return 8;
    case 26: return 12;
    default: return -1;
    }
}

// ASCII and the half-width katakana of Shift-JIS. What is left from 0x80 up is taken as the lead
// byte of a two-byte character.
bool IsSingleByte(uint8_t c) { return (c >= 32 && c <= 127) || (c >= 0xA0 && c <= 0xDF); }

// Steps over n bytes, never past the terminator.
const char* SkipBounded(const char* p, int32_t n) {
    while (n-- > 0 && *p != '\0') ++p;
    return p;
}

}  // namespace

// A null or empty list gives motion 0. Lists of fewer than two entries take no number from the
// shared generator, so changing a list from two entries to one shifts the numbers later callers
// get.
int32_t DrawMotionFromList(const int32_t* list, int32_t count) {
    if (list == nullptr || count <= 0) return 0;
    if (count < 2) return list[0];
    return list[(SharedRandom15() >> 4) % count];
}

// ---- the question text

float CQuestionDrawBase::MeasureUnits(const char* text) {
    // Walks the bytes the way DrawBudget does. Two ASCII letters, a break and one double-byte
    // character give 0.5 + 0.5 + 1 + 1 = 3 units; controls and other bytes below 32 add nothing.
    if (text == nullptr) return 0.0f;
    float units = 0.0f;
    for (const char* p = text; *p != '\0';) {
        const uint8_t c = uint8_t(*p);
        const int32_t params = ControlParams(c);
        if (params >= 0) {
            p = SkipBounded(p + 1, params);
        } else if (c == 10 || c == 31) {
            units += 1.0f;
            ++p;
        } else if (IsSingleByte(c) || c < 32) {
            units += c < 32 ? 0.0f : 0.5f;
            ++p;
        } else {
            units += 1.0f;
            // The bounded skip matters when a lead byte is the last byte of the text: a plain step
            // of two would jump over the terminator.
            p = SkipBounded(p + 1, 1);
        }
    }
    return units;
}

// Copies characters until the budget x is used up, then draws the copy, with the last character
// faded if x went below zero. For "ab" and 0.75 units, a leaves 0.25 and b leaves -0.25, so b got
// 0.25 of its 0.5 units and is drawn with fade 0.5.
float CQuestionDrawBase::DrawBudget(const char* text, float x) {
    if (text == nullptr || g_pFont == nullptr) return 1.0f;
    char buffer[kRevealBufferBytes];
    int32_t n = 0;
    int32_t lastStart = -1;  // where the last copied character starts
    const char* p = text;
    while (x > 0.0f && *p != '\0') {
        const uint8_t c = uint8_t(*p);
        const int32_t params = ControlParams(c);
        if (params >= 0) {
            // Control sequences are dropped from the copy and cost no budget, so the reveal does
            // not pause on them.
            p = SkipBounded(p + 1, params);
            continue;
        }
        const bool brk = c == 10 || c == 31;
        const bool single = brk || IsSingleByte(c) || c < 32;
        // A lead byte with the terminator right behind it counts as one byte, which keeps the
        // terminator out of the copy and p inside the text.
        const int32_t bytes = single ? 1 : (p[1] != '\0' ? 2 : 1);
        // The buffer keeps room for the terminator; a text that would not fit stops here.
        if (n + bytes >= kRevealBufferBytes) break;
        lastStart = n;
        if (brk) {
            // Both break codes reach the font as a newline.
            buffer[n++] = '\n';
            x -= 1.0f;
        } else if (single) {
            buffer[n++] = char(c);
            x -= c < 32 ? 0.0f : 0.5f;
        } else {
            buffer[n++] = p[0];
            if (bytes == 2) buffer[n++] = p[1];
            x -= 1.0f;
        }
        p += bytes;
    }
    buffer[n] = '\0';
    // The budget covered everything that was copied, or nothing was copied, so no character needs
    // a fade.
    if (x >= 0.0f || lastStart < 0) {
        g_pFont->DrawText(buffer);
        return 1.0f;
    }
    // The budget ended inside the last character: it shows with the share of it that was reached.
    const bool wide = int8_t(buffer[lastStart]) < 32;
    // x is negative here by the part of the last character that was not reached. Adding the
    // character's cost gives the part that was: a double-byte character left at x = -0.7 has b =
    // 0.3.
    const float b = wide ? 1.0f + x : 0.5f + x;
    char last[3] = {};
    std::memcpy(last, buffer + lastStart, size_t(n - lastStart));
    // Cutting the copy here lets the text before the last character be drawn at full strength; the
    // character itself was saved in last beforehand.
    buffer[lastStart] = '\0';
    // With under a hundredth of a unit reached, the character is left out for this frame.
    if (b < 0.01f) {
        g_pFont->DrawText(buffer);
        return 1.0f;
    }
    g_pFont->DrawText(buffer);
    // A half-unit character is scaled by two so that its fade also runs from 0 to 1.
    float fade = wide ? b : 2.0f * b;
    fade = fade < 0.0f ? 0.0f : (fade > 1.0f ? 1.0f : fade);
    g_pFont->m_fade = fade;
    g_pFont->m_fadeLast = fade < 1.0f ? 1 : 0;
    std::memset(g_pFont->m_fadeField, 0, sizeof g_pFont->m_fadeField);
    // Makes the second DrawText carry on where the first one ended instead of going back to the
    // text's start position.
    g_pFont->m_continueAtPen = 1;
    g_pFont->DrawText(last);
    // The font object is shared, so the fade and pen settings are put back; otherwise the next
    // text drawn by anyone would inherit them.
    g_pFont->m_fade = 1.0f;
    g_pFont->m_fadeLast = 0;
    g_pFont->m_continueAtPen = 0;
    return fade;
}

// Rewinds the reveal and leaves the drawer inactive: nothing appears until Start is called. A
// question without a second text gets SecondStart -1, which Draw's greater-than-zero test reads as
// none.
void CQuestionDrawBase::Bind(const CQuizQuestion* question) {
    Question = question;
    Revealed = 0.0f;
    Active = Paused = 0;
    const char* second = question != nullptr ? question->GetSecondText() : nullptr;
    SecondStart = second != nullptr && second[0] != '\0' ? MeasureUnits(second) + 8.0f : -1.0f;
}

void CQuestionDrawBase::Unbind() {
    Question = nullptr;
    Active = 0;
}

// Advances by Speed for each frame that has passed, and by no less than one frame per call. The
// cap keeps the counter from growing for as long as the question stays up.
void CQuestionDrawBase::Update() {
    if (Active == 0 || Paused != 0 || Revealed >= kRevealCap) return;
    const float elapsed = g_FrameRateRatioInverse > 1.0f ? g_FrameRateRatioInverse : 1.0f;
    Revealed += Speed * elapsed;
    if (Revealed > kRevealCap) Revealed = kRevealCap;
}

void CQuestionDrawBase::Draw() {
    if (Question == nullptr || Active == 0 || g_pFont == nullptr) return;
    g_pFont->ResetDrawState();
    g_pFont->m_z = 45056.0f;
    g_pFont->m_style = 1;
    FontSetDesignSize(36.0f);
    FontSetDesignPosition(235.0f, 104.0f, kFontAlignLeft | kFontAlignTop);
    // The second text takes the first one's place at the same position, and its own reveal starts
    // from zero at SecondStart.
    if (SecondStart > 0.0f && Revealed > SecondStart)
        LastFade = DrawBudget(Question->GetSecondText(), Revealed - SecondStart);
    else
        LastFade = DrawBudget(Question->GetText(), Revealed);
}

// ---- the sequence

CQuestionSequenceBase::CQuestionSequenceBase() { ResultSteps.owner = this; }

// The sequence owns its Drawer. The timer cue is stopped first, because its handle is lost with
// this object.
CQuestionSequenceBase::~CQuestionSequenceBase() {
    if (TimerSound != kNoQuelboSound) CQuelboSoundLayer::Get().StopCue(TimerSound);
    delete Drawer;
}

// Forgets the entry and the question without deleting them; the drawer is kept for the next
// question.
void CQuestionSequenceBase::Clear() {
    IndexEntry = nullptr;
    Question = nullptr;
    if (Drawer != nullptr) Drawer->Unbind();
}

// The drawer is bound before OnQuestionSet, so an override can already start it or change its
// settings.
void CQuestionSequenceBase::SetQuestion(SQuizIndexEntry* entry, CQuizQuestion* question) {
    IndexEntry = entry;
    Question = question;
    Finished = 0;
    if (Drawer != nullptr) Drawer->Bind(question);
    OnQuestionSet();
}

void CQuestionSequenceBase::Update() {
    if (!IsReady()) return;
    if (TimerRunning != 0 && TimerFrames > 0) {
        --TimerFrames;
        if (TimerTicking != 0) {
            const int32_t r = g_pActionManager != nullptr && g_pActionManager->m_framesPerSecond > 0
                                  ? g_pActionManager->m_framesPerSecond
                                  : 60;
            const int32_t f = TimerFrames;
            // In the last three seconds the tick sounds once a second, then four times a second
            // inside the last one. At 60 frames a second that is at 180, 120 and 60 frames left,
            // then at 45, 30, 15 and 0.
            const bool tick = f < r ? (4 * f) % r == 0 : (f <= 3 * r && f % r == 0);
            if (tick) PlayQuelboCue(858, 30);
        }
        if (TimerFrames <= 0) {
            TimerFrames = 0;
            // Running out stops the cue but leaves TimerTicking set. SetTimerState has to hide the
            // timer before it will start a new cue.
            if (TimerSound != kNoQuelboSound) CQuelboSoundLayer::Get().StopCue(TimerSound);
            TimerSound = kNoQuelboSound;
        }
    }
    if (TimerShown != 0) {
        if (CQuizCommon2D* common = CommonScreen()) {
            common->SetGaugeTime(float(TimerFrames));
            // A total of zero gives an empty gauge instead of a division by zero.
            common->SetGauge(TimerTotal < 1 ? 0.0f : float(TimerFrames) / float(TimerTotal), 1.0f);
        }
    }
    // The derived steps run before the result steps, so a StartResult made in UpdateSteps is seen
    // by ResultSteps in the same frame.
    UpdateSteps();
    ResultSteps.Run();
    if (Drawer != nullptr && Drawer->Active != 0) Drawer->Update();
}

void CQuestionSequenceBase::Draw() {
    DrawSequence();
    if (Drawer != nullptr && Drawer->Question != nullptr && Drawer->Active != 0) Drawer->Draw();
}

// Ticking can be switched on while the timer is shown, and it goes off only by hiding the timer: a
// call with shown set and ticking 0 leaves a running tick alone. The early return also prevents a
// second cue from being started over the first.
void CQuestionSequenceBase::SetTimerState(int32_t shown, int32_t ticking) {
    TimerShown = shown != 0 ? 1 : 0;
    if (shown != 0) {
        if (TimerTicking != 0 || ticking == 0) return;
        TimerTicking = 1;
        TimerSound = CQuelboSoundLayer::Get().PlayCue(QuelboCue(858, 8));
        return;
    }
    if (TimerSound != kNoQuelboSound) CQuelboSoundLayer::Get().StopCue(TimerSound);
    TimerSound = kNoQuelboSound;
    TimerTicking = 0;
}

// Sorts the remaining frames into quarters of the total. With a total of 600, q is 150: above 450
// gives 2, 151 to 450 gives 1, and 150 or less gives 0.
int32_t CQuestionSequenceBase::GetTimeBand(int32_t frames) const {
    const int32_t q = TimerTotal / 4;
    if (frames > 3 * q) return 2;
    if (frames > q) return 1;
    return 0;
}

// Ignored while a result is still running, so a second call cannot restart the chain. LeadChange
// compares the scores before and after the points: 1 is now level, 2 is a broken tie, 3 is an
// overtake and 0 is none of these. A winner going from 20 to 40 against a steady 30 gives 3. The
// first question stays at 0.
void CQuestionSequenceBase::StartResult(int32_t w) {
    if (ResultActive != 0) return;
    ResultActive = 1;
    Winner = w & 1;
    LeadChange = 0;
    if (QuestionNumber() >= 2) {
        const int32_t o = CQuelboApp::OtherPlayer(Winner);
        const int16_t ws = ScoreOfPlayer(Winner), os = ScoreOfPlayer(o);
        const int16_t wp = PreviousOfPlayer(Winner), op = PreviousOfPlayer(o);
        if (ws == os)
            LeadChange = 1;
        else if (ws > os)
            LeadChange = wp == op ? 2 : (wp < op ? 3 : 0);
    }
    if (CQuizResult2D* result = ResultScreen())
        for (int32_t i = 0; i < 2; ++i) {
            // Clamped at zero for a contestant who has reached the target. The number is set
            // before BeginScoring brings the display in.
            const int32_t needed = Target() - ScoreOfPlayer(i);
            result->SetNeeded(i, needed > 0 ? needed : 0);
        }
    if (g_pQuelboApp != nullptr) g_pQuelboApp->SetPadsPause(1);
    ResultSteps.Go(&CQuestionSequenceBase::StepResultReact, FramesOf(1.0f / 6.0f));
}

// Picks one reaction, plays the banner, camera and sound that go with it, and prepares the
// counters.
void CQuestionSequenceBase::StepResultReact() {
    for (int32_t i = 0; i < 2; ++i)
        if (CPlayerBase* p = QuizPlayer(i)) p->ClearMaskShown();
    CQuizResult2D* result = ResultScreen();
    const int32_t w = Winner, o = CQuelboApp::OtherPlayer(w);
    CPlayerBase* winner = QuizPlayer(w);
    // In a game against the CPU, a win by contestant 1 is shown through player 0's reaction to
    // losing.
    if (!TwoPlayerQuiz() && w == 1) {
        // The draw is made before the null check, so the shared generator advances even if player
        // 0 is absent.
        const int32_t motion = DrawMotionFromList(kCpuWonMotions, 3);
        if (CPlayerBase* p0 = QuizPlayer(0)) {
            p0->PlayMotion(motion, 0, 0, 0);
            p0->LoseToCpuReaction(motion);
        }
        if (result != nullptr) result->ShowOpponentBanner(kBannerX, kBannerY);
        if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotPullBack();
    } else {
        const int32_t ws = ScoreOfPlayer(w), os = ScoreOfPlayer(o);
        if (winner != nullptr) {
            // The first matching test wins, so the score gaps go before the lead changes: an
            // overtake that ends 30 points ahead is shown as a big lead. A broken tie has no
            // branch here and falls through to the streak test.
            if (ws >= os + 30) {
                winner->PlayMotion(DrawMotionFromList(kBigLeadMotions, 2), 0, 0, 0);
                winner->ResultReaction5();
            } else if (os >= ws + 30 && QuestionNumber() < kLastQuestion) {
                // The winner took this question but is still 30 or more points behind, with
                // questions left to catch up.
                winner->PlayMotion(30, 0, 0, 0);
                winner->ResultReaction4();
            } else if (LeadChange == 3) {
                winner->PlayMotion(33, 0, 0, 0);
                winner->ResultReaction3();
            } else if (LeadChange == 1) {
                winner->PlayMotion(28, 0, 0, 0);
                winner->ResultReaction2();
            } else if (winner->Record.streak < 2) {
                winner->PlayMotion(27, 0, 0, 0);
                winner->FirstWinReaction();
            } else {
                winner->PlayMotion(DrawMotionFromList(kStreakMotions, 2), 0, 0, 0);
                winner->ResultReaction1();
            }
        }
        if (result != nullptr) {
            if (TwoPlayerQuiz())
                result->ShowVersusBanner(w, kBannerX, kBannerY);
            else
                result->ShowPlayerBanner(kBannerX, kBannerY);
        }
        if (g_pQuelboCamera != nullptr) g_pQuelboCamera->ShotContestant(w);
        PlayQuelboCue(858, 49);
    }
    if (result != nullptr) result->BeginScoring();
    if (CQuizCommon2D* common = CommonScreen()) common->PlayPointsAward(Winner, Points());
    // The winner's counter starts from the score before this question so that StepResultCount can
    // run it up; the other one already stands at its final value.
    for (int32_t i = 0; i < 2; ++i) ShownScore[i] = i == Winner ? PreviousOfPlayer(i) : ScoreOfPlayer(i);
    ResultSteps.Go(&CQuestionSequenceBase::StepResultAnnounce, FramesOf(0.5f));
}

// Announces who could reach the target with the next question. It is skipped after the last
// question or once somebody has reached the target.
void CQuestionSequenceBase::StepResultAnnounce() {
    const int32_t target = Target(), points = Points();
    const int32_t s[2] = {ScoreOfPlayer(0), ScoreOfPlayer(1)};
    if (QuestionNumber() < kLastQuestion && s[0] < target && s[1] < target) {
        bool within[2] = {};
        // With a target of 100 and 10 points a question, scores from 90 to 99 qualify.
        for (int32_t i = 0; i < 2; ++i) within[i] = s[i] < target && target <= s[i] + points;
        for (int32_t i = 0; i < 2; ++i)
            if (within[i])
                if (CQuizResult2D* result = ResultScreen()) result->ShowReachAnnounce(i, 1);
        if (within[Winner]) {
            PlayQuelboCue(858, 51);
            const int32_t o = CQuelboApp::OtherPlayer(Winner);
            // Cue 4 is for the winner alone being one question away, 7 for both contestants.
            PlayQuelboCue(862, s[o] + points < target ? 4 : 7);
        }
    }
    ResultSteps.Go(&CQuestionSequenceBase::StepResultCount);
}

// Stays the current step until the counter arrives. The increment is a tenth of the points but at
// least 1, since 5 / 10 would give 0 and the count would not move. For 25 points it is 2, and the
// thirteenth run overshoots to 26 and is set back to 25.
void CQuestionSequenceBase::StepResultCount() {
    const int32_t score = ScoreOfPlayer(Winner);
    const int32_t step = Points() / 10 > 1 ? Points() / 10 : 1;
    ShownScore[Winner] += step;
    const bool done = ShownScore[Winner] >= score;
    if (done) ShownScore[Winner] = score;
    if (CQuizResult2D* result = ResultScreen())
        for (int32_t i = 0; i < 2; ++i) result->SetScore(i, ShownScore[i]);
    if (done) ResultSteps.Go(&CQuestionSequenceBase::StepResultLead);
}

// A lead message holds the chain for 5/3 of a second so it can be read; without one, half a second
// is enough.
void CQuestionSequenceBase::StepResultLead() {
    CQuizResult2D* result = ResultScreen();
    bool shown = true;
    if (LeadChange == 1 && result != nullptr)
        result->ShowLevel();
    else if (LeadChange == 2 && result != nullptr)
        result->ShowTieBroken(Winner);
    else if (LeadChange == 3 && result != nullptr)
        result->ShowOvertake();
    else
        shown = false;
    ResultSteps.Go(&CQuestionSequenceBase::StepResultReach, shown ? FramesOf(5.0f / 3.0f) : FramesOf(0.5f));
}

// EndScoring clears the announcements first, then the lasting indicators come in. BeginScoring had
// withdrawn the earlier ones, so they are worked out again from the new scores.
void CQuestionSequenceBase::StepResultReach() {
    if (CQuizCommon2D* common = CommonScreen()) common->ClosePoints();
    CQuizResult2D* result = ResultScreen();
    if (result != nullptr) result->EndScoring();
    if (QuestionNumber() < kLastQuestion && result != nullptr)
        for (int32_t i = 0; i < 2; ++i)
            if (ScoreOfPlayer(i) + Points() >= Target()) result->ShowReachIndicator(i, 1);
    ResultSteps.Go(&CQuestionSequenceBase::StepResultEnd, FramesOf(1.0f));
}

// Clearing ResultActive makes IsResultDone true and lets StartResult accept the next question.
void CQuestionSequenceBase::StepResultEnd() {
    ResultActive = 0;
    ResultSteps.Stop();
}

}  // namespace mng_quelbo
