// The run's level controller: levels, clock, enemy spawning and the run end. Minimal for now: it keeps the
// start frame it was made with, the state and level the game flow reads, and steps the run end it is
// given; levels and spawning come with the controller.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "src/minigame/31Shooting2/shooting2_game.h"

namespace MGShooting {

class MGShooting2LevelControl {
public:
    static constexpr int32_t kStateOver = 23;

    virtual ~MGShooting2LevelControl() {
        if (m_runEnd != nullptr) m_runEnd->ReleaseLevelMap();
        delete m_runEnd;
    }
    static MGShooting2LevelControl* Create(const float* startFrame) {
        auto* level = new (std::nothrow) MGShooting2LevelControl;
        if (level != nullptr && startFrame != nullptr) std::memcpy(level->m_startFrame, startFrame, sizeof level->m_startFrame);
        return level;
    }
    // Steps the run end until it has come back to rest.
    virtual void Update() {
        if (m_runEnd == nullptr) return;
        const MGShooting2Score* score = MGShooting2Game::Instance() != nullptr ? &MGShooting2Game::Instance()->m_score : nullptr;
        m_runEnd->Step(m_level, score);
    }

    int32_t m_state = 0;  // 23 or more: the run is over
    int32_t m_level = 0;
    float m_startFrame[16] = {};
    MGShooting2RunEnd* m_runEnd = nullptr;
};

}  // namespace MGShooting
