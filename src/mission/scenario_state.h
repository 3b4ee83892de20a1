// The story flags of the scenario state. Minimal for now: flags are set only by whoever writes them here,
// and the scenario-state table's entries are not loaded.
#pragma once

#include <cstdint>

class CScenarioState {
public:
    static constexpr int32_t kGroups = 64;

    // 1 when the story flag's bit equals the expected value.
    static int32_t TestFlag(int32_t group, int32_t bit, int32_t expected) {
        if (group < 0 || group >= kGroups || bit < 0 || bit >= 32) return 0;
        const int32_t value = int32_t((s_flags[group] >> bit) & 1u);
        return value == (expected != 0 ? 1 : 0) ? 1 : 0;
    }
    static void SetFlag(int32_t group, int32_t bit, bool on) {
        if (group < 0 || group >= kGroups || bit < 0 || bit >= 32) return;
        s_flags[group] = on ? s_flags[group] | 1u << bit : s_flags[group] & ~(1u << bit);
    }

    static inline uint32_t s_flags[kGroups] = {};
};

// The story flag that the scenario-state table names for the pub show: its group and bit.
struct ScenarioFlagRef {
    int32_t group;
    int32_t bit;
};
inline ScenarioFlagRef ScenarioPubShowFlag = {0, 0};
