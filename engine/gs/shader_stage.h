// Shader-stage objects: every compiled vertex, pixel, geometry, hull and domain stage exists once, found
// by its 16-byte identity in the registry of its kind and addressed by a handle whose slot the effect
// handle embeds. Stages are made from stage blocks ("GSVS", "GSPS", "GSGS", "GSHS", "GSDS").
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/avl_tree.h"

namespace plat::gpu {
class shader;
}

namespace vqd {

struct cgs_vertex_decl;
struct cgs_input_signature;
struct cgs_input_layout;

// Stage block layout.
constexpr uint32_t kGsStageBlockVersion = 0x00050001;  // oldest accepted
constexpr size_t kGsStageHeaderSize = 128;
constexpr size_t kGsVertexStageHeaderSize = 384;
constexpr uint32_t kGsMagicVertex = 0x53565347;    // "GSVS"
constexpr uint32_t kGsMagicPixel = 0x53505347;     // "GSPS"
constexpr uint32_t kGsMagicGeometry = 0x53475347;  // "GSGS"
constexpr uint32_t kGsMagicHull = 0x53485347;      // "GSHS"
constexpr uint32_t kGsMagicDomain = 0x53445347;    // "GSDS"
constexpr uint32_t kGsMagicCompute = 0x53435347;   // "GSCS"

enum gs_stage_kind : uint32_t { kGsStageVertex = 0, kGsStagePixel, kGsStageGeometry, kGsStageHull, kGsStageDomain };

// A vertex stage's bytecode in the packed form of vertex_semantic.h.
struct cgs_packed_bytecode {
    uint8_t* data;
    uint32_t packed_size;
    uint32_t unpacked_size;
    uint32_t flags;  // bit 0: not packed
};

struct cgs_shader_stage {
    uint32_t reference_count;
    uint32_t kind;
    uint64_t handle;
    uint64_t usage;  // resource-usage word; bits 32-35 count the fixed-sampler words
    uint32_t hash;
    uint32_t sampler_count;
    uint32_t samplers[15];
    plat::gpu::shader* shader;
    uint8_t identity[16];
    avl_link link;
};

struct cgs_vertex_shader : cgs_shader_stage {
    uint32_t serial;
    cgs_vertex_decl* declaration;
    cgs_input_signature* signature;
    cgs_input_layout* default_layout;
    uint64_t default_key;
    cgs_packed_bytecode bytecode;
    uint8_t output_codes[16];
    uint32_t output_count;
};

struct cgs_pixel_shader : cgs_shader_stage {
    uint32_t all_ones;
    uint8_t input_codes[16];
    uint32_t input_count;
};

struct cgs_geometry_shader : cgs_shader_stage {
    uint64_t all_ones;
};

struct cgs_hull_shader : cgs_shader_stage {
    uint8_t control_points;  // input control points from reflection
    uint64_t all_ones;
};

struct cgs_domain_shader : cgs_shader_stage {
    uint64_t all_ones;
};

// The stage lock guards the five registries, every stage count and the vertex serial counter.
void gs_stage_lock_enter();
void gs_stage_lock_leave();

// Create or find (the caller holds the stage lock), the same inside the lock, load from a file, add a
// reference, release. Handles: vertex and geometry slot, pixel and hull slot << 16, domain slot << 32;
// 0 for failure. A block is size bytes; offsets inside it are checked against that size.
uint64_t gs_create_vertex_shader(const void* block, size_t size, const char* debug_name);
uint64_t gs_create_vertex_shader_locked(const void* block, size_t size, const char* debug_name);
uint64_t gs_load_vertex_shader(const char* path);
uint32_t gs_add_vertex_shader_ref(uint64_t handle);
uint32_t gs_release_vertex_shader(uint64_t handle);

uint64_t gs_create_pixel_shader(const void* block, size_t size, const char* debug_name);
uint64_t gs_create_pixel_shader_locked(const void* block, size_t size, const char* debug_name);
uint64_t gs_load_pixel_shader(const char* path);
uint32_t gs_add_pixel_shader_ref(uint64_t handle);
uint32_t gs_release_pixel_shader(uint64_t handle);

uint64_t gs_create_geometry_shader(const void* block, size_t size, const char* debug_name);
uint64_t gs_create_geometry_shader_locked(const void* block, size_t size, const char* debug_name);
uint64_t gs_load_geometry_shader(const char* path);
uint32_t gs_add_geometry_shader_ref(uint64_t handle);
uint32_t gs_release_geometry_shader(uint64_t handle);

uint64_t gs_create_hull_shader(const void* block, size_t size, const char* debug_name);
uint64_t gs_create_hull_shader_locked(const void* block, size_t size, const char* debug_name);
uint64_t gs_load_hull_shader(const char* path);
uint32_t gs_add_hull_shader_ref(uint64_t handle);
uint32_t gs_release_hull_shader(uint64_t handle);

uint64_t gs_create_domain_shader(const void* block, size_t size, const char* debug_name);
uint64_t gs_create_domain_shader_locked(const void* block, size_t size, const char* debug_name);
uint64_t gs_load_domain_shader(const char* path);
uint32_t gs_add_domain_shader_ref(uint64_t handle);
uint32_t gs_release_domain_shader(uint64_t handle);

// The live stage of a kind's slot (1-based), or null; no reference added.
cgs_shader_stage* gs_shader_stage_get(uint32_t kind, uint32_t slot);
// The slot of a stage handle of that kind.
uint32_t gs_shader_stage_slot(uint32_t kind, uint64_t handle);

}  // namespace vqd
