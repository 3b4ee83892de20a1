// The human effect that a fighter's stance ends when the stance closes.
#pragma once

class Human;

// Ends the stance effect of the human over the given number of frames. Minimal for now: the character
// effects describe no stance effect of their own, so there is nothing yet to end.
inline void EndHumanStanceEffect(Human* /*human*/, float /*frames*/) {}
