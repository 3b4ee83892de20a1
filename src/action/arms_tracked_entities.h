// The entities the arms-dispose action tracks besides the fighters (their positions wake objects near
// them). Minimal for now (the arms-dispose action keeps no tracked-entity list yet): the list a caller
// (or a test) fills.
#pragma once

#include <vector>

class Entity;

inline std::vector<Entity*> g_ArmsTrackedEntitiesStandIn;

inline const std::vector<Entity*>& GetArmsTrackedEntities() { return g_ArmsTrackedEntitiesStandIn; }
