#include "tests/e2e/minigame_play_fishing.h"

namespace e2e_minigames {

e2e::PadRecord FishingPlay::operator()(e2e::MenuPress& menu, const e2e::Snapshot& last) {
    const int64_t phase = last.Get("fishing.phase", -1);
    // The go-on question after the catch: down to its second choice, leaving, and confirm.
    if (phase == kFishingEndTalk && last.Get("fishing.choiceOpen") == 1) {
        if (last.Get("fishing.choiceCursor") != kFishingQuitChoice) return menu.Press(last, kFishingPadDown);
        return menu.Press(last, e2e::kPadA);
    }
    // The bait list's question: left to its yes, and confirm.
    if (last.Get("fishing.listState", -1) == kFishingListQuestion && last.Get("fishing.listYes") != 1)
        return menu.Press(last, kFishingPadLeft);
    // The talks read through (the menu's first choice is fishing) and the bait list worked with confirm.
    if (last.Get("fishing.talking", 0) == 1 || last.Get("fishing.itemWindow", 0) == 1) return menu.Press(last, e2e::kPadA);
    e2e::PadRecord r;
    switch (phase) {
    case kFishingAim:
        // The meter runs up from 0: the cast goes once it reaches a distance inside the bait's band where the
        // spot's fish swim.
        if (last.Get("fishing.meter") >= kFishingCastAt) r.buttons = e2e::kPadA;
        return r;
    case kFishingLureOut:
        // Strike on the bite (never on the nibble before it).
        if (last.Get("fishing.bite") == kFishingBiting && last.Get("fishing.bitten") == 1) r.buttons = e2e::kPadA;
        return r;
    case kFishingFight:
        // Reel in while the line is not too taut.
        if (last.Get("fishing.tension") < kFishingReelUpTo) r.buttons = kFishingReel;
        return r;
    default:
        return menu.Press(last, e2e::kPadA);
    }
}

}  // namespace e2e_minigames
