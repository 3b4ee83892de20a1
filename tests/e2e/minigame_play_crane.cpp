#include "tests/e2e/minigame_play_crane.h"

namespace e2e_minigames {

e2e::PadRecord CranePlay::operator()(e2e::MenuPress& menu, const e2e::Snapshot& last) {
    e2e::PadRecord r;
    // The attendant's line first: the confirm button takes it (his talk asks the machine for the game).
    if (last.Get("talk.kind", 0) != 0) return menu.Press(last, e2e::kPadA);
    const int64_t phase = last.Get("crane.phase", 0);
    const bool changed = phase != lastPhase;
    lastPhase = phase;
    if (phase >= kCraneEntering) entered = true;
    if (phase == kCraneOutside && entered) done = true;
    // A move's button held down over its frames.
    if (holdLeft > 0) {
        --holdLeft;
        r.buttons = e2e::kPadA;
        return r;
    }
    switch (phase) {
    case kCraneAtMachine:
        if (!paid) {
            paid = true;
            return menu.Press(last, kPadX);
        }
        // The goes played: leave once the game offers it.
        if (last.Get("crane.credits") == 0 && (last.Get("crane.leavePrompt") == 1 || last.Get("crane.clawHome") == 1))
            return menu.Press(last, kPadB);
        return r;
    case kCraneFirstMove:
        // The claw waits at home for the first press: held, it travels sideways.
        if (last.Get("crane.clawHome") == 1) holdLeft = kCraneHoldFrames;
        return r;
    case kCraneSecondMove:
        if (changed) holdLeft = kCraneHoldFrames;
        return r;
    default:
        return r;
    }
}

}  // namespace e2e_minigames
