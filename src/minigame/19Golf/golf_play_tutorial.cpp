// The tutorial: seven talks, each followed by a demonstration in which the round works the controls by itself
// (aim, club, half shot, spin, the power gauge abandoned and taken, the impact). The last one hits the tee
// shot, which the shot result then takes back.
#include <cmath>

#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite_window.h"
#include "src/human.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/minigame/19Golf/golf_club.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/minigame/19Golf/golf_motion.h"
#include "src/msg/ccc.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

namespace mng_golf {
namespace {

constexpr int32_t kTutorialTalk = 0x1260368;
constexpr int32_t kTutorialTalkList = 17;
constexpr uint32_t kTutorialStepFrames = 30;  // a step once the counter exceeds it: every 31 frames
// Rates are degrees per frame. From heading 0 at rest, adding 0.005 a frame passes 25 degrees
// after about 100 frames at a rate near 0.5, so the cap is not reached on the way.
constexpr float kTutorialAimRateMax = 0.8f;
constexpr float kTutorialAimRateStep = 0.005f;
constexpr float kTutorialAimRight = 25.0f;
constexpr float kTutorialAimRest = 3.0f;
constexpr float kTutorialGaugeStep = 2.0f / 43.0f;
constexpr float kTutorialImpactStep = 0.065f;
constexpr float kTutorialGaugeBottom = -0.16f;
// The window is 0.1 wide from end to end, more than the largest step of 0.065, so the falling
// gauge cannot jump over it.
constexpr float kTutorialImpactWindow = 0.05f;
constexpr uint32_t kTutorialCueClub = 0x10006;
constexpr uint32_t kTutorialCueHalfShot = 0x10005;
constexpr uint32_t kTutorialCueSpin = 0x10001;
constexpr uint32_t kTutorialCuePower = 0x278000B;
constexpr int32_t kTutorialHudObjects = 46;

void TutorialCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, int32_t(kGolfCueChannel)); }

// Steps multiplied by this cover the same distance per second at either frame rate.
float TutorialFrameFactor() { return GolfFrameRateHalved() ? 2.0f : 1.0f; }

// The frames of the golfer's current motion (0 without a motion system).
int32_t TutorialMotionLength(const CGolfPlayer* golfer) {
    const GolfMotion* motion = golfer != nullptr ? golfer->GetMotion() : nullptr;
    return motion != nullptr ? int32_t(motion->GetLength()) : 0;
}

// The question and its answers come from the program's text lists; the built-in values stand in where a
// slot holds no text.
struct TutorialBoundText {
    // The address of the slot is kept, not the text, so a text filled in after this table was
    // built is still found when it is drawn.
    const char* const* slot;
    const char* builtin;
};
const TutorialBoundText kTutorialQuestionText{&GolfTutorialQuestionText, "チュートリアルを行いますか？"};
const TutorialBoundText kTutorialYesText{&YesNoTexts[0], "はい"};
const TutorialBoundText kTutorialNoText{&YesNoTexts[1], "いいえ"};

const char* TutorialText(const TutorialBoundText& t) {
    const char* bound = *t.slot;
    return BoundOrBuiltIn(bound, t.builtin);
}

}  // namespace

