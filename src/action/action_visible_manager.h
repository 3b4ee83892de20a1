// CActionVisibleManager (id 9): prepares every human for drawing once per frame after the update
// step, picks the next human model to load by distance from the player, and publishes whether the
// humans are ready to be shown.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

// Set while the people of a scene are ready to be shown; the mission system waits on it.
extern uint8_t g_HumansReady;
// The world-ready flag the missions know: the same byte, raised by the visibility pass once it has culled the
// world and its people are ready; the missions clear it when they hand a new world over and wait for it to
// rise again before they show it.
inline uint8_t& g_worldReady = g_HumansReady;

class CActionVisibleManager : public CActionBase {
public:
    using CActionBase::CActionBase;
    ~CActionVisibleManager() override = default;
    void Update() override;
    void PostUpdate() override;
    void Draw() override;
    void CreateDrawNode() override;

    // The view flags the humans draw with: playingArchive is the heat action being played (-1 none),
    // missionBits whether mission bit 29 or 27 answers 1, stageId the current stage (-1 no stage).
    static uint32_t ComputeViewFlags(int32_t playingArchive, bool missionBits, int32_t missionKind, int32_t stageId);
    // The humans-ready answer from the player's draw and the counts of ready and unready humans.
    static uint8_t ComputeHumansReady(bool playerExists, bool playerReady, bool strict, uint32_t ready,
                                      uint32_t unready);
};
