// The crane booth's visit in the minigames' recording: through the attendant's line, then at the machine
// the game seats the player at, the pay button, and each of the three goes as two held moves; with the
// credits played, the cancel button leaves the machine.
#pragma once

#include <cstdint>

#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"

namespace e2e_minigames {

constexpr uint16_t kPadB = 0x2000, kPadX = 0x4000;  // cancel, and the crane's pay button
constexpr uint32_t kCraneHoldFrames = 30;            // how long each move's button is held
constexpr int64_t kCraneOutside = 1, kCraneEntering = 2, kCraneAtMachine = 3, kCraneFirstMove = 4,
                  kCraneSecondMove = 5, kCraneGrab = 6, kCraneDrop = 7;
constexpr int64_t kCraneCost = 500, kCraneCredits = 3;

struct CranePlay {
    bool entered = false, paid = false, done = false;
    int64_t lastPhase = -1;
    uint32_t holdLeft = 0;
    // The visit's input for this frame; `done` once the player has left the machine.
    e2e::PadRecord operator()(e2e::MenuPress& menu, const e2e::Snapshot& last);
};

}  // namespace e2e_minigames
