// The effect registry: a name-keyed tree and slot table under one reader/writer lock word of the
// graphics context. Effect creation holds the write lock across the whole build and takes the stage lock
// inside it, always in that order. Every part offset of an image is checked against the image's size.
#include "engine/gs/effect_file.h"

#include <cstring>

#include "engine/base/allocator.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/shader_stage.h"
#include "engine/system/csl_buffer.h"
#include "engine/gs/effect_handles.h"
#include "engine/system/lock_word.h"

namespace vqd {

namespace {

// Builds the word byte by byte, lowest byte first, so the result depends neither on the alignment
// of p nor on the byte order of the machine: the bytes 47 53 46 58 give 0x58465347, which is
// kGsMagicEffect.
uint32_t effect_rd32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

struct effect_traits {
    using node_type = cgs_effect;
    using key_type = gs_name_key;
    static avl_link* link(node_type* n) { return &n->link; }
    static key_type key(const node_type* n) { return n->name; }
    static int compare(const key_type& k, const node_type* n) { return gs_name_key_compare(k, n->name); }
};
using effect_tree = avl_tree<effect_traits>;

struct set_traits {
    using node_type = cgs_stage_set;
    using key_type = uint64_t;
    static avl_link* link(node_type* n) { return &n->link; }
    static key_type key(const node_type* n) { return n->key; }
    // Compares rather than subtracts, because the difference of two 64-bit keys does not fit in
    // the int result and could come out with the wrong sign.
    static int compare(const key_type& k, const node_type* n) { return k < n->key ? -1 : (k > n->key ? 1 : 0); }
};
using set_tree = avl_tree<set_traits>;

uint32_t* registry_lock() { return g_gs_context->lock(kGsLockEffect); }
gs_slot_table& effect_table() { return g_gs_context->tables[kGsTableEffect]; }
gs_slot_table& set_table() { return g_gs_context->tables[kGsTableStageSet]; }
uint64_t* set_root() { return &g_gs_context->shader_roots[6]; }

// The tests run left to right, so no byte is read until the size is known to cover the whole
// header. Later reads of header fields, such as the name key at +16 and the part table at +48,
// rely on this check having passed.
bool is_effect_image(const void* image, size_t size) {
    const auto* b = static_cast<const uint8_t*>(image);
    return b != nullptr && size >= kGsEffectHeaderSize && effect_rd32(b) == kGsMagicEffect && effect_rd32(b + 8) >= kGsEffectVersion;
}

// Part n (0 vertex, 1 pixel, 2 geometry, 3 tessellation): its size word, and its bytes when they lie
// inside the image (else data stays null).
uint32_t part(const uint8_t* b, size_t size, uint32_t n, const uint8_t** data) {
    // The table has an 8-byte entry for each part, offset then length. For n = 3 these are the
    // words at +72 and +76, the last ones inside the 80-byte header.
    const uint32_t offset = effect_rd32(b + 48 + 8 * n), length = effect_rd32(b + 52 + 8 * n);
    *data = (length != 0 && offset <= size && length <= size - offset) ? b + offset : nullptr;
    // The length is returned even when data is null. Callers can thus tell an absent part (length
    // 0) from one that is declared but does not fit: with size 200, offset 150 and length 60, only
    // 50 bytes remain, so data is null and the result is 60.
    return length;
}

cgs_effect* effect_at(uint32_t slot) {
    const gs_slot_table& t = effect_table();
    // Slots are 1-based, so that 0 in a handle can mean none. Slot 0 must be turned away before
    // the subtraction below, which would wrap around.
    if (slot == 0 || slot > t.capacity || t.entries == nullptr) return nullptr;
    return reinterpret_cast<cgs_effect*>(static_cast<uintptr_t>(t.entries[slot - 1]));
}

// Runs under the stage lock, which is what allows the plain decrement. Slot 0, an effect without a
// stage set, finds nothing and is ignored.
void release_set_slot(uint32_t slot) {
    if (cgs_stage_set* set = gs_stage_set_get(slot)) {
        if (--set->reference_count == 0) gs_destroy_stage_set(set);
    }
}

// Drops what an effect handle holds (under the stage lock) and its slot and tree node.
void gs_destroy_effect(cgs_effect* e) {
    const uint64_t h = e->handle;
    // The handle is written once a build or bind has succeeded. While it is 0 the effect holds no
    // stages and has no tree entry, so only its memory is left to free.
    if (h != 0) {
        gs_stage_lock_enter();
        if (h & 0xFFFF) gs_release_vertex_shader(h & 0xFFFF);
        // The pixel slot stays in bits 16-31, unshifted: pixel handles carry it there, and the
        // effect handle was composed with the same mask.
        if (h & 0xFFFF0000) gs_release_pixel_shader(h & 0xFFFF0000);
        // Bits 62 and 63 of the handle are stage flags, not part of the slot, so the mask keeps 14
        // bits.
        release_set_slot(uint32_t(h >> 48) & 0x3FFF);
        gs_stage_lock_leave();
        effect_table().free_slot((uint32_t(h >> 32) & 0xFFFF) - 1);
        avl_path path;
        // The search also fills the path that erase needs. Comparing the result with e makes sure
        // that this very object is unlinked, not another one registered under the same name.
        if (effect_tree::find(&g_gs_context->effect_root, e->name, path) == e)
            effect_tree::erase(&g_gs_context->effect_root, e, path);
    }
    // Must come before the free, since the cache holds a bare pointer to the effect.
    gs_effect_cache_forget(e);
    g_gs_context->current_allocator->free(e);
}

cgs_effect* new_effect(const gs_name_key& key) {
    auto* e = static_cast<cgs_effect*>(g_gs_context->current_allocator->allocate(sizeof(cgs_effect), 16));
    if (e == nullptr) return nullptr;
    // Zeroing leaves the handle at 0, which marks the effect as not yet built for
    // gs_destroy_effect. The single reference set below belongs to the caller who asked for the
    // effect.
    std::memset(static_cast<void*>(e), 0, sizeof *e);
    e->reference_count = 1;
    e->name = key;
    return e;
}

// Builds a new effect from the image (registry write lock held); the handle or 0.
uint64_t gs_build_effect(cgs_effect* e, const uint8_t* b, size_t size) {
    gs_slot_table& table = effect_table();
    // The slot is reserved before any stage is made because its number becomes part of the handle,
    // and a full table then costs no shader work.
    const int32_t slot = table.alloc();
    if (slot < 0) return 0;
    table.entries[slot] = reinterpret_cast<uintptr_t>(e);
    gs_stage_lock_enter();
    char debug_name[31];
    // Takes the 30 key bytes after the first two. The terminator is added by hand, as the key need
    // not contain a zero byte.
    std::memcpy(debug_name, e->name.bytes + 2, 30);
    debug_name[30] = 0;

    bool failed = false;
    uint64_t vertex = 0, pixel = 0, set = 0;
    const uint8_t* data;
    // An absent part is fine and leaves its handle 0. A part that is declared but out of bounds,
    // or that its create call refuses, fails the whole effect.
    if (uint32_t length = part(b, size, 0, &data)) {
        vertex = data != nullptr ? gs_create_vertex_shader(data, length, debug_name) : 0;
        failed = vertex == 0;
    }
    if (uint32_t length = part(b, size, 1, &data)) {
        pixel = data != nullptr ? gs_create_pixel_shader(data, length, debug_name) : 0;
        failed = failed || pixel == 0;
    }
    const uint8_t* unused;
    // Geometry and tessellation share one stage set, so either part is enough to ask for it. The
    // set is made under the stage lock already held here.
    if (part(b, size, 2, &unused) != 0 || part(b, size, 3, &unused) != 0) {
        set = gs_create_stage_set(b, size);
        failed = failed || set == 0;
    }
    if (!failed) {
        // Only the top 16 bits of the set's id are kept: its slot and the two stage flags. For
        // example, table index 2, pixel slot 7, vertex slot 5 and no set give 0x0000000300070005.
        e->handle = (set & ~0xFFFFFFFFFFFFull) | uint64_t(slot + 1) << 32 | (pixel & 0xFFFF0000) | (vertex & 0xFFFF);
        effect_tree::insert(&g_gs_context->effect_root, e);
        gs_stage_lock_leave();
        return e->handle;
    }
    // The effect has not taken over these references, so each stage that was created has to be
    // released here, while the stage lock is still held.
    if (vertex != 0) gs_release_vertex_shader(vertex);
    if (pixel != 0) gs_release_pixel_shader(pixel);
    if (set != 0) release_set_slot(uint32_t(set >> 48) & 0x3FFF);
    table.free_slot(uint32_t(slot));
    gs_stage_lock_leave();
    return 0;
}

// Makes a new effect of two existing stages (registry write lock held): an effect slot (none: the object
// is dropped, 0), a reference on each stage that exists, the handle, the tree entry.
uint64_t gs_bind_effect_stages(cgs_effect* e, uint64_t vertex_handle, uint64_t pixel_handle) {
    const int32_t slot = effect_table().alloc();
    if (slot < 0) {
        // The handle is still 0 at this point, so this just frees the object. Unlike after
        // gs_build_effect, the caller must not destroy e again.
        gs_destroy_effect(e);
        return 0;
    }
    effect_table().entries[slot] = reinterpret_cast<uintptr_t>(e);
    gs_stage_lock_enter();
    // A count of 0 means no reference was taken. The handle is cleared so that the effect does not
    // name, and later release, a stage it holds no reference on.
    if (gs_add_vertex_shader_ref(vertex_handle & 0xFFFF) == 0) vertex_handle = 0;
    if (gs_add_pixel_shader_ref(pixel_handle & 0xFFFF0000) == 0) pixel_handle = 0;
    gs_stage_lock_leave();
    e->handle = uint64_t(slot + 1) << 32 | (pixel_handle & 0xFFFF0000) | (vertex_handle & 0xFFFF);
    effect_tree::insert(&g_gs_context->effect_root, e);
    return e->handle;
}

}  // namespace

uint64_t gs_create_effect_from_memory(const void* image, size_t size) {
    if (g_gs_context == nullptr || !is_effect_image(image, size)) return 0;
    const auto* b = static_cast<const uint8_t*>(image);
    gs_name_key key;
    std::memcpy(key.bytes, b + 16, 32);
    // The write lock is taken before the search, not just for the insertion. Otherwise two threads
    // loading the same name could both miss and both build it.
    rw_lock_write(registry_lock());
    avl_path path;
    uint64_t handle = 0;
    if (cgs_effect* found = effect_tree::find(&g_gs_context->effect_root, key, path)) {
        // The name alone decides: when it is already registered, the rest of the image is not
        // looked at and the caller shares the existing effect. Each successful call therefore
        // needs its own release.
        ++found->reference_count;
        handle = found->handle;
    } else if (cgs_effect* e = new_effect(key)) {
        handle = gs_build_effect(e, b, size);
        // A failed build leaves the object unregistered, with handle 0, so this only frees its
        // memory.
        if (handle == 0) gs_destroy_effect(e);
    }
    rw_unlock_write(registry_lock());
    return handle;
}

// The recording side's form: the effect's constant groups are entered too, so it can be drawn with at once.
uint64_t gs_create_effect(const void* image, size_t size) {
    const uint64_t handle = gs_create_effect_from_memory(image, size);
    // Runs after the registry lock has been released, and also when the effect was already
    // registered and merely gained a reference.
    if (handle != 0) gs_register_shader_constants(handle);
    return handle;
}

uint64_t gs_load_effect(const char* path) {
    if (g_gs_context == nullptr || path == nullptr) return 0;
    csl_buffer* buffer = csl_buffer_load(path, 0x90000010u, g_gs_context->buffer_allocator);
    if (buffer == nullptr) return 0;
    // A buffer can come back without being in state 1; its data is then not used and the result is
    // 0. The buffer is released either way.
    const uint64_t handle = buffer->state == 1 ? gs_create_effect(buffer->data, buffer->size) : 0;
    csl_buffer_release(buffer);
    return handle;
}

uint64_t gs_create_effect_from_stages(const gs_name_key& key, uint64_t vertex_handle, uint64_t pixel_handle) {
    if (g_gs_context == nullptr) return 0;
    rw_lock_write(registry_lock());
    avl_path path;
    uint64_t handle = 0;
    if (cgs_effect* found = effect_tree::find(&g_gs_context->effect_root, key, path)) {
        ++found->reference_count;
        handle = found->handle;
    } else if (cgs_effect* e = new_effect(key)) {
        // When no slot is left, the call has already freed e and returns 0, so there is nothing to
        // clean up here.
        handle = gs_bind_effect_stages(e, vertex_handle, pixel_handle);
    }
    rw_unlock_write(registry_lock());
    return handle;
}

cgs_effect* gs_find_effect_object(const gs_name_key& key) {
    if (g_gs_context == nullptr) return nullptr;
    rw_lock_read(registry_lock());
    avl_path path;
    cgs_effect* e = effect_tree::find(&g_gs_context->effect_root, key, path);
    // The lock covers the search only. After this the pointer stays valid just as long as some
    // reference keeps the effect alive.
    spin_unlock_read(registry_lock());
    return e;
}

uint64_t gs_find_effect(const gs_name_key& key) {
    if (g_gs_context == nullptr) return 0;
    rw_lock_read(registry_lock());
    avl_path path;
    uint64_t handle = 0;
    if (cgs_effect* e = effect_tree::find(&g_gs_context->effect_root, key, path)) {
        // Atomic because the lock is shared: other readers may be raising the same count at this
        // moment. Reaching zero needs the write lock, so the effect cannot be destroyed in
        // between.
        __atomic_add_fetch(&e->reference_count, 1, __ATOMIC_ACQ_REL);
        handle = e->handle;
    }
    spin_unlock_read(registry_lock());
    return handle;
}

uint32_t gs_add_effect_ref(uint64_t handle) {
    if (g_gs_context == nullptr) return 0;
    rw_lock_read(registry_lock());
    // The effect slot is bits 32-47, so 0x0000000300070005 looks up slot 3. A handle without an
    // effect slot gives null and a count of 0.
    cgs_effect* e = effect_at(uint32_t(handle >> 32) & 0xFFFF);
    const uint32_t n = e != nullptr ? __atomic_add_fetch(&e->reference_count, 1, __ATOMIC_ACQ_REL) : 0;
    spin_unlock_read(registry_lock());
    return n;
}

uint32_t gs_add_effect_ref_by_key(const gs_name_key& key) {
    if (g_gs_context == nullptr) return 0;
    rw_lock_read(registry_lock());
    avl_path path;
    cgs_effect* e = effect_tree::find(&g_gs_context->effect_root, key, path);
    const uint32_t n = e != nullptr ? __atomic_add_fetch(&e->reference_count, 1, __ATOMIC_ACQ_REL) : 0;
    spin_unlock_read(registry_lock());
    return n;
}

// The object is not looked up, so the caller must know that it is still registered, for instance
// by already holding a reference.
uint32_t gs_add_effect_ref_object(cgs_effect* e) {
    if (g_gs_context == nullptr || e == nullptr) return 0;
    rw_lock_read(registry_lock());
    const uint32_t n = __atomic_add_fetch(&e->reference_count, 1, __ATOMIC_ACQ_REL);
    spin_unlock_read(registry_lock());
    return n;
}

namespace {
// Under the write lock: one reference less, destroyed at zero.
uint32_t drop(cgs_effect* e) {
    if (e == nullptr) return 0;
    // A plain decrement is enough, as the write lock keeps out every path here that raises the
    // count. The count is copied because e may be freed on the next line.
    const uint32_t n = --e->reference_count;
    if (n == 0) gs_destroy_effect(e);
    return n;
}
}  // namespace

uint32_t gs_release_effect(uint64_t handle) {
    if (g_gs_context == nullptr) return 0;
    // Takes the write lock even when the count stays above zero, because whether the effect gets
    // destroyed is known only after the decrement.
    rw_lock_write(registry_lock());
    const uint32_t n = drop(effect_at(uint32_t(handle >> 32) & 0xFFFF));
    rw_unlock_write(registry_lock());
    return n;
}

uint32_t gs_release_effect_by_key(const gs_name_key& key) {
    if (g_gs_context == nullptr) return 0;
    rw_lock_write(registry_lock());
    avl_path path;
    const uint32_t n = drop(effect_tree::find(&g_gs_context->effect_root, key, path));
    rw_unlock_write(registry_lock());
    return n;
}

uint32_t gs_release_effect_object(cgs_effect* e) {
    if (g_gs_context == nullptr || e == nullptr) return 0;
    rw_lock_write(registry_lock());
    const uint32_t n = drop(e);
    rw_unlock_write(registry_lock());
    return n;
}

// The description is cleared first, so the fields of a missing stage read as zero. One live stage
// is enough for success; the flags tell which halves are filled in.
int32_t gs_describe_effect_stages(gs_effect_stage_description* d, uint64_t handle) {
    *d = gs_effect_stage_description{};
    gs_stage_lock_enter();
    if (auto* v = static_cast<cgs_vertex_shader*>(gs_shader_stage_get(kGsStageVertex, uint32_t(handle) & 0xFFFF))) {
        d->vertex_usage = v->usage;
        d->vertex_declaration = v->declaration;
        d->flags |= 2;
    }
    if (cgs_shader_stage* p = gs_shader_stage_get(kGsStagePixel, uint32_t(handle >> 16) & 0xFFFF)) {
        d->pixel_usage = p->usage;
        d->flags |= 4;
    }
    gs_stage_lock_leave();
    return d->flags != 0 ? 0 : kGsFail;
}

// ---- stage sets

cgs_stage_set* gs_stage_set_get(uint32_t slot) {
    if (g_gs_context == nullptr) return nullptr;
    const gs_slot_table& t = set_table();
    if (slot == 0 || slot > t.capacity || t.entries == nullptr) return nullptr;
    return reinterpret_cast<cgs_stage_set*>(static_cast<uintptr_t>(t.entries[slot - 1]));
}

namespace {

// Enters a new stage set (its key stored) into the slot table and the tree, with a reference on each
// stage its key names; the id word, or 0 with the set freed when no slot is left.
uint64_t gs_register_stage_set(cgs_stage_set* set) {
    const int32_t slot = set_table().alloc();
    if (slot < 0) {
        g_gs_context->current_allocator->free(set);
        return 0;
    }
    set_table().entries[slot] = reinterpret_cast<uintptr_t>(set);
    const uint64_t key = set->key;
    const uint64_t g_slot = key & 0xFFFF, h_slot = (key >> 16) & 0xFFFF, d_slot = (key >> 32) & 0xFFFF;
    const uint32_t kinds[3] = {kGsStageGeometry, kGsStageHull, kGsStageDomain};
    const uint64_t slots[3] = {g_slot, h_slot, d_slot};
    for (uint32_t i = 0; i < 3; ++i) {
        // The pointers are kept beside the key so that destruction can release the stages through
        // their own handles.
        set->stages[i] = gs_shader_stage_get(kinds[i], uint32_t(slots[i]));
        if (set->stages[i] != nullptr) ++set->stages[i]->reference_count;
    }
    // For table index 4, geometry slot 3 and no tessellation, own is 5 with bit 14 set, 0x4005,
    // and the id becomes 0x4005000000000003. The slot is stored plus one, so the id of a
    // registered set is not 0.
    const uint64_t own = (uint64_t(slot + 1) & 0x3FFF) | uint64_t(g_slot != 0) << 14 | uint64_t(h_slot != 0) << 15;
    set->id = key | own << 48;
    set_tree::insert(set_root(), set);
    return set->id;
}

}  // namespace

uint64_t gs_create_stage_set(const void* image, size_t size) {
    if (g_gs_context == nullptr || !is_effect_image(image, size)) return 0;
    const auto* b = static_cast<const uint8_t*>(image);
    uint64_t geometry = 0, hull = 0, domain = 0;
    const uint8_t* data;
    if (uint32_t length = part(b, size, 2, &data)) {
        if (data != nullptr) geometry = gs_create_geometry_shader(data, length, nullptr);
    }
    if (uint32_t length = part(b, size, 3, &data)) {
        // The container's words at +16 and +24 place the hull and domain blocks inside it.
        if (data != nullptr && length >= 28) {
            const uint32_t hull_at = effect_rd32(data + 16), domain_at = effect_rd32(data + 24);
            if (hull_at < length) hull = gs_create_hull_shader(data + hull_at, length - hull_at, nullptr);
            if (domain_at < length) domain = gs_create_domain_shader(data + domain_at, length - domain_at, nullptr);
        }
    }
    // Tessellation needs both stages: with one missing, both are dropped.
    if (hull == 0 || domain == 0) {
        if (hull != 0) gs_release_hull_shader(hull);
        if (domain != 0) gs_release_domain_shader(domain);
        hull = domain = 0;
    }
    // Each kind of handle carries its slot in a different place: geometry in bits 0-15, hull in
    // 16-31, domain in 32-47. The key keeps the same layout.
    const uint64_t g_slot = geometry & 0xFFFF, h_slot = (hull >> 16) & 0xFFFF, d_slot = (domain >> 32) & 0xFFFF;
    const uint64_t key = g_slot | h_slot << 16 | d_slot << 32;
    uint64_t id = 0;
    avl_path path;
    // Sets are shared by their combination of stages, so effects with different names but the same
    // stages end up with one set and a higher count.
    if (cgs_stage_set* found = set_tree::find(set_root(), key, path)) {
        ++found->reference_count;
        id = found->id;
    } else if (auto* set = static_cast<cgs_stage_set*>(
                   g_gs_context->current_allocator->allocate(sizeof(cgs_stage_set), 16))) {
        std::memset(static_cast<void*>(set), 0, sizeof *set);
        set->reference_count = 1;
        set->key = key;
        // On a full table this returns 0 and has already freed the set. The releases below then
        // drop the stages that were created for it.
        id = gs_register_stage_set(set);
    }
    // The set holds its own references now.
    if (geometry != 0) gs_release_geometry_shader(geometry);
    if (hull != 0) gs_release_hull_shader(hull);
    if (domain != 0) gs_release_domain_shader(domain);
    return id;
}

void gs_destroy_stage_set(cgs_stage_set* set) {
    if (set == nullptr) return;
    // An id of 0 means the set was never registered: it has no stage references, slot or tree
    // entry, and only its memory is freed.
    if (set->id != 0) {
        if (set->stages[0] != nullptr) gs_release_geometry_shader(set->stages[0]->handle);
        if (set->stages[1] != nullptr) gs_release_hull_shader(set->stages[1]->handle);
        if (set->stages[2] != nullptr) gs_release_domain_shader(set->stages[2]->handle);
        // Masks off the geometry and hull flags and goes back to a 0-based index: 0x4005 gives 5,
        // hence index 4.
        set_table().free_slot(uint32_t((set->id >> 48) & 0x3FFF) - 1);
        avl_path path;
        if (set_tree::find(set_root(), set->key, path) == set) set_tree::erase(set_root(), set, path);
    }
    g_gs_context->current_allocator->free(set);
}

}  // namespace vqd
