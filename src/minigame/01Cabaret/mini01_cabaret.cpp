#include "src/minigame/01Cabaret/mini01_cabaret.h"

#include "src/action/action_manager.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/msg/scenario_state.h"

CActionMini01Cabaret::CActionMini01Cabaret(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    CScenarioState::SetNamedFlag(kClubFlagVisit, 1);
    // Under the root, not under this action: the generic teardown of this action's children never reaches it.
    CreateAction(kCabaretManagerActionId, GetActionById(0));
}

CActionMini01Cabaret::~CActionMini01Cabaret() {
    CScenarioState::SetNamedFlag(kClubFlagVisit, 0);
    if (CActionBase* manager = GetActionById(kCabaretManagerActionId)) manager->DestroyNow();
}

bool CActionMini01Cabaret::IsReady() {
    CActCabaretManager* manager = GetCabaretManager();
    return manager != nullptr && manager->IsReady();
}
