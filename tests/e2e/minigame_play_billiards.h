// The author's play at the billiards hall: the first opponent of the free-play menu on its first rule set
// (nine-ball against the CPU), each of the player's shots aimed where the table points and struck with a
// pull of the right stick let go, and the confirm button for the hall's messages and its result.
#pragma once

#include <cstdint>

#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"

namespace e2e_billiards {

constexpr int16_t kStrokePull = -26000;   // the right stick pulled back this far
constexpr uint32_t kStrokePullFrames = 16;  // for this many frames, then let go
constexpr int64_t kTableAiming = 1, kTableStroke = 2;  // the table's aim and stroke handlers (its field)

struct BilliardsPlay {
    uint32_t pullFrames = 0;
    // The record for this frame while the hall runs; false (and nothing set) when the hall is not up.
    bool operator()(e2e::MenuPress& menu, const e2e::Snapshot& last, e2e::PadRecord* out);
};

}  // namespace e2e_billiards
