// What the club's presentation files share: the actor roles, the entity and scene lookups and whether the
// screen fade is still moving.
#pragma once

#include <cstdint>

#include "src/action/screen_fade.h"
#include "src/entity/entity.h"
#include "src/entity/entity_registry.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"

namespace club_presentation_shared {

inline constexpr int32_t kPresRoleHostess = 1, kPresRoleWaiter = 2, kPresRoleHelp = 3;

inline Entity* PresEntity(int32_t id) {
    return id != 0 && g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(id)) : nullptr;
}

inline const CabaretSceneSetting* PresScene(const CActCabaretManager& m) { return m.param.Scene(m.currentScene); }

inline bool PresFadeRunning() { return g_ScreenFade.mode != 0 && g_ScreenFade.alpha != g_ScreenFade.target; }

}  // namespace club_presentation_shared
