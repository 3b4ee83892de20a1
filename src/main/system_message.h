// The shell's fixed system messages by code: codes 8 and 9 open the common popup with that message; the
// other codes of the table start no popup.
#pragma once

#include <cstdint>

#include "src/action/action_common_popup.h"

constexpr int32_t kSystemMessageRows = 14;
constexpr int32_t kSystemMessagePopupId = 244;

inline void ShowSystemMessage(int32_t code) {
    if (code != 8 && code != 9) return;
    if (auto* popup = dynamic_cast<CActionCommonPopup*>(PushMenuAction(kSystemMessagePopupId, nullptr, 1)))
        popup->SetMessage(code, 0, 0);
}
