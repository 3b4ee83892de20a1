#include "src/stage_parts/stage_parts_crane.h"

#include "src/action/action_base.h"
#include "src/action/action_manager.h"

CStagePartsKlimbo::CStagePartsKlimbo() {
    // Without the action manager there is nobody to own the game (and nobody to end it).
    if (g_pActionManager == nullptr) return;
    m_action = CreateAction(kCraneGameActionId, g_pActionManager->GetById(kCraneGameParentId));
}

CStagePartsKlimbo::~CStagePartsKlimbo() {
    // Another crane game may be live by now (this one ended and another part made its own): only the
    // action this part made, while it is still the live one, is destroyed.
    if (g_pActionManager != nullptr && m_action != nullptr && g_pActionManager->GetById(kCraneGameActionId) == m_action)
        m_action->DestroyNow();
    m_action = nullptr;
}
