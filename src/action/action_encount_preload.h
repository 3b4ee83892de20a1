// The encounter preload (action 171): a message script creates it with a mode; it waits until the scene's
// resources are ready, spends one frame setting the camera and the player up, starts the encounter's mission
// on the next frame and ends itself. The two encounter scenario hooks that the scenario manager calls at the
// start and the end of every encounter scenario load and release what such a scenario needs.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kEncountPreloadActionId = 171;
constexpr uint32_t kEncountPreloadReady = 0x80000000u;

class CActionEncountPreload final : public CActionBase {
public:
    CActionEncountPreload(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionEncountPreload() override;
    void SetMode(int32_t value) { mode = value; }
    void Update() override;
    void CreateDrawNode() override {}

    // Whether every resource of the scene has arrived.
    bool IsReady() const;
    void SetUpCamera();
    // A scripted scene's opening camera (mode 0).
    void SetUpSceneCamera();

    int32_t mode = 0;  // 0 scripted scene, 1 battle encounter
    uint32_t state = 0;
    int32_t setupFrames = 0;
};

// The scenario manager's hooks at the start and the end of an encounter scenario.
void EncounterScenarioStartHook();
void EncounterScenarioEndHook();
