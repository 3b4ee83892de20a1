/*
 * Tests a world-space sphere against the culling volume through the current camera's m_view; an
 * installed predicate answers first, before the null checks.
 */
#include "src/camera/main_camera_view.h"

#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/scene/culling.h"

bool IsSphereSeenByMainCamera(const float* centre, float radius) {
    if (MainCameraSphereTestStandIn != nullptr) return MainCameraSphereTestStandIn(centre, radius);
    if (centre == nullptr || g_pActionCameraManager == nullptr || g_pCullingFOV == nullptr) return false;
    const CCameraBase* camera = g_pActionCameraManager->GetCurrentCamera(1);
    if (camera == nullptr) return false;
    // w is 1 so that the view's translation applies to the centre.
    const float point[4] = {centre[0], centre[1], centre[2], 1.0f};
    return g_pCullingFOV->IsSphereVisible(nullptr, point, radius, reinterpret_cast<const float (*)[4]>(camera->m_view)) != 0;
}
