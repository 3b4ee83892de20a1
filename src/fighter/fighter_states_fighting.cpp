// The fighting states: neutral, run, attack, hit reaction, down, get-up and stun. Minimal for now: the
// handlers are empty, except that the neutral update settles the entry mode and the hit reactions request
// the hit-reaction state.
#include "src/fighter/fighter.h"

void Fighter::NeutralThink() {}
void Fighter::NeutralEnter() {}
void Fighter::NeutralLateUpdate() {}
void Fighter::UpdateMotionState() { neutralEntryMode = 7; }

void Fighter::RunThink() {}
void Fighter::RunEnter() {}
void Fighter::RunUpdate() {}
void Fighter::RunLateUpdate() {}
