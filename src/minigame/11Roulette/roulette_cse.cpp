// The roulette 2-D objects.
#include "src/minigame/11Roulette/roulette_cse.h"

#include "src/minigame/05Billiard/billiard_screens.h"
#include "src/minigame/11Roulette/roulette_scene.h"

namespace mng_roulette {

bool CRouletteCSEManager::AreLayoutsReady() const {
    CRouletteScene* scene = CRouletteScene::Instance();
    if (scene == nullptr) return false;
    for (mng_billiard::CBilliardCSEProject* layout : scene->layouts)
        if (layout == nullptr || !layout->IsReady()) return false;
    return true;
}

}  // namespace mng_roulette
