// The swing and putt gauges: the presses that fix power and accuracy, the launch of the ball and the hand-over
// to the flight.
#include <cmath>

#include "src/cse/layout.h"
#include "src/effect/human_talk_emotion.h"
#include "src/human.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/minigame/19Golf/golf_club.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/motion/human_motion.h"
#include "port/button_assignment.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"

namespace mng_golf {
namespace {

// All gauge values are compared as 32-bit floats.
constexpr float kSwingStep = 1.0f / 43.0f;
// The gauge runs on below 0 so that a late press can register as a negative impact. From 1 down to
// here is 1.16, about 50 steps of 1/43.
constexpr float kSwingBottom = -0.16f;
// One step below the top is 42/43, about 0.977, and already misses full power.
constexpr float kSwingFullPower = 0.99f;
constexpr float kSwingCancelLine = 41.0f / 43.0f;
constexpr float kSwingEarlyEnd = 4.0f / 43.0f;
// A gauge step is about 0.023, so 0 and one step to either side count as exact while two steps do
// not.
constexpr float kSwingExact = 0.03f;
// The climb to kPuttTop takes about 135 frames at this step, or half as many when UpdatePutt
// doubles it.
constexpr float kPuttStep = 0.0075f;
constexpr float kPuttTop = 1.01f;
constexpr float kPuttEarlyEnd = 0.375f;
constexpr float kPuttFall = 0.05f;
constexpr float kPuttHitLine = 0.1f;
constexpr int32_t kPuttBackswingMotion = 3283;
constexpr int32_t kPuttStrokeMotion = 3286;
constexpr int32_t kSwingHostessWhiffMotion = 6555;
constexpr uint32_t kSwingCuePress = 0x278000B;
constexpr uint32_t kSwingCuePerfect = 0x278000C;
constexpr uint32_t kSwingCuePutt = 0x2780003;
constexpr int32_t kSwingPerfectObject = 23;

// The short-putt boost: x below the bound is multiplied by the factor; from 0.91 up no boost.
constexpr struct {
    float below;
    float factor;
} kPuttBoost[] = {{0.06f, 2.68f}, {0.11f, 2.09f}, {0.16f, 1.79f}, {0.21f, 1.625f}, {0.26f, 1.49f},
                  {0.31f, 1.43f}, {0.36f, 1.32f}, {0.41f, 1.27f}, {0.46f, 1.23f}, {0.51f, 1.2f},
                  {0.61f, 1.12f}, {0.71f, 1.09f}, {0.81f, 1.05f}, {0.91f, 1.01f}};

void SwingCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, int32_t(kGolfCueChannel)); }

constexpr uint32_t kSwingCueCompanionGood = 0x2E40006;
constexpr uint32_t kSwingCueCompanionBad = 0x2E40003;

void SwingTalkEmotion(Human* human, int32_t emotion) {
    if (human == nullptr) return;
    if (auto* talk = dynamic_cast<HumanTalkEmotion*>(human->FindModuleByName(kHumanTalkEmotionName))) talk->SetEmotion(emotion);
}

bool SwingConfirmPressed(CSIXAXISListener* listener) {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    return pad != nullptr && PadTestButtons(pad, 1u << (uint32_t(ConfirmButtonIndex) & 31)) != 0;
}

}  // namespace

uint32_t GolfImpactCue(uint32_t lie) {
    if (lie == uint32_t(GroundRough)) return 0x2780001;
    if (lie == uint32_t(GroundBunker)) return 0x2780002;
    return 0x2780000;
}

// Needs a current golfer; the callers check for one. Turns and scatter must be applied before this
// call, as PrepareShot comes first here. The snapshot is taken between preparing and starting, so
// it holds the launch values and not those of a moving ball. The predicted contact goes into
// m_landPos, which the flight camera uses.
void CGolfPlay::LaunchBall() {
    CGolfBall* ball = m_currentGolfer->m_ball;
    ball->PrepareShot();
    TakeLaunchSnapshot();
    ball->StartFlight();
    ball->PredictFirstContact(&m_landPos);
}

void CGolfPlay::PlayPerfectImpact() {
    PlayPerfectShotEffect();
    PlayImpactEffect();
    SwingCue(kSwingCuePerfect);
    if (m_layout != nullptr)
        if (CSEObj* o = m_layout->GetObj(kSwingPerfectObject)) o->Restart(0);
}

