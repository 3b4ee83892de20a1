// The mission stack's current scenario id and stage id, and the player position and 16-bit heading it saved.
// Minimal for now: the stack itself is not built; the values are kept here and tests set them.
#pragma once

#include <cstdint>

class CMissionStack {
public:
    // The scenario id that disables movie skipping.
    static constexpr uint32_t kNoSkipScenario = 0x2000009;
    static uint32_t GetScenarioId() { return s_scenarioId; }
    static void SetScenarioId(uint32_t id) { s_scenarioId = id; }
    static int32_t GetStageId() { return s_stageId; }

    // The saved player position and 16-bit heading: what a caller stored.
    static void GetSavedPosition(float* out) {
        for (int i = 0; i < 4; ++i) out[i] = s_savedPosition[i];
    }
    static uint16_t GetSavedHeading() { return s_savedHeading; }
    static inline float s_savedPosition[4] = {0, 0, 0, 0};
    static inline uint16_t s_savedHeading = 0;

    // The camera position a mission saved for the camera's return, and whether one is held. Minimal for now:
    // values tests set.
    static inline float s_savedCamera[4] = {0, 0, 0, 0};
    static inline uint8_t s_hasSavedCamera = 0;

    static inline uint32_t s_scenarioId = 0;
    static inline int32_t s_stageId = 0;
};