void CGolfPlay::DrawTutorialQuestion() {
    if (m_layout != nullptr)
        for (int32_t i = 0; i < kTutorialHudObjects; ++i)
            if (CSEObj* o = m_layout->GetObj(i)) o->SetHidden(1);
    // The HUD is already hidden on the first frame, but the question and its answers wait for the
    // second.
    if (m_stateFrames == 0) return;
    if (m_popupWindow != nullptr && g_pFont != nullptr) {
        CFont* font = g_pFont;
        font->ResetDrawState();
        font->m_colour = 0xFFFFFFFFu;
        font->m_edgeColour = 0xFFFFFFFFu;
        font->SetSize(28);
        font->m_x = 640;
        font->m_y = 537;
        font->m_align = 0x12;
        // The same depth as the window's 0x6000, which is 24576. Change both together.
        font->m_z = 24576.0f;
        const char* question = TutorialText(kTutorialQuestionText);
        font->Printf("%s", question);
        // Measured only after the font size is set, since the window is built around the result: a
        // text of 400 by 28 gets a window of 480 by 88.
        const float h = float(font->GetTextHeight(question));
        const float w = font->GetTextWidth(question);
        m_popupWindow->SetPosition(640.0f, 537.0f, 0x6000);
        m_popupWindow->SetSize(w + 80.0f, h + 60.0f);
        m_popupWindow->SetKind(5);
        m_popupWindow->SetAlpha(1.0f);
        m_popupWindow->Draw();
    }
    if (m_selectWindow == nullptr) return;
    m_selectWindow->SetPosition(640.0f, 325.0f);
    m_selectWindow->SetSize(550.0f, 116.0f);
    m_selectWindow->SetItem(0, 0.0f, -20.0f, 4, TutorialText(kTutorialYesText), -1);
    m_selectWindow->SetItem(1, 0.0f, 20.0f, 4, TutorialText(kTutorialNoText), -1);
    m_selectWindow->SetItem(2, 0.0f, 60.0f, 4, "", -1);
    m_selectWindow->m_selectedColour = 0xFFFFFFFFu;
    m_selectWindow->m_otherColour = 0xFF888888u;
    m_selectWindow->DrawBlink(0);
}

// Repeats each frame until the talk system accepts a request, hiding the HUD meanwhile.
// m_tutorialStep selects the talk, so it must already have been raised by UpdateTutorialStep.
void CGolfPlay::UpdateTutorialTalk() {
    if (m_hudHoldFrames != 0) --m_hudHoldFrames;
    if (m_layout != nullptr)
        for (int32_t i = 0; i < kTutorialHudObjects; ++i)
            if (CSEObj* o = m_layout->GetObj(i)) o->SetHidden(1);
    CCCC* talk = g_pActionManager != nullptr ? dynamic_cast<CCCC*>(GetActionById(kCCCCActionId)) : nullptr;
    if (talk == nullptr || !talk->CanStartTalk()) return;
    talk->RequestTalk(kTutorialTalk, m_tutorialStep, kTutorialTalkList, kTutorialTalk, 1);
    SetDrawHandler(&CGolfPlay::DrawPlay);
    SetUpdateHandler(&CGolfPlay::UpdateTutorialStep, &CGolfPlay::PauseAllowed);
}

// The counter has to be back at 0 because some demonstrations use it as their phase and not as a
// frame count. m_stateFrames is not touched; demonstrations that use it reset it themselves.
void CGolfPlay::EndTutorialDemo() {
    m_demoCounter = 0;
    SetUpdateHandler(&CGolfPlay::UpdateTutorialTalk, &CGolfPlay::PauseBlocked);
}

// Expects the caller to have raised the counter once this frame. A true result also restarts the
// count, so ask only once per frame.
bool CGolfPlay::TutorialStepDue() {
    if (m_demoCounter <= kTutorialStepFrames) return false;
    m_demoCounter = 0;
    return true;
}

