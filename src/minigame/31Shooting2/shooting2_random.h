// The two random generators the second gallery draws from: the game's shared MT19937 instance (a value in
// [0, 1) is one draw times 2^-32) and the shared 15-bit generator.
#pragma once

#include <cstdint>

#include "src/mission/mt_random.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

// The game's shared generator; a private one serves while the game has none (tests, tools).
inline CMtRandom& Shooting2Mt() {
    static CMtRandom own;
    return g_pMtRandom != nullptr ? *g_pMtRandom : own;
}
inline float Shooting2MtUnit() {
    const float r = float(double(Shooting2Mt().Next()) * (1.0 / 4294967296.0));
    // Rounding to float can reach 1.0 for the largest draws; the value stays below 1.
    return r < 1.0f ? r : 0.99999994f;
}
inline float Shooting2Random15Unit() { return float(Random15()) / 32767.0f; }

}  // namespace MGShooting
