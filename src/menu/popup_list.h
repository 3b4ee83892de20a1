// Whether a popup opened through the menu-action list has finished.
#pragma once

#include "src/action/action_base.h"
#include "src/action/action_manager.h"

constexpr int32_t kPadLostPopupId = 247;

// True when the menu-action list is empty or its last entry is another action. Minimal for now: the list
// is not kept, so a popup counts as finished once it no longer holds the pad-lost popup's id.
inline bool PopupIsFinished(CActionBase* popup) { return GetActionById(kPadLostPopupId) != popup; }
