// The second gallery's enemies, whose cubes the cameras frame. Minimal for now: the enemy and core lists
// are empty until the enemies are built, and the run end's call that ends every enemy has none to end.
#pragma once

#include <cstdint>

#include "src/minigame/31Shooting2/shooting2_cube_world.h"

namespace MGShooting {

class MGShooting2Enemy {
public:
    MGShooting2Cube* Cube() const { return m_cube; }
    // The first core of the core list and the first enemy of the enemy list (null while there are none).
    static MGShooting2Enemy* FirstCore() { return s_firstCore; }
    static MGShooting2Enemy* First() { return s_first; }

    MGShooting2Cube* m_cube = nullptr;
    // A core's colour now: its two colours blended by its pulse phase.
    float m_currentColour[4] = {};
    static inline MGShooting2Enemy* s_firstCore = nullptr;
    static inline MGShooting2Enemy* s_first = nullptr;
};

inline void DestroyAllEnemies() {}

}  // namespace MGShooting
