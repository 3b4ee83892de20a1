// Effect files ("GSFX"): one named effect bundling its compiled stages, registered once per name and
// bound by the render backend through a 64-bit effect handle (vertex slot 0-15, pixel slot 16-31, effect
// slot 32-47, stage-set slot 48-61, geometry stage 62, hull and domain stages 63). Stage sets combine the
// optional geometry, hull and domain stages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/avl_tree.h"
#include "engine/gs/gs_context.h"

namespace vqd {

struct cgs_shader_stage;
struct cgs_vertex_decl;

constexpr uint32_t kGsMagicEffect = 0x58465347;  // "GSFX"
constexpr uint32_t kGsEffectVersion = 0x00050000;  // oldest accepted
constexpr size_t kGsEffectHeaderSize = 80;
constexpr uint64_t kGsEffectHasGeometry = 1ull << 62;
constexpr uint64_t kGsEffectHasTessellation = 1ull << 63;

struct cgs_effect {
    uint32_t reference_count;
    uint64_t handle;  // 0 until built
    gs_name_key name;
    avl_link link;
};

struct cgs_stage_set {
    uint32_t reference_count;
    uint64_t id;   // geometry slot, hull slot, domain slot, own word (slot 0-13, geometry 14, hull 15)
    uint64_t key;  // the same with the own word 0
    cgs_shader_stage* stages[3];  // geometry, hull, domain (null when absent)
    avl_link link;
};

// What the render backend learns of an effect's vertex and pixel stages.
struct gs_effect_stage_description {
    uint32_t flags;  // 2 vertex stage, 4 pixel stage
    uint64_t vertex_usage;
    cgs_vertex_decl* vertex_declaration;
    uint64_t pixel_usage;
};

// Creates, or finds by its name key, the effect of a "GSFX" image of size bytes; 0 when refused.
// gs_create_effect (and gs_load_effect through it) also enters the effect's constant groups;
// gs_create_effect_from_memory only creates.
uint64_t gs_create_effect(const void* image, size_t size);
uint64_t gs_create_effect_from_memory(const void* image, size_t size);
uint64_t gs_load_effect(const char* path);
// An effect of two live stages under a name key (either handle may be 0).
uint64_t gs_create_effect_from_stages(const gs_name_key& key, uint64_t vertex_handle, uint64_t pixel_handle);

uint64_t gs_find_effect(const gs_name_key& key);  // one reference added
cgs_effect* gs_find_effect_object(const gs_name_key& key);  // no reference added
uint32_t gs_add_effect_ref(uint64_t handle);
uint32_t gs_add_effect_ref_by_key(const gs_name_key& key);
uint32_t gs_add_effect_ref_object(cgs_effect* effect);
uint32_t gs_release_effect(uint64_t handle);
uint32_t gs_release_effect_by_key(const gs_name_key& key);
uint32_t gs_release_effect_object(cgs_effect* effect);

// 0, or E_FAIL when the handle names neither a live vertex nor a live pixel stage.
int32_t gs_describe_effect_stages(gs_effect_stage_description* description, uint64_t handle);

// Stage sets, under the stage lock: the id word of the image's set (0 when refused), and its destruction.
uint64_t gs_create_stage_set(const void* image, size_t size);
void gs_destroy_stage_set(cgs_stage_set* set);
// The live stage set of a slot (1-based), or null.
cgs_stage_set* gs_stage_set_get(uint32_t slot);

}  // namespace vqd
