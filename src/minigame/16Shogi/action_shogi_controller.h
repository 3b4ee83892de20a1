// The player's move input on the board and the piece stand.
#pragma once

#include <cstdint>

#include "src/minigame/16Shogi/action_shogi_base.h"

namespace mng_shogi {

// Minimal for now: the input is not built yet; it holds only what the board drawing reads of it.
class CActionShogiController : public CActionShogiBase {
public:
    int32_t heldPiece = 0;     // the player's piece picked up (code below 33), 0 none
    int32_t heldSquare = -1;   // its square, 0 from the hand, -1 none
    int32_t sourceSquare = 0;  // a source square selected, 0 none
    float cursorX = 0.0f;
    float cursorZ = 0.0f;
    float mainTime = 0.0f;
    int32_t byoyomi = 0;
    int32_t timeOut = 0;
    int32_t clockOn = 0;
};

}  // namespace mng_shogi
