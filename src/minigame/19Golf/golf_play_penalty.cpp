// After a shot has stopped: the penalty for a ball out of bounds or in water, the replay of a holed shot,
// and the practice window that offers to play on, try the shot again or quit.
#include <cmath>

#include "engine/collision/world_queries.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/cse/sprite_window.h"
#include "src/effect/human_talk_emotion.h"
#include "src/human.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/mission/mission_flags.h"
#include "src/minigame/19Golf/golf_club.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/mission/mission_command.h"
#include "src/motion/human_motion.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "port/button_assignment.h"

namespace mng_golf {
namespace {

constexpr uint32_t kPenaltyWaitFrames = 40;
constexpr int32_t kPenaltyDryHitsBeforeDrop = 6;
constexpr float kReplayTop = 0.9657f;
constexpr float kReplayRise = 0.01665f;
constexpr float kReplayFall = 0.035f;
constexpr float kReplayBottom = -0.16f;
constexpr uint32_t kReplayCueHoled = 0x2780005;
constexpr uint32_t kReplayCuePutt = 0x2780003;
constexpr int32_t kReplayHostessMotion = 5648;
constexpr uint32_t kSelectCueMove = 0x10001;
constexpr uint32_t kSelectCueDecide = 0x10003;

bool PenaltyConfirmPressed(CSIXAXISListener* listener) {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    return pad != nullptr && PadTestButtons(pad, 1u << (uint32_t(ConfirmButtonIndex) & 31)) != 0;
}

void PenaltyCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, int32_t(kGolfCueChannel)); }

uint32_t ReplayShotCue(uint32_t lie) {
    if (lie == uint32_t(GroundRough)) return 0x2780001;
    if (lie == uint32_t(GroundBunker)) return 0x2780002;
    return 0x2780000;
}

// The vertical turn of a unit direction by the given degrees (positive turns x toward -z).
GolfVec ReplayTurn(GolfVec d, float degrees) { return RotY(d, DegToRad(degrees)); }

}  // namespace

void CGolfPlay::UpdateOutOfBounds() {
    if (m_currentGolfer == nullptr) return;
    ++m_stateFrames;
    if (m_stateFrames <= kPenaltyWaitFrames && !PenaltyConfirmPressed(m_activeListener)) return;
    m_stateFrames = 0;
    CGolfBall* ball = m_currentGolfer->m_ball;
    ++m_currentGolfer->m_stroke;
    ball->m_groundKind = int32_t(m_lie);
    ball->m_pos = m_addressPos;
    ball->m_stateHandler = &CGolfBall::PrepareShot;
    // In practice the lost flag stays while the choice is open, so that trying again takes the penalty back.
    if (m_mode != 2) ball->m_lost = 0;
    if (m_mode == 2) {
        // The practice window decides about a lost tutorial shot; the flag must not take back a later shot.
        m_tutorialStep = 0;
        SetDrawHandler(&CGolfPlay::DrawSelect);
        SetUpdateHandler(&CGolfPlay::UpdateSelect, &CGolfPlay::PauseBlocked);
        CheckStrokeLimit(1);
    } else if (m_tutorialStep != 0) {
        // The tutorial's shot is not kept, nor its penalty: the lost flag is already clear, so the retake
        // would not take the stroke back by itself.
        m_tutorialStep = 0;
        if (m_camera != nullptr) m_camera->m_placed = 0;
        --m_currentGolfer->m_stroke;
        RetryShot();
    } else {
        NextShot(0);
        CheckStrokeLimit(0);
    }
}

