/*
 * Keeps the current camera's target in `point` and reports it as the entity's root point; Create
 * and Destroy pair its allocation with its place in the entity registry.
 */
#include "src/stage/stage_camera_watch.h"

#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity.h"
#include "src/entity/entity_registry.h"

namespace stage {

EntityVec4* CStageRangeCamIntrMan::GetRootPoint(EntityVec4* out) {
    out->x = point[0];
    out->y = point[1];
    out->z = point[2];
    out->w = point[3];
    return out;
}

void CStageRangeCamIntrMan::Update() {
    auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
    const CCameraBase* camera = cameras != nullptr ? cameras->GetCurrentCamera(1) : nullptr;
    if (camera == nullptr) return;
    const float* target = camera->GetTarget();
    for (int i = 0; i < 4; ++i) point[i] = target[i];
}

CStageRangeCamIntrMan* CStageRangeCamIntrMan::Create() {
    RaiseEntityLifecycleCounter();
    auto* entity = new CStageRangeCamIntrMan();
    entity->SetNameAndRegister(kName);
    return entity;
}

void CStageRangeCamIntrMan::Destroy(CStageRangeCamIntrMan* entity) {
    if (entity == nullptr) return;
    entity->ReleaseAttachments();
    // Leaves the active list before the delete, so the registry never holds a pointer to a freed
    // entity.
    if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(entity);
    // Raised here as well as in Create: the counter counts both events and does not fall on
    // destruction.
    RaiseEntityLifecycleCounter();
    delete entity;
}

}  // namespace stage
