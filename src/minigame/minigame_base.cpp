/*
 * Ending a minigame puts both pause front ends back in mode 1, and an id scan finds the running
 * game.
 */
#include "src/minigame/minigame_base.h"

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"

CActionMinigame::~CActionMinigame() {
    if (auto* select = dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId))) {
        select->m_menuKind = 1;
        select->m_menuFlag = 1;
        select->SetMode(1, 0);
    }
    if (auto* pause = dynamic_cast<CActionPauseMan*>(GetActionById(kPauseManagerId))) {
        pause->m_pauseAllowed = 1;
        pause->SetMode(1, 0);
    }
}

CActionMinigame* FindRunningMinigame() {
    // The lowest live id ends the scan; if it is no CActionMinigame, the answer is null.
    for (int32_t id = kFirstMinigameActionId; id <= kLastMinigameActionId; ++id)
        if (CActionBase* action = GetActionById(id)) return dynamic_cast<CActionMinigame*>(action);
    return nullptr;
}
