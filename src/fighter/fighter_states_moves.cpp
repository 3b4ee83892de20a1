// The handlers of the scripted state. Minimal for now: they need the fighter's motion module.
#include "src/fighter/fighter.h"

void Fighter::ScriptedThink() {}
void Fighter::ScriptedEnter() {}
void Fighter::ScriptedUpdate() {}
void Fighter::ScriptedLateUpdate() {}
