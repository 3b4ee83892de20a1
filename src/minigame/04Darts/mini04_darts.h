// The darts minigame (action id 254): a thin shell that, once the motion archive darts needs is idle, makes
// the darts manager that owns everything else for the visit.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"

namespace MGDarts {
class DartsManager;
}

constexpr int32_t kMini04DartsActionId = 254;

class CActionMini04Darts : public CActionMinigame {
public:
    CActionMini04Darts(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini04Darts() override;

    int32_t GetKind() override;
    void PostUpdate() override;
    void Draw() override;
    void CreateDrawNode() override;
    bool IsReady() override;

    // The current sequence's answers (0 or false without a manager or sequence).
    bool HidesLetterbox() const;
    int32_t IsPauseRestricted() const;
    bool IsInScoreDetail() const;

    // The letterbox state the frame reads: non-zero while the current sequence hides the bars.
    int32_t GetState() const { return m_state; }
    int32_t m_state = 0;

    MGDarts::DartsManager* GetManager() const { return m_manager; }

private:
    MGDarts::DartsManager* m_manager = nullptr;
};
