// The player's gun: the game object that aims and fires at the cubes.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_obj.h"

namespace MGShooting {

// Minimal for now: only the state the core sets (6 once the end screen is up) and the position the cameras
// read exist; the aiming, the
// bullets and the sparks come with the gun. The object registers itself as the gallery's one player.
class MGShootingPlayer : public MGShootingObj {
public:
    static constexpr int32_t kStateEnded = 6;

    MGShootingPlayer() { s_instance = this; }
    ~MGShootingPlayer() override {
        if (s_instance == this) s_instance = nullptr;
    }
    static MGShootingPlayer* Instance() { return s_instance; }

    int32_t m_state = 0;
    // Where the gun stands in the world; the cameras frame it.
    float m_position[4] = {};

private:
    static inline MGShootingPlayer* s_instance = nullptr;
};

}  // namespace MGShooting
