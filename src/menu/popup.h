// The common popup (ids 244-247), the menu-action list that opens it and the popup stack.
// Minimal for now: no popup is ever on the stack, and the menu-action list is not kept; a popup only
// stores what it was opened with.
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

// Creates a menu action (a common popup) under the root action; the action, or null.
inline CActionBase* PushMenuAction(int32_t type, void* /*data*/, int32_t /*flags*/) {
    return CreateAction(type, GetActionById(0));
}

inline bool IsPopupOpen() { return false; }
inline CActionBase* GetTopPopup() { return nullptr; }
