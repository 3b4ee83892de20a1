// The loadout helpers' view of the equipment: six entries per protagonist, the battle style, the inventory
// lists they swap and the item table's columns they read. Minimal for now (the loadout helpers and the
// chase fighter still read these in-memory tables that their owner fills, not the save data's equipment).
#pragma once

#include <cstdint>
#include <cstring>

#include "src/mission/mission_flags.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"

// One equipment entry: item id (0 empty), durability (0xFFFF never changes), counter (0xFFFE and above
// never change), a fourth word.
struct EquipEntry {
    uint16_t item = 0;
    uint16_t durability = 0;
    uint16_t counter = 0;
    uint16_t word3 = 0;
};

class CGameData {
public:
    static constexpr int32_t kProtagonists = 4;
    static constexpr int32_t kEquipSlots = 6;
    static constexpr int32_t kInventoryLists = 4;
    static constexpr int32_t kInventorySlots = 64;

    EquipEntry m_equip[kProtagonists][kEquipSlots];
    uint32_t m_battleStyle = 0x4000;
    int32_t m_styleValues[4] = {};
    uint32_t m_blockedStyles = 0;  // style bits the current game mode blocks
    EquipEntry* m_inventory[kInventoryLists][kInventorySlots] = {};
    int32_t m_redirectedSlots = 0;  // bit per slot the current game mode redirects to a fixed entry
    // The entry of a slot of a protagonist (4 = the current one), or null.
    EquipEntry* GetEquipEntry(int32_t slot, int32_t protagonist) {
        if (protagonist == 4) protagonist = GetCurrentProtagonist();
        if (slot < 0 || slot >= kEquipSlots || protagonist < 0 || protagonist >= kProtagonists) return nullptr;
        return &m_equip[protagonist][slot];
    }
    int32_t StoreEquip(int32_t slot, const EquipEntry* entry, int32_t /*flag*/) {
        EquipEntry* e = GetEquipEntry(slot, 4);
        if (e == nullptr) return 0;
        *e = entry != nullptr ? *entry : EquipEntry{};
        return 1;
    }
    bool CanSelectStyle(uint32_t /*style*/) const { return true; }
    void ApplyStyle(uint32_t style) { m_battleStyle = style; }
    int32_t StyleValue(int32_t index) const { return index >= 1 && index <= 4 ? m_styleValues[index - 1] : 0; }
    int32_t MatchItems(int32_t count, const uint16_t* items, int32_t* out) {
        int32_t matched = 0;
        for (int32_t i = 0; i < count; ++i) {
            out[i] = -1;
            for (int32_t s = 0; s < kEquipSlots; ++s) {
                const EquipEntry* e = GetEquipEntry(s, 4);
                if (e != nullptr && items[i] != 0 && e->item == items[i]) {
                    out[i] = s;
                    ++matched;
                    break;
                }
            }
        }
        return matched;
    }
};

inline CGameData*& GameDataSlot() {
    static CGameData* data = nullptr;
    return data;
}
inline CGameData* GetGameData() { return GameDataSlot(); }

// Counts one passer-by knocked down in the game data (the completion record's collision tally): the count
// stops at 100, and the step from 99 to 100 unlocks achievement 40. Nothing without save data.
inline void CountPasserbyKnockDown() {
    if (g_pSaveData != nullptr) g_pSaveData->CountPlayerCollision();
}

inline EquipEntry* GetProtagonistEquipEntry(int32_t slot, int32_t protagonist) {
    CGameData* data = GetGameData();
    return data != nullptr ? data->GetEquipEntry(slot, protagonist) : nullptr;
}

// The loadout's own view of the inventory lists (list 1: the equipment the stat preview swaps).
inline EquipEntry* GetLoadoutInventorySlot(int32_t list, int32_t slot, int32_t /*variant*/) {
    CGameData* data = GetGameData();
    if (data == nullptr || list < 0 || list >= CGameData::kInventoryLists || slot < 0 ||
        slot >= CGameData::kInventorySlots)
        return nullptr;
    return data->m_inventory[list][slot];
}

inline void SetLoadoutInventorySlot(int32_t list, int32_t slot, EquipEntry* entry) {
    CGameData* data = GetGameData();
    if (data == nullptr || list < 0 || list >= CGameData::kInventoryLists || slot < 0 ||
        slot >= CGameData::kInventorySlots)
        return;
    data->m_inventory[list][slot] = entry;
}

