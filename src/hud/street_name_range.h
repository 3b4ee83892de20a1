// The street-name caption's range operations (range slot 6, the player's street). Minimal for now: the
// caption action is not built; the calls are counted.
#pragma once

#include <cstdint>

namespace stage {
struct SStageRangeItem;
}

class CActionStreetName {
public:
    static void OnEnterStreetRange(const stage::SStageRangeItem*, int32_t) { ++s_enters; }
    static void OnLeaveStreetRange(const stage::SStageRangeItem*, int32_t) { ++s_leaves; }
    static inline uint32_t s_enters = 0;
    static inline uint32_t s_leaves = 0;
};
