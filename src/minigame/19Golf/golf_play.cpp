#include "src/minigame/19Golf/golf_play.h"

#include <new>

#include "engine/collision/world_queries.h"
#include "src/action/action_frame_double_step.h"
#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/camera/camera_manager.h"
#include "src/camera/pre_battle_camera.h"
#include "src/file/file_plain.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/minigame/19Golf/golf_club.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/mission/mission_flags.h"
#include "port/button_assignment.h"
#include "src/sixaxis_slot.h"
#include "src/stage/stage_wind.h"

namespace mng_golf {

namespace {

constexpr uint32_t kGolfHeapTemp = 12;
constexpr uint32_t kGolfHalfShotButton = 0x8;
constexpr uint32_t kGolfAddressLockFrames = 20;

constexpr uint32_t kGolfNextClubButton = 0x40;
constexpr uint32_t kGolfViewButton = 0x800;
constexpr float kGolfGreenViewRange = 35.0f;
constexpr float kGolfViewDistance = 17.0f;
constexpr uint32_t kGolfPreviousClubButton = 0x80;

uint32_t GolfPadRepeat(CSIXAXISListener* listener, uint32_t mask) {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    return pad != nullptr ? pad->GetRepeat(mask, 30, 2) : 0;
}

uint32_t GolfPadHeld(CSIXAXISListener* listener, uint32_t mask) {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    return pad != nullptr ? pad->held & mask : 0;
}

constexpr uint32_t kGolfAimButtons[2] = {0x80000, 0x40000};

// The aim value: the left stick's x while its channel is enabled for the reader.
float GolfPadAim(CSIXAXISListener* listener) {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    if (pad == nullptr) return 0.0f;
    if (pad->reader != nullptr && (pad->reader->axes & 1u) == 0) return 0.0f;
    return pad->left_x;
}

GolfVec AimDirection(float degrees) { return RotY(GolfVec{0, 0, -1, 0}, DegToRad(degrees)); }

ct::vec4 StanceV4(GolfVec v, float w = 0) { return ct::vec4{v.x, v.y, v.z, w}; }

bool StanceIsSeeThrough(const ct::hit_result& hit) {
    const uint32_t kind = (hit.attribute >> 8) & 0xFF;
    return kind == 77 || kind == 79;
}

int32_t StanceKind(const ct::hit_result& hit) { return int32_t((hit.attribute >> 8) & 0xFF); }

// Straight down from the point: 1 when the ground there is water, lies more than 0.75 above the ball, or (when
// missing counts) is not there at all.
bool StanceFootingBad(GolfVec from, float ballY, bool missIsBad) {
    ct::ray r{StanceV4(from), ct::vec4{0, -1, 0, 0}};
    ct::hit_result hit{};
    if (ct::ray_cast(&hit, r, kGolfCollisionMask) == 0) return missIsBad;
    return StanceKind(hit) == 40 || hit.point.y > ballY + 0.75f;
}

uint32_t GolfPadTest(CSIXAXISListener* listener, uint32_t mask) {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    return pad != nullptr ? PadTestButtons(pad, mask) : 0;
}

CActionCameraManager* GolfCameraManager() {
    if (g_pActionManager == nullptr) return nullptr;
    return dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
}

}  // namespace

CGolfPlay::CGolfPlay(CSIXAXISListener* listener) : m_listener(listener), m_activeListener(listener) {
    m_protagonist = GetCurrentProtagonist();
    m_course.ShowStartArea();
    m_golfer1 = new CGolfPlayer(nullptr);
    m_golfer1->m_play = this;
    m_golfer1->m_protagonist = m_protagonist;
    m_currentGolfer = m_honourGolfer = m_golfer1;
    m_camera = new CGolfCamera();
    if (CActionCameraManager* cameras = GolfCameraManager()) {
        const uint32_t id = cameras->AddCamera(m_camera);
        if (id != kCameraIdFailure) {
            m_cameraId = id;
            m_cameraRegistered = true;
        }
    }
    // 4 MiB of grid points: a refused allocation leaves the grid and the rings without points to draw.
    m_gridPoints = new (std::nothrow) GolfVec[kGolfGridRows * kGolfGridRowPoints];
    m_gridCounts = new (std::nothrow) uint32_t[kGolfGridRows]();
}

CGolfPlay::~CGolfPlay() {
    // Destroying a loader that is still loading cancels its request, so a hole camera file that never
    // arrived is not left behind.
    delete m_pendingFile;
    m_pendingFile = nullptr;
    CActionCameraManager* cameras = GolfCameraManager();
    if (cameras != nullptr && m_holeCameraRegistered) cameras->RequestRemove(int32_t(m_holeCameraId), 0, 0);
    if (m_cameraRegistered && cameras != nullptr)
        cameras->RequestRemove(int32_t(m_cameraId), 0, 0);
    else if (!m_cameraRegistered)
        delete m_camera;
    m_camera = nullptr;
    delete m_golfer1;
    delete m_golfer2;
    delete[] m_gridPoints;
    delete[] m_gridCounts;
}

bool CGolfPlay::IsOtherGolferTurn() const {
    return m_updateHandler == &CGolfPlay::UpdatePartnerTurn || m_updateHandler == &CGolfPlay::UpdateRivalTurn;
}

void CGolfPlay::SetUpdateHandler(Handler h, int32_t pauseAnswer) {
    m_updateHandler = h;
    m_pauseAnswer = pauseAnswer;
}

void CGolfPlay::SetDrawHandler(Handler h) {
    m_drawHandler = h;
    if (h != &CGolfPlay::DrawPlay && h != &CGolfPlay::DrawFlight && m_overlayTag == &CGolfPlay::OverlayMapPending)
        m_overlayTag = &CGolfPlay::HandlerNone;
    if (h != &CGolfPlay::DrawHoleIntro && m_overlayTag == &CGolfPlay::DrawHolePanel)
        m_overlayTag = &CGolfPlay::HandlerNone;
}

void CGolfPlay::Draw() {
    ++m_draws;
    (this->*m_drawHandler)();
}

void CGolfPlay::Update() {
    ++m_updates;
    (this->*m_updateHandler)();
}

// The late 2-D pass runs in scene pass 22; its overlay half belongs to passes 3 and 4, so here the hole panel
// comes from the hole-intro draw alone.
void CGolfPlay::DrawLate() { ++m_lateDraws; }

void CGolfPlay::DrawHoleIntro() {
    m_course.Draw();
    if (!IsOtherGolferTurn()) DrawHolePanel();
}

void CGolfPlay::DrawPartnerTurn() { DrawHoleIntro(); }
void CGolfPlay::DrawRivalTurn() { DrawHoleIntro(); }

bool CGolfPlay::IsLineClear() const {
    // Minimal for now: the partner model does not walk beside the player yet, so nobody stands in the line.
    return m_partnerHuman == nullptr;
}

// Minimal for now: the aim, club, spin, view and menu inputs and the camera orbit are not played yet; the
// golfer stands at the ball, the swing can start after the lock and the half shot toggles.
void CGolfPlay::UpdateAddress() {
    m_viewEntered = 0;
    m_inputTaken = 0;
    m_clubChanged = 0;
    SetDrawHandler(&CGolfPlay::DrawPlay);
    if (m_camera != nullptr) m_camera->m_placed = 0;
    m_gauge = m_shotPower = m_impact = 0;
    m_landPos = {};
    m_stateFrames = 0;
    if (m_currentGolfer == nullptr) return;
    CGolfBall* ball = m_currentGolfer->StoreImpactOffset();
    m_addressPos = ball->m_pos;
    m_lie = uint32_t(ball->m_groundKind);
    ball->m_lost = 0;
    if (m_hudHoldFrames != 0) --m_hudHoldFrames;
    if (m_camera != nullptr) m_camera->m_target = ball->m_pos + GolfVec{0, 0.5f, 0, 0};
    SetAim(m_currentGolfer->m_stroke == 1 ? 1 : 0);
    if (m_lie != 36) ChangeClub();
    const bool putter = m_currentGolfer->m_club >= 13;
    ball->m_pinIn = putter ? 0 : 1;
    if (!putter) SetImpactBand(int32_t(m_lie));

    // No swing in the first frames at the ball, so a press that ended the last state does not start one.
    if (m_subFrames < kGolfAddressLockFrames) {
        ++m_subFrames;
    } else if (m_inputTaken == 0 && IsLineClear()) {
        ball->m_guideAlpha = 100;
        if (GolfPadTest(m_activeListener, 1u << (uint32_t(ConfirmButtonIndex) & 31)) != 0) {
            m_inputTaken = 1;
            m_viewYaw = 0;
            m_subFrames = 0;
            if (putter) {
                m_gauge = 0.03f;
                m_currentGolfer->TakeAddress();
                SetUpdateHandler(&CGolfPlay::UpdatePutt);
            } else {
                m_gauge = 2.0f / 43.0f;
                m_currentGolfer->StartBackswing();
                SetUpdateHandler(&CGolfPlay::UpdateSwing);
            }
        }
    }
    if (m_inputTaken == 0 && GolfPadTest(m_activeListener, kGolfHalfShotButton) != 0) ToggleHalfShot();
    if (m_inputTaken == 0 && m_subFrames > 3 && GolfPadTest(m_activeListener, kGolfViewButton) != 0) RequestView();
}

void CGolfPlay::RequestView() {
    m_inputTaken = 1;
    CGolfBall* ball = m_currentGolfer->m_ball;
    const int32_t first = m_currentGolfer->m_stroke == 1 ? 1 : 0;
    if (m_camera == nullptr) return;
    m_camera->SetBehind(ball->m_heading, first);
    auto viewOver = [&](GolfVec target, Handler state) {
        m_camera->m_placed = 0;
        m_viewYaw = ball->m_heading;
        m_camera->SetOrbit(target, kGolfViewDistance, ball->m_heading, m_viewPitch + 10.0f);
        SetUpdateHandler(state);
        m_viewEntered = 1;
    };
    if (m_currentGolfer->m_club >= 13) {
        const GolfVec cup = ball->m_holePos;
        if (0.9144f * Length3(ball->m_pos - cup) < kGolfGreenViewRange) {
            viewOver(cup, &CGolfPlay::UpdateViewGreen);
        } else {
            ball->GetGroundGuideEnd(&m_targetPos, m_powerMode);
            GolfContact c;
            if (GolfRayDown(m_targetPos + GolfVec{0, 2, 0, 0}, &c) && CGolfBall::IsUnplayableGround(c.kind) == 0)
                viewOver(c.point, &CGolfPlay::UpdateViewTarget);
            else
                m_aimBlocked = 1;
        }
    } else if (Length3(m_targetPos - m_addressPos) > 10.0f) {
        ball->PredictLanding(&m_targetPos);
        if ((ball->m_landingFlags & 0x80000000u) == 0)
            viewOver(m_targetPos, &CGolfPlay::UpdateViewTarget);
        else
            m_aimBlocked = 2;
    } else {
        m_aimBlocked = 1;
    }
    m_camera->UsePlainEye();
}

void CGolfPlay::LeaveView() {
    if (m_camera != nullptr && m_currentGolfer != nullptr) {
        const CGolfBall* ball = m_currentGolfer->m_ball;
        m_camera->m_placed = 0;
        m_camera->m_target = ball->m_pos + GolfVec{0, 0.5f, 0, 0};
        m_camera->SetBehind(ball->m_heading, m_currentGolfer->m_stroke == 1 ? 1 : 0);
    }
    m_stateFrames = 2;
    SetUpdateHandler(&CGolfPlay::UpdateReturnToAddress);
    m_hudHoldFrames = 1;
    m_viewYaw = m_viewPitch = 0;
}

// Minimal for now: the view turns and tilts and the aim inside the view are not played yet; the decision or
// view button leaves.
void CGolfPlay::UpdateViewGreen() {
    m_viewEntered = 0;
    m_inputTaken = 0;
    if (m_camera != nullptr) m_camera->m_placed = 0;
    if (m_currentGolfer == nullptr) return;
    m_currentGolfer->StoreImpactOffset();
    const uint32_t leave = GolfPadTest(m_activeListener, (1u << (uint32_t(ConfirmButtonIndex) & 31)) | kGolfViewButton);
    if (leave != 0) {
        LeaveView();
        return;
    }
    if (m_camera != nullptr)
        m_camera->SetOrbit(m_currentGolfer->m_ball->m_holePos, kGolfViewDistance, m_viewYaw, m_viewPitch + 10.0f);
}

void CGolfPlay::UpdateViewTarget() {
    m_viewEntered = 0;
    m_inputTaken = 0;
    if (m_camera != nullptr) m_camera->m_placed = 0;
    if (m_currentGolfer == nullptr) return;
    m_currentGolfer->StoreImpactOffset();
    const uint32_t leave = GolfPadTest(m_activeListener, (1u << (uint32_t(ConfirmButtonIndex) & 31)) | kGolfViewButton);
    if (leave != 0) {
        LeaveView();
        return;
    }
    if (m_camera != nullptr) m_camera->SetOrbit(m_targetPos, kGolfViewDistance, m_viewYaw, m_viewPitch + 10.0f);
}

// Minimal for now: the stage wait and the fly-over belong to the hole flow; the wait hands over at once.
void CGolfPlay::ToggleHalfShot() {
    if (m_currentGolfer == nullptr) return;
    m_inputTaken = 1;
    m_powerMode = m_powerMode > 0.8f ? 0.5f : 1.0f;
    const float power = GolfClubLaunchOf(m_clubLevel, m_currentGolfer->m_club).power;
    m_currentGolfer->m_ball->m_power = GolfLaunchPower(power, m_powerMode, m_lieFactor);
}

void CGolfPlay::ChooseClubByDistance(CGolfPlayer* golfer) {
    if (golfer == nullptr) return;
    const float d = 0.9144f * golfer->GetDistanceToCup();
    golfer->m_club = GolfClubForDistance(d, m_clubLevel);
    const GolfClubLaunch launch = GolfClubLaunchOf(m_clubLevel, golfer->m_club);
    golfer->m_ball->SetClub(launch.power, launch.loft, m_lieFactor);
    golfer->TakeAddress();
}

void CGolfPlay::ChooseClubForLie() {
    if (m_currentGolfer == nullptr) return;
    if (m_currentGolfer->m_ball->m_groundKind != 36) {
        ChooseClubByDistance(m_currentGolfer);
        return;
    }
    m_currentGolfer->m_club = 13;
    const GolfClubLaunch launch = GolfClubLaunchOf(m_clubLevel, 13);
    m_currentGolfer->m_ball->SetClub(launch.power, launch.loft, m_lieFactor);
    m_currentGolfer->TakeAddress();
}

// Minimal for now: the club props are not held yet and the aim point is not predicted again here.
void CGolfPlay::ChangeClub() {
    if (m_currentGolfer == nullptr) return;
    int32_t step = 0;
    if (GolfPadRepeat(m_activeListener, kGolfPreviousClubButton) != 0) {
        m_inputTaken = 1;
        if (m_currentGolfer->m_club > 0) step = -1;
    } else if (GolfPadHeld(m_activeListener, kGolfPreviousClubButton) == 0 &&
               GolfPadRepeat(m_activeListener, kGolfNextClubButton) != 0) {
        m_inputTaken = 1;
        if (m_currentGolfer->m_club < 13) step = 1;
    }
    if (step == 0) return;
    m_currentGolfer->m_club += step;
    const GolfClubLaunch launch = GolfClubLaunchOf(m_clubLevel, m_currentGolfer->m_club);
    m_currentGolfer->m_ball->SetClub(launch.power, launch.loft, m_lieFactor);
    m_currentGolfer->TakeAddress();
    m_clubChanged = 1;
    m_currentGolfer->m_ball->m_power = GolfLaunchPower(launch.power, m_powerMode, m_lieFactor);
}

int32_t CGolfPlay::IsSwingBlocked(float offset) const {
    if (m_currentGolfer == nullptr) return 0;
    const CGolfBall* ball = m_currentGolfer->m_ball;
    const GolfVec b = ball->m_pos;
    const float y = ball->m_heading;
    const GolfVec lift{0, 0.63f, 0, 0};
    const GolfVec head = b + lift + AimDirection(y + 95.0f - offset) * 1.0f;
    const GolfVec heel = b + lift + AimDirection(y - 95.0f - offset) * 0.3f;
    const GolfVec d = head - heel;
    const float length = Length3(d);
    ct::hit_result hit{};
    ct::segment seg{StanceV4(heel), StanceV4(Unit3(d)), StanceV4(head, length)};
    if (length > 0.0f && ct::segment_cast(&hit, seg, kGolfCollisionMask) != 0) return StanceIsSeeThrough(hit) ? 0 : 1;
    ct::sphere club{StanceV4(head, 0.4f)};
    if (ct::sphere_overlap(&hit, club, kGolfCollisionMask) != 0) return StanceIsSeeThrough(hit) ? 0 : 1;
    for (int32_t i = 1; i <= 3; ++i) {
        for (float side : {125.0f, 65.0f}) {
            GolfVec p = b + AimDirection(y + side - offset) * (float(i) * 0.5f);
            p.y = b.y + 5.0f;
            if (StanceFootingBad(p, b.y, false)) return 1;
        }
    }
    GolfVec p = b + AimDirection(y + 95.0f - offset) * 1.5f;
    p.y = b.y + 10.0f;
    return StanceFootingBad(p, b.y, true) ? 1 : 0;
}

// Minimal for now: the camera stays where the address put it; the turn and its swing-area test are played.
void CGolfPlay::SetAim(int32_t) {
    if (m_currentGolfer == nullptr) return;
    CGolfBall* ball = m_currentGolfer->m_ball;
    if (GolfPadHeld(m_activeListener, kGolfAimButtons[0] | kGolfAimButtons[1]) != 0) {
        m_inputTaken = 1;
        m_aimRate = 0.8f * GolfPadAim(m_activeListener);
        const float h = FrameDoubleStep != 0 ? 2.0f : 1.0f;
        ball->Turn(-1.01f * m_aimRate * h);
        if (IsSwingBlocked(0.8f) == 1) {
            ball->Turn(1.01f * m_aimRate * h);
            m_aimBlocked = 1;
        } else {
            m_aimBlocked = 0;
        }
    } else {
        m_aimRate = 0;
        m_aimBlocked = 0;
    }
}

void CGolfPlay::SetLieFactor(int32_t groundKind) { m_lieFactor = GolfLieFactor(groundKind, m_lieFactor); }

void CGolfPlay::SetImpactBand(int32_t groundKind) {
    if (m_currentGolfer == nullptr) return;
    m_impactBand = GolfImpactBand(groundKind, m_currentGolfer->m_club, int32_t(m_lieLevel), m_impactBand);
}

void CGolfPlay::UpdateTurnStart() {
    if (m_currentGolfer != nullptr) {
        CGolfBall* ball = m_currentGolfer->m_ball;
        m_addressPos = ball->m_pos;
        m_lie = uint32_t(ball->m_groundKind);
        SetImpactBand(int32_t(m_lie));
        SetLieFactor(int32_t(m_lie));
        ball->m_power = GolfClubLaunchOf(m_clubLevel, m_currentGolfer->m_club).power * m_lieFactor;
        m_landPos = {};
        m_currentGolfer->StoreImpactOffset();
        if (m_currentGolfer->m_club >= 13)
            ball->GetGroundGuideEnd(&m_targetPos, m_powerMode);
        else
            ball->PredictLanding(&m_targetPos);
    }
    if (m_hudHoldFrames != 0) --m_hudHoldFrames;
    ++m_stateFrames;
    const bool pressed = m_stateFrames >= 16 && GolfPadHeld(m_activeListener, 0x0F0000CFu) != 0;
    if (pressed || m_stateFrames > 100) {
        m_stateFrames = 0;
        SetUpdateHandler(&CGolfPlay::UpdateAddress);
        UpdateAddress();
    }
}

void CGolfPlay::UpdateReturnToAddress() {
    ++m_stateFrames;
    if (m_hudHoldFrames != 0) --m_hudHoldFrames;
    m_viewEntered = 0;
    if (m_camera != nullptr && m_currentGolfer != nullptr) {
        const CGolfBall* ball = m_currentGolfer->m_ball;
        m_camera->m_placed = 0;
        m_camera->m_target = ball->m_pos + GolfVec{0, 0.5f, 0, 0};
        m_camera->SetOrbitAndYaw(ball->m_heading + m_viewYaw, m_viewPitch, 6.8f, m_currentGolfer->m_stroke == 1 ? 1 : 0);
    }
    if (m_stateFrames > 2) {
        m_stateFrames = 0;
        SetUpdateHandler(&CGolfPlay::UpdateAddress);
    }
}

void CGolfPlay::UpdateWaitStage() { SetUpdateHandler(&CGolfPlay::UpdateAddress); }

void CGolfPlay::UpdatePartnerTurn() { SetDrawHandler(&CGolfPlay::DrawPartnerTurn); }

void CGolfPlay::UpdateRivalTurn() { SetDrawHandler(&CGolfPlay::DrawRivalTurn); }

int32_t CGolfPlay::CurrentHole() const { return m_manager != nullptr ? int32_t(m_manager->m_hole) : 1; }

void CGolfPlay::ResetShotState() {
    m_gauge = m_shotPower = m_impact = 0;
    m_lieFactor = 1.0f;
    m_impactBand = 0.2f;
    m_targetPos = m_prevTargetPos = GolfVec{0, -50, 0, 0};
    if (m_gridCounts != nullptr)
        for (uint32_t i = 0; i < kGolfGridRows; ++i) m_gridCounts[i] = 0;
    m_landPos = {};
    m_stateFrames = m_subFrames = 0;
    m_aimRate = 0;
    m_clubChanged = m_spinKind = 0;
    m_lineHintGiven = 0;
    m_powerMode = 1.0f;
    m_aimBlocked = 0;
    m_inputTaken = 0;
    m_viewYaw = m_viewPitch = 0;
    m_hudHoldFrames = 0;
    m_viewEntered = 0;
}

void CGolfPlay::SetupPracticeShot() {
    const uint32_t choice = m_windowChoice;
    ResetShotState();
    m_windowChoice = choice;
    DrawGolfWind(&m_wind);
    if (m_currentGolfer != nullptr) {
        const int32_t hole = CurrentHole();
        CGolfBall* ball = m_currentGolfer->m_ball;
        ball->ResetBall();
        const GolfPoint tee = kHoleTee[hole >= 0 && hole < 10 ? hole : 0];
        const GolfPoint cup = kHoleCup[hole >= 0 && hole < 10 ? hole : 0];
        ball->m_pos = {tee.x, tee.y, tee.z, 0};
        ball->m_holePos = {cup.x, cup.y, cup.z, 0};
        const GolfClubLaunch launch = GolfClubLaunchOf(m_clubLevel, m_currentGolfer->m_club);
        ball->SetClub(launch.power, launch.loft, m_lieFactor);
        ball->m_wind = {m_wind.x, 0, m_wind.z, 0};
        if (m_camera != nullptr) {
            m_camera->m_placed = 0;
            m_camera->m_target = ball->m_pos + GolfVec{0, 0.5f, 0, 0};
            m_camera->SetBehind(ball->m_heading, 0);
        }
        m_currentGolfer->TakeAddress();
        m_addressPos = ball->m_pos;
        m_lie = uint32_t(ball->m_groundKind);
    }
    ApplyGolfStageWind(g_pStageWind, m_wind, true);
    SetUpdateHandler(&CGolfPlay::UpdateAddress);
    SetDrawHandler(&CGolfPlay::DrawPracticeRings);
    m_hudHoldFrames = 1;
    if (CActionCameraManager* cameras = GolfCameraManager()) cameras->m_cut = 1;
}

void CGolfPlay::SetupHole() {
    ResetShotState();
    m_windowChoice = 0;
    DrawGolfWind(&m_wind);
    if (m_camera != nullptr) m_camera->Enter();
    const int32_t hole = CurrentHole();
    m_course.SetHoleArea(hole);
    for (CGolfPlayer* g : {m_golfer1, m_mode == 6 ? m_golfer2 : nullptr}) {
        if (g == nullptr) continue;
        g->m_hole = uint32_t(hole);
        g->StartHole(m_manager);
        g->m_ball->m_wind = {m_wind.x, 0, m_wind.z, 0};
    }
    if (m_honourGolfer != nullptr) m_currentGolfer = m_honourGolfer;
    StartTurn(m_currentGolfer != nullptr && m_currentGolfer == m_golfer2 ? 1 : 0);
    ApplyGolfStageWind(g_pStageWind, m_wind, false);
    if (m_currentGolfer != nullptr) {
        m_addressPos = m_currentGolfer->m_ball->m_pos;
        m_lie = uint32_t(m_currentGolfer->m_ball->m_groundKind);
    }

    delete m_pendingFile;
    m_pendingFile = nullptr;
    CActionCameraManager* cameras = GolfCameraManager();
    // Only a fly-over camera this object registered is removed: on the first hole there is none, and the id
    // it would name may be another camera's.
    if (cameras != nullptr && m_holeCameraRegistered) cameras->RequestRemove(int32_t(m_holeCameraId), 0, 0);
    m_holeCameraRegistered = false;
    if (const char* file = GolfHoleCameraFile(hole)) {
        m_pendingFile = new CFileDefault(file, kGolfHeapTemp);
        ++g_EntityChangeCounter;
        if (cameras != nullptr) {
            auto* motion = new CCameraMotion();
            motion->SetNameAndRegister("CCameraMotion");
            const uint32_t id = cameras->AddCamera(motion);
            if (id != kCameraIdFailure) {
                m_holeCameraId = id;
                m_holeCameraRegistered = true;
            } else
                delete motion;
        }
    }
    SetDrawHandler(&CGolfPlay::DrawHoleIntro);
    SetUpdateHandler(&CGolfPlay::UpdateWaitStage);
}

}  // namespace mng_golf
