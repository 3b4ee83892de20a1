/*
 * Each call here is turned into a lookup of a live action by its fixed id, followed by a request
 * to whatever was found. The pre-battle queries and commands that serve both cameras try the auto
 * camera first and the motion camera second, so the auto camera wins when both exist. The motion
 * camera path often needs a second step, from the action's camera id through the camera manager to
 * the camera object, and either step may come back empty. The installation calls give fixed
 * answers apart from one pointer, and the popup helpers create an action and then open it.
 */
#include "src/app/shell_facade.h"

#include <initializer_list>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/camera/pre_battle_camera.h"
#include "src/action/action_common_popup.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/file/load_game.h"

const int32_t kSystemDialogKinds[kSystemDialogRowCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

namespace {

// GameTeardown clears the manager pointer before deleting the manager, so lookups from then on
// give null.
CActionBase* Live(int32_t id) { return g_pActionManager != nullptr ? g_pActionManager->GetById(id) : nullptr; }
// The cast gives null both for an absent action and for one of another type under this id, so
// callers need a single test.
CActionPreBtlCamAuto* AutoCamera() { return dynamic_cast<CActionPreBtlCamAuto*>(Live(kPreBattleAutoCameraId)); }
CActionPreBtlCamMotion* MotionCamera(int32_t id = kPreBattleMotionCameraId) {
    return dynamic_cast<CActionPreBtlCamMotion*>(Live(id));
}
CActionCameraManager* Cameras() { return dynamic_cast<CActionCameraManager*>(Live(kCameraManagerActionId)); }

// The camera the motion camera action registered, when the manager still holds it.
CCameraMotion* MotionCameraCamera(const CActionPreBtlCamMotion* motion) {
    CActionCameraManager* cameras = Cameras();
    // The camera is looked up by id on every call, so no pointer to it is kept between calls. The
    // motion pointer must not be null.
    return cameras != nullptr ? dynamic_cast<CCameraMotion*>(cameras->FindCamera(motion->m_cameraId)) : nullptr;
}

bool IsCurrentCameraId(int32_t id) {
    CActionCameraManager* cameras = Cameras();
    // A negative id is never current, even if the manager should report the same negative value.
    return id >= 0 && cameras != nullptr && cameras->GetCurrentCameraId() == id;
}

}  // namespace

void PreBattleCameraEnd() {
    CActionBase* autoCamera = Live(kPreBattleAutoCameraId);
    CActionBase* motionCamera = Live(kPreBattleMotionCameraId);
    // With neither camera live, the three companion actions below are left alone.
    if (autoCamera == nullptr && motionCamera == nullptr) return;
    if (autoCamera != nullptr) autoCamera->DestroyNow();
    // Looked up again because destroying the auto camera may have taken this action with it, which
    // would leave the earlier pointer dangling. The loop below also looks up each id just before
    // use.
    if (CActionBase* m = Live(kPreBattleMotionCameraId)) m->DestroyNow();
    for (int32_t id : {kPreBattleConnectCameraId, kPreBattleSecondMotionCameraId, kPreBattleCameraPreloaderId})
        if (CActionBase* a = Live(id)) a->DestroyNow();
}

float PreBattleCameraTime() {
    if (CActionPreBtlCamAuto* a = AutoCamera()) return a->GetTime();
    if (CActionPreBtlCamMotion* m = MotionCamera()) {
        if (CCameraMotion* c = MotionCameraCamera(m)) return c->GetFrame();
    }
    return -1.0f;
}

float PreBattleCameraTime2() {
    if (CActionPreBtlCamAuto* a = AutoCamera()) return a->GetDuration();
    if (CActionPreBtlCamMotion* m = MotionCamera()) {
        if (CCameraMotion* c = MotionCameraCamera(m)) return c->GetEndFrame();
    }
    return -1.0f;
}

bool PreBattleCameraIsCurrent() {
    if (CActionPreBtlCamAuto* a = AutoCamera()) return IsCurrentCameraId(a->m_cameraId);
    if (CActionPreBtlCamMotion* m = MotionCamera()) return IsCurrentCameraId(m->m_cameraId);
    return false;
}

// True as soon as the action exists, even if its camera is not registered.
bool PreBattleCameraIsActive() { return AutoCamera() != nullptr || MotionCamera() != nullptr; }

bool PreBattleCameraIsFinished() {
    if (CActionPreBtlCamAuto* a = AutoCamera()) return a->IsDone();
    if (CActionPreBtlCamMotion* m = MotionCamera()) {
        const CCameraMotion* c = MotionCameraCamera(m);
        // An unregistered camera counts as unfinished, whereas having no camera action at all
        // counts as finished.
        return c != nullptr && c->IsFinished();
    }
    return true;
}

void PreBattleCameraReset() {
    if (CActionPreBtlCamAuto* a = AutoCamera()) {
        a->Rewind();
    } else if (CActionPreBtlCamMotion* m = MotionCamera()) {
        if (CCameraMotion* c = MotionCameraCamera(m)) c->Rewind();
    }
}

void PreBattleCameraActivate() {
    if (CActionPreBtlCamAuto* a = AutoCamera()) {
        a->Switch();
        return;
    }
    // The motion camera switches to its camera and turns the free camera aside when the battle has at most
    // one opponent.
    if (CActionPreBtlCamMotion* m = MotionCamera()) m->Start();
}

void PreBattleCameraUpdate() {
    if (CActionPreBtlCamAuto* a = AutoCamera()) {
        a->Update();
    } else if (CActionPreBtlCamMotion* m = MotionCamera()) {
        if (CCameraMotion* c = MotionCameraCamera(m)) c->Update();
    }
}

void PreBattleCameraSkip() {
    if (CActionPreBtlCamAuto* a = AutoCamera()) a->JumpToEnd();
    else if (CActionPreBtlCamMotion* m = MotionCamera()) m->JumpToEnd();
}

int32_t PreBattleCameraCompletion() {
    if (!PreBattleCameraIsActive()) return -1;
    const float end = PreBattleCameraTime2();
    // Time 45 of 60 gives 75, and the fraction is cut off. An end of 0, or the -1 of an
    // unregistered camera, takes the 100 branch and avoids the division.
    return end > 0.0f ? static_cast<int32_t>(PreBattleCameraTime() / end * 100.0f) : 100;
}

void PreBattleCameraPlaceAtPlayer() {
    CActionPreBtlCamMotion* m = MotionCamera();
    // The mission test comes first, so without a mission even the second camera's placement is not
    // copied.
    if (m == nullptr || GetCurrentMission() == nullptr) return;
    if (const CActionPreBtlCamMotion* second = MotionCamera(kPreBattleSecondMotionCameraId)) {
        m->SetPlacement(second->GetOrigin(), second->GetHeading());
        return;
    }
    float position[4];
    GetPlayerPosition(position);
    m->SetPlacement(position, GetPlayerFacing());
}

bool PreBattleCameraMayEnd() {
    CActionPreBtlCamMotion* m = MotionCamera();
    // A live preloader answers true before readiness is asked; the auto camera plays no part.
    if (m == nullptr || Live(kPreBattleCameraPreloaderId) != nullptr) return true;
    return m->IsReady();
}

void PreBattleCameraReleaseMotion(int32_t a, int32_t b) {
    if (CActionPreBtlCamMotion* m = MotionCamera()) m->ReleaseOwnArchive(a, b);
}

bool IsInstallComplete() { return true; }
bool IsInstallServiceBusy() { return false; }
void* GetInstallService() { return g_pMissionManager != nullptr ? g_pMissionManager->m_installService : nullptr; }
void InstallServiceStep() {}
void InstallServiceRelease() {}

int32_t ShowSystemDialog(int32_t index) {
    // The range test must precede the table read. Kinds without a branch below also return 0, so
    // the result does not tell whether anything opened.
    if (index < 0 || index >= kSystemDialogRowCount) return 0;
    const int32_t kind = kSystemDialogKinds[index];
    if (kind == 6 || kind == 7) {
        CActionBase* screen = CreateAction(kLoadGameScreenId, Live(0));
        // Kinds 6 and 7 differ only in the second argument: row 7 calls Begin(1, 1, 0, 0), row 6
        // Begin(1, 0, 0, 0).
        if (auto* loadGame = dynamic_cast<CActionLoadGame*>(screen)) loadGame->Begin(1, kind == 7 ? 1 : 0, 0, 0);
    } else if (kind == 8 || kind == 9) {
        if (auto* popup = dynamic_cast<CActionCommonPopup*>(PushMenuAction(kCommonPopupId, nullptr, 1)))
            popup->Open(kind, 0, 0);
    }
    return 0;
}

void OpenTextInputPopup(const char* first, const char* second, char* out) {
    auto* popup = dynamic_cast<CActionCommonPopup*>(PushMenuAction(kCommonPopupId, nullptr, 1));
    if (popup == nullptr) return;
    // Texts and the result buffer first: opening may already hand them to the store's gamepad keyboard.
    popup->SetTexts(first, second);
    // Nothing here waits for the confirmation, so the caller's buffer must stay valid until the
    // popup is done with it.
    popup->SetTextInput(out, kTextInputMaxLength);
    popup->Open(kPopupTextInputKind, 2, 7);
}
