// The home window (id 78). Minimal for now: only the attribute word that the pause query reads.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CActionHomeWindow : public CActionBase {
public:
    using CActionBase::CActionBase;
    uint32_t GetAttributes() const { return m_attributes; }
    uint32_t m_attributes = 0;
};
