// Effects by id: the recording side's thin handle interface over the effect registry, with a one-entry
// cache {id, effect}. An effect's id is its effect-table slot (bits 32-47 of its handle, 1-based); 0 is
// none. The cache has no lock: it is meant for the thread that loads and draws with effects.
#pragma once

#include <cstdint>

namespace vqd {

struct cgs_effect;
struct gs_name_key;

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
