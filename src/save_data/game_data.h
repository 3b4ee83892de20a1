// The loadout's view of the save data's equipment: the bag entry each equipment slot of a protagonist
// points at, and the inventory lists the loadout menus read and swap. Without save data there is no
// equipment: every lookup answers null and every change is dropped.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/mission/mission_flags.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"

constexpr int32_t kLoadoutEquipSlots = 6;

// Counts one passer-by knocked down in the game data (the completion record's collision tally): the count
// stops at 100, and the step from 99 to 100 unlocks achievement 40. Nothing without save data.
inline void CountPasserbyKnockDown() {
    if (g_pSaveData != nullptr) g_pSaveData->CountPlayerCollision();
}

// The bag entry of equipment slot 0-5 of a protagonist (0-3, 4 the one being played), or null.
inline InventoryEntry* GetProtagonistEquipEntry(int32_t slot, int32_t protagonist) {
    return GetProtagonistEquipEntry(g_pSaveData, slot, protagonist);
}

// Entry `slot` of inventory list `list` (0 bag, 1 equipment, 2 storage, 3 item kinds) of the protagonist
// being played; `ignoreMode` is passed on to the save data. Null outside the list.
inline InventoryEntry* GetLoadoutInventorySlot(int32_t list, int32_t slot, int32_t ignoreMode) {
    if (g_pSaveData == nullptr || slot < 0) return nullptr;
    return g_pSaveData->GetInventoryEntry(list, uint32_t(slot), ignoreMode, 4);
}

// Points equipment slot `slot` (list 1) of the protagonist being played at a bag entry. Only the
// equipment list refers to entries (the others hold them), so other lists are left alone, as is an entry
// outside the bag. The hand models are not reloaded: the menus swap slots only for a moment to compare
// stats and put them back at once.
inline void SetLoadoutInventorySlot(int32_t list, int32_t slot, const InventoryEntry* entry) {
    CSaveData* data = g_pSaveData;
    if (data == nullptr || list != kInventoryEquip || slot < 0 || slot >= kLoadoutEquipSlots || entry == nullptr ||
        entry < data->Bag(0) || entry > data->Bag(game_data::kEmptySlotEntry))
        return;
    const int32_t p = GetCurrentProtagonist();
    if (p < 0 || p > 3) return;
    data->WriteS32(game_data::kInventoryAt + game_data::kEquipSlotsAt + 4 * uint32_t(slot + 6 * p),
                   int32_t(entry - data->Bag(0)));
}
