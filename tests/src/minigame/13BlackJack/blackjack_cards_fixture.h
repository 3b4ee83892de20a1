// Cards by rank for the blackjack rule tests: a pool of card objects the hands and players point at.
#pragma once

#include <deque>
#include <initializer_list>

#include "src/minigame/13BlackJack/blackjack_card.h"
#include "src/minigame/13BlackJack/blackjack_hand.h"

namespace zelk_test {

// Rank indices by name.
namespace bj_rank {
constexpr int32_t A = 0, J = 10, Q = 11, K = 12, T = 9;
}  // namespace bj_rank

class BJCards {
public:
    // A card of the rank index (0 ace ... 12 king), suit 0.
    mng_blackjack::CCard* Rank(int32_t rank) {
        pool_.emplace_back();
        pool_.back().SetNumber(rank);
        return &pool_.back();
    }
    void Fill(mng_blackjack::CHand& hand, std::initializer_list<int32_t> ranks) {
        for (int32_t r : ranks) hand.AddCard(Rank(r));
    }

private:
    std::deque<mng_blackjack::CCard> pool_;
};

}  // namespace zelk_test
