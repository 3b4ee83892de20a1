#include "tests/e2e/minigame_fields.h"

#include "src/action/action_manager.h"
#include "src/action/action_encount_preload.h"
#include "src/minigame/08Tintiro/mini08_tintiro.h"
#include "src/minigame/08Tintiro/tintiro_manager.h"
#include "src/minigame/08Tintiro/tintiro_records.h"
#include "src/minigame/minigame_base.h"
#include "src/save_data/save_data.h"

namespace e2e {

void PutMinigameFields(const std::function<void(const char*, int64_t)>& put) {
    constexpr int32_t kMoneyCounter = 1;
    CActionMinigame* game = FindRunningMinigame();
    put("minigame.action", game != nullptr ? game->GetId() : -1);
    put("minigame.ready", game != nullptr && game->IsReady() ? 1 : 0);
    put("scene.preload", GetActionById(kEncountPreloadActionId) != nullptr ? 1 : 0);
    if (g_pSaveData != nullptr) {
        put("money", g_pSaveData->GetCounter(kMoneyCounter));
        put("tintiro.plays", TintiroPlayCount());
    }
    if (auto* tintiro = dynamic_cast<CActionMini08Tintiro*>(GetActionById(kTintiroActionId)); tintiro != nullptr && tintiro->manager != nullptr)
        put("tintiro.state", tintiro->manager->state);
}

}  // namespace e2e
