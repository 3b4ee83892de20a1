// The active mission's request ring, to which other subsystems post numbered requests: the mission
// manager's event queue (a full queue drops a request). Without a mission manager (tools and tests that run
// one subsystem alone) the posted requests are kept in order instead.
#pragma once

#include <cstdint>
#include <vector>

class CMissionManager;
extern CMissionManager* g_pMissionManager;
void PostMissionEvent(int32_t event);

inline std::vector<int32_t>& ActiveMissionRequestsStandIn() {
    static std::vector<int32_t> requests;
    return requests;
}

inline void PostActiveMissionRequest(int32_t request) {
    if (g_pMissionManager != nullptr)
        PostMissionEvent(request);
    else
        ActiveMissionRequestsStandIn().push_back(request);
}
