/*
 * Destroys a massage manager left from before, creates a new one and has it select its course,
 * then destroys the manager along with the shell, so one play's state does not reach the next.
 */
#include "src/minigame/03Massage/mini03_massage.h"

#include "src/action/action_manager.h"
#include "src/minigame/03Massage/mssg_manager.h"

CActionMini03Massage::CActionMini03Massage(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    if (CActionBase* leftover = GetActionById(kActionIdMssgMan)) leftover->DestroyNow();
    CreateAction(kActionIdMssgMan, nullptr);
    if (CActionMssgMan* manager = GetMssgManager()) manager->SelectCourse();
}

CActionMini03Massage::~CActionMini03Massage() {
    if (CActionBase* manager = GetActionById(kActionIdMssgMan)) manager->DestroyNow();
}
