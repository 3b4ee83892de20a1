// Packed pipeline-state words: one 32-bit word per render-target blend, one 64-bit word per depth-stencil
// state and one per sampler, the packers that build them and the device state objects made from them.
#pragma once

#include <cstdint>

namespace plat::gpu {
class blend_state;
class depth_stencil_state;
class sampler_state;
}  // namespace plat::gpu

namespace vqd {

// Blending off, one for source, zero for destination, add, write mask 0xF.
constexpr uint32_t kGsBlendTargetOff = 0x79088844u;
constexpr uint32_t kGsMaxBlendTargets = 8;
constexpr uint32_t kGsFilterAnisotropic = 64;

// A blend state with the words it was made from, so that a cache compares without asking the device.
struct cgs_blend_state {
    plat::gpu::blend_state* state;
    uint32_t alpha_to_coverage;
    uint32_t count;
    uint32_t words[kGsMaxBlendTargets];
};

struct cgs_depth_stencil_state {
    plat::gpu::depth_stencil_state* state;
    uint64_t word;
};

struct cgs_sampler_state {
    plat::gpu::sampler_state* state;
    uint64_t word;
};

// Each field is masked to its width.
uint32_t gs_pack_blend_target(uint32_t enable, uint32_t source, uint32_t destination, uint32_t operation,
                              uint32_t source_alpha, uint32_t destination_alpha, uint32_t alpha_operation,
                              uint32_t write_mask);
int32_t gs_create_blend_state(cgs_blend_state* state, const uint32_t* words, uint32_t count,
                              uint32_t alpha_to_coverage, uint32_t independent_blend);
int32_t gs_create_blend_state_single(cgs_blend_state* state, uint32_t word, uint32_t alpha_to_coverage);
int32_t gs_create_blend_state_multi(cgs_blend_state* state, const uint32_t* words, uint32_t count,
                                    uint32_t alpha_to_coverage);

uint64_t gs_pack_depth_stencil(uint32_t depth_enable, uint32_t depth_write, uint32_t depth_function,
                               uint32_t stencil_enable, uint32_t read_mask, uint32_t write_mask,
                               uint32_t front_fail, uint32_t front_depth_fail, uint32_t front_pass,
                               uint32_t front_function, uint32_t back_fail, uint32_t back_depth_fail,
                               uint32_t back_pass, uint32_t back_function, uint32_t extra_byte, uint32_t extra_flag);
int32_t gs_create_depth_stencil_state(cgs_depth_stencil_state* state, uint64_t word);

// Filters: 0 point, 1 linear, 64 anisotropic (minification or magnification); comparison function 1 = none.
uint64_t gs_pack_sampler(uint32_t min_filter, uint32_t mag_filter, uint32_t mip_filter, uint32_t comparison,
                         uint32_t max_anisotropy, uint32_t address_u, uint32_t address_v, uint32_t address_w,
                         float lod_bias, float min_lod, float max_lod, uint32_t border_index);
int32_t gs_create_sampler_state(cgs_sampler_state* state, uint64_t word);

// Field readers of a packed sampler word.
inline float gs_sampler_lod_bias(uint64_t word) {
    return static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(word >> 32) << 20) >> 20) / 128.0f;
}
inline float gs_sampler_min_lod(uint64_t word) { return static_cast<float>((word >> 44) & 0x3FF) / 64.0f; }
inline float gs_sampler_max_lod(uint64_t word) { return static_cast<float>((word >> 54) & 0x3FF) / 64.0f; }

void gs_release_blend_state(cgs_blend_state* state);
void gs_release_depth_stencil_state(cgs_depth_stencil_state* state);
void gs_release_sampler_state(cgs_sampler_state* state);

}  // namespace vqd
