// The baccarat shoe: 208 cards, four decks of 52.
// Minimal for now: cards finish their queued moves at the next update, so the manager is idle between frames.
#pragma once

#include <cstdint>

#include "src/minigame/30Bakara/card_game/card_manager.h"

namespace mng_bakara {

constexpr int32_t kShoeCards = 208;

class CBKCardManager : public CardGame::CCardManager {
public:
    void Setup() {
        cards.assign(size_t(kShoeCards), CardGame::CCard{});
        order.resize(size_t(kShoeCards));
        for (int32_t i = 0; i < kShoeCards; ++i) {
            cards[size_t(i)].rank = i % 13;
            order[size_t(i)] = i;
        }
        next = 0;
    }
    // Every card back into the shoe, face down.
    void Collect() {
        for (CardGame::CCard& card : cards) {
            card.revealed = 0;
            card.pendingCount = 0;
            card.moveState = 0;
            card.hidden = 0;
        }
        next = 0;
        ++collects;
    }
    bool IsIdle() const {
        for (const CardGame::CCard& card : cards)
            if (card.moveState != 0) return false;
        return true;
    }
    void Update() {
        for (CardGame::CCard& card : cards) card.FinishMoves();
    }
    void BuildMatrices() {}
    void Release() {
        cards.clear();
        order.clear();
        next = 0;
    }
    // Places the shoe's cards so that the next draws come out in this order (tests and rigs).
    void StackNext(const int32_t* ranks, int32_t n) {
        for (int32_t k = 0; k < n; ++k)
            for (int32_t p = next + k; p < GetCount(); ++p)
                if (At(p)->rank == ranks[k]) {
                    SwapPositions(next + k, p);
                    break;
                }
    }
    int32_t collects = 0;
};

}  // namespace mng_bakara