void CGolfPlay::Vibrate(int32_t pattern) {
    // Player 2 with a pad of its own feels its own shots.
    m_vibration = pattern;
    const int32_t slot = m_listener2 != nullptr && m_currentGolfer != m_golfer1 ? 1 : 0;
    RequestPadVibration(pattern, 2, 1, 0, slot);
}

// Keeps the launch values in the replay fields. A full shot stores them in LaunchBall, a putt as
// soon as its power is fixed in UpdatePutt.
void CGolfPlay::TakeLaunchSnapshot() {
    if (m_currentGolfer == nullptr) return;
    const CGolfBall* ball = m_currentGolfer->m_ball;
    m_replayVel = ball->m_vel;
    m_replaySpinAxis = ball->m_spinAxis;
    m_replayAimDir = ball->m_aimDir;
    m_replayHeading = ball->m_heading;
    m_replayLoft = ball->m_loft;
    m_replayNormal = ball->m_contactNormal;
}

// One frame of the moving gauge: up by 1/43 to the top, then down to the bottom, starting the downswing
// when the falling gauge enters the state's window.
static void SwingMoveGauge(CGolfPlay& play, float windowLow, float windowHigh) {
    // At the bottom the gauge stands still, which the handlers read as the end of the swing.
    if (!(play.m_gauge > kSwingBottom)) return;
    if (play.m_gaugeFalling == 0) {
        play.m_gauge += kSwingStep;
    } else {
        play.m_gauge -= kSwingStep;
        if (play.m_gauge < kSwingBottom) play.m_gauge = kSwingBottom;
        // The window is two steps wide, open below and closed above, so a falling gauge cannot
        // jump over it. A window narrower than one step could be missed, and the downswing would
        // not start.
        if (play.m_gauge > windowLow && play.m_gauge <= windowHigh && play.m_currentGolfer != nullptr)
            play.m_currentGolfer->StartDownswing(play.m_shotPower);
    }
    // The overshoot is cut back to 1 and the direction turns in the same frame.
    if (play.m_gauge > 1.0f) {
        play.m_gauge = 1.0f;
        play.m_gaugeFalling = 1;
    }
}

static void SwingCameraBehind(CGolfPlay& play, bool firstStrokeRaise) {
    if (play.m_camera == nullptr || play.m_currentGolfer == nullptr) return;
    const int32_t raise = firstStrokeRaise && play.m_currentGolfer->m_stroke == 1 ? 1 : 0;
    play.m_camera->SetBehind(play.m_currentGolfer->m_ball->m_heading, raise);
}

static void SwingRunMotionEffects(CGolfPlay& play) {
    if (play.m_shotPower > kSwingFullPower && play.m_currentGolfer != nullptr && play.m_currentGolfer->m_human != nullptr)
        play.m_currentGolfer->m_human->RunMotionEffects();
}

// The first of two presses: it fixes the power and hands over to UpdateSwingImpact, while the
// gauge carries on from where it is.
void CGolfPlay::UpdateSwing() {
    if (m_currentGolfer == nullptr) return;
    CGolfBall* ball = m_currentGolfer->m_ball;
    SwingCameraBehind(*this, true);
    SwingMoveGauge(*this, 18.0f / 43.0f, 20.0f / 43.0f);
    const bool pressed = SwingConfirmPressed(m_activeListener);
    if (pressed) {
        SwingCue(kSwingCuePress);
        // Power still at 0 means none has been chosen. The test matters because m_power is scaled
        // in place below, and a second pass would scale it twice.
        if (!(m_shotPower > 0.0f)) {
            SetUpdateHandler(&CGolfPlay::UpdateSwingImpact);
            if (m_gauge > kSwingFullPower) {
                m_shotPower = 1.0f;
                ball->PrepareShot();
                Vibrate(3);
            } else {
                m_shotPower = m_gauge;
                // A press at a gauge of 0.5 halves the power the ball already holds; at full power
                // it is left as it is.
                ball->m_power *= m_gauge;
                ball->PrepareShot();
                Vibrate(0);
            }
        }
    }
    // No power press by two frames after the top: the swing is abandoned and not counted.
    if (m_gaugeFalling != 0 && m_gauge < kSwingCancelLine && !pressed) {
        m_motionFrames = 0;
        m_gaugeFalling = 0;
        SetUpdateHandler(&CGolfPlay::UpdateSwingCancel);
    }
}

