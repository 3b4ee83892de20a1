// The show-pub manager (action 121): runs the pub's stage shows and locks the music manager around them.
// Minimal for now: only the show-running word the sound managers read.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kShowPubManagerActionId = 121;

class CActionShowPubManager : public CActionBase {
public:
    using CActionBase::CActionBase;
    // Non-zero while a show plays.
    int32_t m_showRunning = 0;
};

// A show is running: the show-pub manager exists and its running word is set.
inline bool IsShowPubShowRunning() {
    auto* manager = dynamic_cast<CActionShowPubManager*>(GetActionById(kShowPubManagerActionId));
    return manager != nullptr && manager->m_showRunning != 0;
}
