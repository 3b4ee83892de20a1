// The two walks over a cut-scene's scene tree that request, and then test, the data files of the elements
// of one type (particle archives, introduction captions) whose start time is within a limit.
// Minimal for now: the effect-play elements and their file requests are not built yet (effect-play
// elements); nothing is requested and every element counts as ready.
#pragma once

#include <cstdint>

inline void RequestElementResources(const uint8_t* /*node*/, int32_t /*type*/, float /*limit*/) {}
inline int32_t AreElementResourcesReady(const uint8_t* /*node*/, int32_t /*type*/, float /*limit*/) { return 1; }
