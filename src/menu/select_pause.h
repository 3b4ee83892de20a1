// The select-pause screen (id 102). Minimal for now: only the busy word that the focus pause and the
// cursor read.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kSelectPauseActionId = 102;

class CActionSelectPause final : public CActionBase {
public:
    using CActionBase::CActionBase;
    bool IsBusy() const { return m_busy != 0; }
    uint32_t m_busy = 0;
};
