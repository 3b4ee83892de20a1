// The first-load action (id 95), which runs the boot load. Minimal for now: ending the load puts the file
// manager back to its normal budget.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/action/action_root.h"
#include "src/file/file_manager.h"

class CActionFirstLoad final : public CActionBase {
public:
    using CActionBase::CActionBase;
    // Ends the boot load: the file manager gets 33 ms, its normal step count and loading mode off.
    static void FinishLoading(CActionFirstLoad* action) {
        if (action != nullptr) action->m_finished = true;
        if (g_pFileManager != nullptr) {
            g_pFileManager->m_frameBudgetMs = kFileManagerNormalBudgetMs;
            g_pFileManager->m_stepsPerFrame = kFileManagerNormalSteps;
            g_pFileManager->m_loadingMode = 0;
        }
    }
    bool m_finished = false;
};
