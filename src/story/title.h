// The title screen (action id 63). Minimal for now: the title screen is not built; it keeps the load
// request that the slot screen hands it (a slot chosen from the pause options' load), which outlives the
// screen itself.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kTitleActionId = 63;

class CActionTitle final : public CActionBase {
public:
    using CActionBase::CActionBase;

    // The pending load request: set, and the slot to load.
    static inline int32_t s_loadRequestPending = 0;
    static inline int32_t s_loadRequestSlot = -1;
};

// Sets the title screen's pending load request and its slot.
inline void TitleSetLoadRequest(int32_t slot) {
    CActionTitle::s_loadRequestPending = 1;
    CActionTitle::s_loadRequestSlot = slot;
}
