// The mission layer reaches the scenario manager through this header; the manager itself is in
// src/scenario_manager. Below it, the mission services the manager calls that the mission layer does not
// offer yet.
#pragma once

#include <cstdint>
#include <vector>

#include "src/mission/mission_compare.h"
#include "src/scenario_manager/scenario_manager.h"

// Passes command n to the mission manager's command queue, its event queue (11: advance to the manager's
// override, 12). Without a mission manager (tools and tests) the requests are kept in order instead.
class CMissionManager;
extern CMissionManager* g_pMissionManager;
void PostMissionEvent(int32_t event);
inline std::vector<int32_t> g_MissionCommandRequests;
inline void RequestMissionCommand(int32_t n) {
    if (g_pMissionManager != nullptr)
        PostMissionEvent(n);
    else
        g_MissionCommandRequests.push_back(n);
}
// Value n of the current mission's value table: compare condition n of the current mission, 1 when it holds
// (0 without a mission or for an index outside the table).
inline int32_t GetMissionValue(int32_t n) { return EvaluateCompareCondition(n) ? 1 : 0; }
