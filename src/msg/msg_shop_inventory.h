// The item questions the shop windows ask of the game data: free slots, held items and their counts, adding
// and removing one unit, and the item-table texts (name, slot kind, unit). Every one works on the live save
// data of the protagonist being played and answers "none" while it does not exist.
#pragma once

#include <cstdint>

struct InventoryEntry;

namespace shop_items {
// Item-table text columns the windows read.
constexpr uint32_t kNameColumn = 1;
constexpr uint32_t kDescriptionColumn = 10;
constexpr uint32_t kBuyPriceColumn = 11;
constexpr uint32_t kSellPriceColumn = 12;
constexpr uint32_t kUnitColumn = 13;
constexpr uint32_t kProtectedColumn = 14;
constexpr uint32_t kNoThrowColumn = 15;
constexpr uint32_t kValuableColumn = 16;
constexpr uint32_t kCategoryColumn = 17;
constexpr uint32_t kSlotKindColumn = 25;
constexpr uint32_t kWeaponRecordColumn = 28;

const char* ItemText(uint32_t column, uint16_t item);
// The display name (null for "no item").
const char* ItemName(uint16_t item);
// A hand item (column 25 present) and a valuable (column 16 present, kept in the item-kind list).
bool IsHandItem(uint16_t item);
bool IsKindListItem(uint16_t item);
// The unit text (none for language index 3) and the description.
const char* UnitText(uint16_t item);
const char* Description(uint16_t item);
// Whether a column's text contains a letter or word (false when the column is empty).
bool ColumnContains(uint32_t column, uint16_t item, const char* what);
// Hand equipment: the slot-kind word contains "手".
bool IsHandEquipment(uint16_t item);
// The item's sell price (column 12), or half its buy price (column 11), or 0.
int32_t SellPrice(uint16_t item);
// Empty entries of a list (0 bag, 2 storage, 3 item-kind list).
int32_t CountEmptySlots(int32_t list);
// The first entry of a list holding the item; null when none (never for 0 or 1179).
InventoryEntry* FindItem(int32_t list, uint16_t item);
bool HasItem(int32_t list, uint16_t item);
// Summed counts of the item in a list of the protagonist being played.
int32_t CountItem(int32_t list, uint16_t item);
// The index of an entry in its list (-1 when it is not one of the list's entries).
int32_t EntryIndex(int32_t list, const InventoryEntry* entry);
// One unit into the first free entry of the list: the slot it went to, -1 when the list is full.
int32_t AddOne(int32_t list, uint16_t item);
// Takes the entry off every equipment slot of the protagonist being played that points at it.
void TakeOff(const InventoryEntry* entry);
// Takes one unit from the entry; false when it was empty.
bool RemoveOne(InventoryEntry* entry);
}  // namespace shop_items
