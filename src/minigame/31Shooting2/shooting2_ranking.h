// The second gallery's ranking screen: gallery 1's result screen, with a window that first holds one row
// near the top of the screen and moves to the centre as it grows, and the gallery's two-digit score.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_rank_screen.h"
#include "src/minigame/31Shooting2/shooting2_obj.h"
#include "src/minigame/31Shooting2/shooting2_save_record.h"

class CSIXAXISListener;

namespace MGShooting {

using MGShooting2RankSnapshot = MGShootingRankSnapshotOf<MGShooting2RankEntry>;
using MGShooting2RankingRow = MGShootingRankRow<MGShooting2RankEntry>;

class MGShooting2Ranking final
    : public MGShootingRankScreen<MGShooting2Ranking, MGShooting2Obj, MGShooting2UpdateContext, MGShooting2RankEntry> {
public:
    static constexpr int32_t kDrawLayer = 3;

    // Row positions start at the most negative float until the screen is set up.
    MGShooting2Ranking();
    // The window's top edge on a screen of that height at scale s: near the top while it holds one row,
    // moving to the centre as it grows.
    static float WindowTop(float height, float screenHeight, float s);
    static int32_t PictureId();
    static void PlayOpenCue();
    // Enters the drawable list in its draw layer once it is on the object list.
    void OnRegistered() { AddPass(kDrawLayer); }
};

// Whether a button (by bit index) was pressed this frame on the listener; false without one.
bool Shooting2ButtonPressed(CSIXAXISListener* pad, int32_t index);
bool Shooting2ConfirmPressed(CSIXAXISListener* pad);
bool Shooting2ConfirmOrCancelPressed(CSIXAXISListener* pad);

}  // namespace MGShooting
