// The common popup (ids 244-247), the menu-action list that opens it and the popup stack.
// Minimal for now: no popup is ever on the stack; the menu-action list only keeps which pushed actions are
// still live, most recent on top; a popup stores what it was opened with and whether it was asked to close.
#pragma once

#include <cstdint>
#include <cstdio>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"

constexpr int32_t kCommonPopupId = 244;
constexpr int32_t kPopupTextInputKind = 22;

// What a popup answers when it closes (1 yes, 0 no).
class CActionCommonPopupCallback {
public:
    virtual ~CActionCommonPopupCallback() = default;
    virtual void OnPopupResult(int32_t result) = 0;
};

class CActionCommonPopupBase : public CActionBase {
public:
    using CActionBase::CActionBase;
    // The menu action's close request.
    virtual void RequestClose() { m_closeRequested = 1; }
    // Who the popup answers when it closes (the data it was pushed with); an owner that goes first takes
    // itself out.
    void SetCallback(CActionCommonPopupCallback* callback) { m_callback = callback; }
    CActionCommonPopupCallback* GetCallback() const { return m_callback; }
    int32_t m_closeRequested = 0;

private:
    CActionCommonPopupCallback* m_callback = nullptr;
};

class CActionCommonPopup : public CActionCommonPopupBase {
public:
    static constexpr int32_t kTextCapacity = 256;
    using CActionCommonPopupBase::CActionCommonPopupBase;
    // Sets up and shows a message of one kind.
    virtual void Open(int32_t kind, int32_t value, int32_t flags) {
        m_kind = kind;
        m_value = value;
        m_openFlags = flags;
        if (kind == kPopupTextInputKind) m_state = kPopupTextInputKind;
    }
    void SetKind(int32_t kind, int32_t value, int32_t flags) { Open(kind, value, flags); }
    void SetMessage(int32_t kind, int32_t value, int32_t flags) { Open(kind, value, flags); }
    // The two texts a text-input popup shows.
    void SetTexts(const char* first, const char* second) {
        std::snprintf(m_text[0], kTextCapacity, "%s", first != nullptr ? first : "");
        std::snprintf(m_text[1], kTextCapacity, "%s", second != nullptr ? second : "");
    }
    // Where a text-input popup puts the confirmed text, and how many characters it takes.
    void SetTextInput(char* out, int32_t maxLength) {
        m_result = out;
        m_maxLength = maxLength;
    }

    int32_t m_kind = -1;
    int32_t m_value = 0;
    int32_t m_openFlags = 0;
    uint32_t m_state = 0;
    char m_text[2][kTextCapacity] = {};
    char* m_result = nullptr;
    int32_t m_maxLength = 0;
};

// The menu-action list: the actions PushMenuAction created, with their ids, most recent last.
struct MenuActionList {
    static constexpr int32_t kCapacity = 10;
    CActionBase* actions[kCapacity] = {};
    int32_t ids[kCapacity] = {};
    int32_t count = 0;
};
inline MenuActionList& GetMenuActionList() {
    static MenuActionList list;
    return list;
}
// Drops the entries whose action is no longer live.
inline void PruneMenuActionList() {
    MenuActionList& l = GetMenuActionList();
    int32_t kept = 0;
    for (int32_t i = 0; i < l.count; ++i) {
        if (GetActionById(l.ids[i]) != l.actions[i]) continue;
        l.actions[kept] = l.actions[i];
        l.ids[kept] = l.ids[i];
        ++kept;
    }
    l.count = kept;
}

// Creates a menu action (a common popup) under the root action and records it in the menu list; a popup
// keeps the data as the callback it answers. The action, or null (also when the list is full).
inline CActionBase* PushMenuAction(int32_t type, void* data, int32_t /*flags*/) {
    PruneMenuActionList();
    MenuActionList& l = GetMenuActionList();
    if (l.count >= MenuActionList::kCapacity) {
        std::fprintf(stderr, "PushMenuAction: menu list full, %d refused\n", type);
        return nullptr;
    }
    CActionBase* action = CreateAction(type, GetActionById(0));
    if (auto* popup = dynamic_cast<CActionCommonPopupBase*>(action))
        popup->SetCallback(static_cast<CActionCommonPopupCallback*>(data));
    if (action != nullptr) {
        l.actions[l.count] = action;
        l.ids[l.count] = type;
        ++l.count;
    }
    return action;
}
// True when the menu list is empty or the action is not its topmost entry.
inline bool IsMenuActionNotOnTop(const CActionBase* action) {
    PruneMenuActionList();
    const MenuActionList& l = GetMenuActionList();
    return l.count == 0 || l.actions[l.count - 1] != action;
}
// Asks the topmost menu action to close.
inline void CloseTopMenuAction() {
    PruneMenuActionList();
    const MenuActionList& l = GetMenuActionList();
    if (l.count == 0) return;
    if (auto* popup = dynamic_cast<CActionCommonPopupBase*>(l.actions[l.count - 1])) popup->RequestClose();
}

inline bool IsPopupOpen() { return false; }
// Raised by a common popup while it holds the game in game mode 3, cleared when it lets go. Minimal for
// now: no popup raises it; tests do.
inline int32_t PopupPauseFlag = 0;
inline CActionBase* GetTopPopup() { return nullptr; }
