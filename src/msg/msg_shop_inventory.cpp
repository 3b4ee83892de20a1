/*
 * Answers the shop windows' questions about items from two global sources: the item table for
 * texts and prices, the save data for what is held. Table lookups go through ItemText, which
 * treats a missing and an empty cell alike, so other functions can use a cell's mere presence as a
 * yes or no. Inventory functions walk a list by index up to its capacity, where item 0 marks a
 * free entry. Those that add or remove a unit also refresh the open message window.
 */
#include "src/msg/msg_shop_inventory.h"

#include "src/file/file_item.h"
#include <cstdlib>
#include <cstring>

#include "src/msg/language_index.h"
#include "src/msg/message_refresh.h"
#include "src/msg/msg_shop.h"
#include "src/save_data/save_data.h"

namespace shop_items {

const char* ItemText(uint32_t column, uint16_t item) {
    if (item == kShopNoItem || g_pFileItem == nullptr) return nullptr;
    const char* text = g_pFileItem->GetText(column, item);
    return text != nullptr && text[0] != '\0' ? text : nullptr;
}
// Null is kept for kShopNoItem alone; an item without a name, or a table that does not exist,
// gives an empty string that can be printed.
const char* ItemName(uint16_t item) {
    if (item == kShopNoItem) return nullptr;
    const char* name = ItemText(kNameColumn, item);
    return name != nullptr ? name : "";
}
const char* UnitText(uint16_t item) { return GetLanguageIndex() == 3 ? nullptr : ItemText(kUnitColumn, item); }
const char* Description(uint16_t item) { return ItemText(kDescriptionColumn, item); }
bool ColumnContains(uint32_t column, uint16_t item, const char* what) {
    const char* t = ItemText(column, item);
    return t != nullptr && what != nullptr && std::strstr(t, what) != nullptr;
}
bool IsHandEquipment(uint16_t item) { return ColumnContains(kSlotKindColumn, item, "手"); }
// Any text in the sell column wins, even "0". Only an empty cell falls back to the buy price,
// halved and rounded down: 125 gives 62.
int32_t SellPrice(uint16_t item) {
    if (const char* sell = ItemText(kSellPriceColumn, item)) return std::atoi(sell);
    if (const char* buy = ItemText(kBuyPriceColumn, item)) return std::atoi(buy) / 2;
    return 0;
}
bool IsHandItem(uint16_t item) { return ItemText(kSlotKindColumn, item) != nullptr; }
bool IsKindListItem(uint16_t item) { return ItemText(kValuableColumn, item) != nullptr; }

// The equipment list is reported as having no free entries. An entry that cannot be fetched is not
// counted as free.
int32_t CountEmptySlots(int32_t list) {
    if (g_pSaveData == nullptr || list == kInventoryEquip) return 0;
    const int32_t capacity = g_pSaveData->GetInventoryCapacity(list, 0, 0);
    int32_t n = 0;
    for (int32_t i = 0; i < capacity; ++i) {
        const InventoryEntry* e = g_pSaveData->GetInventoryEntry(list, uint32_t(i), 0, 4);
        if (e != nullptr && e->item == 0) ++n;
    }
    return n;
}

// Returns a pointer to the entry itself, not a copy, so it can be passed on to RemoveOne, TakeOff
// or EntryIndex.
InventoryEntry* FindItem(int32_t list, uint16_t item) {
    if (g_pSaveData == nullptr || item == 0 || item == kShopNoItem || list == kInventoryEquip) return nullptr;
    const int32_t capacity = g_pSaveData->GetInventoryCapacity(list, 0, 0);
    for (int32_t i = 0; i < capacity; ++i) {
        InventoryEntry* e = g_pSaveData->GetInventoryEntry(list, uint32_t(i), 0, 4);
        if (e != nullptr && e->item == item) return e;
    }
    return nullptr;
}
bool HasItem(int32_t list, uint16_t item) { return FindItem(list, item) != nullptr; }

int32_t CountItem(int32_t list, uint16_t item) {
    if (g_pSaveData == nullptr || item == 0 || item == kShopNoItem || list == kInventoryEquip) return 0;
    const int32_t capacity = g_pSaveData->GetInventoryCapacity(list, 0, 0);
    int32_t n = 0;
    for (int32_t i = 0; i < capacity; ++i) {
        const InventoryEntry* e = g_pSaveData->GetInventoryEntry(list, uint32_t(i), 0, 4);
        // An entry that holds the item with a count of 0 still stands for one unit: entries with
        // counts 3 and 0 give 4.
        if (e != nullptr && e->item == item) n += e->count != 0 ? e->count : 1;
    }
    return n;
}

// Compares addresses, not item numbers, so two entries holding the same item are told apart.
int32_t EntryIndex(int32_t list, const InventoryEntry* entry) {
    if (g_pSaveData == nullptr || entry == nullptr) return -1;
    const int32_t capacity = g_pSaveData->GetInventoryCapacity(list, 0, 0);
    for (int32_t i = 0; i < capacity; ++i)
        if (g_pSaveData->GetInventoryEntry(list, uint32_t(i), 0, 4) == entry) return i;
    return -1;
}

// Does not look for an entry that already holds the item; each unit takes a free entry of its own.
// -1 also covers item 0, kShopNoItem and absent save data.
int32_t AddOne(int32_t list, uint16_t item) {
    if (g_pSaveData == nullptr || item == 0 || item == kShopNoItem) return -1;
    const int32_t slot = g_pSaveData->FindEmptyInventorySlot(list);
    if (slot < 0) return -1;
    g_pSaveData->AddInventoryItem(list, slot, item, 0xFFFF, 0xFFFF, 1, 4);
    RefreshOpenMessageWindow();
    return slot;
}

void TakeOff(const InventoryEntry* entry) {
    if (g_pSaveData == nullptr || entry == nullptr) return;
    // Goes through all six slots without stopping at a match, so an entry worn in two slots is
    // cleared from both.
    for (int32_t j = 0; j < 6; ++j)
        if (g_pSaveData->GetProtagonistEquip(j, 4) == entry) g_pSaveData->ClearEquipSlot(j, 4);
}

bool RemoveOne(InventoryEntry* entry) {
    if (g_pSaveData == nullptr || entry == nullptr || entry->item == 0) return false;
    entry->TakeOne();
    // Must follow TakeOne, so that the save data is told about the entry in its reduced state.
    g_pSaveData->OnInventoryEntryChanged(entry);
    RefreshOpenMessageWindow();
    return true;
}

}  // namespace shop_items
