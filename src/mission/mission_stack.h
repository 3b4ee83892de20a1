// The mission stack's current scenario id and stage id. Minimal for now: the stack itself is not built;
// the values are kept here and tests set them.
#pragma once

#include <cstdint>

class CMissionStack {
public:
    // The scenario id that disables movie skipping.
    static constexpr uint32_t kNoSkipScenario = 0x2000009;
    static uint32_t GetScenarioId() { return s_scenarioId; }
    static void SetScenarioId(uint32_t id) { s_scenarioId = id; }
    static int32_t GetStageId() { return s_stageId; }

    static inline uint32_t s_scenarioId = 0;
    static inline int32_t s_stageId = 0;
};
