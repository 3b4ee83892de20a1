// Which outputs a swap chain holds in full screen (gamma ramps may only be set on those).
#pragma once

#include <cstdint>

namespace plat::gpu::detail {

void output_fullscreen(uint32_t adapter_index, uint32_t output_index, bool on);

}  // namespace plat::gpu::detail
