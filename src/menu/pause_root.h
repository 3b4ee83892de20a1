// The pause root (id 104). Minimal for now: only the state that the pause query reads.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CActionPauseRoot : public CActionBase {
public:
    using CActionBase::CActionBase;
    int32_t GetState() const { return m_state; }
    int32_t m_state = 0;
};