// Takes the second press, but acts on it only once the gauge has reached the bottom, which leaves
// time for the downswing. The value kept is signed: above 0 is early, below 0 late.
void CGolfPlay::UpdateSwingImpact() {
    if (m_currentGolfer == nullptr) return;
    CGolfBall* ball = m_currentGolfer->m_ball;
    SwingCameraBehind(*this, true);
    SwingRunMotionEffects(*this);
    if (m_gauge > kSwingBottom) {
        SwingMoveGauge(*this, 26.0f / 43.0f, 28.0f / 43.0f);
        // After the press the last stretch below 4/43 is skipped, so the ball leaves without
        // waiting for the gauge to run out.
        if (m_gauge < kSwingEarlyEnd && m_impactTaken != 0) m_gauge = kSwingBottom;
        // The first press counts and later ones are ignored until the flag is cleared.
        if (m_impactTaken == 0 && SwingConfirmPressed(m_activeListener)) {
            m_impact = m_gauge;
            m_impactTaken = 1;
        }
    }
    if (m_gauge > kSwingBottom) return;
    if (m_impactTaken == 0) {
        m_gaugeFalling = 0;
        // No second press is a whiff: the shot is prepared again with zero power so that the
        // earlier setting does not carry over.
        ball->m_power = 0;
        ball->PrepareShot();
        SetUpdateHandler(&CGolfPlay::UpdateWhiff);
        if (m_partnerKind == 7) {
            if (const uint32_t cue = GolfHostessCue(m_hostessIndex, 6)) SwingCue(cue);
            if (m_partnerHuman != nullptr && m_partnerHuman->m_motion != nullptr)
                m_partnerHuman->m_motion->ChangeMotion(kSwingHostessWhiffMotion);
        }
        return;
    }
    const float v = m_impact;
    const float b = m_impactBand;
    m_gaugeFalling = m_impactTaken = 0;
    // The written order matters with a band of 0: any non-zero press is early or late.
    if (v > b) {
        m_gauge = v;
        SetUpdateHandler(&CGolfPlay::UpdateEarlyImpact);
        return;
    }
    if (std::fabs(v) > b) {
        // Ball and camera turn by the same amount so the view stays behind the shot; an impact of
        // -0.1 turns both by -2.
        ball->Turn(v * 20.0f);
        if (m_camera != nullptr) m_camera->TurnYaw(v * 20.0f);
        ball->m_power *= m_shotPower * 0.9f;
        ScatterImpact(4, 10);
        Vibrate(0);
    } else if (std::fabs(v) < kSwingExact) {
        // Setting this to exactly 0 is a signal as well: it triggers the perfect effects below and
        // the longer watching time in UpdateBallFlight.
        m_impact = 0;
        m_gauge = 0;
        Vibrate(6);
    } else {
        Vibrate(3);
        ScatterImpact(2, 4);
    }
    LaunchBall();
    if (m_impact == 0) PlayPerfectImpact();
    SwingCue(GolfImpactCue(m_lie));
    CallLongShot();
    PlayGroundEffects();
    ReactPartnerToShot();
    ball->ResetTrail();
    // UpdateBallFlight moves the ball only while m_subFrames is 0, so both counters are cleared
    // before it takes over.
    m_stateFrames = 0;
    m_subFrames = 0;
    SetUpdateHandler(&CGolfPlay::UpdateBallFlight);
}

void CGolfPlay::UpdateWhiff() {
    if (m_currentGolfer == nullptr) return;
    CGolfBall* ball = m_currentGolfer->m_ball;
    SwingCameraBehind(*this, true);
    SwingMoveGauge(*this, 18.0f / 43.0f, 20.0f / 43.0f);
    if (m_gauge > kSwingBottom) return;
    // With no power the ball stays where it lies; no perfect-shot effect for a whiff.
    ball->StartFlight();
    ball->PredictLanding(&m_landPos);
    m_stateFrames = 0;
    m_subFrames = 0;
    SetUpdateHandler(&CGolfPlay::UpdateBallFlight);
}

