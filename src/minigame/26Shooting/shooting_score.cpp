/*
 * Plays the clocks' tick here, so their header needs no sound include.
 */
#include "src/minigame/26Shooting/shooting_score.h"

#include "src/minigame/26Shooting/shooting_sound.h"

namespace MGShooting {

void PlayClockTick() { PlayCue(kCueClockTick); }

}  // namespace MGShooting
