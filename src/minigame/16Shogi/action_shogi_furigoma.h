// The toss of five pawns that decides who moves first, or the announcement of a first mover the position
// fixes; it ends by telling the manager the side.
#pragma once

#include "src/minigame/16Shogi/action_shogi_base.h"

class CSIXAXISListener;
class CSprPopupWindow;

namespace mng_shogi {

class CActionShogiFurigoma : public CActionShogiBase {
public:
    CActionShogiManager* manager = nullptr;
    CSIXAXISListener* listener = nullptr;
    CSprPopupWindow* popup = nullptr;
    int32_t result = 0;  // 16 the player moves first, 32 the CPU
    int32_t mode = 0;    // 0 toss, 1 the player fixed first, 2 the CPU fixed first
    // Minimal for now: the toss is not built yet; it reports the fixed side, or the player, at once.
    void Update() override;
};

}  // namespace mng_shogi
