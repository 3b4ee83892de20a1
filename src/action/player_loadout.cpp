#include "src/action/player_loadout.h"

#include "src/fighter/fighter.h"
#include "src/item_inventory.h"
#include "src/save_data/game_data.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"

namespace {

InventoryEntry* Current(int32_t slot) { return GetProtagonistEquipEntry(slot, 4); }
// The entry a change of a slot may write: empty slots share the save data's one empty-slot entry, so an
// empty slot's counter or durability is never written (it would show in every empty slot).
InventoryEntry* Writable(int32_t slot) {
    InventoryEntry* e = Current(slot);
    return e != nullptr && e->item != 0 ? e : nullptr;
}
bool IsAccessorySlot(int32_t slot) { return slot >= 3 && slot <= 5; }
bool IsWeaponSlot(int32_t slot) { return slot >= 0 && slot <= 2; }

bool IsCurrentStyleSlot(int32_t slot) { return StyleWeaponSlot(GetPlayerBattleStyle()) == slot; }

void RemovePart(int32_t slot) {
    Fighter* fighter = GetPlayerFighter();
    const InventoryEntry* e = Current(slot);
    if (fighter != nullptr && e != nullptr && e->item != 0) fighter->AttachItem(e->item, 0);
}

bool IsBagEntry(CSaveData* data, const InventoryEntry* entry) {
    return entry >= data->Bag(0) && entry <= data->Bag(game_data::kEmptySlotEntry);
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
    if (Writable(slot) != nullptr) return g_pSaveData->AddEquipValue(slot, delta);
    const InventoryEntry* e = Current(slot);
    return e != nullptr ? e->value : 0;
}

int32_t AddEquipDurability(int32_t slot, int32_t delta) {
    if (Writable(slot) != nullptr) return g_pSaveData->AddEquipDurability(slot, delta);
    const InventoryEntry* e = Current(slot);
    return e != nullptr ? e->durability : 0;
}

int32_t CanSelectBattleStyle(uint32_t style) {
    // The save data refuses a style whose weapon is broken and any the scenario's weapon restrictions block.
    return g_pSaveData != nullptr && g_pSaveData->CanSwitchHeld(int32_t(style)) ? 1 : 0;
}

InventoryEntry* GetPlayerEquipEntry(int32_t slot, int32_t protagonist) {
    return GetProtagonistEquipEntry(slot, protagonist);
}

int32_t GetEquipCounter(int32_t slot) {
    const InventoryEntry* e = Current(slot);
    return e != nullptr ? e->value : 0;
}

const char* GetEquipItemName(int32_t slot) {
    const InventoryEntry* e = Current(slot);
    const char* name = e != nullptr && e->item != 0 ? GetItemText(kItemColWeaponRecord, e->item) : nullptr;
    return name != nullptr ? name : "";
}

int32_t GetEquipDurability(int32_t slot) {
    const InventoryEntry* e = Current(slot);
    return e != nullptr ? e->durability : 0;
}

uint32_t GetPlayerBattleStyle() { return g_pSaveData != nullptr ? uint32_t(g_pSaveData->GetHeldMask()) : 0; }

int32_t FindEquipSlotOfEntry(const InventoryEntry* entry) {
    for (int32_t slot = 0; slot < kLoadoutEquipSlots; ++slot)
        if (entry != nullptr && Current(slot) == entry) return slot;
    return kEquipSlotNone;
}

InventoryEntry* GetStyleWeaponEntry(uint32_t style, int32_t protagonist) {
    const int32_t slot = StyleWeaponSlot(style);
    return slot >= 0 ? GetProtagonistEquipEntry(slot, protagonist) : nullptr;
}

InventoryEntry* GetEquipStoreEntry(int32_t slot) {
    // The stored record of the slot in the equipment table (six slots per protagonist), whatever the mode.
    if (slot < 0 || slot >= kLoadoutEquipSlots) return nullptr;
    return GetLoadoutInventorySlot(kInventoryEquip, slot, 1);
}

int32_t GetEquipSlotValue(int32_t slot) {
    const InventoryEntry* e = Current(slot);
    if (e == nullptr) return 0;
    if (IsWeaponSlot(slot)) return GetItemName28Value(e->item);
    if (IsAccessorySlot(slot)) return GetItemStat(e->item, 0);
    return 0;
}

int32_t IsStyleWeaponPresent(uint32_t style) {
    if (StyleWeaponSlot(style) < 0) return 1;
    const InventoryEntry* e = GetStyleWeaponEntry(style, 4);
    return e == nullptr || e->item != 0 ? 1 : 0;
}

int32_t IsItemRecordEquipped(const InventoryEntry* record) {
    // Another record of the same item in the bag is not the worn one.
    if (record == nullptr) return 0;
    for (int32_t slot = 0; slot < kLoadoutEquipSlots; ++slot) {
        if (Current(slot) == record) return 1;
    }
    return 0;
}

int32_t IsEquipSlotFilled(int32_t slot) {
    const InventoryEntry* e = Current(slot);
    return e == nullptr || e->item != 0 ? 1 : 0;
}

int32_t IsPlayerItemEquipped(uint16_t item) {
    return item != 0 && g_pSaveData != nullptr && g_pSaveData->IsItemEquipped(item) ? 1 : 0;
}

int32_t MatchEquippedItems(int32_t count, const uint16_t* items, int32_t* out) {
    if (g_pSaveData == nullptr || items == nullptr || out == nullptr) return 0;
    int32_t matched = 0;
    for (int32_t i = 0; i < count; ++i)
        if (g_pSaveData->IsItemEquipped(items[i])) {
            out[i] = 1;
            ++matched;
        }
    return matched;
}

int32_t IsEquipSlotOwn(int32_t slot) {
    if (g_pSaveData == nullptr || slot < 0 || slot >= kLoadoutEquipSlots) return 1;
    return g_pSaveData->IsEquipSlotUnmapped(slot) ? 1 : 0;
}

InventoryEntry* SetEquipCounter(int32_t slot, int32_t value) {
    if (Writable(slot) != nullptr) g_pSaveData->SetEquipValue(slot, value);
    return Current(slot);
}

InventoryEntry* SetEquipDurability(int32_t slot, int32_t value) {
    if (Writable(slot) != nullptr) g_pSaveData->SetEquipDurability(slot, value);
    return Current(slot);
}

namespace player_loadout_style {
// The model parts of the old style's weapon go and the new one's come.
void SwapStyleParts(uint32_t old, uint32_t style) {
    if (Fighter* fighter = GetPlayerFighter()) {
        const InventoryEntry* was = GetStyleWeaponEntry(old, 4);
        const InventoryEntry* now = GetStyleWeaponEntry(style, 4);
        if (was != nullptr && was->item != 0) fighter->AttachItem(was->item, 0);
        if (now != nullptr && now->item != 0) fighter->AttachItem(now->item, 1);
    }
}
}  // namespace player_loadout_style

void SetPlayerBattleStyle(uint32_t style) {
    if (CanSelectBattleStyle(style) == 0) return;
    player_loadout_style::SwapStyleParts(GetPlayerBattleStyle(), style);
    // The held mask is the style, stored and applied to the HUD and the fighter; the hands keep what they
    // hold (dropping to the bare style keeps the held objects).
    g_pSaveData->ApplyHeld(int32_t(style));
}

void SwitchPlayerBattleStyle(uint32_t style) {
    if (CanSelectBattleStyle(style) == 0) return;
    player_loadout_style::SwapStyleParts(GetPlayerBattleStyle(), style);
    // The held slot switches and its weapon is created in the hands; the bare style empties them.
    g_pSaveData->SwitchHeld(int32_t(style));
}

int32_t GetWeaponSlotStat(int32_t list, int32_t slot) {
    const InventoryEntry* e = GetLoadoutInventorySlot(list, slot, 0);
    return e != nullptr && e->item != 0 ? GetItemName28Value(e->item) : kLoadoutUnusable;
}

int32_t GetSlotZeroStat(int32_t list, int32_t slot) {
    const InventoryEntry* e = GetLoadoutInventorySlot(list, slot, 0);
    return e != nullptr && e->item != 0 ? 0 : kLoadoutUnusable;
}

int32_t GetSlotConstStat(int32_t list, int32_t slot) {
    const InventoryEntry* e = GetLoadoutInventorySlot(list, slot, 0);
    return e != nullptr && e->item != 0 ? 3 : kLoadoutUnusable;
}

int32_t GetLoadoutStat(int32_t stat) {
    if (stat >= 0 && stat <= 2) return GetWeaponSlotStat(kInventoryEquip, stat);
    if (stat >= 3 && stat <= 6) return g_pSaveData != nullptr ? g_pSaveData->GetAccessoryBonus(stat - 2) : 0;
    if (stat >= 7 && stat <= 9) return GetSlotConstStat(kInventoryEquip, stat - 7);
    if (stat >= 10 && stat <= 12) return GetSlotZeroStat(kInventoryEquip, stat - 10);
    return 0;
}

int32_t PreviewLoadoutStat(int32_t stat, int32_t slotA, int32_t slotB, InventoryEntry* entryA,
                           InventoryEntry* entryB) {
    if (entryA == nullptr && entryB == nullptr) return kLoadoutUnusable;
    InventoryEntry* oldA = GetLoadoutInventorySlot(kInventoryEquip, slotA, 0);
    InventoryEntry* oldB = GetLoadoutInventorySlot(kInventoryEquip, slotB, 0);
    if (entryA != nullptr) SetLoadoutInventorySlot(kInventoryEquip, slotA, entryA);
    if (entryB != nullptr) SetLoadoutInventorySlot(kInventoryEquip, slotB, entryB);
    const int32_t value = GetLoadoutStat(stat);
    // B first, so that with one slot given twice the slot ends on its own first record.
    SetLoadoutInventorySlot(kInventoryEquip, slotB, oldB);
    SetLoadoutInventorySlot(kInventoryEquip, slotA, oldA);
    return value;
}

int32_t EquipPlayerItem(int32_t slot, const InventoryEntry* entry, int32_t protagonist) {
    CSaveData* data = g_pSaveData;
    // Only bag entries can be equipped; anything else leaves the slot and the model as they are.
    if (data == nullptr || slot < 0 || slot >= kLoadoutEquipSlots || (entry != nullptr && !IsBagEntry(data, entry)))
        return 0;
    Fighter* fighter = GetPlayerFighter();
    if (fighter != nullptr && (IsAccessorySlot(slot) || IsCurrentStyleSlot(slot))) {
        // A worn accessory and the current style's weapon show on the model: the old part goes, the new one
        // comes.
        RemovePart(slot);
        if (entry != nullptr && entry->item != 0) fighter->AttachItem(entry->item, 1);
    }
    return entry != nullptr ? data->SetEquipSlot(slot, entry, protagonist) : data->ClearEquipSlot(slot, protagonist);
}

void UnequipPlayerItem(int32_t slot, int32_t protagonist) {
    if (g_pSaveData == nullptr || slot < 0 || slot >= kLoadoutEquipSlots) return;
    if (IsAccessorySlot(slot) || IsCurrentStyleSlot(slot)) RemovePart(slot);
    // The protagonist's saved equipment slot goes back to the empty entry.
    g_pSaveData->ClearEquipSlot(slot, protagonist);
}

void UnequipEntry(const InventoryEntry* entry) {
    const int32_t slot = FindEquipSlotOfEntry(entry);
    if (slot == kEquipSlotNone) return;
    UnequipPlayerItem(slot, kProtagonistCurrent);
}
