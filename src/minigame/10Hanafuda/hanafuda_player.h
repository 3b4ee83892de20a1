// The human koi-koi player (player 0): a player whose choices come from the pad or the mouse.
#pragma once

#include "src/minigame/10Hanafuda/hanafuda_agent.h"

namespace mngHanafuda {

// minimal for now: seated as player 0, level 3, no rule mask; the hand card under the cursor (the chosen
// hand slot) and the field card chosen so far are taken at the confirm button. The cursors, their moves and
// frames come with the human player's input.
class CHanafudaPlayer final : public CHanafudaAgent {
public:
    CHanafudaPlayer() : CHanafudaAgent(0, 3, 0) {}
    void ChooseHandCard() override;
    void ChooseFieldCard() override;
};

}  // namespace mngHanafuda
