// Effects by id: the recording side's thin handle interface over the effect registry, with a one-entry
// cache {id, effect}. An effect's id is its effect-table slot (bits 32-47 of its handle, 1-based); 0 is
// none. The cache has no lock: it is meant for the thread that loads and draws with effects.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

struct cgs_effect;
struct cgs_vertex_decl;
struct gs_name_key;

// Shader handles as the shader set and the game's own drawing use them. Every create or load here also
// enters the constant groups of what it made (gs_register_shader_constants), so draws with it upload the
// right registers; 0 on failure. Loads by path: gs_load_vertex_shader, gs_load_pixel_shader (shader_stage.h)
// and gs_load_effect (effect_file.h) register the same way; releases are gs_release_vertex_shader and
// gs_release_pixel_shader.
uint32_t gs_vertex_shader_add_ref(uint64_t handle);
uint32_t gs_pixel_shader_add_ref(uint64_t handle);
// The stage of a compiled stage block of size bytes.
uint64_t gs_create_vertex_shader_from_container(const void* container, size_t size);
uint64_t gs_create_pixel_shader_from_container(const void* container, size_t size);
// The vertex shader's own vertex declaration (what a draw uses when it sets no vertex format); null when
// the handle names no live vertex shader. No reference is added.
cgs_vertex_decl* gs_get_vertex_shader_input(uint64_t handle);

// The id of the effect with that 32-byte name key (also cached), 0 when there is none.
uint32_t gs_find_effect_id(const gs_name_key& key);
// The effect of an id: the cached one when the id matches, else a search whose result (also null)
// becomes the cache entry.
cgs_effect* gs_get_effect(uint32_t id);
// One more reference through the cache; the new count, 0 when the id names no effect.
uint32_t gs_effect_add_ref(uint32_t id);
// Drops a reference through the cache (0 for id 0); the remaining count. A release that destroys the
// cached effect empties the cache.
uint32_t gs_release_effect_by_id(uint32_t id);
// Searches the registry in key order under its reader lock; null when no effect has the id.
cgs_effect* gs_find_effect_by_id(uint32_t id);
// Empties the cache when it holds this effect (the registry calls it for every effect it destroys, by
// whatever path, so the cache never keeps a freed effect).
void gs_effect_cache_forget(const cgs_effect* effect);
// Searches made by gs_get_effect since start (for the cache's own checks).
uint32_t gs_effect_id_searches();

}  // namespace vqd
