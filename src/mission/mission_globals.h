// Values kept with the mission globals that the movie code reads and sets: the special flag (non-zero
// while the gallery's replay runs), the gallery-replay and play-all flags, and the replay queue the gallery
// fills. Minimal for now: the gallery's own queue, kept until the gallery fills the event replay list
// (src/mission/mission_event_replay.h) that the event missions step through; StartReplay marks it started
// and sets the watched bit of every queued scene in the system data, as the replay does.
#pragma once

#include <cstdint>

#include "src/save_data/system_data.h"

struct ReplayEntry {
    int32_t chapter;
    int32_t position;
    uint32_t scenarioId;
};

struct MissionGlobalsStandIn {
    static constexpr int32_t kReplayCapacity = 64;
    uint32_t specialFlag = 0;
    int32_t galleryReplayFlag = 0;
    int32_t playAllFlag = 0;
    ReplayEntry replay[kReplayCapacity] = {};
    int32_t replayCount = 0;
    int32_t replayStarts = 0;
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
inline void ClearReplayQueue() { g_MissionGlobals.replayCount = 0; }
// A full queue refuses the entry.
inline void PushReplayEntry(int32_t chapter, int32_t position, uint32_t scenarioId) {
    MissionGlobalsStandIn& g = g_MissionGlobals;
    if (g.replayCount >= MissionGlobalsStandIn::kReplayCapacity) return;
    g.replay[g.replayCount++] = ReplayEntry{chapter, position, scenarioId};
}
inline void StartReplay() {
    MissionGlobalsStandIn& g = g_MissionGlobals;
    ++g.replayStarts;
    for (int32_t i = 0; i < g.replayCount; ++i)
        CSystemData::SetWatchedBit(g_pSystemData, g.replay[i].chapter, g.replay[i].position);
}
