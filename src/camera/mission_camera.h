// The finishing set-up of a camera that a mission prepared for the end of its battle: the camera keeps
// its own target query for its id and a 20-degree angle, and the world runs at 0.2.
// Minimal for now: waits on the missions' prepared battle-end cameras (subsystem 30); the id and angle of
// the last call are kept and the time scales are set.
#pragma once

#include <cstdint>

#include "src/action/action_manager.h"

constexpr float kMissionCameraAngle = 0.34906584f;  // 20 degrees
constexpr float kMissionCameraTimeScale = 0.2f;

struct MissionCameraStandIn {
    int32_t id = 0;
    float angle = 0.0f;
    int32_t calls = 0;
};
inline MissionCameraStandIn g_MissionCamera;

inline void PrepareMissionCamera(int32_t id) {
    g_MissionCamera.id = id;
    g_MissionCamera.angle = kMissionCameraAngle;
    ++g_MissionCamera.calls;
    if (g_pActionManager == nullptr) return;
    for (int32_t group = 0; group < 5; ++group) g_pActionManager->SetTimeScale(group, kMissionCameraTimeScale);
}
