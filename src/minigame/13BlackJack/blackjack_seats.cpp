#include "src/minigame/13BlackJack/blackjack_seats.h"

namespace mng_blackjack {

BJVec4 CSeatLayout::NextSlot(int32_t row) const {
    const uint32_t n = row >= 0 && row < 3 ? cardCount[row] : 0;
    BJVec4 place = SeatHandPoint(heading);
    if (row == kLayoutSplit0) place = place + TurnDegrees(kSpareCardStep, heading);
    if (row == kLayoutSplit1) place = place + TurnDegrees(kSpareCardStep, heading) * -1.0f;
    return place + SeatCardStep(heading) * float(n);
}

void CSeatRing::BuildLayouts() {
    for (int32_t i = 0; i < kBJSeatCount; ++i) layouts[i].heading = BJSeatAngle(i);
    layouts[kDealerLayout].heading = kBJDealerAngle;
    layouts[kDealerLayout].turnedCardStep = kDealerCardStep;
}

int32_t CSeatRing::Seat(CPlayerBase* player, int32_t seat) {
    if (player == nullptr || seat < 0 || seat >= kBJSeatCount || players[seat] != nullptr) return 0;
    players[seat] = player;
    return 1;
}

int32_t CSeatRing::FirstFree() const {
    for (int32_t i = 0; i < kBJSeatCount; ++i)
        if (players[i] == nullptr) return i;
    return -1;
}

int32_t CSeatRing::NextOccupied(int32_t from) const {
    for (int32_t step = 1; step <= kBJSeatCount; ++step) {
        const int32_t s = (from + step) % kBJSeatCount;
        if (players[s] != nullptr) return s;
    }
    return from;
}

}  // namespace mng_blackjack
