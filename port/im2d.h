// The adjusted 2-D queue of the port layer. Minimal for now: queued quads are dropped.
#pragma once

#include <cstdint>

namespace Brix {

inline void im2d_queue(float /*x*/, float /*y*/, float /*w*/, float /*h*/, uint16_t /*priority*/, uint32_t /*colour*/,
                       uint32_t /*flags*/) {}

}  // namespace Brix
