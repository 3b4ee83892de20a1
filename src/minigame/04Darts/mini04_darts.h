// The darts minigame (id 254). Minimal for now: only the state that the letterbox decision reads.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CActionMini04Darts : public CActionBase {
public:
    using CActionBase::CActionBase;
    // 0 while the game is at its normal play state.
    int32_t GetState() const { return m_state; }
    int32_t m_state = 0;
    // Non-zero while the select-button menu may not open. Minimal for now (darts): never restricted.
    int32_t IsPauseRestricted() const { return 0; }
};