bool CGolfPlay::FindDropPoint() {
    CGolfBall* ball = m_currentGolfer->m_ball;
    GolfVec u{ball->m_pos.x, 100.0f, ball->m_pos.z, 0};
    const GolfVec v{m_addressPos.x, 100.0f, m_addressPos.z, 0};
    const float length = Length3(v - u);
    if (!(length > 1.0f)) return false;
    const GolfVec d = (v - u) / length;
    int32_t dry = 0;
    while (Length3(v - u) > 1.0f) {
        u = u + d;
        ct::moving_sphere s{};
        s.start = ct::vec4{u.x, u.y, u.z, 0.022f};
        s.direction = ct::vec4{0, -1, 0, 0};
        s.end = ct::vec4{u.x, -100.0f, u.z, 200.0f};
        s.motion = ct::vec4{0, -200.0f, 0, 0};
        ct::hit_result hit{};
        if (ct::sphere_sweep(&hit, s, kGolfCollisionMask) == 0) continue;
        const int32_t kind = int32_t((hit.attribute >> 8) & 0xFF);
        if (kind == GroundWater || CGolfBall::IsUnplayableGround(kind) != 0) continue;
        // The first few dry hits lie too close to the water's edge.
        if (++dry < kPenaltyDryHitsBeforeDrop) continue;
        ball->ClearImpactOffset();
        ball->m_groundKind = kind;
        ball->m_pos = GolfVec{hit.point.x, hit.point.y + 0.01f, hit.point.z, 0};
        bool stance = false;
        for (int32_t a = 0; a < 360 && !stance; ++a) stance = IsSwingBlocked(float(a)) == 0;
        if (stance && hit.normal.y >= 0.9f) return true;
    }
    return false;
}

void CGolfPlay::UpdateWaterDrop() {
    if (m_currentGolfer == nullptr) return;
    ++m_stateFrames;
    if (m_stateFrames <= kPenaltyWaitFrames && !PenaltyConfirmPressed(m_activeListener)) return;
    m_stateFrames = 0;
    CGolfBall* ball = m_currentGolfer->m_ball;
    ++m_currentGolfer->m_stroke;
    if (!FindDropPoint()) {
        // No dry ground with a stance on the line back: the shot is played again from where it was played.
        ball->ClearImpactOffset();
        ball->m_pos = m_addressPos;
        ball->m_groundKind = int32_t(m_lie);
    }
    ball->m_stateHandler = &CGolfBall::PrepareShot;
    StopLandingEffect();
    if (m_mode == 2) {
        m_tutorialStep = 0;  // as out of bounds: no later shot is taken back
        SetDrawHandler(&CGolfPlay::DrawSelect);
        SetUpdateHandler(&CGolfPlay::UpdateSelect, &CGolfPlay::PauseBlocked);
        CheckStrokeLimit(1);
    } else if (m_tutorialStep != 0) {
        // The tutorial's shot into the water is taken back as one out of bounds is.
        m_tutorialStep = 0;
        if (m_camera != nullptr) m_camera->m_placed = 0;
        RetryShot();
    } else {
        NextShot(0);
        CheckStrokeLimit(0);
    }
}

void CGolfPlay::BeginHoleOutReplay() {
    if (m_currentGolfer == nullptr) return;
    CGolfPlayer* golfer = m_currentGolfer;
    CGolfBall* ball = golfer->m_ball;
    m_gauge = 0;
    m_stateFrames = m_subFrames = 0;
    ball->ResetBall();
    ball->m_pos = m_addressPos;
    const GolfClubLaunch launch = GolfClubLaunchOf(m_clubLevel, golfer->m_club);
    ball->SetClub(launch.power, launch.loft, m_lieFactor);
    ball->Turn(m_replayHeading);
    ball->m_impactOffset = golfer->m_impactOffset;
    ball->PrepareShot();
    ball->m_groundKind = int32_t(m_lie);
    ball->m_wind = {m_wind.x, 0, m_wind.z, 0};
    ball->m_vel = m_replayVel;
    ball->m_spinAxis = m_replaySpinAxis;
    ball->m_aimDir = m_replayAimDir;
    ball->SetGroundParams(int32_t(m_lie));
    ball->m_contactNormal = m_replayNormal;
    if (m_manager != nullptr && golfer->m_human != nullptr) {
        const float p[4] = {ball->m_pos.x, ball->m_pos.y, ball->m_pos.z, 1.0f};
        m_manager->PlaceGolfer(golfer->m_human, p, golfer->m_human->GetAngle(), 1);
    }
    golfer->TakeAddress();
    if (golfer->m_human != nullptr) golfer->m_human->SetAngle(int32_t((ball->m_heading + 180.0f) * 182.04445f));
    if (m_camera != nullptr) m_camera->SetPuttView(ball->m_pos);
    golfer->StartBackswing();
    if (m_camera != nullptr) {
        const GolfVec to = ball->m_pos + GolfVec{0, 0.5f, 0, 0};
        m_camera->m_target = m_camera->m_placed != 0 ? m_camera->m_target + (to - m_camera->m_target) * 0.3f : to;
        m_camera->SetBehind(ball->m_heading, 0);
    }
    ball->m_stateHandler = &CGolfBall::PrepareShot;
    SetDrawHandler(&CGolfPlay::DrawReplay);
    SetUpdateHandler(&CGolfPlay::UpdateReplayBackswing);
}

