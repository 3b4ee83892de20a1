// The extras' challenge list (action 91). Minimal for now (story screens): the list is not built; it
// reports the choice its owner (or a test) makes: the chosen mission type, or -1 for none.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kUltimateBoxActionId = 91;

class CActionUltimateBox final : public CActionBase {
public:
    using CActionBase::CActionBase;

    bool IsChoiceMade() const { return m_choiceMade; }
    int32_t GetChosenMission() const { return m_choice; }

    bool m_choiceMade = false;
    int32_t m_choice = -1;
};
