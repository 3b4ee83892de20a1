#include "src/minigame/08Tintiro/tintiro_manager.h"
#include "src/minigame/08Tintiro/tintiro_rules.h"

void CTintiroManager::PrepareThrow(CTintiroEntity* seat) {
    if (seat == nullptr) return;
    StartPlannedThrow();
    // Chosen against the thrower now planned next, so a seat planned to throw again scores nothing.
    ChooseFaces(seat->seatId, throwerPlan[planRead]);
    for (int32_t i = 0; i < 3; ++i) dice.targetFaces[i] = chosenFaces[i];
}

void CTintiroManager::NextPlayer() {
    if (currentPlayer >= 2) {
        // The plan may still hold throws of the last thrower: drop them, one ring slot each. Bounded by the
        // ring, so a plan of one seat only cannot hold the table.
        const int32_t v = throwerPlan[planRead];
        int32_t n = 0;
        do {
            StartPlannedThrow();
        } while (++n < kPlanSlots && throwerPlan[planRead] == v);
        message.Say(banker, 10);
        ComputePayout();
        state = kStatePayout;
        return;
    }
    ++currentPlayer;
    CTintiroEntity* p = players[currentPlayer];
    if (p == nullptr) return;
    p->isThrowing = true;
    PrepareThrow(p);
    if (p == player) {
        message.Say(p, 7);
        state = kStatePlayerThrow;
    } else {
        message.Say(p, 5);
        state = kStateCpuThrow;
    }
}

void CTintiroManager::PassBank() {
    currentPlayer = 0;
    CTintiroEntity* old = banker;
    if (old != nullptr) old->isBanker = false;
    banker = players[0];
    if (banker != nullptr) {
        banker->isBanker = true;
        banker->SetRollCode(0);
    }
    players[0] = players[1];
    players[1] = players[2];
    players[2] = old;
}
