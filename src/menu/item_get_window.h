// The item-get window (action 162): the icon, name and count of an obtained item, or the amount of money
// (489), points (490) or counter 4 (491). Callers create it and then open it; it never changes the
// inventory. After Close it plays its closing animation and destroys itself.
#pragma once

#include <cstdint>

#include "src/cse/cse_reload_base.h"

constexpr int32_t kItemGetWindowActionId = 162;

class CActionItemGetWindow final : public CActionCseReloadBase {
public:
    static constexpr int32_t kClosingFrames = 20;
    using CActionCseReloadBase::CActionCseReloadBase;
    void Update() override;

    void Open(uint16_t item, int32_t value1, int32_t value2, int32_t value3);
    // The caption's "%s" takes the item name (only the first conversion is honoured; any other is shown as text).
    void OpenWithCaption(uint16_t item, const char* caption);
    bool IsLayoutReady() const { return m_layoutReady; }
    void Close();

    uint16_t m_item = 0;
    int32_t m_count = 0;  // the count or amount shown
    char m_text[256] = {};
    bool m_open = false;
    bool m_layoutReady = false;
    bool m_closing = false;
    int32_t m_closeFrames = 0;
};
