#include "src/minigame/16Shogi/action_shogi_furigoma.h"

#include "src/minigame/16Shogi/action_shogi_manager.h"

namespace mng_shogi {

// Minimal for now: no toss is rolled; a side the position fixes stands, else the player starts.
void CActionShogiFurigoma::Update() {
    if (result != kFirstMoverCpu) result = kFirstMoverPlayer;
    if (manager != nullptr) manager->OnFirstMoverDecided();
}

}  // namespace mng_shogi
