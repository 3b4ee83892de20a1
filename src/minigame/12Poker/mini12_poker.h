// The poker minigame action (id 262): it owns the poker game object for the whole visit.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"

class CActionMini12Poker final : public CActionMinigame {
public:
    CActionMini12Poker(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini12Poker() override;

    int32_t QueryPauseMode() override;
    void OnFirstFrame() override;
    void PostUpdate() override;
    void Draw() override;
    uint32_t Query(uint32_t* out) override;
    void CreateDrawNode() override;
};
