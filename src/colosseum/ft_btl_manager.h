// The fighter-training battle manager (action id 309) as the cameras see it: the hook that runs when a
// pre-battle cut-in ends, and the end of its display. Minimal for now: the training battle has no code; the hook counts its calls.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kFighterTrainingBattleActionId = 309;

class CActionFT_BTLManager final : public CActionBase {
public:
    using CActionBase::CActionBase;
    // The pre-battle cut-in has ended: the training battle may start.
    void OnCutInEnd() { ++m_cutInEnds; }
    // The fight has ended: the training display closes.
    void EndDisplay() { ++m_displayEnds; }

    int32_t m_cutInEnds = 0;
    int32_t m_displayEnds = 0;
};