void CGolfPlay::UpdateTutorialDemo0() {
    if (m_currentGolfer == nullptr) return;
    CGolfBall* ball = m_currentGolfer->m_ball;
    ball->Update();
    SetDrawHandler(&CGolfPlay::DrawPlay);
    if (m_manager != nullptr) m_manager->m_drawHandler = &CGolfManager::DrawRound;
    // Saved on every frame, so RetryShot can later put the ball back to this place and lie.
    m_addressPos = ball->m_pos;
    m_lie = uint32_t(ball->m_groundKind);
    m_landPos = {};
    m_currentGolfer->StoreImpactOffset();
    if (m_hudHoldFrames != 0) --m_hudHoldFrames;
    if (m_camera != nullptr) {
        const GolfVec to = ball->m_pos + GolfVec{0, 0.5f, 0, 0};
        // Once placed, the camera covers 30 percent of the remaining way each frame: a gap of 1.0
        // shrinks to 0.7, then 0.49. When not placed it jumps.
        m_camera->m_target = m_camera->m_placed != 0 ? m_camera->m_target + (to - m_camera->m_target) * 0.3f : to;
        m_camera->SetOrbitAndYaw(ball->m_heading + m_viewYaw, m_viewPitch, 6.8f, 0);
    }
    if (m_currentGolfer->m_human != nullptr)
        m_currentGolfer->m_human->SetAngle(int32_t((ball->m_heading + 180.0f) * 182.04445f));
    ball->PredictLanding(&m_targetPos);
    const float h = ball->m_heading;
    // Here the counter is the phase: 0 turns right past 25 degrees, 1 turns back below 3, and 2
    // settles the aim and ends.
    switch (m_demoCounter) {
    case 0:
        if (m_aimRate < kTutorialAimRateMax) m_aimRate += kTutorialAimRateStep;
        ball->Turn(m_aimRate);
        if (ball->m_heading > kTutorialAimRight) {
            m_aimRate = 0;
            m_demoCounter = 1;
        }
        break;
    case 1:
        if (m_aimRate < kTutorialAimRateMax) m_aimRate += kTutorialAimRateStep;
        ball->Turn(-m_aimRate);
        if (ball->m_heading < kTutorialAimRest) m_demoCounter = 2;
        break;
    default:
        // The turn back stops somewhere just below 3 degrees, depending on the last step. Going to
        // zero and then to 3 removes that remainder.
        if (h != kTutorialAimRest) {
            ball->Turn(-h);
            ball->Turn(kTutorialAimRest);
        }
        EndTutorialDemo();
        m_aimRate = 0;
        m_currentGolfer->TakeAddress();
        break;
    }
}

// The frame start of the club, half-shot and spin demonstrations.
void CGolfPlay::TutorialDemoFrame() {
    // Raised before the demonstration asks TutorialStepDue, which relies on it. The callers have
    // checked that a golfer is current.
    ++m_demoCounter;
    CGolfBall* ball = m_currentGolfer->m_ball;
    ball->PredictLanding(&m_targetPos);
    ball->Update();
}

void CGolfPlay::TutorialSetClub(int32_t club) {
    m_currentGolfer->m_club = club;
    const GolfClubLaunch launch = GolfClubLaunchOf(m_clubLevel, club);
    m_currentGolfer->m_ball->SetClub(launch.power, launch.loft, m_lieFactor);
    m_currentGolfer->TakeAddress();
    m_clubChanged = 1;
}

void CGolfPlay::UpdateTutorialDemo1() {
    if (m_currentGolfer == nullptr) return;
    TutorialDemoFrame();
    const int32_t c = m_currentGolfer->m_club;
    // Going up from club 1 takes four steps to club 5, then the way back begins. A golfer who
    // starts above 5 passes straight through both handlers without a change of club.
    if (c >= 5) {
        m_demoCounter = 0;
        SetUpdateHandler(&CGolfPlay::UpdateTutorialDemo1Back, &CGolfPlay::PauseBlocked);
        return;
    }
    if (!TutorialStepDue()) return;
    TutorialCue(kTutorialCueClub);
    // The prop changes only on this one step, and before TutorialSetClub takes the address, so the
    // golfer already holds the new club in that pose.
    if (c + 1 == 4) {
        // From the woods to the irons: the wood prop goes and the iron is handed over.
        DestroyClubProp(1);
        EmptyGolferHands();
        HoldClubProp(2);
    }
    TutorialSetClub(c + 1);
}

