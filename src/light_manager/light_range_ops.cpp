// The light manager's range operations. Minimal for now: they take the range checks' calls; switching the
// light set, file or parameters from a range item is not built yet.
#include "src/light_manager/light_manager.h"

void CActLightManager::OnEnterLightSetRange(const stage::SStageRangeItem*, int32_t) {}
void CActLightManager::OnEnterLightFileRange(const stage::SStageRangeItem*, int32_t) {}
void CActLightManager::OnEnterLightParamRange(const stage::SStageRangeItem*, int32_t) {}
