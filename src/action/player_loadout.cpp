#include "src/action/player_loadout.h"

#include <algorithm>

#include "src/fighter/fighter.h"
#include "src/item_inventory.h"
#include "src/save_data/game_data.h"
#include "src/save_data/save_data.h"

namespace {

EquipEntry* Current(int32_t slot) { return GetProtagonistEquipEntry(slot, 4); }
bool IsAccessorySlot(int32_t slot) { return slot >= 3 && slot <= 5; }
bool IsWeaponSlot(int32_t slot) { return slot >= 0 && slot <= 2; }

bool IsCurrentStyleSlot(int32_t slot) { return StyleWeaponSlot(GetPlayerBattleStyle()) == slot; }

void RemovePart(int32_t slot) {
    Fighter* fighter = GetPlayerFighter();
    const EquipEntry* e = Current(slot);
    if (fighter != nullptr && e != nullptr && e->item != 0) fighter->AttachItem(e->item, 0);
}

}  // namespace

int32_t StyleWeaponSlot(uint32_t style) {
    switch (style) {
        case kStyleSlot0: return 0;
        case kStyleSlot1: return 1;
        case kStyleSlot2: return 2;
        default: return -1;
    }
}

int32_t AddEquipCounter(int32_t slot, int32_t delta) {
    EquipEntry* e = Current(slot);
    if (e == nullptr) return 0;
    if (e->counter < 0xFFFE) e->counter = uint16_t(std::clamp(int32_t(e->counter) + delta, 0, 10000));
    return e->counter;
}

int32_t AddEquipDurability(int32_t slot, int32_t delta) {
    EquipEntry* e = Current(slot);
    if (e == nullptr) return 0;
    if (e->durability == 0xFFFF) return 0xFFFF;
    e->durability = uint16_t(std::clamp(int32_t(e->durability) + delta, 0, 10000));
    return e->durability;
}

int32_t CanSelectBattleStyle(uint32_t style) {
    CGameData* data = GetGameData();
    if (data == nullptr || (data->m_blockedStyles & style) != 0) return 0;
    const EquipEntry* weapon = GetStyleWeaponEntry(style, 4);
    if (weapon != nullptr && weapon->durability == 0) return 0;
    return data->CanSelectStyle(style) ? 1 : 0;
}

EquipEntry* GetPlayerEquipEntry(int32_t slot, int32_t protagonist) { return GetProtagonistEquipEntry(slot, protagonist); }

int32_t GetEquipCounter(int32_t slot) {
    const EquipEntry* e = Current(slot);
    return e != nullptr ? e->counter : 0;
}

const char* GetEquipItemName(int32_t slot) {
    const EquipEntry* e = Current(slot);
    const char* name = e != nullptr && e->item != 0 ? GetItemText(kItemColWeaponRecord, e->item) : nullptr;
    return name != nullptr ? name : "";
}

int32_t GetEquipDurability(int32_t slot) {
    const EquipEntry* e = Current(slot);
    return e != nullptr ? e->durability : 0;
}

uint32_t GetPlayerBattleStyle() {
    CGameData* data = GetGameData();
    return data != nullptr ? data->m_battleStyle : 0;
}

int32_t FindEquipSlotOfEntry(const EquipEntry* entry) {
    for (int32_t slot = 0; slot < 6; ++slot)
        if (entry != nullptr && Current(slot) == entry) return slot;
    return kEquipSlotNone;
}

EquipEntry* GetStyleWeaponEntry(uint32_t style, int32_t protagonist) {
    const int32_t slot = StyleWeaponSlot(style);
    return slot >= 0 ? GetProtagonistEquipEntry(slot, protagonist) : nullptr;
}

EquipEntry* GetEquipStoreEntry(int32_t slot) {
    // The protagonist's item store counts six slots per earlier protagonist.
    if (slot < 0 || slot >= 6) return nullptr;
    return GetLoadoutInventorySlot(0, GetCurrentProtagonist() * 6 + slot, 0);
}

int32_t GetEquipSlotValue(int32_t slot) {
    const EquipEntry* e = Current(slot);
    if (e == nullptr) return 0;
    if (IsWeaponSlot(slot)) return GetItemName28Value(e->item);
    if (IsAccessorySlot(slot)) return GetItemStat(e->item, 0);
    return 0;
}

int32_t IsStyleWeaponPresent(uint32_t style) {
    if (StyleWeaponSlot(style) < 0) return 1;
    const EquipEntry* e = GetStyleWeaponEntry(style, 4);
    return e == nullptr || e->item != 0 ? 1 : 0;
}

int32_t IsItemRecordEquipped(const EquipEntry* record) {
    if (record == nullptr || record->item == 0) return 0;
    for (int32_t slot = 0; slot < 6; ++slot) {
        const EquipEntry* e = Current(slot);
        if (e != nullptr && (e == record || e->item == record->item)) return 1;
    }
    return 0;
}

int32_t IsEquipSlotFilled(int32_t slot) {
    const EquipEntry* e = Current(slot);
    return e == nullptr || e->item != 0 ? 1 : 0;
}

int32_t IsPlayerItemEquipped(uint16_t item) {
    if (item == 0) return 0;
    for (int32_t slot = 0; slot < 6; ++slot) {
        const EquipEntry* e = Current(slot);
        if (e != nullptr && e->item == item) return 1;
    }
    return 0;
}

