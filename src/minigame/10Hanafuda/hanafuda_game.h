// The koi-koi game: the action the factory creates and the game object that owns every koi-koi object.
#pragma once

namespace mngHanafuda {

// Whether a koi-koi game exists and it is the human player's (player 0's) turn.
bool IsKoiKoiHumanTurn();

}  // namespace mngHanafuda
