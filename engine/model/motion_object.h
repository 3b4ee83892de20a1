// A motion object: one key-frame clip of the motion data. Minimal for now: the fields the motion layers
// read (flags, length in frames, rate).
#pragma once

#include <cstdint>

namespace vqd {

struct cgs_motion {
    uint32_t flags;   // nonzero: the motion loops by default
    int32_t length;   // frames
    float rate;
    int32_t reference_count;
};

}  // namespace vqd