int32_t MatchEquippedItems(int32_t count, const uint16_t* items, int32_t* out) {
    CGameData* data = GetGameData();
    return data != nullptr ? data->MatchItems(count, items, out) : 0;
}

int32_t IsEquipSlotOwn(int32_t slot) {
    CGameData* data = GetGameData();
    if (data == nullptr || slot < 0 || slot >= 6) return 1;
    return (data->m_redirectedSlots & (1 << slot)) ? 0 : 1;
}

EquipEntry* SetEquipCounter(int32_t slot, int32_t value) {
    EquipEntry* e = Current(slot);
    if (e != nullptr && e->counter < 0xFFFE) e->counter = uint16_t(value);
    return e;
}

EquipEntry* SetEquipDurability(int32_t slot, int32_t value) {
    EquipEntry* e = Current(slot);
    if (e != nullptr && e->durability != 0xFFFF) e->durability = uint16_t(value);
    return e;
}

void SetPlayerBattleStyle(uint32_t style) {
    if (CanSelectBattleStyle(style) == 0) return;
    const uint32_t old = GetPlayerBattleStyle();
    if (Fighter* fighter = GetPlayerFighter()) {
        const EquipEntry* was = GetStyleWeaponEntry(old, 4);
        const EquipEntry* now = GetStyleWeaponEntry(style, 4);
        if (was != nullptr && was->item != 0) fighter->AttachItem(was->item, 0);
        if (now != nullptr && now->item != 0) fighter->AttachItem(now->item, 1);
    }
    GetGameData()->ApplyStyle(style);
}

int32_t GetWeaponSlotStat(int32_t list, int32_t slot) {
    const EquipEntry* e = GetLoadoutInventorySlot(list, slot, 0);
    return e != nullptr && e->item != 0 ? GetItemName28Value(e->item) : kLoadoutUnusable;
}

int32_t GetSlotZeroStat(int32_t list, int32_t slot) {
    const EquipEntry* e = GetLoadoutInventorySlot(list, slot, 0);
    return e != nullptr && e->item != 0 ? 0 : kLoadoutUnusable;
}

int32_t GetSlotConstStat(int32_t list, int32_t slot) {
    const EquipEntry* e = GetLoadoutInventorySlot(list, slot, 0);
    return e != nullptr && e->item != 0 ? 3 : kLoadoutUnusable;
}

int32_t GetLoadoutStat(int32_t stat) {
    if (stat >= 0 && stat <= 2) return GetWeaponSlotStat(1, stat);
    if (stat >= 3 && stat <= 6) {
        CGameData* data = GetGameData();
        return data != nullptr ? data->StyleValue(stat - 2) : 0;
    }
    if (stat >= 7 && stat <= 9) return GetSlotConstStat(1, stat - 7);
    if (stat >= 10 && stat <= 12) return GetSlotZeroStat(1, stat - 10);
    return 0;
}

int32_t PreviewLoadoutStat(int32_t stat, int32_t slotA, int32_t slotB, EquipEntry* entryA, EquipEntry* entryB) {
    if (entryA == nullptr && entryB == nullptr) return kLoadoutUnusable;
    EquipEntry* oldA = GetLoadoutInventorySlot(1, slotA, 0);
    EquipEntry* oldB = GetLoadoutInventorySlot(1, slotB, 0);
    if (entryA != nullptr) SetLoadoutInventorySlot(1, slotA, entryA);
    if (entryB != nullptr) SetLoadoutInventorySlot(1, slotB, entryB);
    const int32_t value = GetLoadoutStat(stat);
    SetLoadoutInventorySlot(1, slotA, oldA);
    SetLoadoutInventorySlot(1, slotB, oldB);
    return value;
}

int32_t EquipPlayerItem(int32_t slot, const EquipEntry* entry, int32_t flag) {
    CGameData* data = GetGameData();
    if (data == nullptr) return 0;
    Fighter* fighter = GetPlayerFighter();
    if (IsAccessorySlot(slot) && fighter != nullptr) {
        RemovePart(slot);
        if (entry != nullptr && entry->item != 0) fighter->AttachItem(entry->item, 1);
    } else if (IsWeaponSlot(slot) && IsCurrentStyleSlot(slot) && fighter != nullptr) {
        // The current style's weapon changes on the model too: the old part goes, the new one comes.
        RemovePart(slot);
        if (entry != nullptr && entry->item != 0) fighter->AttachItem(entry->item, 1);
    }
    return data->StoreEquip(slot, entry, flag);
}

void UnequipPlayerItem(int32_t slot, int32_t flag) {
    if (slot < 0 || slot >= 6) return;
    // The saved equipment slot goes back to the empty entry.
    if (g_pSaveData != nullptr) g_pSaveData->ClearEquipSlot(slot, 4);
    CGameData* data = GetGameData();
    if (data == nullptr) return;
    if (IsAccessorySlot(slot) || IsCurrentStyleSlot(slot)) RemovePart(slot);
    data->StoreEquip(slot, nullptr, flag);
}

void UnequipEntry(const EquipEntry* entry) {
    const int32_t slot = FindEquipSlotOfEntry(entry);
    if (slot == kEquipSlotNone) return;
    UnequipPlayerItem(slot, 0);
}
