// A shoe of cards in dealing order: the cards, the order and the position of the next card.
// Minimal for now: the order is shuffled by swaps drawn from the game's generator, with no card motion.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "src/minigame/30Bakara/card_game/card.h"
#include "src/mission/mt_random.h"

namespace CardGame {

class CCardManager {
public:
    virtual ~CCardManager() = default;

    int32_t GetCount() const { return int32_t(order.size()); }
    int32_t GetRemaining() const { return GetCount() - next; }
    int32_t GetNextPosition() const { return next; }
    // The card at a shoe position, or null outside the shoe.
    CCard* At(int32_t position) {
        return position >= 0 && position < GetCount() ? &cards[size_t(order[size_t(position)])] : nullptr;
    }
    CCard* Next() {
        CCard* card = At(next);
        if (card != nullptr) ++next;
        return card;
    }
    void SwapPositions(int32_t a, int32_t b) {
        if (a < 0 || b < 0 || a >= GetCount() || b >= GetCount()) return;
        std::swap(order[size_t(a)], order[size_t(b)]);
    }
    void Shuffle() {
        const int32_t n = GetCount();
        if (n < 2 || g_pMtRandom == nullptr) return;
        for (int32_t i = n - 1; i > 0; --i) SwapPositions(i, int32_t(g_pMtRandom->Next() % uint32_t(i + 1)));
    }

protected:
    std::vector<CCard> cards;
    std::vector<int32_t> order;
    int32_t next = 0;
};

}  // namespace CardGame
