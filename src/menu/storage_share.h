// Whether the protagonists share one storage list of 800 entries: while either of named story flags 2 and 4
// is set.
#pragma once

#include "src/msg/scenario_state.h"

inline bool IsStorageShared() {
    return CScenarioState::TestNamedFlag(2, 1) != 0 || CScenarioState::TestNamedFlag(4, 1) != 0;
}
