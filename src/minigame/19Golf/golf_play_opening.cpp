// The opening of a hole: the fly-over camera once its file has loaded, its skip and hold, the tutorial
// question on the first hole of the first round, and how the hole then begins by mode; and the partner's
// walk to the golfer at the end of a hole.
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/camera/pre_battle_camera.h"
#include "src/cse/sprite_window.h"
#include "src/file/file_base.h"
#include "src/human.h"
#include "src/mission/mission_flags.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/minigame/19Golf/golf_talk_event.h"
#include "src/mission/mission_command.h"
#include "src/msg/scenario_state.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/util/collision_query.h"
#include "port/button_assignment.h"

namespace mng_golf {
namespace {

// Moves a hole from its black screen to the golfer's first address as a chain of per-frame update
// handlers, each stage installing the next with SetUpdateHandler. UpdateHoleCamera waits for the
// camera file, UpdateHoleFlyOver plays it and hands the view back to the golf camera, and
// BeginHole branches by mode and hole number. The stages share m_stateFrames and m_subFrames, so a
// stage relies on the one before it for the value it counts from. Mouse, pad and the answer stage
// share m_windowChoice.
constexpr uint32_t kOpeningCueFlyOver = 0x2780018;
constexpr uint32_t kOpeningCueMove = 0x10001;
constexpr uint32_t kOpeningCueDecide = 0x10003;
constexpr int32_t kOpeningTutorialFlag = 615;
// Compared after the counter is raised, so a press in the first 60 counted frames is ignored and
// the 61st is the first that can skip.
constexpr uint32_t kOpeningSkipFrom = 61;
constexpr uint32_t kOpeningHoldFrames = 31;

CActionCameraManager* OpeningCameras() {
    if (g_pActionManager == nullptr) return nullptr;
    return dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
}

bool OpeningConfirmPressed(CSIXAXISListener* listener) {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    return pad != nullptr && PadTestButtons(pad, 1u << (uint32_t(ConfirmButtonIndex) & 31)) != 0;
}

// The input layer's menu repeat mode; 0 without a keyboard layer.
int32_t OpeningMenuRepeatMode() {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    return keyboard != nullptr ? keyboard->m_context : 0;
}

void OpeningCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, int32_t(kGolfCueChannel)); }

}  // namespace

// Null can mean that there is no camera manager, that no fly-over camera is registered, or that a
// registered one is not found at the moment. Callers tell these apart themselves, since only the
// last is worth waiting for.
CCameraMotion* CGolfPlay::FlyOverCamera() const {
    CActionCameraManager* cameras = OpeningCameras();
    if (cameras == nullptr || !m_holeCameraRegistered) return nullptr;
    return dynamic_cast<CCameraMotion*>(cameras->FindCamera(int32_t(m_holeCameraId)));
}

