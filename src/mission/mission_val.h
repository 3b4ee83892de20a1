// The mission globals record: the words by which one mission tells the next how it should start.
#pragma once

#include <cstdint>

class CMissionVal {
public:
    virtual ~CMissionVal() = default;

    int32_t battleWordA = 0;
    int32_t scenarioRestart = 0;
    int32_t hideoutReturn = 0;
    int32_t keepPosition = 0;
    int32_t battleWordB = 0;
    int32_t fightMode = 0;  // 0, 1 or 2
    int32_t continueCount = 0;
    int32_t resetWord = 0;
    int32_t battleWordC = 0;
    int32_t afterResetType = 0;
    int32_t heatActionActive = 0;
    int32_t battleWordD = 0;
    int32_t battleWordE = 0;
    int32_t mapWord = 0;
    int32_t cameraWord = 0;
    int32_t handOver = 0;
    int32_t modelChangeKeep = 0;
    int32_t restartInPlace = 0;
    uint8_t playerSlotChoice[2] = {};
    int32_t loadedGame = 0;
    // The scenario the next placement starts from (the taxi map's chosen destination).
    int32_t pendingScenario = 0;
};

extern CMissionVal* g_missionVal;
// Set by LoadResumePoint for every resume but a chapter's; cleared by every switch comparison.
extern int32_t g_resumedFromSave;

void CreateMissionVal();
void DestroyMissionVal();
// Every word 0 except resetWord 1; cameraWord keeps its value.
void ResetMissionVal();
CMissionVal* GetMissionVal();
// The mission globals, or a detached record (read and written harmlessly) while they do not exist.
CMissionVal& MissionGlobals();

// Set when a saved game has just been loaded; the adventure kinds read and clear it.
inline int32_t g_justLoadedGame = 0;
