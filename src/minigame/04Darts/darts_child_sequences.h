// The sequences a game runs inside itself (the award cut-in, a heat action). Minimal for now (darts award
// cut-in and heat actions): a cut-in ends at once and a heat action starts and ends at once.
#pragma once

#include <cstdint>

#include "src/minigame/04Darts/darts_award.h"
#include "src/minigame/04Darts/darts_hact.h"
#include "src/minigame/04Darts/darts_sequence.h"

namespace MGDarts {

class AwardSequence : public Sequence {
public:
    AwardSequence(int32_t award, uint32_t hitCue) : m_award(award), m_hitCue(hitCue) {}
    void Update() override { m_finished = 1; }
    void Draw3D() override {}
    int32_t IsFinished() override { return m_finished; }
    int32_t GetNextSequence() override { return kNextSelect; }
    int32_t GetPauseMode() override { return kPauseBlocked; }
    int32_t m_award;
    uint32_t m_hitCue;
    int32_t m_finished = 0;
};

}  // namespace MGDarts
