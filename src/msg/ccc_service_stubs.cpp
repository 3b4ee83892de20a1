// The conversation action's services that the talk side calls: popups, choices, shop windows, entity
// switches and the talk prompt. Minimal for now (talk services): they keep the talk side's fields in step.
#include "src/msg/ccc.h"

void CCCC::UpdateServices() {}
void CCCC::DrawServices() {}
void CCCC::CloseShop() { shopWindow = nullptr; }
void CCCC::DestroyAllPopups() {
    for (CMsgPopup*& p : popups) p = nullptr;
}
void CCCC::RefreshPopups() {}
void CCCC::ApplyEntitySwitches() {}
void CCCC::ScanDetectorTargets() {}
void CCCC::UpdateTalkPrompt() {}
