// The handlers of the stance, grab-pair, scripted and grab-attempt states. Minimal for now: they need the
// fighter's motion and the input commands, which have no code yet.
#include "src/fighter/fighter.h"

void Fighter::StanceThink() {}
void Fighter::StanceEnter() {}
void Fighter::StanceUpdate() {}
void Fighter::StanceLateUpdate() {}
void Fighter::HoldThink() {}
void Fighter::HoldEnter() {}
void Fighter::HoldUpdate() {}
void Fighter::HoldLateUpdate() {}
void Fighter::HeldThink() {}
void Fighter::HeldEnter() {}
void Fighter::HeldUpdate() {}
void Fighter::HeldLateUpdate() {}
void Fighter::ThrowThink() {}
void Fighter::ThrowEnter() {}
void Fighter::ThrowUpdate() {}
void Fighter::ThrowLateUpdate() {}
void Fighter::ThrownThink() {}
void Fighter::ThrownEnter() {}
void Fighter::ThrownUpdate() {}
void Fighter::ThrownLateUpdate() {}
void Fighter::GrabHoldPostThink() {}
void Fighter::GrabHoldPostEnter() {}
void Fighter::GrabHoldPostUpdate() {}
void Fighter::GrabHoldPostLateUpdate() {}
void Fighter::GrabHeldPostThink() {}
void Fighter::GrabHeldPostEnter() {}
void Fighter::GrabHeldPostUpdate() {}
void Fighter::GrabHeldPostLateUpdate() {}
void Fighter::ScriptedThink() {}
void Fighter::ScriptedEnter() {}
void Fighter::ScriptedUpdate() {}
void Fighter::ScriptedLateUpdate() {}
