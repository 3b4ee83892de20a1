// The active mission's request ring, to which other subsystems post numbered requests. Minimal for now (no
// mission listens to these requests yet): posted requests are kept in order.
#pragma once

#include <cstdint>
#include <vector>

inline std::vector<int32_t>& ActiveMissionRequestsStandIn() {
    static std::vector<int32_t> requests;
    return requests;
}

inline void PostActiveMissionRequest(int32_t request) { ActiveMissionRequestsStandIn().push_back(request); }
