// The run's level controller: levels, score and clock. Minimal for now: it holds the answers the game
// flow reads (its state, level and score) and does nothing each frame.
#pragma once

#include <cstdint>
#include <new>

#include "src/minigame/26Shooting/shooting_score.h"

namespace MGShooting {

class MGShootingLevelControl {
public:
    virtual ~MGShootingLevelControl() = default;
    static MGShootingLevelControl* Create() { return new (std::nothrow) MGShootingLevelControl; }
    virtual void Update() {}
    // The per-frame camera aim of the result screen.
    virtual void AimCamera() {}

    int32_t m_state = 0;  // 12 or more: the run is over
    int32_t m_level = 0;
    MGShootingScore m_score;
};

}  // namespace MGShooting
