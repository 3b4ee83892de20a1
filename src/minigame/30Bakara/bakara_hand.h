// A baccarat hand: at most three cards, in the order dealt.
#pragma once

#include <cstdint>

#include "src/minigame/30Bakara/bakara_card.h"
#include "src/minigame/30Bakara/card_game/hand.h"

namespace mng_bakara {

constexpr int32_t kHandCards = 3;

class CBKHand : public CardGame::CHand<CBKCard, kHandCards> {
public:
    ~CBKHand() override = default;
    void Clear() override { CHand::Clear(); }
};

}  // namespace mng_bakara
