#include "src/action/action_root.h"

#include "src/action/action_manager.h"
#include "src/file/file_manager.h"
#include "src/hact/hact_manager.h"

CActionRoot::CActionRoot(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // Boot mode: keep stepping the head request while its input is pending, with a doubled budget
    // and no step limit; the boot load restores the normal values when it ends.
    if (g_pFileManager != nullptr) {
        g_pFileManager->m_loadingMode = 1;
        g_pFileManager->m_frameBudgetMs = kFileManagerBootBudgetMs;
        g_pFileManager->m_stepsPerFrame = kFileManagerNoStepLimit;
    }
    if (s_startBootLoad) CreateAction(kFirstLoadActionId, this);
}

CActionRoot::~CActionRoot() {
    if (CActionBase* firstLoad = GetActionById(kFirstLoadActionId)) firstLoad->DestroyNow();
}

void CActionRoot::Update() {
    // A requested heat-action state is entered before any other action updates.
    if (auto* hact = dynamic_cast<CActionHActManager*>(GetActionById(kHActManagerActionId))) hact->ApplyStateChange();
}

void CActionRoot::CreateDrawNode() {}
