// The golf visit of the minigame recording: the nearest-the-pin challenge, ten shots from the tee of its
// hole, each a three-press swing (start, power at the top of the gauge, impact as the falling gauge crosses
// its zero), each result confirmed; then the challenge's result card confirmed, which ends the game.
#pragma once

#include <cstdint>

#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"

namespace e2e_minigames {

// The numbers the snapshot gives the golf manager's states ("golf.manager").
constexpr int64_t kGolfOtherState = 99;
constexpr int64_t kGolfManagerInit = 1, kGolfManagerSelectMode = 2, kGolfNextHole = 3, kGolfRound = 4, kGolfCard = 5,
                  kGolfResume = 6, kGolfFinish = 7;
// ... the round's ("golf.play").
constexpr int64_t kGolfWaitStage = 1, kGolfHoleCamera = 2, kGolfFlyOver = 3, kGolfAddress = 4, kGolfSwing = 5,
                  kGolfSwingImpact = 6, kGolfEarlyImpact = 7, kGolfWhiff = 8, kGolfSwingCancel = 9, kGolfBallFlight = 10,
                  kGolfPinResult = 11, kGolfPlayIdle = 12;
// ... the hole's fly-over camera ("golf.flyOver": 0 none, then ended or playing) ...
constexpr int64_t kGolfFlyOverEnded = 1, kGolfFlyOverPlaying = 2;
// ... and the score card's ("golf.card"): its result screen.
constexpr int64_t kGolfCardResult = 1;
constexpr int64_t kGolfNearestPinMode = 1, kGolfPinHole = 2, kGolfPinShots = 10;
// A nearest-the-pin shot scores only within 10 of the cup (the card's distance, here in thousandths).
constexpr int64_t kGolfPointsWithin_milli = 10000;

// The swing's presses, read off the gauge of the last frame (thousandths): the power press as the rising
// gauge nears its top, the impact press one step before the falling gauge reaches zero.
constexpr int64_t kGolfPowerPressFrom_milli = 960;
constexpr int64_t kGolfImpactPressFrom_milli = 10, kGolfImpactPressTo_milli = 35;

struct GolfPlayer {
    e2e::PadRecord operator()(e2e::MenuPress& menu, const e2e::Snapshot& last);
};

}  // namespace e2e_minigames
