// The menu decoration manager (action id 146): the decoration drawn behind the menu screens, in one of its
// modes. Minimal for now: the decoration is not drawn; the manager keeps its mode and the mode it replaced.
#pragma once

#include <cstdint>

#include "src/cse/cse_reload_base.h"

constexpr int32_t kMenuDecoManagerActionId = 146;

class CActionMenuDecoManager final : public CActionCseReloadBase {
public:
    using CActionCseReloadBase::CActionCseReloadBase;

    void SetMode(int32_t mode, int32_t /*immediate*/) {
        m_previousMode = m_mode;
        m_mode = mode;
    }
    // Back to the mode the last SetMode replaced.
    void RestoreMode(int32_t /*immediate*/) { m_mode = m_previousMode; }
    int32_t GetMode() const { return m_mode; }

private:
    int32_t m_mode = 0;
    int32_t m_previousMode = 0;
};
