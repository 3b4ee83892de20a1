// Creating the scenario manager beside the mission manager at game start.
#pragma once

#include "src/mission/mission.h"
#include "src/mission/scenario_manager.h"

inline void ScenarioManagerInit() {
    if (g_pScenarioManager == nullptr) {
        g_pScenarioManager = new CScenarioManager();
        g_pScenarioManager->RequestFiles();
    }
}
