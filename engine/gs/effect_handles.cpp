// Effects by id through a one-entry cache.
#include "engine/gs/effect_handles.h"

#include "engine/base/avl_tree.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/effect_file.h"
#include "engine/gs/shader_stage.h"
#include "engine/gs/gs_context.h"
#include "engine/system/lock_word.h"

namespace vqd {

namespace {
namespace effect_handles_impl {

// An empty entry is id 0 with a null effect. The pointer carries no reference, which is why the
// registry must report each effect it destroys.
struct cache_entry {
    uint32_t id = 0;
    cgs_effect* effect = nullptr;
};
cache_entry g_cache;
uint32_t g_searches = 0;

uint32_t id_of(const cgs_effect* e) { return uint32_t(e->handle >> 32) & 0xFFFF; }

}  // namespace effect_handles_impl
}  // namespace

uint32_t gs_find_effect_id(const gs_name_key& key) {
    cgs_effect* e = gs_find_effect_object(key);
    if (e == nullptr) return 0;
    const uint32_t id = effect_handles_impl::id_of(e);
    // Only a hit is stored; a name that is not found leaves the previous entry in place, unlike a
    // miss in gs_get_effect.
    effect_handles_impl::g_cache = {id, e};
    return id;
}

cgs_effect* gs_find_effect_by_id(uint32_t id) {
    if (g_gs_context == nullptr || id == 0) return nullptr;
    uint32_t* lock = g_gs_context->lock(kGsLockEffect);
    rw_lock_read(lock);
    cgs_effect* found = nullptr;
    avl_path path;
    // The tree is ordered by name, not by id, so the search has to walk it entry by entry. The
    // cost grows with the number of effects, which is what the cache avoids for repeated use of
    // one id.
    for (avl_link* l = avl_first(g_gs_context->effect_root, path); l != nullptr; l = avl_next(l, path)) {
        auto* e = static_cast<cgs_effect*>(avl_object(l));
        if (effect_handles_impl::id_of(e) == id) {
            found = e;
            break;
        }
    }
    spin_unlock_read(lock);
    return found;
}

cgs_effect* gs_get_effect(uint32_t id) {
    using namespace effect_handles_impl;
    // A cached miss is not served: an effect made later under that id must be found.
    if (g_cache.id == id && id != 0 && g_cache.effect != nullptr) return g_cache.effect;
    // Counts cache misses, including calls with id 0, for which the search returns at once.
    ++g_searches;
    cgs_effect* e = gs_find_effect_by_id(id);
    // Replaces the entry even when nothing was found, so the effect cached before has to be
    // searched for again.
    g_cache = {id, e};
    return e;
}

uint32_t gs_effect_add_ref(uint32_t id) {
    cgs_effect* e = gs_get_effect(id);
    return e != nullptr ? gs_add_effect_ref_object(e) : 0;
}

uint32_t gs_release_effect_by_id(uint32_t id) {
    using namespace effect_handles_impl;
    if (id == 0) return 0;
    cgs_effect* e = gs_get_effect(id);
    if (e == nullptr) return 0;
    // The effect may be gone after this call, so e must not be used again; only the count is
    // passed on.
    return gs_release_effect_object(e);  // a release that destroys it empties the cache
}

void gs_effect_cache_forget(const cgs_effect* effect) {
    // Compares the pointer alone and does not read the object.
    if (effect != nullptr && effect_handles_impl::g_cache.effect == effect) effect_handles_impl::g_cache = {};
}

uint32_t gs_effect_id_searches() { return effect_handles_impl::g_searches; }

uint32_t gs_vertex_shader_add_ref(uint64_t handle) { return gs_add_vertex_shader_ref(handle); }
uint32_t gs_pixel_shader_add_ref(uint64_t handle) { return gs_add_pixel_shader_ref(handle); }

uint64_t gs_create_vertex_shader_from_container(const void* container, size_t size) {
    const uint64_t handle = gs_create_vertex_shader(container, size, nullptr);
    // Constants are entered only for a shader that was really created; a failure passes through as
    // 0.
    if (handle != 0) gs_register_shader_constants(handle);
    return handle;
}

uint64_t gs_create_pixel_shader_from_container(const void* container, size_t size) {
    const uint64_t handle = gs_create_pixel_shader(container, size, nullptr);
    if (handle != 0) gs_register_shader_constants(handle);
    return handle;
}

cgs_vertex_decl* gs_get_vertex_shader_input(uint64_t handle) {
    gs_stage_lock_enter();
    const cgs_shader_stage* s = gs_shader_stage_get(kGsStageVertex, gs_shader_stage_slot(kGsStageVertex, handle));
    // The downcast relies on the lookup above having asked for the vertex kind. The pointer is
    // read under the stage lock, but the lock does not protect the declaration after the return.
    cgs_vertex_decl* declaration = s != nullptr ? static_cast<const cgs_vertex_shader*>(s)->declaration : nullptr;
    gs_stage_lock_leave();
    return declaration;
}

}  // namespace vqd
