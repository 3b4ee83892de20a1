// Player loadout helpers: one place to read and change the current protagonist's six equipment slots
// and battle style, keeping the player fighter's model parts in step when equipping. The equipment is the
// save data's (each slot points at a bag entry; the entry's second value is the slot's counter) and the
// battle style is its held mask; without save data there is no equipment and no style.
#pragma once

#include <cstdint>

struct InventoryEntry;

constexpr uint32_t kStyleSlot0 = 0x4000;  // uses weapon slot 0
constexpr uint32_t kStyleSlot1 = 0x1000;  // uses weapon slot 1
constexpr uint32_t kStyleSlot2 = 0x8000;  // uses weapon slot 2
constexpr int32_t kLoadoutUnusable = -1000000;
constexpr int32_t kEquipSlotNone = 7;

// The loadout record the boot load of the common game data makes and its unload releases. What it holds is
// not given (the helpers below read the save data directly), so it is only marked held.
inline int32_t g_PlayerLoadoutLive = 0;
inline void PlayerLoadoutCreate() { g_PlayerLoadoutLive = 1; }
inline void PlayerLoadoutRelease() { g_PlayerLoadoutLive = 0; }

// The weapon slot of a style bit, or -1.
int32_t StyleWeaponSlot(uint32_t style);

int32_t AddEquipCounter(int32_t slot, int32_t delta);
int32_t AddEquipDurability(int32_t slot, int32_t delta);
int32_t CanSelectBattleStyle(uint32_t style);
InventoryEntry* GetPlayerEquipEntry(int32_t slot, int32_t protagonist);
int32_t GetEquipCounter(int32_t slot);
const char* GetEquipItemName(int32_t slot);
int32_t GetEquipDurability(int32_t slot);
uint32_t GetPlayerBattleStyle();
int32_t FindEquipSlotOfEntry(const InventoryEntry* entry);
InventoryEntry* GetStyleWeaponEntry(uint32_t style, int32_t protagonist);
InventoryEntry* GetEquipStoreEntry(int32_t slot);
int32_t GetEquipSlotValue(int32_t slot);
int32_t IsStyleWeaponPresent(uint32_t style);
int32_t IsItemRecordEquipped(const InventoryEntry* record);
int32_t IsEquipSlotFilled(int32_t slot);
int32_t IsPlayerItemEquipped(uint16_t item);
int32_t MatchEquippedItems(int32_t count, const uint16_t* items, int32_t* out);
int32_t IsEquipSlotOwn(int32_t slot);
InventoryEntry* SetEquipCounter(int32_t slot, int32_t value);
InventoryEntry* SetEquipDurability(int32_t slot, int32_t value);
void SetPlayerBattleStyle(uint32_t style);
// The player's style change: the model parts follow as above, then the save data switches the held slot,
// which creates the slot's weapon in the player's hands (the bare style empties them).
void SwitchPlayerBattleStyle(uint32_t style);

int32_t GetWeaponSlotStat(int32_t list, int32_t slot);
int32_t GetSlotZeroStat(int32_t list, int32_t slot);
int32_t GetSlotConstStat(int32_t list, int32_t slot);
// Stats 0-2 the weapons' values, 3-6 the game data's accessory-set values 1-4, 7-12 slot tests.
int32_t GetLoadoutStat(int32_t stat);
int32_t PreviewLoadoutStat(int32_t stat, int32_t slotA, int32_t slotB, InventoryEntry* entryA, InventoryEntry* entryB);

// The protagonist argument is the save data's (0-3, 4 the one being played); the model follows the slot
// as it is shown on the player. Equipping answers the save data's store: 1 stored, 0 refused.
int32_t EquipPlayerItem(int32_t slot, const InventoryEntry* entry, int32_t protagonist);
void UnequipEntry(const InventoryEntry* entry);
void UnequipPlayerItem(int32_t slot, int32_t protagonist);
