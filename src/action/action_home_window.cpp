/*
 * Runs a menu of rows that each open a child window, in front of a camera that drifts between two
 * views stored for the stage. The constructor creates the children and registers the camera; after
 * that Update moves the camera and either waits for the open child or reads the pad. m_open links
 * these parts: -1 means the list itself has control and is drawn, any other value is the index of
 * the child in charge. Closing asks the children for leave, hands the scenario manager the return
 * position nearest the player and ends the action.
 */
#include "src/action/action_home_window.h"

#include <cmath>

#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/static_values.h"
#include "src/camera/camera_cliff.h"
#include "src/camera/camera_manager.h"
#include "src/cse/font.h"
#include "src/entity/entity.h"
#include "src/fighter/fighter.h"
#include "src/mission/scenario_manager.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace home_menu {

constexpr int32_t kRootActionId = 1;
constexpr uint32_t kListenerRow = 7;
constexpr float kRiseFrames = 1200.0f;
constexpr int32_t kRiseEnd = 1200, kHoldEnd = 1500, kFallEnd = 2700;
constexpr float kNearestStart = 100000.0f;
// The menu's frame box around its rows, behind their text.
constexpr int32_t kFrameMargin = 20;
constexpr float kFrameWidth = 400.0f;
constexpr uint32_t kFramePriority = 0x7100, kTextPriority = 0x7000;

CActionCameraManager* Cameras() { return dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId)); }
int32_t CurrentStageId() { return GetCurrentStageId(); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
const float* LabelPosition(const char* label) {
    return g_pScenarioManager != nullptr ? g_pScenarioManager->FindPlayerPositionByLabel(label) : nullptr;
}

}  // namespace home_menu
}  // namespace

// Gives the share of the end view: it rises to frame 1200, holds to 1500 and falls to 2700. Frame
// 600 gives 0.5, and so does frame 2100, as (2700 - 2100) / 1200. The fall is as long as the rise,
// so one divisor serves both.
float HideoutCameraBlend(int32_t frame) {
    if (frame < 0) return 0.0f;
    if (frame <= home_menu::kRiseEnd) return float(frame) / home_menu::kRiseFrames;
    if (frame <= home_menu::kHoldEnd) return 1.0f;
    if (frame <= home_menu::kFallEnd) return float(home_menu::kFallEnd - frame) / home_menu::kRiseFrames;
    return 0.0f;
}

// Returns the first entry of the stage, or null if it has none, in which case StepCamera leaves
// the camera alone.
const HideoutReturnPosition* FindHideoutEntry(int32_t stageId) {
    for (const HideoutReturnPosition& e : HideoutReturnPositions)
        if (e.stageId == stageId) return &e;
    return nullptr;
}

// Returns a table index, not a stage id. If nothing qualifies the result is 0, so the caller can
// always index the table with it. Height is ignored: an entry 30 units off in x and 40 in z scores
// 2500, whatever its y.
int32_t ChooseHideoutReturnEntry(int32_t stageId, const float point[3], const float* (*positionOf)(const char* label)) {
    int32_t best = 0;
    float nearest = home_menu::kNearestStart;  // squared horizontal distance
    for (int32_t i = 0; i < kHideoutReturnPositionCount; ++i) {
        const HideoutReturnPosition& e = HideoutReturnPositions[i];
        if (e.stageId != stageId || positionOf == nullptr) continue;
        const float* at = positionOf(e.label);
        if (at == nullptr) continue;
        const float dx = at[0] - point[0], dz = at[2] - point[2];
        const float d = dx * dx + dz * dz;
        // With equal distances the later entry wins. The starting value also acts as a limit, so
        // an entry whose squared distance is above 100000 is never chosen.
        if (d <= nearest) {
            nearest = d;
            best = i;
        }
    }
    return best;
}

CActionHomeWindow::CActionHomeWindow(int32_t id, int32_t priority, int32_t heap, int32_t parent)
    : CActionCseReloadBase(id, priority, heap, parent) {
    for (int32_t i = 0; i < kWindowCount; ++i)
        m_windows[i] = dynamic_cast<CActionHomeMenuBase*>(CreateAction(kWindowIds[i], this));
    COwnedSIXAXISListener::Attach(&m_listener, 0, home_menu::kListenerRow);
    // Must be set before the StepCamera call below, which does nothing without an entry.
    m_entry = FindHideoutEntry(home_menu::CurrentStageId());
    if (CActionCameraManager* cameras = home_menu::Cameras()) {
        m_camera = new CCameraCoinLocker();
        const uint32_t cameraId = cameras->AddCamera(m_camera);
        if (cameraId == kCameraIdFailure) {
            // A camera that failed to register still belongs to this object and has to be deleted
            // here. m_camera is nulled so that StepCamera skips it.
            delete m_camera;
            m_camera = nullptr;
        } else {
            m_cameraId = int32_t(cameraId);
            // The camera gets its first pose before it becomes current, so no frame is shown from
            // an unset view.
            StepCamera();
            cameras->SetCurrentCamera(m_cameraId);
        }
    }
}

CActionHomeWindow::~CActionHomeWindow() {
    COwnedSIXAXISListener::Release(&m_listener);
    // The camera manager owns the camera once it is registered.
    if (m_cameraId != -1)
        if (CActionCameraManager* cameras = home_menu::Cameras()) cameras->RequestRemove(m_cameraId, 0, 0);
}

// The only way the other methods reach a child. It gives null for an index out of range, a child
// that was not created and one that no longer exists, so callers need just one null test.
CActionHomeMenuBase* CActionHomeWindow::Window(int32_t i) const {
    if (i < 0 || i >= kWindowCount || m_windows[i] == nullptr) return nullptr;
    // A child that has gone is not asked again.
    return GetActionById(kWindowIds[i]) == m_windows[i] ? m_windows[i] : nullptr;
}

