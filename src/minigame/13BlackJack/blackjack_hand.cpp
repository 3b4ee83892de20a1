/*
 * Keeps one hand's cards packed from index 0 and works out their value on request; adding or
 * removing a card leaves total alone, so UpdateTotal() must follow.
 */
#include "src/minigame/13BlackJack/blackjack_hand.h"

#include "src/minigame/13BlackJack/blackjack_card.h"

namespace mng_blackjack {

int32_t CardValue(int32_t rank) {
    if (rank == kCardRankAce) return 11;
    if (rank >= kCardRankTen) return 10;
    return rank + 1;
}

int32_t CHand::AddCard(CCard* card) {
    if (card == nullptr || count >= kHandCardLimit) return 0;
    cards[count++] = card;
    return 1;
}

CCard* CHand::RemoveLastCard() {
    if (count == 0) return nullptr;
    CCard* card = cards[--count];
    cards[count] = nullptr;
    return card;
}

void CHand::UpdateTotal() {
    int32_t sum = 0;
    int32_t aces = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (cards[i] == nullptr) continue;
        sum += CardValue(cards[i]->rank);
        if (cards[i]->rank == kCardRankAce) ++aces;
    }
    while (sum > 21 && aces-- > 0) sum -= 10;
    // Ace, nine, ace: 11 + 9 + 11 = 31, one ace drops to 1 and the total is 21.
    total = uint32_t(sum);
}

void CHand::Clear() {
    for (CCard*& c : cards) c = nullptr;
    stateWord = 0;
    count = 0;
    total = 0;
    result = kResultNone;
}

}  // namespace mng_blackjack
