// The hostess variant word of the effect event players: which of the club-training hostesses' effect
// variants the players use (set by the club-training game from the hostess being raised).
#pragma once

#include <cstdint>

inline int32_t EffectEventPlayerHostessVariant = 0;