void CGolfPlay::UpdateReplayBackswing() {
    if (m_currentGolfer == nullptr) return;
    if (m_camera != nullptr) m_camera->SetBehind(m_currentGolfer->m_ball->m_heading, 0);
    if (m_gauge < kReplayTop) {
        m_gauge += kReplayRise;
        return;
    }
    m_currentGolfer->StartDownswing(m_shotPower);
    SetUpdateHandler(&CGolfPlay::UpdateReplayImpact);
}

void CGolfPlay::UpdateReplayImpact() {
    if (m_currentGolfer == nullptr) return;
    CGolfPlayer* golfer = m_currentGolfer;
    CGolfBall* ball = golfer->m_ball;
    if (m_shotPower > 0.99f && golfer->m_human != nullptr) golfer->m_human->RunMotionEffects();
    if ((m_stateFrames == 1 || m_stateFrames == 2) && m_camera != nullptr) {
        // The second and third looks at the swing come from the side, farther out each time.
        const GolfVec a = Unit3(GolfVec{ball->m_aimDir.x, ball->m_aimDir.y, ball->m_aimDir.z, 0});
        const GolfVec p = m_stateFrames == 1 ? ball->m_pos + ReplayTurn(a, -50.0f) * 4.0f + GolfVec{0, 2, 0, 0}
                                             : ball->m_pos + ReplayTurn(a, -30.0f) * 10.0f + GolfVec{0, 4, 0, 0};
        m_camera->LookAtFrom(p, ball->m_pos, 0);
        m_camera->m_placed = 0;
        m_camera->UsePlainEye();
    }
    if (m_gauge > kReplayBottom) {
        if (std::fabs(m_gauge) < 0.1f) {
            m_gauge = 0;
            ball->PredictLanding(&m_landPos);
            if (golfer->m_club < 13) {
                if (m_impact == 0.0f) PlayImpactEffect();
                PenaltyCue(ReplayShotCue(m_lie));
            } else {
                // A putt is seen once.
                PenaltyCue(kReplayCuePutt);
                m_stateFrames = 2;
            }
            if (m_stateFrames == 2) CallLongShot();
            PlayGroundEffects();
            if (m_stateFrames < 2) {
                // The next look begins its fall in this same frame, as the first began it at the top.
                ++m_stateFrames;
                m_gauge = 1.0f;
                golfer->StartBackswing();
                golfer->StartDownswing(m_shotPower);
            } else {
                ball->StartFlight();
                m_stateFrames = 0;
                SetUpdateHandler(&CGolfPlay::UpdateReplayFlight);
                return;
            }
        }
    }
    m_gauge -= kReplayFall;
    if (m_gauge < kReplayBottom) m_gauge = kReplayBottom;
}

