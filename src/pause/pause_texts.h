// The texts of the pause pages, with their built-in defaults; the string table's binders replace an entry
// by storing its text in g_PauseTexts (null: the default stays).
#pragma once

#include <cstdint>

enum class PauseTextId : int32_t {
    kMailInbox,          // title of both mail lists
    kMailInboxGroup,     // the reader's title and the name of the general group
    kMailNone,
    kMailChoose,
    kMailCounter,        // unread count / mail count
    kMailOrderArrival,
    kMailOrderUnread,
    kMailOrderSender,
    kMailEnd,
    kWeaponKind,         // the item-table kind texts of the equipment slots
    kBodyKind,
    kAccessoryKind,
    kSubstoryHeading,
    kSubstoryCounts,
    kTipsDetailPrompt,
    kMapShopHelp,
    // The map help lines whose texts only the string table gives (empty until it binds them).
    kMapZoomAndSelectHelp,
    kMapZoomHelp,
    kMapZoomOutHelp,
    kTipsDetailHelp,  // closing the tip detail and paging with the directional buttons and the left stick
    kCount
};

inline const char* g_PauseTexts[int32_t(PauseTextId::kCount)] = {};

inline const char* PauseText(PauseTextId id) {
    static const char* const kDefaults[int32_t(PauseTextId::kCount)] = {
        "受信ＢＯＸ", "受信メール", "メールがありません", "閲覧するメールを選んで下さい。", "%03d/%03d",
        "着順", "未読順", "送信者順", "　　 －－－－ＥＮＤ－－－－", "手", "胴", "飾", "サブストーリー", "%d/%d",
        "<Action:Button_Cross@UI>入力を行うと、詳細説明が表示されます。",
        "<Action:Button_Triangle@UI> で地図画面に戻ります。", "", "", "", "",
    };
    const int32_t n = int32_t(id);
    if (n < 0 || n >= int32_t(PauseTextId::kCount)) return "";
    return g_PauseTexts[n] != nullptr ? g_PauseTexts[n] : kDefaults[n];
}
