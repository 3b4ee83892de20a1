/*
 * Builds what a darts visit needs, runs one sequence at a time on top of it and takes it down
 * again. The constructor makes the shared parts first and the first sequence last, because
 * sequences reach camera, listener, sound and screens through the manager pointer. Update waits
 * for the two screens, then runs the sequence; once that is finished, its next code goes to
 * SwitchSequence, and a code without a sequence ends the mission. Draw3D lends the sequence its
 * own ambient light.
 */
#include "src/minigame/04Darts/darts_manager.h"

#include <new>

#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/action/action_turn_page.h"
#include "src/camera/camera_manager.h"
#include "src/cse/layout.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/04Darts/darts_camera.h"
#include "src/minigame/04Darts/darts_child_sequences.h"
#include "src/minigame/04Darts/darts_cse_common.h"
#include "src/minigame/04Darts/darts_dev_tests.h"
#include "src/minigame/04Darts/darts_game.h"
#include "src/minigame/04Darts/darts_led.h"
#include "src/minigame/04Darts/darts_menu.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/sixaxis_listener.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace MGDarts {

namespace {

constexpr int32_t kStageActionId = 7;
constexpr uint32_t kAwardTestHitCue = 0x277001C;
constexpr int32_t kBullPage = 2;
// The award test replays a dart into the bull, as the tenth award of its kind.
constexpr float kAwardTestLanding[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr int32_t kAwardTestCount = 10;

// The machine's meshes are those of the stage's current area.
IStagePartMesh* FindDartsMesh(uint16_t id) {
    // The cast gives null when the slot holds no action or one of another type, and the area is
    // then passed as null instead of being read through the stage.
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    return FindStageMeshById(stage, id, stage != nullptr ? stage->streaming.currentArea : nullptr);
}

}  // namespace

DartsManager::DartsManager() {
    // Flag 997 is used up here and exchanged for 437. As 437 is in kDartsEventFlags, the loop
    // further down finds an event and the visit opens with the game instead of the menu, so this
    // has to run before that loop.
    if (CScenarioState::TestNamedFlag(997, 1) != 0) {
        CScenarioState::SetNamedFlag(997, 0);
        CScenarioState::SetNamedFlag(437, 1);
    }
    CseCountHintNoop(4096);
    CseResetPlayTable(512);
    CseSetHeapCategory(5);
    m_scoreboard = new DartsLedBoard();
    m_commonScreen = new MGDartsCseCommon();
    // Registration comes before SetCameraMode, which does nothing while m_camera is null.
    RegisterCamera();
    SetCameraMode(0);
    COwnedSIXAXISListener::Attach(&m_listener, 0, kDartsListenerRow);
    ResetBoardFrame();
    if (CActionHActManager* hact = GetHActManager()) {
        hact->Reinitialize();
        if (hact->GetResources() != nullptr) hact->GetResources()->RequestArchive(kDartsHactArchive);
    }
    m_dartMeshFirst = FindDartsMesh(102);
    m_dartMeshOpponent = FindDartsMesh(101);
    m_dartMeshPlain = FindDartsMesh(102);
    for (int32_t i = 0; i < 3; ++i) m_rouletteMeshes[i] = FindDartsMesh(uint16_t(701 + i));
    for (int32_t i = 0; i < 9; ++i) m_awardCountMeshes[i] = FindDartsMesh(uint16_t(302 + i));
    bool event = false;
    for (int32_t n : kDartsEventFlags) event = event || CScenarioState::TestNamedFlag(n, 1) != 0;
    if (!event) {
        m_sequence = new (std::nothrow) MenuSequence(this);
        if (CScenarioState::TestNamedFlag(1002, 1) == 0) CScenarioState::SetNamedFlag(1002, 1);
    } else {
        m_sequence = new (std::nothrow) GameSequence(this, kNextLeave);
    }
    if (m_sequence == nullptr) vqd::debug_print("darts: the first sequence could not be made\n");
}

DartsManager::~DartsManager() {
    // From a successful AddCamera on, the camera is removed through its id and not deleted here;
    // RegisterCamera deletes it itself only when no id was free.
    if (m_camera != nullptr && g_pActionCameraManager != nullptr)
        g_pActionCameraManager->RequestRemove(m_cameraId, 0, 0);
    if (CActionHActManager* hact = GetHActManager(); hact != nullptr && hact->GetResources() != nullptr)
        hact->GetResources()->ReleaseArchive(kDartsHactArchive);
    m_sound.StopAmbience(0);
    // The sequence goes before the screens: the menu's destructor still calls HideMenus on
    // m_commonScreen.
    delete m_sequence;
    m_sequence = nullptr;
    delete m_commonScreen;
    m_commonScreen = nullptr;
    delete m_scoreboard;
    m_scoreboard = nullptr;
    if (CActionBase* viewer = GetActionById(kTurnPageActionId)) viewer->DestroyNow();
    CseResetHeapCategory();
    CseResetPlayTable(256);
    CseNoop();
    COwnedSIXAXISListener::Release(&m_listener);
}

void DartsManager::RegisterCamera() {
    if (g_pActionCameraManager == nullptr) return;
    auto* camera = new MGDartsCamera();
    if (camera == nullptr) return;
    camera->SetNameAndRegister("MGDartsCamera");
    const uint32_t id = g_pActionCameraManager->AddCamera(camera);
    if (id == kCameraIdFailure) {
        // No free camera id: darts runs without its camera and skips the camera requests.
        vqd::debug_print("darts: the camera could not be registered\n");
        delete camera;
        return;
    }
    m_cameraId = int32_t(id);
    m_camera = dynamic_cast<MGDartsCamera*>(g_pActionCameraManager->FindCamera(m_cameraId));
    if (m_camera != nullptr) {
        m_camera->m_cameraId = m_cameraId;
        m_camera->m_owner = this;
        g_pActionCameraManager->RequestSwitch(m_cameraId, 1, 0);
    }
}

void DartsManager::SetCameraMode(int32_t mode) {
    if (m_camera != nullptr) m_camera->SetMode(mode);
}

void DartsManager::ResetBoardFrame() {
    // The rotation comes first so that the board turns about its own centre; the other way round
    // it would swing about the world origin. Board point (0, 0) therefore lands exactly on
    // kDartsBoardPosition, (3.6114, 1.7301, -2.9448).
    m_boardFrame = DartsMatrix::RotationY(kDartsBoardAngle)
                       .Then(DartsMatrix::Translation(kDartsBoardPosition[0], kDartsBoardPosition[1],
                                                      kDartsBoardPosition[2]));
    m_boardAngle = kDartsBoardAngle;
}

void DartsManager::BoardToWorld(float x, float y, float out[4]) const {
    const float point[4] = {x, y, 0.0f, 1.0f};
    m_boardFrame.Transform(point, out);
}

bool DartsManager::SwitchSequence(int32_t next) {
    // The old sequence is destroyed before the new one is built, so its clean-up cannot undo what
    // the new constructor sets up on the shared screens. With an unknown code the manager is left
    // with no sequence.
    delete m_sequence;
    m_sequence = nullptr;
    switch (next) {
    case kNextSelect: m_sequence = new (std::nothrow) SelectSequence(this); break;
    case kNextGame: m_sequence = new (std::nothrow) GameSequence(this, kNextLeave); break;
    case kNextAwardTest:
        if (m_scoreboard != nullptr) m_scoreboard->ShowPage(kBullPage);
        m_sequence = new (std::nothrow) AwardSequence(this, kAwardThreeInABed, nullptr, m_listener, kAwardTestLanding,
                                                       kAwardTestHitCue, m_dartMeshFirst, kAwardTestCount);
        break;
    case kNextMovieTest: m_sequence = new (std::nothrow) MovieTestSequence(this); break;
    case kNextHactTest: m_sequence = new (std::nothrow) HactTestSequence(this); break;
    case kNextMotionTest: m_sequence = new (std::nothrow) MotionTestSequence(this); break;
    case kNextMenu: m_sequence = new (std::nothrow) MenuSequence(this); break;
    default: return false;
    }
    if (m_sequence == nullptr) vqd::debug_print("darts: sequence %d could not be made\n", next);
    return m_sequence != nullptr;
}

void DartsManager::Update() {
    // Both screens are updated ahead of the readiness test, so they keep running while the
    // sequence is held back. A missing screen counts as ready.
    if (m_scoreboard != nullptr) m_scoreboard->Update();
    if (m_commonScreen != nullptr) m_commonScreen->Update();
    const bool boardReady = m_scoreboard == nullptr || m_scoreboard->IsReady();
    const bool commonReady = m_commonScreen == nullptr || m_commonScreen->IsSettled();
    if (!boardReady || !commonReady) return;
    if (m_sequence != nullptr && m_sequence->IsFinished() != 0) {
        // The code is copied out first because SwitchSequence deletes the sequence that holds it.
        const int32_t next = m_sequence->GetNextSequence();
        // SwitchSequence returns false both for an unknown code and for a failed allocation, and
        // the range test tells them apart. A new code must lie between kNextSelect and kNextMenu,
        // or a failed allocation would finish the mission. Finish is requested once, since
        // m_sequence is null from then on.
        if (!SwitchSequence(next) && (next < kNextSelect || next > kNextMenu)) {
            // No next sequence: the minigame ends through its mission. A sequence that could not be made
            // (reported) leaves the manager without one until the action ends.
            if (CMission* mission = GetCurrentMission()) mission->Finish(true);
            return;
        }
    }
    // A sequence made just above gets its first Update in this same frame.
    if (m_sequence != nullptr) m_sequence->Update();
    m_moviePlayer.Update();
}

void DartsManager::Draw3D() {
    CActLightManager* lights = GetLightManager();
    // Ambient slot 1 is saved here, set to full white for the darts drawing and put back at the
    // end, so later drawing sees the old colour. Without a current camera the lights are chosen
    // around the world origin.
    const uint32_t ambient = lights != nullptr ? lights->GetAmbientColor(1) : 0;
    if (lights != nullptr) {
        // The stage lights nearest the view.
        float view[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
        if (camera != nullptr) {
            EntityVec4 eye;
            camera->GetPosition(&eye);
            view[0] = eye.x;
            view[1] = eye.y;
            view[2] = eye.z;
        }
        lights->SetAmbientColor(1, 0xFFFFFFFFu);
        lights->BindStageDirLight();
        lights->BindStageLightsAt(view);
    }
    if (m_sequence != nullptr) m_sequence->Draw3D();
    if (lights != nullptr) lights->SetAmbientColor(1, ambient);
}

}  // namespace MGDarts
