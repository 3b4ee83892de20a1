// The round phases of the manager: the next hole, the players' set-up talk and the round and card draws.
// Minimal for now: the players' set-up talk and the card between holes are not played yet; the next hole
// is set up after a second of the card and the round then runs the play object.
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_score.h"

namespace mng_golf {

void CGolfManager::UpdateNextHole() {
    if (++m_frames <= 60) return;
    if (m_play != nullptr) m_play->SetupHole();
    m_frames = 0;
    m_drawHandler = &CGolfManager::DrawRound;
    m_updateHandler = &CGolfManager::UpdateRound;
}

void CGolfManager::UpdateRound() {
    if (m_play != nullptr) m_play->Update();
}

void CGolfManager::UpdateAskPlayers() {}

void CGolfManager::DrawRound() {
    if (m_play != nullptr) m_play->Draw();
}

void CGolfManager::DrawCard() {
    if (m_score != nullptr) m_score->Draw();
}

}  // namespace mng_golf
