// The current protagonist's equipment slots as the heat-action weapons use them: each slot's stored
// durability (0 to 10000; 0xFFFF unbreakable), kept in the save data's equipment entries so that the
// weapon itself and the heat action wear one value, and the protagonist's point total (the experience of
// the protagonist record, kept in a plain store by tools and tests without save data).
#pragma once

#include <cstdint>

#include "src/save_data/game_data.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"

constexpr int32_t kEquipmentSlots = kLoadoutEquipSlots;
constexpr int32_t kEquipmentSlotNone = 7;
constexpr uint16_t kEquipmentUnbreakable = 0xFFFF;
constexpr int32_t kEquipmentDurabilityMax = 10000;

inline int64_t g_protagonistPoints = 0;

// The stored durability of a slot of the current protagonist (0 outside the slots or without game data).
inline uint16_t GetEquipmentDurability(int32_t slot) {
    const InventoryEntry* e = GetProtagonistEquipEntry(slot, 4);
    return e != nullptr ? e->durability : 0;
}
// Changes a slot's stored durability by amount, kept within 0 to 10000; an unbreakable slot is left alone,
// and so is an empty one (empty slots share one entry).
inline void ChangeEquipmentDurability(int32_t slot, int32_t amount) {
    InventoryEntry* e = GetProtagonistEquipEntry(slot, 4);
    if (e == nullptr || e->item == 0 || e->durability == kEquipmentUnbreakable) return;
    int32_t v = int32_t(e->durability) + amount;
    if (v < 0) v = 0;
    if (v > kEquipmentDurabilityMax) v = kEquipmentDurabilityMax;
    e->durability = uint16_t(v);
}
// Adds to the current protagonist's point total (the record refuses it while the story blocks points).
inline void AddProtagonistPoints(int32_t points) {
    CProtagonistRecord* r = g_pSaveData != nullptr ? g_pSaveData->GetProtagonistRecord(kProtagonistCurrent) : nullptr;
    if (r == nullptr) {
        g_protagonistPoints += points;
        return;
    }
    if (points > 0) r->AddPoints(uint32_t(points));
}
