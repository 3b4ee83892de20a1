#include "src/wanderer/action_wanderer_manager.h"

void CActionWandererManager::UpdateProximity() {}
