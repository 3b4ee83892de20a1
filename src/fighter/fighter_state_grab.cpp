// Grab requests, the start and end of pair actions, and the counters of the grab states.
#include "src/action/action_fighter_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/grab_table.h"

int32_t Fighter::GetGrabPhaseClass(int32_t phase) const { return GrabPhaseClass(phase); }

int32_t Fighter::HasGrabPhase1(int32_t grabKindValue) { return FindGrabPhase(grabKindValue, 1) != nullptr ? 1 : 0; }

void Fighter::StartPairAction(int32_t performer, int32_t pairKind, int32_t pairPhase, int32_t partner) {
    const int32_t category = GrabPhaseCategory(pairPhase);
    if (category == 0) return;  // phases 0 and 71 have no pair states
    grabKind = pairKind;
    grabPhase = pairPhase;
    grabPartnerSlot = partner >= 0 && partner < kFighterSlots ? uint8_t(partner) : kNoSlot;
    stateFlags |= performer ? kStateFlagGrab19 : kStateFlagGrab18;
    static constexpr int32_t kPerformerStates[5] = {0, 9, 9, 11, 17};
    const int32_t s = kPerformerStates[category] + (performer ? 0 : 1);
    requestedState = s;
    if (category == 2) RequestReenter();
}

void Fighter::RunGrabRelease(int32_t /*releaseKind*/) {
    grabReleaseKind = 0;
    grabPartnerSlot = kNoSlot;
    stateFlags &= ~(kStateFlagGrab18 | kStateFlagGrab19);
}

bool Fighter::TakeEscapePress() {
    // A count that is already used up escapes at once instead of wrapping round to 255 presses.
    if (escapeCount > 0) --escapeCount;
    return escapeCount == 0;
}