void CGolfPlay::UpdateTutorialDemo1Back() {
    if (m_currentGolfer == nullptr) return;
    TutorialDemoFrame();
    const int32_t c = m_currentGolfer->m_club;
    // The way down ends at club 1. The upper bound covers a golfer who came in with a club beyond
    // the demonstrated range.
    if (c < 2 || c > 5) {
        EndTutorialDemo();
        return;
    }
    if (!TutorialStepDue()) return;
    TutorialCue(kTutorialCueClub);
    // The mirror of the step up: 4 to 3 is the only one that trades the iron for the wood.
    if (c - 1 == 3) {
        DestroyClubProp(2);
        EmptyGolferHands();
        HoldClubProp(1);
    }
    TutorialSetClub(c - 1);
}

void CGolfPlay::UpdateTutorialDemo2() {
    if (m_currentGolfer == nullptr) return;
    TutorialDemoFrame();
    CGolfBall* ball = m_currentGolfer->m_ball;
    if (!TutorialStepDue()) return;
    // The demonstration shows the button alone: the lie factor stays out of the power.
    const float power = GolfClubLaunchOf(m_clubLevel, m_currentGolfer->m_club).power;
    TutorialCue(kTutorialCueHalfShot);
    // The mode itself tells which half is due. With a club power of 100 the first step gives 59
    // and the second, 31 frames later, gives 99 and ends the demonstration.
    if (m_powerMode > 0.8f) {
        m_powerMode = 0.5f;
        ball->m_power = power * 0.5f * 1.18f;
        return;
    }
    m_powerMode = 1.0f;
    ball->m_power = power * 0.99f;
    // The first step leaves this to the next frame's TutorialDemoFrame; here the handler is about
    // to change, so the landing point has to be brought up to date now.
    ball->PredictLanding(&m_targetPos);
    ball->Update();
    // The spin demonstration uses this counter as its step index and has to start from 0.
    m_stateFrames = 0;
    SetUpdateHandler(&CGolfPlay::UpdateTutorialTalk, &CGolfPlay::PauseBlocked);
}

void CGolfPlay::UpdateTutorialDemo3() {
    if (m_currentGolfer == nullptr) return;
    ++m_demoCounter;
    m_currentGolfer->StoreImpactOffset();
    CGolfBall* ball = m_currentGolfer->m_ball;
    ball->Update();
    // Cleared each frame and set only on the frame of a nudge, so it marks a single frame.
    m_spinKind = 0;
    using Nudge = int32_t (CGolfBall::*)(int32_t);
    static constexpr struct {
        Nudge nudge;
        uint32_t spinKind;
    } kNudges[4] = {{&CGolfBall::NudgeImpactYPlus, 1},
                    {&CGolfBall::NudgeImpactXPlus, 3},
                    {&CGolfBall::NudgeImpactYMinus, 2},
                    {&CGolfBall::NudgeImpactXMinus, 4}};
    const uint32_t s = m_stateFrames;
    // Eight steps, two for each of the four directions: 0 and 1 take the first entry, 6 and 7 the
    // last. Testing before the division keeps the index inside the table.
    if (s >= 8) {
        EndTutorialDemo();
        ball->ClearImpactOffset();
        m_stateFrames = 0;
        m_spinKind = 0;
        return;
    }
    if (!TutorialStepDue()) return;
    (ball->*kNudges[s / 2].nudge)(int32_t(m_spinLevel));
    m_spinKind = kNudges[s / 2].spinKind;
    m_stateFrames = s + 1;
    TutorialCue(kTutorialCueSpin);
}

