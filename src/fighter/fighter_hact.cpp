/*
 * Gates a fighter's heat action and puts it through the heat-action manager: the manager has to be
 * accepting requests and grant the lead before the requested state changes and the other fighters
 * are cancelled.
 */
#include "src/fighter/fighter.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"

int32_t Fighter::RequestHActStart() {
    CActionHActManager* manager = GetHActManager();
    if (manager == nullptr || (protectFlags & (1u << 21)) || !manager->CanAcceptRequest()) return 0;
    if (manager->ClaimLeader(this) == 0) return 0;
    requestedState = kStateHeatAction;
    manager->CancelOtherFighters();
    return 1;
}

int32_t Fighter::CanStartHeatAction() {
    if (GetHActManager() == nullptr) return 0;
    const CHActInterfaceFighter* hact = GetHActInterfaceFighter(this);
    if (hact == nullptr || !hact->IsEngaged() || inputMode != 1) return 0;
    // Both command bits must be in pressed together: bit 9 alone leaves 0x200 after the mask, not
    // 0x600, and is refused.
    constexpr uint16_t kHeatCommand = (1u << 9) | (1u << 10);
    if ((inputRecord.pressed & kHeatCommand) != kHeatCommand) return 0;
    return hact->CanStart() ? 1 : 0;
}

void Fighter::StartHeatAction() {
    if (stateFlags & kStateFlagKnockedOut) return;
    CActionHActManager* manager = GetHActManager();
    if (manager == nullptr || !manager->CanAcceptRequest()) return;
    // A press that takes the lead ends the others' starts (inside the request); a losing one leaves them.
    RequestHActStart();
}
