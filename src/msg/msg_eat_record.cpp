/*
 * Keeps one eaten bit per dish of each shop in the game data and answers from those bits whether a
 * dish has been had. The shop list, taken from the completion file of the conversation action,
 * supplies the bit numbers, while the bits themselves live in the save section. Without the list,
 * the queries answer 0 and recording does nothing.
 */
#include "src/msg/msg_eat_record.h"

#include <cstring>

#include "src/menu/completion_record.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"

namespace {
namespace eat_record {

constexpr int32_t kCompletionSection = 11;

// Bits at or past the limit would reach the crafted-items bits: they read clear and are never set.
bool TestBit(int32_t b) {
    if (g_pSaveData == nullptr || b < 0 || b >= kEatenBitLimit) return false;
    uint32_t word;
    // Bit 37, for example, is bit 5 of the word at offset 132 + 4 = 136.
    std::memcpy(&word, g_pSaveData->Section(kCompletionSection) + kEatenBitsAt + 4 * (b / 32), 4);
    return (word >> (b % 32) & 1u) != 0;
}
void SetBit(int32_t b) {
    if (g_pSaveData == nullptr || b < 0 || b >= kEatenBitLimit) return;
    uint8_t* at = g_pSaveData->Section(kCompletionSection) + kEatenBitsAt + 4 * (b / 32);
    uint32_t word;
    std::memcpy(&word, at, 4);
    word |= 1u << (b % 32);
    std::memcpy(at, &word, 4);
}

}  // namespace eat_record
}  // namespace

const SEatShopTable* GetEatShopTable() {
    CCCC* c = GetMsgConversation();
    const SEatShopTable* t = c != nullptr && c->eatCompletionFile != nullptr ? c->eatCompletionFile->Data() : nullptr;
    // A list that counts shops but has no first record is treated as missing, because the
    // functions below dereference the shop records without a test.
    return t != nullptr && (t->shopCount == 0 || t->Shop(0) != nullptr) ? t : nullptr;
}

int32_t IsDishEaten(uint16_t item) {
    const SEatShopTable* t = GetEatShopTable();
    if (t == nullptr) return 0;
    for (int32_t s = 0; s < t->shopCount; ++s) {
        const SEatShopRecord& shop = *t->Shop(uint32_t(s));
        const uint16_t* dishes = shop.Dishes();
        for (int32_t k = 0; dishes != nullptr && k < shop.dishCount; ++k)
            if (dishes[k] == item && eat_record::TestBit(shop.firstBit + k)) return 1;
    }
    return 0;
}

int32_t IsShopDishEaten(int32_t shop, int32_t dish) {
    const SEatShopTable* t = GetEatShopTable();
    if (t == nullptr || shop < 0 || shop >= t->shopCount || dish < 0) return 0;
    // In a shop whose firstBit is 40, dish 3 is answered by bit 43.
    return eat_record::TestBit(t->Shop(uint32_t(shop))->firstBit + dish) ? 1 : 0;
}

void RecordDishEaten(uint16_t item) {
    const SEatShopTable* t = GetEatShopTable();
    if (t == nullptr) return;
    int32_t eatenTotal = 0, dishTotal = 0, shopsEaten = 0;
    bool shopFirst = false;
    for (int32_t s = 0; s < t->shopCount; ++s) {
        const SEatShopRecord& shop = *t->Shop(uint32_t(s));
        const uint16_t* dishes = shop.Dishes();
        int32_t shopEaten = 0;
        bool newInShop = false;
        for (int32_t k = 0; dishes != nullptr && k < shop.dishCount; ++k) {
            const int32_t bit = shop.firstBit + k;
            if (eat_record::TestBit(bit)) {
                ++eatenTotal;
                ++shopEaten;
            } else if (dishes[k] == item && bit < kEatenBitLimit) {
                // The limit is tested before this call because SetBit drops a bit past it
                // silently, and the counters would then count a dish that was never stored.
                eat_record::SetBit(bit);
                ++eatenTotal;
                ++shopEaten;
                newInShop = true;
            }
        }
        dishTotal += shop.dishCount;
        // Only the shop's first dish ever gives a count of 1 together with a new bit; a second new
        // dish gives 2. The trophy is therefore requested only by a call that opened a shop.
        if (newInShop && shopEaten == 1) shopFirst = true;
        if (shopEaten > 0) ++shopsEaten;
    }
    if (eatenTotal == dishTotal) RecordCompletionUnlock(kEatCompletionEntry);
    if (shopFirst && shopsEaten == t->shopCount) UnlockTrophy(kEatTrophy);
}
