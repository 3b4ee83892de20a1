// Whether the running scenario turns blood effects off: for one of five triples of named story flags, the first
// is set and the other two are clear (the story turns the blood off for a stretch and back on at its end).
#pragma once

#include <cstdint>

#include "src/mission/scenario_state.h"

inline bool IsBloodOffByScenario() {
    static constexpr int32_t kTripleFirstFlags[5] = {1134, 1137, 1140, 1143, 1146};
    for (int32_t first : kTripleFirstFlags)
        if (CScenarioState::TestNamedFlag(first, 1) != 0 && CScenarioState::TestNamedFlag(first + 1, 0) != 0 &&
            CScenarioState::TestNamedFlag(first + 2, 0) != 0)
            return true;
    return false;
}
