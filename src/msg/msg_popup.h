// Short popups over an entity (a line of text shown for a moment while no message is open). Minimal for
// now (the talk manager's popups are not built): whether the talk manager exists and lets a popup start is
// a value the message layer (or a test) sets, and each popup shown is recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MsgPopupStandIn {
    int32_t talkManagerExists = 0;
    int32_t canStartTalk = 1;
    std::vector<std::string> shown;
    std::vector<uint32_t> entities;
};
inline MsgPopupStandIn g_MsgPopupStandIn;

// Shows the text for the entity when the talk manager exists, no message is open and a talk may start;
// 1 when shown.
inline int32_t ShowMsgPopup(const char* text, uint32_t entityId, int32_t messageOpen) {
    if (g_MsgPopupStandIn.talkManagerExists == 0 || messageOpen != 0 || g_MsgPopupStandIn.canStartTalk == 0) return 0;
    g_MsgPopupStandIn.shown.push_back(text != nullptr ? text : "");
    g_MsgPopupStandIn.entities.push_back(entityId);
    return 1;
}
