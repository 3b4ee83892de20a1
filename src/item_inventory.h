// The item services every menu, talk and game uses: item texts and kinds from the item table, the weapon
// values behind an item (its weapon record), the story locks on equipment, and the inventory functions,
// which are thin layers over the save data's lists (bag 0, equipment 1, storage 2, valuables 3).
// Protagonist arguments are 0-3, or 4 for the one being played.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct InventoryEntry;

constexpr uint16_t kItemIdNone = 1179;
constexpr uint16_t kItemIdSearchEnd = 1178;  // name searches look at ids 0 .. 1177
// Item-table columns.
constexpr uint32_t kItemColName = 1;
constexpr uint32_t kItemColValuable = 16;
constexpr uint32_t kItemColCategory = 17;
constexpr uint32_t kItemColSlotKind = 25;
constexpr uint32_t kItemColWeaponRecord = 28;
constexpr uint32_t kItemColFirstStat = 31;
// Special item ids of the item-get window.
constexpr uint16_t kItemIdMoney = 489;
constexpr uint16_t kItemIdPoints = 490;
constexpr uint16_t kItemIdCounter4 = 491;
// Cues of the item windows.
constexpr uint32_t kItemCueCancel = 0x10000;
constexpr uint32_t kItemCueCursor = 0x10002;
constexpr uint32_t kItemCueDecide = 0x10003;
constexpr uint32_t kItemCueObtained = 0x1000A;

// ---- item texts and kinds

// A column of the item's record, null without an item table or text.
const char* GetItemText(uint32_t column, uint16_t item);
// The display name: null for kItemIdNone, the empty text for 0 (and for an item without a name).
const char* GetItemName(uint16_t item);
// The first item id whose display name equals the text exactly; kItemIdNone when none does.
uint16_t GetItemIdByName(const char* name);
inline uint16_t FindItemIdByName(const char* name) { return GetItemIdByName(name); }
// The first item id 0-1177 whose weapon-record name (column 28) equals the name exactly; kItemIdNone when none.
uint16_t FindItemByName28(const char* name);
bool IsWeaponItem(uint16_t item);
bool IsBodyArmourItem(uint16_t item);
bool IsAccessoryItem(uint16_t item);
bool IsEquippableItem(uint16_t item);
// Non-zero for a valuable, which lives in list 3.
int32_t ItemHasAttr16(uint16_t item);
// Stat n (0-4) of the item, read as a decimal number; 0 without one.
int32_t GetItemStat(uint16_t item, int32_t n);
// Whether the item's category letters (column 17) hold the letter.
bool ItemHasCategory(uint16_t item, char letter);

// ---- the weapon record an item names in column 28

// The record's durability in whole points; 0xFFFF for an unbreakable weapon and for an item without a record.
int32_t GetItemDurability(uint16_t item);
// The record's ammunition capacity; 0xFFFF for unlimited and for an item without a record.
int32_t GetItemCapacity(uint16_t item);
// Twice the record's power; 0 without a record.
int32_t GetItemName28Value(uint16_t item);
// True for a broken weapon: a weapon whose durability is 0.
bool CheckItemSlot(const InventoryEntry* slot);
// The durability is not unbreakable and not the full ten times the record's durability.
bool NeedsRepair(const InventoryEntry* slot);
// The ammunition is countable (at most 0xFFFD) and not the record's capacity.
bool NeedsReload(const InventoryEntry* slot);
// Sets the chosen values to full.
void RefillWeapon(InventoryEntry* slot, int32_t restoreDurability, int32_t restoreAmmunition);
// The model name of the item's world object (its weapon record's name), null without one.
const char* GetItemModelName(uint32_t item);

// ---- story locks on equipment

// While named flag 307 is set, or 1457 is set and 1458 clear, or 1459 is set.
bool IsEquipmentLocked();
// While named flag 5 is set.
bool IsEquipmentChangeBarred();

// ---- inventory

InventoryEntry* GetInventorySlot(int32_t list, int32_t index, int32_t protagonist);
int32_t GetInventorySize(int32_t list, int32_t allProtagonists);
int32_t GetInventorySlotIndex(int32_t list, const InventoryEntry* slot, int32_t absolute);
// The first empty index of the list; -1 when the list is full.
int32_t FindEmptyInventorySlot(int32_t list, int32_t protagonist = 4);
int32_t CountEmptyInventorySlots(int32_t list);
// Never true for 0 or kItemIdNone.
int32_t HasInventoryItem(int32_t list, uint16_t item);
InventoryEntry* FindInventoryItem(int32_t list, uint16_t item, int32_t protagonist);
// The sum of the counts of the item in a list of the protagonist being played.
int32_t CountItemInList(int32_t list, uint16_t item);
// The item's count over every protagonist's bag and storage and the valuables list.
int32_t CountItemHeld(uint16_t item);
// Puts the item into entry `slot`: with a or b 0 the weapon record's full durability and capacity, else the
// values given; the count 1-99. Null (nothing changed) when the entry does not exist (slot -1 from a full
// list included).
InventoryEntry* AddInventoryItem(int32_t list, int32_t slot, uint16_t item, uint16_t a, uint16_t b, int32_t count,
                                 int32_t protagonist);
// Takes one unit (whole 0) or clears the entry (whole 1), unequips what pointed at it and refreshes the
// item displays; false for a null or empty entry.
bool RemoveInventoryItem(InventoryEntry* slot, int32_t whole, int32_t unused);
// Gives (count >= 0) or takes (count < 0) units of an item, with the optional cue and gain or loss notice.
// 1, or 0 when a unit found no room (the conversation then offers to make room or keeps it as a gift).
int32_t ChangeItemCount(uint16_t item, int32_t count, int32_t playSound, int32_t showNotice, int32_t noticeParam);
// Puts one unit into the bag with its message over the entity and cue; 0 with the full-bag message.
int32_t GiveItemWithMessage(uint16_t item, uint32_t entityId = 0);
// The game data's copy of the item stock (list 3) kept in step with the stock, and the stock put back.
void SyncItemStock();
void RestoreItemStock();

// The inventory items of up to 16 (list, filter) sources: filter 'A' (65) takes every item, any other letter
// keeps the items whose category letters contain it. Entries come in source order, then slot order, and
// only for occupied slots.
class CItemList {
public:
    struct Entry {
        std::string name;
        InventoryEntry* slot;
        int32_t list;
    };
    static constexpr int32_t kMaxSources = 16;
    CItemList() = default;
    // The interpreter's form: the items of a category letter over lists 0 and 3.
    explicit CItemList(int32_t category);
    // False (nothing added) once 16 sources are in.
    bool AddSource(int32_t list, int32_t filter);
    int32_t Count() const { return int32_t(m_entries.size()); }
    const Entry* GetEntry(int32_t i) const { return i >= 0 && i < Count() ? &m_entries[size_t(i)] : nullptr; }

private:
    int32_t m_sources = 0;
    std::vector<Entry> m_entries;
};
