// The round phases of the manager: the next hole, the players' set-up talk and the round and card draws.
// Minimal for now: the phases after the mode choice are not played yet; the round's draw forwards to the
// play object and the card's to the score card.
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_score.h"

namespace mng_golf {

void CGolfManager::UpdateNextHole() {}

void CGolfManager::UpdateAskPlayers() {}

void CGolfManager::DrawRound() {
    if (m_play != nullptr) m_play->Draw();
}

void CGolfManager::DrawCard() {
    if (m_score != nullptr) m_score->Draw();
}

}  // namespace mng_golf
