#include "src/minigame/12Poker/poker_card.h"
#include "src/minigame/12Poker/poker_hand.h"

namespace mng_poker {

// minimal for now: the stacked deal (its plans and their moves) comes with the stacked deal; until then no
// stronger rank is arranged and the deck stays as it is.
int32_t CHand::StackDeck(uint8_t cardsToCome, PokerDeck* deck) {
    (void)deck;
    ResetPlans();
    toCome = cardsToCome;
    return 0;
}

int32_t CHand::PlanNothing(PokerDeck*) { return 1; }
// minimal for now: the plans below come with the stacked deal.
int32_t CHand::PlanPair(PokerDeck*) { return 0; }
int32_t CHand::PlanTwoPairs(PokerDeck*) { return 0; }
int32_t CHand::PlanThreeCard(PokerDeck*) { return 0; }
int32_t CHand::PlanStraight(PokerDeck*) { return 0; }
int32_t CHand::PlanFlush(PokerDeck*) { return 0; }
int32_t CHand::PlanFullHouse(PokerDeck*) { return 0; }
int32_t CHand::PlanFourCard(PokerDeck*) { return 0; }
int32_t CHand::PlanStraightFlush(PokerDeck*) { return 0; }
int32_t CHand::PlanRoyalStraightFlush(PokerDeck*) { return 0; }

}  // namespace mng_poker
