// The game data record's loadout part: six equipment entries per protagonist, the battle style, the
// inventory lists and the item table's columns that the loadout helpers read. Minimal for now: plain
// in-memory tables that the owner (or a test) fills.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/mission/mission_flags.h"
#include "src/save_data/achievements.h"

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
    // The per-record byte counters of the game data and the index of the current record. Minimal for now:
    // the heat-action manager raises the current record's counter when a battle finishes during a heat action.
    static constexpr int32_t kCounterRecords = 64;
    int32_t m_recordIndex = 0;
    uint8_t m_recordCounters[kCounterRecords] = {};
    // Passers-by knocked down (stops at 100). Minimal for now: kept here until the game data's record exists.
    int32_t m_passerbyKnockDowns = 0;
    // Bowling games played (stops at 999). Minimal for now: kept here until the game data's record exists.
    int32_t m_bowlingGamesPlayed = 0;
    // Bowling best totals of a 3-frame and a 10-frame game, and whether the first practice throw was given.
    int32_t m_bowlingBest3 = 0;
    int32_t m_bowlingBest10 = 0;
    uint8_t m_bowlingFirstPractice = 0;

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

// Counts one passer-by knocked down in the game data; the count stops at 100, and the step from 99 to 100
// unlocks achievement 40. Nothing without game data.
inline void CountPasserbyKnockDown() {
    CGameData* data = GetGameData();
    if (data == nullptr || data->m_passerbyKnockDowns >= 100) return;
    if (++data->m_passerbyKnockDowns == 100) UnlockTrophy(40);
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

