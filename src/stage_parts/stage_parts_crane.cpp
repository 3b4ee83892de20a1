#include "src/stage_parts/stage_parts_crane.h"

#include "src/action/action_base.h"
#include "src/action/action_manager.h"

CStagePartsKlimbo::CStagePartsKlimbo() {
    // Without the action manager there is nobody to own the game (and nobody to end it).
    if (g_pActionManager == nullptr) return;
    m_action.reset(dynamic_cast<CActionMini14Klimbo*>(
        CreateAction(kCraneGameActionId, g_pActionManager->GetById(kCraneGameParentId))));
}

CStagePartsKlimbo::~CStagePartsKlimbo() {
    // Only the game this part made, while it still lives: another part's game (or one made after this one
    // ended) is left alone.
    if (CActionMini14Klimbo* game = m_action.get()) {
        m_action.reset(nullptr);
        game->DestroyNow();
    }
}
