// The render-target table's bars flag: while set, the letterbox is wanted at once. Minimal for now: the
// render-target table does not set it yet.
#pragma once

#include <cstdint>

inline uint8_t RenderTargetsBarsFlag = 0;