// One press fixes the power of a putt; there is no accuracy press. The gauge then runs to its top,
// where the putt goes on to the stroke or, without a press, is abandoned.
void CGolfPlay::UpdatePutt() {
    if (m_currentGolfer == nullptr) return;
    CGolfBall* ball = m_currentGolfer->m_ball;
    SwingCameraBehind(*this, false);
    // At half the frame rate the gauge takes double steps, so it fills in the same time.
    const float k = GolfFrameRateHalved() ? 2.0f : 1.0f;
    if (m_gauge < kPuttTop) {
        // A press at gauge 0 is ignored: it would store zero power, which the tests below read as
        // no press at all.
        if (SwingConfirmPressed(m_activeListener) && !(m_shotPower > 0.0f) && m_gauge != 0.0f) {
            Vibrate(0);
            m_shotPower = m_gauge > kSwingFullPower ? 1.0f : m_gauge;
            // The power starts afresh from the club's value before it is scaled, so nothing is
            // left over from an earlier shot.
            ball->m_power = GolfClubLaunchOf(m_clubLevel, m_currentGolfer->m_club).power;
            float x = m_lieFactor * m_shotPower * m_powerMode;
            for (const auto& row : kPuttBoost)
                if (x < row.below) {
                    x *= row.factor;
                    break;
                }
            ball->m_power *= x;
            ball->PrepareShot();
            TakeLaunchSnapshot();
            SwingCue(kSwingCuePress);
        }
        m_gauge += k * kPuttStep;
        if (m_gauge > kPuttTop) m_gauge = kPuttTop;
        // Once the power is set the rest of the climb is cut short, though not before 0.375. A
        // press at 0.2 therefore still gets a backswing of some length, while one at 0.6 ends the
        // climb in the same frame.
        if (m_shotPower > 0.0f && m_gauge > kPuttEarlyEnd) m_gauge = kPuttTop;
    }
    if (m_gauge < kPuttTop) return;
    if (m_shotPower > 0.0f) {
        ball->StartFlight();
        if (m_currentGolfer->m_human != nullptr && m_currentGolfer->m_human->m_motion != nullptr)
            m_currentGolfer->m_human->m_motion->ChangeMotion(kPuttBackswingMotion);
        SetUpdateHandler(&CGolfPlay::UpdatePuttStroke);
    } else {
        m_motionFrames = 0;
        SetUpdateHandler(&CGolfPlay::UpdateSwingCancel);
    }
}

// Waits for the backswing motion to end, starts the stroke motion, then lets the gauge count down
// to the moment of the hit.
void CGolfPlay::UpdatePuttStroke() {
    if (m_currentGolfer == nullptr) return;
    CGolfBall* ball = m_currentGolfer->m_ball;
    if (m_camera != nullptr) m_camera->m_placed = 0;
    SwingCameraBehind(*this, false);
    // Without a motion system there is no stroke to wait for.
    Motion::HumanMotion* motion = m_currentGolfer->m_human != nullptr ? m_currentGolfer->m_human->m_motion : nullptr;
    if (motion != nullptr) {
        if (motion->GetMotionId() == kPuttBackswingMotion && motion->MayBeLeft()) {
            motion->ChangeMotion(kPuttStrokeMotion);
            return;
        }
        if (motion->GetMotionId() != kPuttStrokeMotion) return;
    }
    // The gauge serves as a delay here: from 1.01 it falls 19 times by 0.05, to about 0.06, and
    // the ball is struck on the following frame.
    if (m_gauge > kPuttHitLine) {
        m_gauge -= kPuttFall;
        return;
    }
    // The assist is set for a ball whose scaled distance to the hole is below 1, which is about
    // 1.09 world units.
    if (Length3(ball->m_pos - ball->m_holePos) * 0.9144f < 1.0f) ball->m_cupAssist = 1;
    ball->StartFlight();
    ball->GetGroundGuideEnd(&m_landPos, m_powerMode);
    SwingCue(kSwingCuePutt);
    // The flag is hidden for a putt from the green; UpdateShotResult shows it again when the ball
    // drops.
    if (m_lie == uint32_t(GroundGreen)) ShowPinFlag(false);
    m_stateFrames = 0;
    m_subFrames = 0;
    SetUpdateHandler(&CGolfPlay::UpdateBallFlight);
}

