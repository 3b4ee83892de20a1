// The money granted for clearing the story, by difficulty (the change count halves difficulty 1's).
#pragma once

#include <cstdint>

#include "src/save_data/game_records.h"
#include "src/save_data/save_data.h"

// Adds the clear bonus to the current protagonist's money, unannounced; the item id only names the icon.
inline void GrantClearBonus(uint32_t /*itemId*/) {
    if (g_pSaveData == nullptr) return;
    const int32_t amount = GetClearReward(g_pSaveData->GetDifficulty(), g_pSaveData->GetLoweredRetries());
    if (amount > 0) g_pSaveData->AddCounter(0, amount, 0x80000000u, 0, 4);
}
// Every reward of the result screen is offered.
inline int32_t ResultRewardOfferAlways(uint32_t /*itemId*/) { return 1; }
