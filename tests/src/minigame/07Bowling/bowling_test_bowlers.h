// Bowlers in the tests' game, which runs without the motion system: their models are ready as soon as they are
// made and (unless a test holds it) their throws let go of the ball as soon as they start; a held bowler's
// motion, which stands at frame 0, never reaches its release frame.
#pragma once

#include "src/human_draw.h"
#include "src/minigame/07Bowling/bowling_human.h"

namespace zelk_test {

inline void MakeBowlerReady(mng_bowling::CBowlingHuman* b, bool releaseAtOnce = true) {
    if (b == nullptr) return;
    if (b->m_humanDraw != nullptr) b->m_humanDraw->m_state = CHumanDraw::kReady;
    b->releaseFrame = releaseAtOnce ? 0.0f : 1.0e9f;
}

}  // namespace zelk_test
