#include "src/fighter/fighter.h"
#include "src/hact/hact_manager.h"

int32_t Fighter::RequestHActStart() {
    CActionHActManager* manager = GetHActManager();
    if (manager == nullptr || (protectFlags & (1u << 21)) || !manager->CanAcceptRequest()) return 0;
    if (manager->ClaimLeader(this) == 0) return 0;
    requestedState = kStateHeatAction;
    manager->CancelOtherFighters();
    return 1;
}
