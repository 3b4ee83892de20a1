// The handlers of the stance and scripted states. Minimal for now: they need the fighter's motion and the
// input commands, which have no code yet.
#include "src/fighter/fighter.h"

void Fighter::StanceThink() {}
void Fighter::StanceEnter() {}
void Fighter::StanceUpdate() {}
void Fighter::StanceLateUpdate() {}
void Fighter::ScriptedThink() {}
void Fighter::ScriptedEnter() {}
void Fighter::ScriptedUpdate() {}
void Fighter::ScriptedLateUpdate() {}
