// What the stream system's own source files share (not for callers).
#pragma once

#include <cstdint>

#include "src/snd_stream_port_adx2/snd_stream.h"

namespace snd_stream::detail {

constexpr uint32_t kAcceptAdx = 1;
constexpr uint32_t kAcceptAix = 2;
constexpr uint32_t kAcceptBoth = kAcceptAdx | kAcceptAix;

// The port a handle names: -1, another kind than accepted, an index without a port, or (when current is
// asked) a port holding another handle give null.
Port* ResolveHandle(uint32_t handle, bool current, uint32_t accept);
// The port at an index of a kind's table, null outside it.
Port* AdxPortAt(int32_t index);
Port* AixPortAt(int32_t index);

}  // namespace snd_stream::detail
