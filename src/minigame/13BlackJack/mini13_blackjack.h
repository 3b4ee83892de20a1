// The blackjack table (action id 263): a thin shell around the table manager, which it creates with itself
// and destroys with itself.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"

class CActionMini13BlackJack final : public CActionMinigame {
public:
    CActionMini13BlackJack(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini13BlackJack() override;

    int32_t QueryPauseMode() override;
    void OnFirstFrame() override;
    void PostUpdate() override;
    void Draw() override;
    uint32_t Query(uint32_t* out) override;
    void CreateDrawNode() override;
};
