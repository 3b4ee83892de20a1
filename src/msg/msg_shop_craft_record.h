// The crafted-items record: the completion list of everything the blacksmith can make (the crafting
// completion file the conversation data holds) and, in the game data's completion record, which of it the
// player has made. Crafting one item of every weapon group unlocks trophy 23; crafting everything records
// completion entry 800.
#pragma once

#include <cstdint>

#include "src/msg/file_ccc.h"

// The crafting list as its loader leaves it (offsets self-relative): N entries, a weapon group (0-9) and an
// item id each.
using SCraftListTable = SCCCArmsShopComp;

constexpr int32_t kCraftListEntryLimit = 520;  // the crafted bits the completion record has room for
constexpr int32_t kCraftWeaponGroups = 10;
constexpr uint32_t kCraftedBitsAt = 196;       // offset in the completion record (section 11)
constexpr int32_t kCraftTrophy = 23;
constexpr int32_t kCraftCompletionEntry = 800;

// The list the conversation action loaded ("data/pause/complete_armsshop.bin"), null when the conversation
// action, its file or the file's data is missing.
const SCraftListTable* GetCraftListTable();
// Kind 0: entries whose item is a weapon; kind 1: every other entry.
int32_t GetCraftListCount(int32_t kind);
int32_t GetCraftListIndex(int32_t kind, int32_t n);
uint16_t GetCraftListItemId(int32_t kind, int32_t n);
int32_t IsCraftedItem(int32_t kind, int32_t n);
int32_t CountCraftedItems(int32_t kind);
// Flags every entry of the item not yet crafted, then checks the weapon-group trophy and the completion entry.
void RecordItemCrafted(uint16_t item);
