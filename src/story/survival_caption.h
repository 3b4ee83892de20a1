// The survival caption of the story screens (action id 220): the caption of an escape run. Minimal for now:
// the caption draws nothing; it keeps the last pair of values sent to it and counts them.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"

constexpr int32_t kSurvivalCaptionActionId = 220;

class CActionSurvivalCaption final : public CActionBase {
public:
    using CActionBase::CActionBase;

    void Receive(int32_t a, int32_t b) {
        m_lastA = a;
        m_lastB = b;
        ++m_received;
    }

    // The current layout has finished its animation.
    bool IsIdle() const { return m_idle; }
    bool m_idle = true;
    int32_t m_lastA = 0;
    int32_t m_lastB = 0;
    int32_t m_received = 0;
};

inline CActionSurvivalCaption* FindSurvivalCaption() {
    return dynamic_cast<CActionSurvivalCaption*>(GetActionById(kSurvivalCaptionActionId));
}
