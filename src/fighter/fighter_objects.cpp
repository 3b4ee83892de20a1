// Held, carried and attached objects of a fighter and the motion-driven object steps.
#include "src/fighter/fighter.h"

void Fighter::UpdateMotionControl() {}
