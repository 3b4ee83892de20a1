// The action manager's reset of the effect actions when a world is rebuilt: each action of a fixed id table
// that exists returns to its empty state.
#pragma once

#include <cstdint>

// skipArmsDispose: the weapons in the world (action 159) keep their state; trimParticles: the particle
// manager (action 35) kills only its instances outside the placed sets instead of every instance.
void ResetEffectActions(int32_t skipArmsDispose, int32_t trimParticles);
