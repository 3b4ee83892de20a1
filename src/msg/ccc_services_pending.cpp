// The conversation action's services beside the popups: timed notices, the popups' refresh, talk markers,
// the detector cue, the chat-popup lines and the world managers' reset.
#include "src/msg/ccc.h"

#include "src/msg/msg_popup.h"

void CCCC::DestroyAllPopups() { CloseAllPopups(); }
void CCCC::RefreshPopups() {}
void CCCC::ScanDetectorTargets() {}

CMsgPopup* ShowTalkNotice(const char* text, float seconds, uint16_t value) {
    CCCC* c = GetCCCC();
    if (c == nullptr) return nullptr;
    CMsgPopup* popup = c->ShowPopupText(text, -1, 0);
    if (popup == nullptr) return nullptr;
    // The notice shows its one text for the caller's time rather than the length-based default.
    if (seconds >= 0.0f) {
        popup->request.duration = seconds;
        popup->textTicks = seconds * 30.0f;
    }
    popup->request.priority = value;
    return popup;
}
