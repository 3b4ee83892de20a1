// The load-game screen (id 243). Minimal for now: it keeps how it was begun and shows nothing.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/menu/popup.h"

class CActionLoadGame : public CActionBase, public CActionCommonPopupCallback {
public:
    using CActionBase::CActionBase;
    // Begins the screen in a mode (1: load); the flag is 0 or 1.
    void Begin(int32_t mode, int32_t /*unused*/, int32_t flag, int32_t /*unused2*/) {
        m_mode = mode;
        m_flag = flag;
        m_begun = true;
    }
    void OnPopupResult(int32_t /*result*/) override {}

    int32_t m_mode = 0;
    int32_t m_flag = 0;
    bool m_begun = false;
};
