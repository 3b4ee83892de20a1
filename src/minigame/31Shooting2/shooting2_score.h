// The second gallery's score, two 32-bit digits in the galleries' base, written out with at most 18 decimal
// digits, and its clock, registered as this gallery's one clock. Both work as gallery 1's.
#pragma once

#include "src/minigame/26Shooting/shooting_score.h"

namespace MGShooting {

using MGShooting2Score = MGShootingBigScore<2, 18>;
using MGShooting2Clock = MGShootingGalleryClock<2>;

}  // namespace MGShooting