void CActionHomeWindow::OnFirstFrame() {
    // A window that takes over again (the movie gallery after a replay) starts open.
    for (int32_t i = 0; i < kWindowCount; ++i)
        if (CActionHomeMenuBase* w = Window(i); w != nullptr && w->GetResult() == 1) {
            m_open = i;
            m_cursor = i;
            return;
        }
}

// Refuses while another child is open, which keeps a single window in charge at a time.
bool CActionHomeWindow::OpenWindow(int32_t i) {
    CActionHomeMenuBase* w = Window(i);
    if (w == nullptr || m_open != -1) return false;
    w->Setup(kSetupValues[i]);
    m_open = i;
    return true;
}

// Makes the menu's own camera current again after a child closes, in case the child had switched
// to another.
void CActionHomeWindow::RestoreCamera() {
    if (m_cameraId == -1) return;
    if (CActionCameraManager* cameras = home_menu::Cameras()) cameras->SetCurrentCamera(m_cameraId);
}

void CActionHomeWindow::StepCamera() {
    if (m_camera == nullptr || m_entry == nullptr) return;
    const float t = HideoutCameraBlend(m_frame);
    const HideoutReturnPosition& e = *m_entry;
    const float eye[4] = {home_menu::Lerp(e.startEye.x, e.endEye.x, t), home_menu::Lerp(e.startEye.y, e.endEye.y, t),
                          home_menu::Lerp(e.startEye.z, e.endEye.z, t), 1.0f};
    const float target[4] = {home_menu::Lerp(e.startTarget.x, e.endTarget.x, t),
                             home_menu::Lerp(e.startTarget.y, e.endTarget.y, t),
                             home_menu::Lerp(e.startTarget.z, e.endTarget.z, t), 1.0f};
    m_camera->SetEye(eye);
    m_camera->SetTarget(target);
    m_camera->SetFovDegrees(home_menu::Lerp(e.startFov, e.endFov, t));
}

// A single child whose CanClose gives 0 stops the closing, and the menu stays as it was. Children
// that are gone have no say.
void CActionHomeWindow::Close() {
    for (int32_t i = 0; i < kWindowCount; ++i)
        if (CActionHomeMenuBase* w = Window(i); w != nullptr && w->CanClose() == 0) return;
    // The return position nearest the player goes to the scenario manager for the way back.
    if (g_pScenarioManager != nullptr) {
        // Zeroed so that without a player the nearest entry is measured from the origin and not
        // from unset values.
        EntityVec4 p{};
        if (Fighter* player = GetPlayerFighter()) player->GetPosition(&p);
        const float at[3] = {p.x, p.y, p.z};
        const int32_t entry = ChooseHideoutReturnEntry(home_menu::CurrentStageId(), at, &home_menu::LabelPosition);
        g_pScenarioManager->SetReturnPositionLabel(HideoutReturnPositions[entry].label);
    }
    Kill();
}

void CActionHomeWindow::Update() {
    StepCamera();
    // From its first frame on the menu stands with its camera in place: a start sequence waiting for it
    // may go on.
    m_attributes |= kHomeWindowSettledBit;
    // Advanced after StepCamera, so frame 0 is shown too; the modulo starts the camera cycle over.
    m_frame = (m_frame + 1) % kHideoutCameraCycle;
    if (m_open != -1) {
        CActionHomeMenuBase* w = Window(m_open);
        // A child that has vanished counts as closed, or the menu would wait for it forever. The
        // return below keeps the list from reading the pad in the call that closes a child.
        if (w == nullptr || w->IsClosed() == 1) {
            if (w != nullptr) w->Cleanup();
            m_open = -1;
            RestoreCamera();
        }
        return;
    }
    if (ListenerPressed(m_listener, kPadMenuUp | kPadMenuDown) != 0) {
        const int32_t step = ListenerPressed(m_listener, kPadMenuUp) != 0 ? -1 : 1;
        // Adding kWindowCount keeps the left side from going negative: from row 0, up gives
        // kWindowCount - 1, the last row. If up and down arrive together, up wins.
        m_cursor = (m_cursor + step + kWindowCount) % kWindowCount;
    }
    // Confirm is tested first, so pressing both buttons opens the window and does not close the
    // menu.
    if (ListenerButton(m_listener, ConfirmButtonIndex) != 0) OpenWindow(m_cursor);
    else if (ListenerButton(m_listener, CancelButtonIndex) != 0) Close();
}

void CActionHomeWindow::Draw() {
    if (m_open != -1 || g_pFont == nullptr) return;
    // The box starts one margin above and to the left of the first row, and its height adds two
    // margins so that the same space remains below the last.
    DrawPauseFrame(float(kRowX - home_menu::kFrameMargin), float(kRowY - home_menu::kFrameMargin), home_menu::kFrameWidth,
                   float(kWindowCount * kRowPitch + 2 * home_menu::kFrameMargin), home_menu::kFramePriority);
    CFont& font = *g_pFont;
    for (int32_t i = 0; i < kWindowCount; ++i) {
        font.ResetDrawState();
        font.m_x = kRowX;
        font.m_y = kRowY + i * kRowPitch;
        font.m_z = float(home_menu::kTextPriority);
        font.m_colour = i == m_cursor ? kCursorRowColour : kRowColour;
        font.Printf("%s", HomeMenuTexts[i] != nullptr ? HomeMenuTexts[i] : "");
    }
}

void OpenHomeWindow() {
    // Keeps the menu to one instance: a second call while it exists does nothing.
    if (GetActionById(kHomeWindowActionId) != nullptr) return;
    CreateAction(kHomeWindowActionId, GetActionById(home_menu::kRootActionId));
}
