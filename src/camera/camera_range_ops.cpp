// The camera manager's range operations. Minimal for now: the stage's camera areas still reach the manager
// through OnCameraAreaEnter; these entry points take the range checks' calls and do nothing more yet.
#include "src/camera/camera_manager.h"

void CActionCameraManager::OnEnterCameraRange(const stage::SStageRangeItem*, int32_t) {}
void CActionCameraManager::OnLeaveCameraRange(const stage::SStageRangeItem*, int32_t) {}
void CActionCameraManager::OnEnterCameraRange16(const stage::SStageRangeItem*, int32_t) {}
void CActionCameraManager::OnLeaveCameraRange16(const stage::SStageRangeItem*, int32_t) {}
