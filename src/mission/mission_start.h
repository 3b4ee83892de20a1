// Creating the mission manager and the scenario manager, and the first mission request.
// Minimal for now: the managers are the stand-ins, and the request only records the mission asked for.
#pragma once

#include <cstdint>

#include "src/mission/mission_manager.h"
#include "src/mission/scenario_manager.h"

constexpr int32_t kDefaultFirstMission = 142;

inline int32_t g_PendingFirstMission = -1;  // the mission requested and not yet started; -1 none

inline void MissionManagerInit() {
    if (g_pMissionManager == nullptr) g_pMissionManager = new MissionManager();
}
inline void ScenarioManagerInit() {
    if (g_pScenarioManager == nullptr) g_pScenarioManager = new CScenarioManager();
}
// When no mission is pending, requests the first mission (142 for -1) and marks it pending; 1 when it
// requested.
inline int32_t MissionManagerRequestFirst(int32_t mission) {
    if (g_pMissionManager == nullptr || g_PendingFirstMission >= 0) return 0;
    g_PendingFirstMission = mission == -1 ? kDefaultFirstMission : mission;
    return 1;
}