void CGolfPlay::UpdateHoleCamera() {
    if (m_currentGolfer != nullptr) m_currentGolfer->HideClubAndBall();
    if (m_partnerHuman != nullptr) m_partnerHuman->FlagHeldObjects();
    // While a file is pending but not loaded, neither branch runs: this handler stays installed
    // and only the camera follow below is done.
    if (m_pendingFile != nullptr && m_pendingFile->IsLoaded()) {
        CActionCameraManager* cameras = OpeningCameras();
        CCameraMotion* flyOver = FlyOverCamera();
        // A registered camera that is not found yet is waited for; a hole with no fly-over camera at all
        // opens at once rather than waiting on a black screen for ever.
        if (flyOver != nullptr || cameras == nullptr || !m_holeCameraRegistered) {
            if (m_manager != nullptr) m_manager->ResetSelectPauseOptions();
            if (flyOver != nullptr) {
                // Data the engine refuses leaves the camera with nothing to play: the fly-over then ends at once.
                flyOver->LoadCameraMotion(m_pendingFile->buffer, m_pendingFile->size);
                cameras->RequestSwitch(int32_t(m_holeCameraId), 1, 0);
            }
            OpeningCue(kOpeningCueFlyOver);
            CMissionCommand(GetCurrentMission()).FadeScreen(0, 120.0f, 0, 0);
            m_stateFrames = m_subFrames = 0;
            SetUpdateHandler(&CGolfPlay::UpdateHoleFlyOver);
        }
    } else if (m_pendingFile == nullptr) {
        // No camera file for this hole: the hole opens without its fly-over.
        if (m_manager != nullptr) m_manager->ResetSelectPauseOptions();
        CMissionCommand(GetCurrentMission()).FadeScreen(0, 120.0f, 0, 0);
        m_stateFrames = m_subFrames = 0;
        SetUpdateHandler(&CGolfPlay::UpdateHoleFlyOver);
    }
    if (m_camera != nullptr && m_currentGolfer != nullptr) {
        const CGolfBall* ball = m_currentGolfer->m_ball;
        const GolfVec to = ball->m_pos + GolfVec{0, 0.5f, 0, 0};
        // Once the camera is placed, the target covers 0.3 of the remaining distance each frame: a
        // gap of 10 shrinks to 7, then 4.9. An unplaced camera takes the new target at once.
        m_camera->m_target = m_camera->m_placed != 0 ? m_camera->m_target + (to - m_camera->m_target) * 0.3f : to;
        m_camera->SetBehind(ball->m_heading, 0);
    }
}

// Returns while the motion plays, then returns for the hold frames, and after that restores the
// golf camera and calls BeginHole. A skip jumps from the first phase straight to the last, without
// the hold.
void CGolfPlay::UpdateHoleFlyOver() {
    if (m_currentGolfer != nullptr) m_currentGolfer->HideClubAndBall();
    if (m_partnerHuman != nullptr) m_partnerHuman->FlagHeldObjects();
    CCameraMotion* flyOver = FlyOverCamera();
    // Without a fly-over camera (none registered) the hole goes on as if the fly-over had ended.
    if (flyOver == nullptr && m_holeCameraRegistered && OpeningCameras() != nullptr) return;
    ++m_stateFrames;
    const int32_t repeatMode = OpeningMenuRepeatMode();
    // Repeat modes 0 and 2 both rule out skipping, and 0 is also what OpeningMenuRepeatMode gives
    // without a keyboard layer.
    const bool skip = m_stateFrames >= kOpeningSkipFrom && repeatMode != 0 && repeatMode != 2 &&
                      OpeningConfirmPressed(m_activeListener);
    const bool playing = flyOver != nullptr && !flyOver->IsFinished();
    if (playing && !skip) return;
    if (skip) {
        snd_cue::StopAll(0, 0);
        if (flyOver != nullptr) flyOver->Pause();
    } else if (m_subFrames < kOpeningHoldFrames) {
        // The last picture of the fly-over stays a moment.
        ++m_subFrames;
        return;
    }
    m_stateFrames = m_subFrames = 0;
    if (CActionCameraManager* cameras = OpeningCameras()) {
        cameras->SetCurrentCamera(int32_t(m_cameraId), 1);
        if (auto* golf = dynamic_cast<CGolfCamera*>(cameras->FindCamera(int32_t(m_cameraId)))) m_camera = golf;
    }
    if (m_camera != nullptr && m_currentGolfer != nullptr) {
        const CGolfBall* ball = m_currentGolfer->m_ball;
        // The target is set directly and the camera marked as unplaced, so the view starts at the
        // ball and does not ease over from an earlier target.
        m_camera->m_placed = 0;
        m_camera->m_target = ball->m_pos + GolfVec{0, 0.5f, 0, 0};
        m_camera->SetBehind(ball->m_heading, 1);
        if (!skip) m_camera->CommitEye();
    }
    if (m_currentGolfer != nullptr) m_currentGolfer->m_ball->PredictLanding(&m_targetPos);
    m_prevTargetPos = m_targetPos;
    BeginHole();
}

