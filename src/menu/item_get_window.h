// The item-get window (action 162): the icon, name and count of an obtained item, or the amount of money
// (489), points (490) or counter 4 (491). Callers create it and then open it; it never changes the
// inventory. After Close it plays its closing animation and destroys itself. Its layout "pjs_item_get" holds
// one panel (object 0): node 1 the icon's place, node 2 the name (or caption) and node 3 the count.
#pragma once

#include <cstdint>

#include "src/cse/cse_reload_base.h"
#include "src/menu/item_window_layout.h"

constexpr int32_t kItemGetWindowActionId = 162;

class CActionItemGetWindow final : public CActionCseReloadBase {
public:
    static constexpr int32_t kClosingFrames = 20;
    static constexpr const char* kLayoutName = "pjs_item_get";
    static constexpr int32_t kPanelObject = 0;
    static constexpr uint32_t kIconNode = 1, kNameNode = 2, kCountNode = 3;
    static constexpr int32_t kEnterAnim = 0, kLeaveAnim = 2;
    static constexpr float kIconSize = 64.0f;
    static constexpr uint32_t kIconPriority = 0x7F00;

    CActionItemGetWindow(int32_t id, int32_t priority, int32_t heap, int32_t parent);
    void Update() override;
    void CreateDrawNode() override;
    // The icon, the name or caption and the count (money, points and counter 4 show their amount).
    void Draw() override;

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
    bool m_countShown = false;  // items other than the three amounts show a count only above 1
    CItemWindowLayout m_layout;
    CItemWindowPicture m_icon;
};
