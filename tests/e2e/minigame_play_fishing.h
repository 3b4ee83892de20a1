// The author's play at the fishing spot: the talks read through with the confirm button (the menu's first
// choice fishes), the bait taken from the list, the cast aimed on the meter, the bite struck, the fish
// reeled in without snapping the line, and the go-on question answered with leaving.
#pragma once

#include <cstdint>

#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"

namespace e2e_minigames {

// The game's phases.
constexpr int64_t kFishingMenuChoice = 11, kFishingChooseBait = 13, kFishingAim = 17, kFishingLureOut = 20, kFishingStrike = 21;
constexpr int64_t kFishingFight = 22, kFishingShowCatch = 24, kFishingAfterCatch = 25, kFishingEndTalk = 28;
constexpr int64_t kFishingBiting = 3, kFishingStruck = 6;  // the fish control's bite states: bitten, struck
constexpr int64_t kFishingTackleAiming = 2, kFishingTackleFight = 7;  // the tackle's states
constexpr int64_t kFishingQuitChoice = 1;  // the go-on question's leaving
constexpr int64_t kFishingCastAt = 60;     // the meter value the cast goes at
constexpr int64_t kFishingReelUpTo = 70;   // the tension the reel is held below
constexpr uint16_t kFishingReel = 0x0200;  // the right shoulder: the reel
constexpr uint16_t kFishingPadDown = 0x0002, kFishingPadLeft = 0x0004;
constexpr int64_t kFishingListQuestion = 8;  // the bait list asks whether to use the bait

struct FishingPlay {
    e2e::PadRecord operator()(e2e::MenuPress& menu, const e2e::Snapshot& last);
};

}  // namespace e2e_minigames
