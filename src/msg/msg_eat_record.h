// The eaten-dishes record: the completion list of every dish and drink of the eating shops (the eat-shop
// completion file the conversation action holds) and, in the game data's completion record, which of them the
// player has had. Having one dish of every shop unlocks trophy 14; having every dish records completion
// entry 797.
#pragma once

#include <cstdint>

#include "src/msg/msg_play_script.h"

struct SEatShopRecord {
    uint16_t dishCount;
    uint16_t unused2;
    int32_t dishOffset;
    int32_t unused8;
    uint16_t firstBit;  // dish k of the shop owns eaten bit firstBit + k
    uint16_t unused14;

    const uint16_t* Dishes() const { return MsgOffsetTarget<const uint16_t>(dishOffset); }
};
static_assert(sizeof(SEatShopRecord) == 16);

struct SEatShopTable {
    uint16_t shopCount;
    uint16_t unused2;
    int32_t shopOffset;

    const SEatShopRecord* Shops() const { return MsgOffsetTarget<const SEatShopRecord>(shopOffset); }
};

constexpr int32_t kEatenBitLimit = 512;  // the crafted-items bits follow the last one
constexpr uint32_t kEatenBitsAt = 132;   // offset in the completion record (section 11)
constexpr int32_t kEatTrophy = 14;
constexpr int32_t kEatCompletionEntry = 797;

// The loaded eat-shop list the conversation action holds as its eat completion file
// ("data/pause/complete_shopeat.bin"), set by its loader once converted and cleared when freed. Minimal for
// now (conversation data files): whoever loads the file (or a test) stores it here.
inline const SEatShopTable* g_EatShopData = nullptr;

// The list, null when the conversation action, its completion file or the file's data is missing.
const SEatShopTable* GetEatShopTable();
int32_t IsDishEaten(uint16_t item);
int32_t IsShopDishEaten(int32_t shop, int32_t dish);
// Sets the eaten bit of every dish of the item not yet had, then checks the trophy and the completion entry.
void RecordDishEaten(uint16_t item);
