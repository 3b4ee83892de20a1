#include "src/minigame/12Poker/poker_roster.h"

void PokerOpponentRoster::CreateProfiles() {
    for (int32_t i = 0; i < mng_poker::kPokerProfiles; ++i) profiles[i] = mng_poker::PokerProfile{i, 0, mng_poker::kProfileStartChips};
}

mng_poker::PokerProfile* PokerOpponentRoster::TakeOpponent(int32_t i) {
    if (i < 0 || i >= 6) return nullptr;
    mng_poker::PokerProfile* p = &profiles[(half != 0 ? 6 : 0) + i];
    p->inUse = 1;
    return p;
}

mng_poker::PokerProfile* PokerOpponentRoster::NextOpponent() {
    for (int32_t i = 0; i < 6; ++i) {
        mng_poker::PokerProfile* p = &profiles[(half != 0 ? 6 : 0) + i];
        if (p->inUse != 0) continue;
        p->inUse = 1;
        p->chips = mng_poker::kProfileStartChips;
        return p;
    }
    return nullptr;
}
