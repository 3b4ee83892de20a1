// Process-wide caches of blend, depth-stencil and sampler state objects, keyed by the engine's 64-bit
// state words: each distinct word becomes one device object on first use and lives until shutdown.
#pragma once

#include <cstdint>

#include "engine/base/avl_tree.h"
#include "engine/gs/gs_state_pack.h"

namespace vqd {

// The render backend's default sampler: trilinear, wrap in u, v and w, no comparison, LOD 0-15.
constexpr uint64_t kGsDefaultSamplerWord = 0xF000000000024907ull;

// Engine blend word: form in bits 57-58, alpha-to-coverage bit 56, target count in bits 59-61.
constexpr uint32_t kGsBlendModeCustom = 14;
inline uint32_t gs_blend_word_form(uint64_t word) { return static_cast<uint32_t>(word >> 57) & 3; }
inline uint32_t gs_blend_word_count(uint64_t word) { return static_cast<uint32_t>(word >> 59) & 7; }

struct gs_blend_entry {
    avl_link link;
    uint64_t word;
    cgs_blend_state state;
};

struct gs_depth_stencil_entry {
    avl_link link;
    cgs_depth_stencil_state state;
};

struct gs_sampler_entry {
    uint64_t word;
    cgs_sampler_state state;
};

// Target words of an engine blend word (up to 8); returns the target count.
uint32_t gs_blend_word_targets(uint64_t word, uint32_t* words);
// The device-level sampler word of an engine sampler word.
uint64_t gs_sampler_word_pack(uint64_t engine_word);

// Find or create; null only when the entry cannot be allocated. An entry whose device object the device
// refused stays cached without one.
gs_blend_entry* gs_find_blend_state(uint64_t word);
gs_depth_stencil_entry* gs_find_depth_stencil_state(uint64_t word);
gs_sampler_entry* gs_find_sampler_state(uint64_t word);

// Shutdown: release every device object and free every entry.
void gs_destroy_blend_states();
void gs_destroy_depth_stencil_states();
void gs_destroy_sampler_states();

}  // namespace vqd
