// The mission's target list: a count, up to 29 entity ids and a state per id, held by the mission's action.
// Minimal for now: the list is reached through the one instance that registers itself; the mission's action
// owns it once it exists.
#pragma once

#include <cstdint>

class CActionTargetList {
public:
    static constexpr int32_t kActionId = 290;
    static constexpr int32_t kMaxTargets = 29;

    static CActionTargetList*& Instance() {
        static CActionTargetList* instance = nullptr;
        return instance;
    }
    // The first id whose state is 1; false when none.
    bool FirstPresent(uint32_t* id) const {
        for (int32_t i = 0; i < count && i < kMaxTargets; ++i)
            if (states[i] == 1) {
                *id = ids[i];
                return true;
            }
        return false;
    }

    int32_t count = 0;
    uint32_t ids[kMaxTargets] = {};
    int32_t states[kMaxTargets] = {};
};
