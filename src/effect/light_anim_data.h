// Light-animation data (files ending in ".lad"), owned by effect playback and the light-animation action.
// Minimal for now: the data's layout belongs to effect playback; until it exists the data is taken as it
// was loaded.
#pragma once

#include <cstdint>

// Brings a loaded light-animation block into native byte order, in place.
inline void PrepareLightAnimData(void* /*data*/, uint32_t /*size*/) {}
