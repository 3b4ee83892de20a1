// The eaten-dishes record: the completion list of every dish and drink of the eating shops (the eat-shop
// completion file the conversation action holds) and, in the game data's completion record, which of them the
// player has had. Having one dish of every shop unlocks trophy 14; having every dish records completion
// entry 797.
#pragma once

#include <cstdint>

#include "src/msg/file_ccc.h"

// The eat-shop list as its loader leaves it: per shop its dishes; dish k of a shop owns eaten bit firstBit + k.
using SEatShopRecord = SCCCFoodsShop;
using SEatShopTable = SCCCFoodsComp;

constexpr int32_t kEatenBitLimit = 512;  // the crafted-items bits follow the last one
constexpr uint32_t kEatenBitsAt = 132;   // offset in the completion record (section 11)
constexpr int32_t kEatTrophy = 14;
constexpr int32_t kEatCompletionEntry = 797;

// The list the conversation action loaded ("data/pause/complete_shopeat.bin"), null when the conversation action, its completion file or the file's data is missing.
const SEatShopTable* GetEatShopTable();
int32_t IsDishEaten(uint16_t item);
int32_t IsShopDishEaten(int32_t shop, int32_t dish);
// Sets the eaten bit of every dish of the item not yet had, then checks the trophy and the completion entry.
void RecordDishEaten(uint16_t item);
