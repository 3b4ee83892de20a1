// The stage gimmick the street talks end and arm is the taxis' shared left rear door: the talks open it
// (its state 3 "closed" becomes 0 "opening" with the opening sound) and close it (0 "opening" or 2 "open"
// becomes 1 "closing"). There is one door state, the taxi's, so the talks swing the door the player sees.
#pragma once

#include "src/stage_parts/stage_parts_taxi.h"

// A closed door starts opening and plays its opening sound.
inline void EndStagePartCue() { TaxiDoorOpen(); }
// An opening or open door starts closing.
inline void ArmStagePartCue() { TaxiDoorClose(); }
