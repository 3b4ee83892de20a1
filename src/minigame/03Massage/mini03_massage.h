// The massage minigame (action 253): a thin shell owning the massage manager (action 177).
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"

constexpr int32_t kMini03MassageActionId = 253;

class CActionMini03Massage final : public CActionMinigame {
public:
    CActionMini03Massage(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini03Massage() override;
};
