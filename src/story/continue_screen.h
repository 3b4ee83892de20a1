// The continue screen (action id 62). Minimal for now: the continue screen is not built; it keeps what the
// slot screen it opened tells it at its end.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kContinueActionId = 62;

class CActionContinue final : public CActionBase {
public:
    using CActionBase::CActionBase;

    int32_t m_slotScreenEnded = 0;  // the slot screen it opened has ended
    int32_t m_loadChosen = 0;       // and a load was chosen there
    int32_t m_chosenSlot = -1;      // the slot of the chosen row
};