// Shifts the impact point by a random number of nudges on both axes. The arguments are halved
// first: 4 and 10 give 2 to 4 nudges, 2 and 4 give 1 or 2.
void CGolfPlay::ScatterImpact(uint32_t lo, uint32_t hi) {
    if (m_currentGolfer == nullptr) return;
    CGolfBall* ball = m_currentGolfer->m_ball;
    const int32_t base = int32_t(lo / 2);
    int32_t range = int32_t(hi / 2) - base;
    // Without this floor, 2 and 4 would give a range of 1 and the same count on each call.
    if (range < 2) range = 2;
    // A copy taken before the nudges, so the choice for y does not depend on what the x nudges
    // did.
    const GolfVec o = m_currentGolfer->m_impactOffset;
    const int32_t margin = int32_t(m_spinLevel);
    using Nudge = int32_t (CGolfBall::*)(int32_t);
    auto nudge = [&](Nudge n, int32_t count) {
        for (int32_t i = 0; i < count; ++i) (ball->*n)(margin);
    };
    // Near the centre, within 3, the side is drawn at random; farther out it follows from the sign
    // of the offset.
    if (std::fabs(o.x) < 3.0f) {
        const int32_t n = Random15() % range + base;
        const bool odd = (Random15() & 1) != 0;
        nudge(odd ? &CGolfBall::NudgeImpactXMinus : &CGolfBall::NudgeImpactXPlus, n);
    } else {
        const int32_t n = Random15() % range + base;
        nudge(o.x > 3.0f ? &CGolfBall::NudgeImpactXPlus : &CGolfBall::NudgeImpactXMinus, n);
    }
    if (std::fabs(o.y) < 3.0f) {
        const int32_t n = Random15() % range + base;
        const bool odd = (Random15() & 1) != 0;
        nudge(odd ? &CGolfBall::NudgeImpactYPlus : &CGolfBall::NudgeImpactYMinus, n);
    } else {
        const int32_t n = Random15() % range + base;
        nudge(o.y > 3.0f ? &CGolfBall::NudgeImpactYMinus : &CGolfBall::NudgeImpactYPlus, n);
    }
    m_currentGolfer->StoreImpactOffset();
}

// Finishes in a single frame the launch that UpdateSwingImpact left open for an early press, then
// passes on to the flight.
void CGolfPlay::UpdateEarlyImpact() {
    if (m_currentGolfer == nullptr) return;
    CGolfBall* ball = m_currentGolfer->m_ball;
    if (m_camera != nullptr) {
        m_camera->m_placed = 0;
        m_camera->SetBehind(ball->m_heading, 0);
    }
    SwingRunMotionEffects(*this);
    // An early impact is positive, so the turn goes the opposite way to a late one: 0.3 gives 6.
    ball->Turn(m_impact * 20.0f);
    if (m_camera != nullptr) m_camera->TurnYaw(m_impact * 20.0f);
    ScatterImpact(4, 10);
    Vibrate(0);
    LaunchBall();
    SwingCue(GolfImpactCue(m_lie));
    // A pulled shot that still carries far draws a call from the golfer.
    CallLongShot();
    PlayGroundEffects();
    if (m_partnerKind == 5) {
        // The companion judges where the pulled ball will come down.
        const bool playable = (ball->m_landingFlags & 0x80000000u) == 0;
        SwingCue(playable ? kSwingCueCompanionGood : kSwingCueCompanionBad);
        SwingTalkEmotion(m_partnerHuman, playable ? 6 : 5);
    } else if (m_partnerKind == 7) {
        if (const uint32_t cue = GolfHostessCue(m_hostessIndex, 26)) SwingCue(cue);
        if (m_partnerHuman != nullptr && m_partnerHuman->m_motion != nullptr)
            m_partnerHuman->m_motion->ChangeMotion(kSwingHostessWhiffMotion);
        if (m_mode == 8 && m_teammate != nullptr) m_teammate->LowerRapport();
    }
    SetUpdateHandler(&CGolfPlay::UpdateBallFlight);
    m_stateFrames = 0;
    m_subFrames = 0;
}

}  // namespace mng_golf
