// The recording from the field into the minigames and back, shared by its end-to-end test and its
// benchmark: the author that plays it on the tree `zelk_test::write_minigame_tree` writes (through the
// title into the field; then, for each clerk in turn, a walk up to him, his talk, the minigame his talk
// starts played on, and the field again), and the rule that ends it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"

namespace e2e_minigames {

using e2e::Snapshot;

constexpr int64_t kClerkStandOff_mm = 1200;  // how near a clerk the player walks up to
constexpr uint32_t kGameFrames = 240;        // frames a minigame runs before the author leaves it
constexpr uint32_t kFieldBackFrames = 60;    // frames the field runs again after a minigame
constexpr uint32_t kFrameLimit = 6000;
constexpr uint16_t kPadUp = 0x0001, kPadDown = 0x0002;
constexpr int64_t kBlackjackAskContinue = 19;  // the table's go-on-or-leave menu after a hand

// The minigame mission of entrance `n` runs its game: its mission current and its action live.
bool InGame(const Snapshot& s, size_t n);

enum class Step { kTitle, kWalk, kTalk, kEntering, kPlaying, kLeaving, kFieldBack, kDone };

struct Author {
    Step step = Step::kTitle;
    size_t game = 0;
    uint32_t since = 0;
    e2e::MenuPress menu;
    uint32_t presses = 0, leaveMenuPresses = 0;
    e2e::PadRecord operator()(const Snapshot& last);

private:
    void Next(Step s, const Snapshot& last) {
        step = s;
        since = last.frame;
    }
};

// Ends the run once the field has run a while after the last minigame (or the author gave up).
struct StopWhenDone {
    size_t game = 0;
    uint32_t backFrom = 0;
    bool inGame = false;
    bool operator()(const Snapshot& s);
};

e2e::RunPlan AuthorPlan(const char* recordName = "minigames");

}  // namespace e2e_minigames
