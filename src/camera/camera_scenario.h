// The scenario flags the cameras read, named by the position of their (group, bit) pair in the scenario
// state's flag-id table (16-bit entries, the pair at entries n and n + 1).
#pragma once

#include <cstdint>

#include "src/mission/scenario_state.h"

inline bool CameraScenarioFlag(int32_t entry) {
    const ScenarioFlagRef ref = CScenarioState::GetNamedFlag(entry / 2);
    return ref.group >= 0 && CScenarioState::TestFlag(ref.group, ref.bit, 1) != 0;
}
