/*
 * Turns the last frame's golf fields into this frame's pad input, choosing by the manager's state
 * first and the swing's second, with an empty record when no press is due.
 */
#include "tests/e2e/minigame_play_golf.h"

namespace e2e_minigames {

e2e::PadRecord GolfPlayer::operator()(e2e::MenuPress& menu, const e2e::Snapshot& last) {
    const int64_t play = last.Get("golf.play", -1), gauge = last.Get("golf.gauge_milli", 0);
    const bool falling = last.Get("golf.falling", 0) != 0;
    // The result card of the challenge: confirmed, the game ends.
    if (last.Get("golf.manager", -1) == kGolfCard) return last.Get("golf.card", -1) == kGolfCardResult ? menu.Press(last, e2e::kPadA) : e2e::PadRecord{};
    if (last.Get("golf.manager", -1) != kGolfRound) return {};
    switch (play) {
    case kGolfAddress:
    case kGolfPinResult:
        return menu.Press(last, e2e::kPadA);
    case kGolfSwing:
        // At 970 the rising gauge gets the press, the falling one doesn't.
        return !falling && gauge >= kGolfPowerPressFrom_milli ? menu.Press(last, e2e::kPadA) : e2e::PadRecord{};
    case kGolfSwingImpact:
        // Both ends count: 35 and 10 press, 36 is too early and 9 too late.
        return falling && gauge >= kGolfImpactPressFrom_milli && gauge <= kGolfImpactPressTo_milli ? menu.Press(last, e2e::kPadA)
                                                                                                 : e2e::PadRecord{};
    default:
        return {};
    }
}

}  // namespace e2e_minigames
