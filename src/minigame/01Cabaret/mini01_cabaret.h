// The club hostess game's minigame action (action 251): brackets one club visit. It raises the story flag that
// says a visit is running, creates the club-visit manager under the root action, reports the manager's
// readiness and tears it down at once when the visit ends.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"

constexpr int32_t kMini01CabaretActionId = 251;

class CActionMini01Cabaret final : public CActionMinigame {
public:
    CActionMini01Cabaret(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini01Cabaret() override;

    // The manager's readiness; false while the manager does not exist.
    bool IsReady() override;
};
