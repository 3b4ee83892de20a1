// Values kept with the mission globals that the movie code reads and sets: the special flag (non-zero
// while the gallery's replay runs), the gallery-replay and play-all flags, the skip words of a running scene,
// and the replay queue the gallery fills, which is the event replay list that the event missions step
// through (each event sets its scene's watched bit when it plays).
#pragma once

#include <cstdint>

#include "src/mission/mission_event_replay.h"

struct MissionGlobalsStandIn {
    uint32_t specialFlag = 0;
    int32_t galleryReplayFlag = 0;
    int32_t playAllFlag = 0;
    // Words 1080, 1082 and 1084 of the mission globals: the skip target, the step it is taken from and the
    // lock that keeps the target as it is.
    int32_t skipTarget = 0;
    int32_t skipFrom = 0;
    int32_t skipLock = 0;
};
inline MissionGlobalsStandIn g_MissionGlobals;

inline uint32_t GetMissionSpecialFlag() { return g_MissionGlobals.specialFlag; }
// A skip of the running scene moves the target one step before the step it is taken from, unless locked.
inline void MissionSkipStep() {
    if (g_MissionGlobals.skipLock == 0) g_MissionGlobals.skipTarget = g_MissionGlobals.skipFrom - 1;
}
// The gallery's replay queue is the event replay list: cleared (with the replay flag), filled scene by scene
// (the chapter and position name the scene's watched bit) and started at its first entry.
inline void ClearReplayQueue() { ClearEventReplayList(); }
// A full list refuses the entry.
inline void PushReplayEntry(int32_t chapter, int32_t position, uint32_t scenarioId) {
    AppendEventReplay(chapter, position, scenarioId);
}
inline void StartReplay() { StartEventReplay(); }
