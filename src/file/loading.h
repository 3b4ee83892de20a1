// The loading screen (id 65). Minimal for now: only the flags word that the letterbox decision reads.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CActionLoading : public CActionBase {
public:
    using CActionBase::CActionBase;
    uint32_t GetLoadingFlags() const { return m_loadingFlags; }
    uint32_t m_loadingFlags = 0;
};
