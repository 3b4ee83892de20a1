#include "tests/e2e/minigame_play_billiards.h"

#include "tests/e2e/minigame_fields_billiards.h"

namespace e2e_billiards {

bool BilliardsPlay::operator()(e2e::MenuPress& menu, const e2e::Snapshot& last, e2e::PadRecord* out) {
    if (last.Get("billiards.main", -1) == -1) return false;
    *out = {};
    const bool players = last.Get("billiards.current", 0) == 0;
    if (players && last.Get("billiards.table") == kTableStroke) {
        // The pull held steady, then let go in one frame: the stroke.
        if (pullFrames++ < kStrokePullFrames) out->right_y = kStrokePull;
        return true;
    }
    pullFrames = 0;
    *out = menu.Press(last, e2e::kPadA);
    return true;
}

}  // namespace e2e_billiards
