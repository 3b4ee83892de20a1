// The result screen: the 32 places of the ranking and the run's own row, scrolled with the pad, in a
// window centred on the screen.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_obj.h"
#include "src/minigame/26Shooting/shooting_rank_screen.h"
#include "src/minigame/26Shooting/shooting_save_record.h"

namespace MGShooting {

using MGShootingRankSnapshot = MGShootingRankSnapshotOf<MGShootingRankEntry>;
using MGShootingResultRow = MGShootingRankRow<MGShootingRankEntry>;

class MGShootingResult final
    : public MGShootingRankScreen<MGShootingResult, MGShootingObj, MGShootingUpdateContext, MGShootingRankEntry> {
public:
    // The window's top edge: centred on the screen.
    static float WindowTop(float height, float screenHeight, float s) { return (screenHeight - height * s) * 0.5f; }
    static int32_t PictureId();
    static void PlayOpenCue();
    // Drawn in pass 3 of the object list.
    void OnSetUp() { m_passMask = 8; }
};

}  // namespace MGShooting
