#include "src/minigame/10Hanafuda/hanafuda_game.h"

namespace mngHanafuda {

// minimal for now: no koi-koi game object exists yet, so it is never the human's turn.
bool IsKoiKoiHumanTurn() { return false; }

}  // namespace mngHanafuda
