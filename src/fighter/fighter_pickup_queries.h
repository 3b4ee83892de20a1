// What the held-object, throw and touch pick-up code asks of a fighter beyond its state and slot: the
// reach point and reaching state, the pick-up block, the chase gauge, the aim-assist flag and whether its
// motion keeps its vertical speed. The chase gauge is the fighter's own (its status record). The others are
// state that neither the fighter nor its motion keeps: no reaching state, reach point, pick-up block flag,
// aim-assist flag or vertical-speed rule is defined for them, so each answers from a field a caller sets on
// this side table by fighter slot, or its neutral default (no reach, not blocked, the narrow cone, the
// vertical speed dropped).
#pragma once

#include <cstdint>

#include "src/fighter/fighter.h"

struct FighterPickupState {
    int32_t reaching = 0;          // in a reaching state
    float reachPoint[4] = {};      // where the hand reaches
    int32_t pickupBlocked = 0;     // may not pick anything up
    int32_t aimAssist = 0;         // fighter flag 77: the wider aiming cone
    int32_t keepsVerticalSpeed = 0;
};

// The side table by fighter slot.
inline FighterPickupState g_FighterPickupState[32];

inline FighterPickupState* PickupStateOf(const Fighter* f) {
    const int32_t s = f != nullptr ? f->GetSlot() : -1;
    return s >= 0 && s < 32 ? &g_FighterPickupState[s] : nullptr;
}
inline int32_t FighterIsReachState(const Fighter* f) {
    const FighterPickupState* p = PickupStateOf(f);
    return p != nullptr ? p->reaching : 0;
}
inline void FighterGetReachPoint(const Fighter* f, float out[4]) {
    const FighterPickupState* p = PickupStateOf(f);
    for (int i = 0; i < 4; ++i) out[i] = p != nullptr ? p->reachPoint[i] : 0.0f;
}
inline int32_t FighterIsPickupBlocked(const Fighter* f) {
    const FighterPickupState* p = PickupStateOf(f);
    return p != nullptr ? p->pickupBlocked : 0;
}
inline int32_t FighterHasAimAssist(const Fighter* f) {
    const FighterPickupState* p = PickupStateOf(f);
    return p != nullptr ? p->aimAssist : 0;
}
inline int32_t FighterKeepsVerticalSpeed(const Fighter* f) {
    const FighterPickupState* p = PickupStateOf(f);
    return p != nullptr ? p->keepsVerticalSpeed : 0;
}