void CGolfPlay::UpdateTutorialDemo4() {
    if (m_currentGolfer == nullptr) return;
    ++m_motionFrames;
    const float k = TutorialFrameFactor();
    const int32_t length = TutorialMotionLength(m_currentGolfer);
    // Twice the motion's length in updates at full rate, once at the halved rate: a length of 40
    // gives 80 or 40. It is worked out anew each frame because ReturnToAddress may bring in
    // another motion. A length of 0 gives a limit of 0 and skips both phases.
    const uint32_t limit = uint32_t(2 * length / int32_t(k));
    if (m_demoCounter == 0) {
        if (m_motionFrames < limit) {
            // Near the top the gauge is set back to 1 before each step, so it hovers just above
            // full until the motion ends instead of running on.
            if (m_gauge > 0.98f) m_gauge = 1.0f;
            m_gauge += k * 0.5f * kTutorialGaugeStep;
            return;
        }
        m_motionFrames = 0;
        m_gauge = 1.0f;
        m_currentGolfer->ReturnToAddress();
        m_demoCounter = 1;
        return;
    }
    if (m_motionFrames < limit) {
        // Reached only with a limit above 0, so the length cannot be 0 here. At full rate the
        // steps add up to nearly 1 over the phase, and the end sets the exact 0.
        m_gauge -= 0.5f / float(length);
        return;
    }
    EndTutorialDemo();
    m_motionFrames = 0;
    m_gauge = 0;
}

void CGolfPlay::UpdateTutorialDemo5() {
    if (m_currentGolfer == nullptr) return;
    ++m_motionFrames;
    const float k = TutorialFrameFactor();
    const uint32_t limit = uint32_t(2 * TutorialMotionLength(m_currentGolfer) / int32_t(k));
    if (m_motionFrames < limit) {
        // The upper bound still takes in one step above full at the halved rate, 1 + 2/43 or about
        // 1.047, so the gauge is caught again on the next frame.
        if (m_gauge > 0.98f && m_gauge < 1.05f) m_gauge = 1.0f;
        m_gauge += k * 0.5f * kTutorialGaugeStep;
        return;
    }
    m_gauge = 1.0f;
    m_shotPower = 1.0f;
    m_maxPowerFlag = 1;
    Vibrate(3);
    CGolfBall* ball = m_currentGolfer->m_ball;
    // Unlike the half-shot demonstration this includes the lie. A club power of 100 with lie, shot
    // power and mode all at 1 gives 99. It is set before PrepareShot, and m_shotPower later feeds
    // the downswing of the last step.
    ball->m_power = GolfClubLaunchOf(m_clubLevel, m_currentGolfer->m_club).power *
                    (m_lieFactor * m_shotPower * m_powerMode * 0.99f);
    ball->PrepareShot();
    TutorialCue(kTutorialCuePower);
    m_motionFrames = 0;
    SetUpdateHandler(&CGolfPlay::UpdateTutorialTalk, &CGolfPlay::PauseBlocked);
}

void CGolfPlay::UpdateTutorialDemo6() {
    if (m_currentGolfer == nullptr) return;
    const float g = m_gauge;
    if (g <= kTutorialGaugeBottom) return;
    // From 0.98 at 0.0325 a frame the gauge enters the window after 29 frames, at about 0.0375; at
    // the halved rate it takes 15. The impact is then forced to exactly 0.
    if (std::fabs(g) >= kTutorialImpactWindow) {
        m_gauge = g - TutorialFrameFactor() * 0.5f * kTutorialImpactStep;
        if (m_gauge < kTutorialGaugeBottom) m_gauge = kTutorialGaugeBottom;
        return;
    }
    // The exact impact, as a perfect shot plays it, but with no ground effect and no partner reaction.
    m_gauge = 0;
    m_impact = 0;
    Vibrate(6);
    // Gauge and impact are already zero here, so the ball leaves with the exact hit and not with
    // the small remainder at which the window was entered.
    LaunchBall();
    PlayPerfectImpact();
    TutorialCue(GolfImpactCue(m_lie));
    CallLongShot();
    m_currentGolfer->m_ball->ResetTrail();
    m_subFrames = 0;
    SetUpdateHandler(&CGolfPlay::UpdateBallFlight);
    // The shot is the tutorial's: the shot result takes it back.
    m_tutorialStep = 1;
}

}  // namespace mng_golf
