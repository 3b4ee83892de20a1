// The rasterizer-state cache: one device rasterizer state per 64-bit rasterizer key, made on first use
// and shared by every caller.
#pragma once

#include <cstdint>

#include "engine/base/avl_tree.h"

namespace plat::gpu {
class rasterizer_state;
}

namespace vqd {

// Key bits: 0-1 fill mode, 2-3 cull mode, 4 scissor, 5 multisample, 6 antialiased lines, 7 depth clip,
// 8-31 signed depth bias, 32-47 and 48-63 the high halves of the depth-bias clamp and slope-scaled bias.
constexpr uint64_t kRasterizerKeyDefault = 159;       // solid, back-face culling, scissor and depth clip
constexpr uint64_t kRasterizerKeyMultisample = 191;   // the default with multisampling

struct cgs_rasterizer_state {
    avl_link link;
    plat::gpu::rasterizer_state* state;
    uint64_t key;
};
static_assert(sizeof(cgs_rasterizer_state) == 32);

// The shared entry of a key, or null when the device refuses to make the state (nothing is cached then).
cgs_rasterizer_state* cgs_rasterizer_state_get(uint64_t key);
void cgs_rasterizer_state_clear();
void cgs_rasterizer_state_init(cgs_rasterizer_state* entry, uint64_t key);
void cgs_rasterizer_state_release(cgs_rasterizer_state* entry);
void cgs_rasterizer_state_free(cgs_rasterizer_state* entry);

}  // namespace vqd
