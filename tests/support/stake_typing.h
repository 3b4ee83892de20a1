// Types an amount on the stake window's digit cursor as a player does: left up to the amount's highest place,
// then for each place right onto it and up once per unit of that digit. `tap` presses and releases one button.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "src/minigame/minigame_bet.h"
#include "src/sixaxis_slot.h"

namespace zelk_test {

template <class Tap>
void TypeStakeAmount(const CActionMinigameBet& window, int32_t amount, Tap&& tap) {
    ASSERT_EQ(window.m_value, 0);
    int32_t top = 1;
    while (top * 10 <= amount) top *= 10;
    for (int32_t i = 0; i < 10 && window.m_cursor < top; ++i) tap(kPadMenuLeft);
    for (int32_t place = top; place >= 1; place /= 10) {
        for (int32_t i = 0; i < 10 && window.m_cursor > place; ++i) tap(kPadMenuRight);
        ASSERT_EQ(window.m_cursor, place);
        for (int32_t d = 0; d < (amount / place) % 10; ++d) tap(kPadMenuUp);
    }
    ASSERT_EQ(window.m_value, amount);
}

}  // namespace zelk_test
