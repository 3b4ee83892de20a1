// The batting centre (action id 269) as the shop windows see it: its layout indicator, reset when a shop
// window opens its list. Minimal for now (batting centre and table tennis): the reset is counted.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"

constexpr int32_t kBattingCenterActionId = 269;

class CActionMini18BattingCenter final : public CActionMinigame {
public:
    using CActionMinigame::CActionMinigame;
    void ResetLayoutIndicator() { ++m_indicatorResets; }

    int32_t m_indicatorResets = 0;
};