// The order of the tests matters. The tutorial question comes first, so on hole 1 it holds back
// any mode until it is answered. Mode 8 has its own path on the other holes; on hole 1 it falls
// through to the common ending.
void CGolfPlay::BeginHole() {
    const int32_t hole = CurrentHole();
    CActionCameraManager* cameras = OpeningCameras();
    if (cameras != nullptr) cameras->m_settle = 1;
    if (hole == 1 && CScenarioState::TestNamedFlag(kOpeningTutorialFlag, 1) == 0) {
        // Set before the question is shown, so leaving during it does not bring it up again while
        // the flag stands.
        CScenarioState::SetNamedFlag(kOpeningTutorialFlag, 1);
        m_windowChoice = 0;
        SetDrawHandler(&CGolfPlay::DrawTutorialQuestion);
        SetUpdateHandler(&CGolfPlay::UpdateTutorialOffer, &CGolfPlay::PauseBlocked);
        return;
    }
    if (m_mode == 6) {
        m_hudHoldFrames = 3;
        m_stateFrames = 0;
        SetDrawHandler(&CGolfPlay::DrawTurnBanner);
        SetUpdateHandler(&CGolfPlay::UpdateTurnStart);
        return;
    }
    if (m_mode == 8 && hole != 1) {
        if (m_rivalHoleStarted != 0) {
            SetUpdateHandler(&CGolfPlay::UpdateRivalTurn);
            return;
        }
        CGolfTalkEvent* talk = m_manager != nullptr ? m_manager->m_talkEvent : nullptr;
        // Only holes 7 and 9 open with a talk here: hole 7 starts it with 8 and 1129, hole 9 with
        // 9 and 1130. Without a talk event they go straight to the address.
        if ((hole == 7 || hole == 9) && talk != nullptr) {
            const int32_t character = m_teammate != nullptr ? m_teammate->m_character : m_partnerCharacter;
            talk->ClearRequest();
            talk->Start(character, hole == 7 ? 8 : 9, m_wind, hole == 7 ? 1129 : 1130);
            SetUpdateHandler(&CGolfPlay::UpdateTalkEvent, &CGolfPlay::PauseBlocked);
            return;
        }
        SetUpdateHandler(&CGolfPlay::UpdateAddress);
        return;
    }
    m_hudHoldFrames = 3;
    SetUpdateHandler(&CGolfPlay::UpdateAddress);
    UpdateAddress();
}

// Moves m_windowChoice by at most one step per call. Without a pad or items it returns 0 and
// leaves m_windowChoice alone, so a 0 need not mean row 0. With 3 items on row 2, a held down
// stays on 2 while a fresh press goes to 0.
uint32_t CGolfPlay::StepWindowChoice(uint32_t items) {
    const PadButtonState* pad = m_activeListener != nullptr ? m_activeListener->GetInputState() : nullptr;
    if (pad == nullptr || items == 0) return 0;
    const uint32_t last = items - 1;
    const uint32_t before = m_windowChoice;
    // A held direction stops at the ends; only a fresh press wraps to the other end.
    if (pad->GetRepeat(kPadMenuUp, 30, 2) != 0) {
        if (m_windowChoice > 0)
            --m_windowChoice;
        else if ((pad->pressed & kPadMenuUp) != 0)
            m_windowChoice = last;
    } else if (pad->GetRepeat(kPadMenuDown, 30, 2) != 0) {
        if (m_windowChoice < last)
            ++m_windowChoice;
        else if ((pad->pressed & kPadMenuDown) != 0)
            m_windowChoice = 0;
    }
    if (m_windowChoice != before) OpeningCue(kOpeningCueMove);
    return m_windowChoice;
}

void CGolfPlay::HoverWindowChoice(uint32_t items) {
    InputMouse* mouse = ActiveMouse();
    if (mouse == nullptr || m_selectWindow == nullptr || items == 0) return;
    const CSpriteSelectWindow::Item& first = m_selectWindow->m_items[0];
    const float next = items > 1 ? m_selectWindow->m_items[1].y : first.y + 32.0f;
    // The row height is the gap between the first two items: y values of 100 and 132 give 32. A
    // single item, or a second one not below the first, falls back to 32.
    const int32_t height = next > first.y ? int32_t(next - first.y) : 32;
    int32_t index = int32_t(m_windowChoice);
    // index goes in as the current row. Its sign and range are tested before the result is stored,
    // since -1 would turn into a huge unsigned row.
    if (mouse->HitTestList(int32_t(first.y), int32_t(first.x), int32_t(m_selectWindow->m_width), height, 0,
                           int32_t(items), &index) &&
        index >= 0 && uint32_t(index) < items) {
        OpeningCue(kOpeningCueMove);
        m_windowChoice = uint32_t(index);
    }
    mouse->UpdateClickCommand();
}

