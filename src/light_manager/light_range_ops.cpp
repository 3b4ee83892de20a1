// The light manager's range operations: the camera's entry into a light range of the stage acts as the light
// area of that kind (set, file or parameter set), under the same conditions as every light area.
#include "src/light_manager/light_manager.h"

#include "src/stage/stage_range_check.h"

namespace {
namespace light_range_ops {

// Only the camera's watcher switches lights: they follow what is seen, not where the player stands.
void EnterLightRange(const stage::SStageRangeItem* item, int32_t watcherKind,
                     void (CActLightManager::*handler)(const SLightArea&, int32_t)) {
    CActLightManager* lights = GetLightManager();
    if (item == nullptr || lights == nullptr || watcherKind != stage::kRangeWatcherCamera) return;
    const SLightArea area{int32_t(item->kind), item->value};
    (lights->*handler)(area, 1);
}

}  // namespace light_range_ops
}  // namespace

void CActLightManager::OnEnterLightSetRange(const stage::SStageRangeItem* item, int32_t watcherKind) {
    light_range_ops::EnterLightRange(item, watcherKind, &CActLightManager::OnDirLightArea);
}

void CActLightManager::OnEnterLightFileRange(const stage::SStageRangeItem* item, int32_t watcherKind) {
    light_range_ops::EnterLightRange(item, watcherKind, &CActLightManager::OnBankLightArea);
}

void CActLightManager::OnEnterLightParamRange(const stage::SStageRangeItem* item, int32_t watcherKind) {
    light_range_ops::EnterLightRange(item, watcherKind, &CActLightManager::OnScatterLightArea);
}
