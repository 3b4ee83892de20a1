#include "src/app/shell_facade.h"

#include <initializer_list>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"

const int32_t kSystemDialogKinds[kSystemDialogRowCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

namespace {

CActionBase* Live(int32_t id) { return g_pActionManager != nullptr ? g_pActionManager->GetById(id) : nullptr; }
CActionBase* LiveCamera() {
    if (CActionBase* a = Live(kPreBattleAutoCameraId)) return a;
    return Live(kPreBattleMotionCameraId);
}

// The platform service the mission manager asks for once; this platform has none.
void* s_installService = nullptr;

}  // namespace

void PreBattleCameraEnd() {
    CActionBase* autoCamera = Live(kPreBattleAutoCameraId);
    CActionBase* motionCamera = Live(kPreBattleMotionCameraId);
    if (autoCamera == nullptr && motionCamera == nullptr) return;
    if (autoCamera != nullptr) autoCamera->DestroyNow();
    if (CActionBase* m = Live(kPreBattleMotionCameraId)) m->DestroyNow();
    for (int32_t id : {kPreBattleConnectCameraId, kPreBattleSecondMotionCameraId, kPreBattleCameraPreloaderId})
        if (CActionBase* a = Live(id)) a->DestroyNow();
}

bool PreBattleCameraIsActive() { return LiveCamera() != nullptr; }

bool PreBattleCameraIsFinished() { return LiveCamera() == nullptr; }

bool PreBattleCameraMayEnd() {
    if (Live(kPreBattleMotionCameraId) == nullptr) return true;
    return Live(kPreBattleCameraPreloaderId) != nullptr;
}

bool IsInstallComplete() { return true; }
bool IsInstallServiceBusy() { return false; }
void* GetInstallService() { return s_installService; }
void InstallServiceStep() {}
void InstallServiceRelease() {}

int32_t ShowSystemDialog(int32_t index) {
    if (index < 0 || index >= kSystemDialogRowCount) return 0;
    const int32_t kind = kSystemDialogKinds[index];
    if ((kind == 6 || kind == 7) && g_pActionManager != nullptr)
        CreateAction(kLoadGameScreenId, g_pActionManager->GetById(0));
    return 0;
}