void CGolfPlay::UpdateTutorialOffer() {
    HoverWindowChoice(2);
    if (m_currentGolfer != nullptr) m_currentGolfer->HideClubAndBall();
    StepWindowChoice(2);
    if (m_selectWindow != nullptr) m_selectWindow->SetCursor(int32_t(m_windowChoice));
    // The row can be moved from the start, but confirm is held off: from 0 the counter takes 31
    // calls to reach 31, and the 32nd can accept. UpdateHoleFlyOver cleared the counter before
    // BeginHole installed this handler.
    if (m_stateFrames <= 30) {
        ++m_stateFrames;
        return;
    }
    if (!OpeningConfirmPressed(m_activeListener)) return;
    OpeningCue(kOpeningCueDecide);
    m_stateFrames = 1;
    if (m_selectWindow != nullptr) m_selectWindow->StartBlink(16);
    SetUpdateHandler(&CGolfPlay::UpdateTutorialAnswer, &CGolfPlay::PauseBlocked);
}

void CGolfPlay::UpdateTutorialAnswer() {
    if (m_currentGolfer != nullptr) m_currentGolfer->HideClubAndBall();
    // UpdateTutorialOffer left the counter at 1, so it reads 2 on the first call and 33 on the
    // 32nd, which gives the chosen row time to blink.
    if (++m_stateFrames < 33) return;
    m_stateFrames = 0;
    m_hudHoldFrames = 3;
    // Copied before the reset: the branch below needs the answer, while the shared choice goes
    // back to row 0.
    const uint32_t choice = m_windowChoice;
    m_windowChoice = 0;
    if (choice == 0) {
        SetUpdateHandler(&CGolfPlay::UpdateTutorialTalk, &CGolfPlay::PauseBlocked);
        UpdateTutorialTalk();
    } else if (m_mode == 6) {
        SetDrawHandler(&CGolfPlay::DrawTurnBanner);
        SetUpdateHandler(&CGolfPlay::UpdateTurnStart);
    } else {
        SetUpdateHandler(&CGolfPlay::UpdateAddress);
        UpdateAddress();
    }
}

void CGolfPlay::PlacePartnerNear(GolfVec p) {
    if (m_partnerHuman == nullptr || (m_partnerKind != 5 && m_partnerKind != 7)) return;
    // Probes 0.8 along x and -0.8 along z from p, straight down from y = 50 to y = -50. The height
    // of p is not used: (10, 3, 20) probes at x = 10.8, z = 19.2.
    const Brix::vec4 from{p.x + 0.8f, 50.0f, p.z - 0.8f, 1.0f};
    const Brix::vec4 to{from.x, from.y - 100.0f, from.z, 1.0f};
    uint8_t hit = 0;
    const Brix::vec4 spot = CheckLineCollision(&hit, from, to, 0xFFFF, nullptr);
    const float at[4] = {spot.x, spot.y, spot.z, 1.0f};
    if (m_partnerHuman->m_motion != nullptr) m_partnerHuman->m_motion->SetPosition(at);
    // BeginHoleOutReplay's factor of 182.04445 per degree makes 65536 units a full turn; on that
    // scale 8192 is 45 degrees.
    int32_t heading = -8192;
    // A hostess turns the other way from a hole finished four or more over par.
    if (m_partnerKind == 7 && GetStrokesToPar() >= 4) heading = 8192;
    if (m_manager != nullptr) m_manager->PlaceGolferAt(m_partnerHuman, at, heading, 1);
}

}  // namespace mng_golf