void CGolfPlay::UpdateReplayFlight() {
    if (m_currentGolfer == nullptr) return;
    CGolfPlayer* golfer = m_currentGolfer;
    CGolfBall* ball = golfer->m_ball;
    if (m_shotPower > 0.99f && golfer->m_human != nullptr) golfer->m_human->RunMotionEffects();
    if (m_subFrames == 0) ball->Update();
    ++m_stateFrames;
    if (golfer->m_club >= 13) {
        SetDrawHandler(&CGolfPlay::DrawFlight);
        if (m_camera != nullptr) m_camera->UsePlainEye();
    }
    const GolfVec target = ball->m_pos + GolfVec{0, 0.1f, 0, 0};
    if (m_camera != nullptr) {
        m_camera->SetOrbit(target, 3.0f, ball->m_heading, 10.0f);
        m_camera->m_placed = 0;
    }
    const bool stopped = ball->IsAtRest() || ball->m_holeState == 1 || ball->m_inWater != 0 || ball->m_lost != 0;
    if (!stopped) return;
    m_stateFrames = 0;
    if (m_subFrames == 0) {
        PenaltyCue(kReplayCueHoled);
        PlayCupEffect();
    }
    if (++m_subFrames <= 15) return;
    if (m_camera != nullptr) m_camera->SetOrbit(target, 5.0f, ball->m_heading, 10.0f);
    StopEffect(0);
    StopEffect(1);
    if (m_partnerKind == 5) {
        // The companion answers the replay with a gesture only: his cue is id 0, which plays nothing.
        if (m_partnerHuman != nullptr)
            if (auto* talk = dynamic_cast<HumanTalkEmotion*>(m_partnerHuman->FindModuleByName(kHumanTalkEmotionName)))
                talk->SetEmotion(2);
    } else if (m_partnerKind == 7) {
        if (const uint32_t cue = GolfHostessCue(m_hostessIndex, 4)) PenaltyCue(cue);
        if (m_partnerHuman != nullptr && m_partnerHuman->m_motion != nullptr)
            m_partnerHuman->m_motion->ChangeMotion(kReplayHostessMotion);
    }
    ball->m_holeState = 1;
    m_stateFrames = m_subFrames = 0;
    SetDrawHandler(&CGolfPlay::DrawHoleOut);
    SetUpdateHandler(&CGolfPlay::UpdateShotResult);
}

void CGolfPlay::UpdateSelect() {
    StepWindowChoice(3);
    if (m_selectWindow != nullptr) m_selectWindow->SetCursor(int32_t(m_windowChoice));
    ++m_stateFrames;
    if (m_stateFrames <= 20 || !PenaltyConfirmPressed(m_activeListener)) return;
    PenaltyCue(kSelectCueDecide);
    m_stateFrames = 0;
    if (m_selectWindow != nullptr) m_selectWindow->StartBlink(20);
    SetUpdateHandler(&CGolfPlay::UpdateSelectDecided, &CGolfPlay::PauseBlocked);
}

void CGolfPlay::UpdateSelectDecided() {
    ++m_stateFrames;
    if (m_stateFrames <= 20) return;
    m_stateFrames = 0;
    const bool holed = m_currentGolfer != nullptr && m_currentGolfer->m_ball->m_holeState == 1;
    const uint32_t choice = m_windowChoice;
    if (choice == 0 && holed) {
        CMissionCommand(GetCurrentMission()).FadeScreen(1, 60.0f, 0, 0);
        SetUpdateHandler(&CGolfPlay::UpdateNextHoleFade, &CGolfPlay::PauseBlocked);
    } else if (choice == 0) {
        if (m_camera != nullptr) m_camera->m_placed = 0;
        NextShot(0);
    } else if (choice == 1) {
        if (m_camera != nullptr) m_camera->m_placed = 0;
        RetryShot();
    } else if (m_manager != nullptr) {
        m_manager->QuitRound();
    }
}

void CGolfPlay::UpdateNextHoleFade() {
    if (++m_stateFrames <= 30) return;
    m_stateFrames = 0;
    if (m_camera != nullptr) m_camera->m_placed = 0;
    // Practice never finishes a hole: the hole it was played on starts again from its tee.
    SetupHole();
}

}  // namespace mng_golf
