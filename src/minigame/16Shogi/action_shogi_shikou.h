// The CPU's thinking: one search slice per frame with the opening book and the clock.
#pragma once

#include <cstdint>

#include "src/minigame/16Shogi/action_shogi_base.h"

namespace mng_shogi {

// Minimal for now: the thinking step is not built yet; it holds what the board drawing reads of it.
class CActionShogiShikou : public CActionShogiBase {
public:
    int32_t moveFrom = 0;  // the from-square of the move being played, 0 none
    float timeLeft = 0.0f;
    int32_t gauge = 0;
};

}  // namespace mng_shogi
