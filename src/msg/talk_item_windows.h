// What the item services ask of the conversation action when a given item finds the bag full, and the talk
// notice that tells of a gain or loss. Minimal for now (conversation windows, subsystem 31): the shop window
// of the conversation, its pending gifts and its notice popup are not built here; each request is recorded
// so that the item services' callers (and tests) see what was asked, and a shop window counts as open while
// the conversation's shop state says so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/msg/ccc.h"

struct TalkItemWindowsStandIn {
    struct ShopRequest {
        int32_t kind;
        int32_t number;
    };
    std::vector<ShopRequest> shopsOpened;
    std::vector<uint16_t> pendingGifts;  // at most kPendingGifts
    std::vector<std::string> notices;
    std::vector<int32_t> noticeParams;
    bool shopWindowOpen = false;
    int32_t talkWindowHidden = 0;  // windows that keep the talk window hidden
};
inline TalkItemWindowsStandIn g_TalkItemWindows;
constexpr size_t kPendingGifts = 16;

inline CCCC* GetConversationAction() { return static_cast<CCCC*>(GetActionById(kCCCCActionId)); }
// Whether the conversation has a shop window open.
inline bool IsConversationShopOpen(CCCC* /*ccc*/) { return g_TalkItemWindows.shopWindowOpen; }
// Keeps the item for a gift window opened once the shop window closes; false when every entry is taken.
inline bool AddPendingGift(CCCC* /*ccc*/, uint16_t item) {
    if (g_TalkItemWindows.pendingGifts.size() >= kPendingGifts) return false;
    g_TalkItemWindows.pendingGifts.push_back(item);
    return true;
}
// Opens a shop window of a kind (5 throw away, 6 send to storage) for an item number.
inline void OpenConversationShop(CCCC* /*ccc*/, int32_t kind, int32_t number) {
    g_TalkItemWindows.shopsOpened.push_back({kind, number});
}
// Shows a formatted notice line through the talk popup text.
inline void ShowTalkNotice(const char* text, int32_t param) {
    g_TalkItemWindows.notices.push_back(text != nullptr ? text : "");
    g_TalkItemWindows.noticeParams.push_back(param);
}
