// The camera manager's operations on the stage's camera-area ranges: slot 0 (camera areas and entrances)
// switches to the area's stage camera on entry and back to the free camera on leaving; slot 16 (the
// restricted areas the free camera reads through its binding) does nothing on entry or leave.
#include "src/camera/camera_manager.h"
#include "src/stage/stage_range_check.h"

void CActionCameraManager::OnEnterCameraRange(const stage::SStageRangeItem* item, int32_t watcherKind) {
    if (item == nullptr || watcherKind != stage::kRangeWatcherPlayer || g_pActionCameraManager == nullptr) return;
    const CameraAreaRecord area{int32_t(item->rangeId), int32_t(item->kind), item->value};
    g_pActionCameraManager->OnCameraAreaEnter(&area, 0);
}

// `replaced` is 1 when the player walked straight into another area of the slot: that area's enter
// decides the camera, and the free camera keeps whatever framing it carries.
void CActionCameraManager::OnLeaveCameraRange(const stage::SStageRangeItem* item, int32_t watcherKind,
                                              int32_t replaced) {
    if (item == nullptr || watcherKind != stage::kRangeWatcherPlayer || g_pActionCameraManager == nullptr) return;
    const int32_t areaId = int32_t(item->rangeId);
    g_pActionCameraManager->OnCameraAreaLeave(&areaId, replaced);
}

void CActionCameraManager::OnEnterCameraRange16(const stage::SStageRangeItem*, int32_t) {}
void CActionCameraManager::OnLeaveCameraRange16(const stage::SStageRangeItem*, int32_t) {}
