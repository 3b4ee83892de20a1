/*
 * Builds, shares and frees reference-counted model instances made from GMD bytes. A create or load
 * call passes the bytes through model_build_source, which checks them and, where needed, makes a
 * prepared copy; the instance then gets a handle slot, has its tables built in a fixed order and
 * is entered by name key in one of several trees. Asynchronous models enter slot and tree while
 * still empty and are filled later by cgs_model_build_pending. The recursive model lock guards
 * slots, trees and the final release, while each instance's own lock guards its contents. Where
 * both are needed, the model lock is taken first.
 */
#include "engine/model/model_instance.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/path.h"
#include "engine/model/mesh_attribute.h"
#include "engine/model/model_async.h"
#include "engine/gs/effect_file.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/model_draw_records.h"
#include "engine/gs/name_table.h"
#include "engine/gs/release_queue.h"
#include "engine/gs/texture.h"
#include "engine/gs/uv_anim.h"
#include "engine/system/csl_buffer.h"
#include "engine/system/lock_word.h"
#include "engine/system/virtual_file_tree.h"
#include "engine/model/gmd_buffer.h"
#include "engine/model/gmd_format.h"
#include "engine/model/model_bytes.h"
#include "engine/model/model_prepare.h"
#include "engine/system/debug_output.h"

namespace vqd {

namespace {

using model_bytes::load;
using model_bytes::round64;

// The same four bits that category() extracts, but left in place, so that textures are looked up
// and created under the model's category.
constexpr uint32_t kCategoryMask = 0xF0000000u;
constexpr uint32_t kLoadFlags = 0x90000010u;

// Byte offsets of the five arrays that share one allocation, cgs_model::table_block, so one free
// gives them all back.
struct block_layout {
    size_t effect_handles, texture_handles, effect_objects, texture_keys, effect_keys, total;
};

// Each of the three handle and pointer arrays is padded to 64 bytes, and the key arrays follow
// without padding. With 3 textures, 2 effects, 8-byte pointers and 32-byte keys: effect handles at
// 0, texture handles at 64, effect objects at 128, texture keys at 192, effect keys at 288, total
// 352.
block_layout layout_of(uint32_t textures, uint32_t effects) {
    block_layout l;
    l.effect_handles = 0;
    l.texture_handles = l.effect_handles + round64(size_t(effects) * 8);
    l.effect_objects = l.texture_handles + round64(size_t(textures) * 4);
    l.texture_keys = l.effect_objects + round64(size_t(effects) * sizeof(void*));
    l.effect_keys = l.texture_keys + size_t(textures) * sizeof(gs_name_key);
    l.total = l.effect_keys + size_t(effects) * sizeof(gs_name_key);
    return l;
}


// The top four bits, 0 to 15, choose the tree: flags 0x30000000 give root 3. Equal names in
// different categories are therefore different models.
uint32_t category(uint32_t flags) { return flags >> 28; }
uint32_t* model_lock() { return g_gs_context->lock(kGsLockModel); }
gs_slot_table& model_table() { return g_gs_context->tables[kGsTableModel]; }

// The lock is recursive because cgs_model_find_or_create holds it while the build takes it again
// for the slot and the tree entry.
struct model_lock_guard {
    model_lock_guard() { spin_lock_recursive(model_lock()); }
    ~model_lock_guard() { spin_unlock_recursive(model_lock()); }
};

// Sum first, then the four 64-bit words of the key as big-endian numbers.
int compare_key(const gs_name_key& a, const gs_name_key& b) {
    if (a.sum() != b.sum()) return a.sum() < b.sum() ? -1 : 1;
    // The order only has to be the same for insertion, search and removal; memcmp over unsigned
    // bytes gives that without regard to the machine's byte order.
    return std::memcmp(a.bytes, b.bytes, 32);
}

struct model_traits {
    using node_type = cgs_model;
    using key_type = gs_name_key;
    static avl_link* link(node_type* n) { return &n->link; }
    static const gs_name_key& key(const node_type* n) { return n->name; }
    static int compare(const gs_name_key& k, const node_type* n) { return compare_key(k, n->name); }
};
using model_tree = avl_tree<model_traits>;

// An all-zero key means the model has no name: such a model is not put in a tree, so removal has
// to skip it too.
bool key_is_empty(const gs_name_key& key) {
    for (uint8_t b : key.bytes)
        if (b != 0) return false;
    return true;
}

cgs_model* tree_find(const gs_name_key& key, uint32_t flags) {
    avl_path path;
    return model_tree::find(&g_gs_context->model_roots[category(flags)], key, path);
}

void tree_remove(cgs_model* m) {
    uint64_t* root = &g_gs_context->model_roots[category(m->flags)];
    avl_path path;
    // The insertion's result is not checked by the builders, so the node found under this key may
    // be another model. Comparing with m keeps that other model in the tree.
    if (model_tree::find(root, m->name, path) == m) model_tree::erase(root, m, path);
}

// Bits 20 to 23 hold the number of extra blocks, 0 to 15: flags 0x00200000 ask for two.
uint32_t extra_blocks(uint32_t flags) { return (flags >> 20) & 0xF; }

// The texture name as text: up to 30 bytes after the sum, terminated.
void texture_name(const gs_name_key& key, char (&out)[31]) {
    std::memcpy(out, key.bytes + 2, 30);
    out[30] = 0;
}

// "%s%s<ext>" into a path buffer; false (nothing to load) when folder and name do not fit together.
bool model_texture_path(char (&out)[kModelPathChars], const char* folder, const char* name, const char* extension) {
    const int n = std::snprintf(out, sizeof out, "%s%s%s", folder, name, extension);
    // snprintf returns the length the whole text would have had, so a result equal to the buffer
    // size already means a cut path: the terminator needs one place.
    return n >= 0 && size_t(n) < sizeof out;
}

// Takes a reference for each use, so a slot showing the error texture is released like a slot with
// a real one.
uint32_t error_texture() {
    cgs_texture_add_ref(kErrorTextureHandle);
    return kErrorTextureHandle;
}

// Reads an image file and makes it a texture under the model's name key; 0 when it cannot.
uint32_t load_texture(const char* path, const gs_name_key& key, uint32_t texture_flags) {
    gs_context* c = g_gs_context;
    csl_buffer* buffer =
        csl_buffer_load(path, kLoadFlags, c->buffer_allocator != nullptr ? c->buffer_allocator : c->base_allocator);
    if (buffer == nullptr) return 0;
    const uint32_t id = cgs_texture_create_from_memory(key, buffer->data, buffer->size, texture_flags);
    csl_buffer_release(buffer);
    return id;
}

bool vfs_knows(const char* path) { return vfs_find(nullptr, nullptr, path) == 0; }

// From the full-bounds version on the three vectors are copied; before it the data holds a centre and
// an extent, and the sphere's radius is the extent's length.
void copy_bounds(cgs_model* m, const cgs_gmd_view& data) {
    const uint8_t* b = data.data + kGmdBounds;
    if (data.version() >= kGmdFullBoundsVersion) {
        std::memcpy(m->bounds, b, sizeof m->bounds);
        return;
    }
    float centre[4], extent[4];
    std::memcpy(centre, b + 16, sizeof centre);
    std::memcpy(extent, b + 32, sizeof extent);
    // For example, an extent of (3, 4, 12) gives a radius of 13, the distance from the centre to a
    // corner of the box.
    const float radius = std::sqrt(extent[0] * extent[0] + extent[1] * extent[1] + extent[2] * extent[2]);
    const float sphere[4] = {centre[0], centre[1], centre[2], radius};
    const float fourth[4] = {0, 0, 0, 1};
    std::memcpy(m->bounds[0], sphere, sizeof sphere);
    std::memcpy(m->bounds[1], extent, sizeof extent);
    std::memcpy(m->bounds[2], fourth, sizeof fourth);
}

// The table block with the texture and effect name keys copied in; the handles start at 0.
int32_t allocate_tables(cgs_model* m, const cgs_gmd_view& data) {
    const uint8_t* textures;
    const uint8_t* effects;
    uint32_t texture_count, effect_count;
    // Both tables are bounds-checked before their counts size the block, so the counts cannot ask
    // for more keys than the data holds.
    if (!data.table(kGmdTextureTable, sizeof(gs_name_key), &textures, &texture_count) ||
        !data.table(kGmdShaderTable, sizeof(gs_name_key), &effects, &effect_count))
        return kGsFail;
    const block_layout l = layout_of(texture_count, effect_count);
    if (l.total != 0) {
        m->table_block = g_gs_context->current_allocator->allocate(l.total, 64);
        if (m->table_block == nullptr) return int32_t(0x8007000E);  // E_OUTOFMEMORY
        // The zero fill matters to a build that fails halfway: release_contents skips handles that
        // are 0, so slots not yet bound are left alone.
        std::memset(m->table_block, 0, l.total);
    }
    auto* base = static_cast<uint8_t*>(m->table_block);
    m->block_size = uint32_t(l.total);
    m->effect_handles = reinterpret_cast<uint64_t*>(base + l.effect_handles);
    m->texture_handles = reinterpret_cast<uint32_t*>(base + l.texture_handles);
    m->effect_objects = reinterpret_cast<cgs_effect**>(base + l.effect_objects);
    m->texture_keys = reinterpret_cast<gs_name_key*>(base + l.texture_keys);
    m->effect_keys = reinterpret_cast<gs_name_key*>(base + l.effect_keys);
    if (texture_count != 0) std::memcpy(m->texture_keys, textures, size_t(texture_count) * sizeof(gs_name_key));
    if (effect_count != 0) std::memcpy(m->effect_keys, effects, size_t(effect_count) * sizeof(gs_name_key));
    // The counts are set last. Any earlier failure leaves them at 0, and the cleanup then touches
    // no slot.
    m->texture_count = texture_count;
    m->effect_count = effect_count;
    return 0;
}

// The callbacks are stored as integers; an entry of 0 becomes a null pointer, which each caller
// tests before the call.
template <typename Hook>
Hook hook(uint32_t index) {
    return reinterpret_cast<Hook>(reinterpret_cast<void (*)()>(g_gs_context->callbacks[index]));
}

// The last release (or a failed build) under the model lock: the release callback, the destroy hook while
// the contents are still there, the contents, the slot and tree node, the block.
void drop(cgs_model* m) {
    // The caller holds the model lock from the moment the count reaches 0, so no look-up can hand
    // the model out again in between. No destructor runs before the block is freed, so whatever an
    // instance owns has to be given back in release_contents.
    if (m->release_callback != nullptr) m->release_callback(m);
    if (auto h = hook<cgs_model_destroy_hook>(kGsHookModelDestroy)) h(m);
    m->release_contents();
    m->destroy();
    g_gs_context->current_allocator->free(m);
}

}  // namespace

int32_t cgs_gmd_view::validate() const {
    // The size test comes first because the checks below read header bytes directly.
    if (data == nullptr || size < kGmdHeaderBytes) return kGsFail;
    if (load<uint32_t>(data) != kGmdMagic) return kGsFail;
    // Tables are read in place: the data must have been prepared (native order, self-relative offsets).
    if (data[7] != 0xFF || data[5] != 0) return kGsFail;
    if (version() < kGmdMinimumVersion) return kGsFail;
    return 0;
}

// Refers into the viewed bytes, so it is valid only as long as they are; copy the key to keep it.
const gs_name_key& cgs_gmd_view::name_key() const { return *reinterpret_cast<const gs_name_key*>(data + 16); }

uint32_t cgs_gmd_view::version() const { return load<uint32_t>(data + 8); }

// The header field is a pair: a signed 32-bit offset counted from the field itself, then an entry
// count. An offset of 0 is an empty table and counts as success, whatever the count says. On
// failure the outputs are null and 0.
bool cgs_gmd_view::table(uint32_t field, uint32_t element_bytes, const uint8_t** first, uint32_t* count) const {
    *first = nullptr;
    *count = 0;
    if (size < kGmdHeaderBytes || field + 8 > kGmdHeaderBytes) return false;
    const int32_t offset = load<int32_t>(data + field);
    const uint32_t n = load<uint32_t>(data + field + 4);
    if (offset == 0) return true;
    const int64_t start = int64_t(field) + offset;
    if (start < 0 || uint64_t(start) > size) return false;
    // Computed in 64 bits and compared with the bytes left, so a huge count cannot wrap round.
    // With size 1000, start 264 and 32-byte entries, 736 bytes are left: 23 entries pass and 24
    // are refused.
    if (uint64_t(n) * element_bytes > size - uint64_t(start)) return false;
    *first = data + start;
    *count = n;
    return true;
}

void* cgs_model::extra_block(uint32_t n) {
    if (n >= extra_blocks(flags)) return nullptr;
    // The blocks lie directly behind the object in the same allocation, so they need no free of
    // their own and last as long as the instance.
    return reinterpret_cast<uint8_t*>(this + 1) + size_t(n) * kModelExtraBlockBytes;
}

size_t cgs_model_block_size(uint32_t texture_count, uint32_t effect_count) {
    return layout_of(texture_count, effect_count).total;
}

int32_t cgs_model::bind_effects(const cgs_gmd_view& data) {
    for (uint32_t i = 0; i < effect_count; ++i) {
        const uint64_t handle = gs_find_effect(effect_keys[i]);
        // One missing effect fails the whole build, unlike a missing texture. Handles already
        // stored stay in their slots for release_contents to give back.
        if (handle == 0) return kGsFail;
        effect_handles[i] = handle;
        effect_objects[i] = gs_find_effect_object(effect_keys[i]);
    }
    (void)data;
    return 0;
}

// Fills every slot with a handle the slot owns. Finding no texture is not an error, so the only
// failure is a table that does not match the one allocate_tables copied. The order tried is an
// existing texture with the key, the .dds file, the .tga file, then the error texture.
int32_t cgs_model::bind_textures(const cgs_gmd_view& data, const char* folder, bool later) {
    const uint8_t* keys;
    uint32_t count;
    if (!data.table(kGmdTextureTable, sizeof(gs_name_key), &keys, &count) || count != texture_count) return kGsFail;
    const uint32_t texture_flags = flags & kCategoryMask;
    for (uint32_t i = 0; i < count; ++i) {
        const gs_name_key& key = texture_keys[i];
        uint32_t handle = 0;
        // Without textures, and while the background texture load has yet to bring a slot's file, the
        // slot shows the error texture.
        if ((flags & kModelNoTextures) || later) {
            texture_handles[i] = error_texture();
            continue;
        }
        handle = cgs_texture_find(key, texture_flags);
        if (handle == 0) {
            char name[31];
            texture_name(key, name);
            char dds[kModelPathChars], tga[kModelPathChars];
            const bool dds_fits = model_texture_path(dds, folder, name, ".dds");
            const bool tga_fits = model_texture_path(tga, folder, name, ".tga");
            if (flags & kModelCheckTextureFile) {
                // With this flag the file tree is asked first and just one file is opened: the
                // .dds when it is known, else the .tga. If that file then fails to load, the other
                // is not tried.
                const char* known = dds_fits && vfs_knows(dds) ? dds : (tga_fits && vfs_knows(tga) ? tga : nullptr);
                if (known != nullptr) handle = load_texture(known, key, texture_flags);
            } else {
                if (dds_fits) handle = load_texture(dds, key, texture_flags);
                if (handle == 0 && tga_fits) handle = load_texture(tga, key, texture_flags);
            }
            if (handle == 0) handle = error_texture();
        }
        texture_handles[i] = handle;
    }
    return 0;
}

// The slot takes its own reference and the caller keeps theirs. The new texture is referenced
// before the old one is released, and setting the same handle again changes nothing.
void cgs_model::set_texture(uint32_t slot, uint32_t handle) {
    if (slot >= texture_count || texture_handles[slot] == handle) return;
    if (handle != 0) cgs_texture_add_ref(handle);
    const uint32_t old = texture_handles[slot];
    texture_handles[slot] = handle;
    if (old != 0) cgs_texture_release(old);
}

// Unlike set_texture, this takes over the caller's reference and adds none. The old handle is
// released even when it equals the new one, since two references then stand for one slot. For a
// slot out of range nothing is taken, and the reference stays with the caller.
void cgs_model::adopt_texture(uint32_t slot, uint32_t handle) {
    if (slot >= texture_count) return;
    uint32_t* lock_word = g_gs_context->lock(kGsLockTexture);
    spin_lock_recursive(lock_word);
    const uint32_t old = texture_handles[slot];
    texture_handles[slot] = handle;
    if (old != 0) cgs_texture_release(old);
    spin_unlock_recursive(lock_word);
}

// Puts slots from start onward back to the error texture; a negative start means all of them.
// Empty slots and those already showing it are skipped.
void cgs_model::reset_textures(int32_t start) {
    const uint32_t from = start < 0 ? 0 : uint32_t(start);
    for (uint32_t i = from; i < texture_count; ++i) {
        const uint32_t old = texture_handles[i];
        if (old == 0 || old == kErrorTextureHandle) continue;
        texture_handles[i] = error_texture();
        cgs_texture_release(old);
    }
}

// Runs the steps in order and stops at the first failure, leaving what was built so far for the
// caller to clear with release_contents. The created hook runs only after complete success, when
// bounds and image size are set too.
int32_t cgs_model::build_tables(const cgs_gmd_view& data, const char* folder, bool textures_later) {
    if (auto h = hook<cgs_model_prebuild_hook>(kGsHookModelPreBuild)) h(this, data.data, flags, folder);
    int32_t r = 0;
    if (flags & kModelGeometryLess) {
        // Only what places and bounds the model: group table, nodes, volumes, bone matrices and bones.
        r = build_geometry_tables(data);
        if (r == 0) r = build_nodes(data);
        if (r == 0) r = build_volumes(data);
    } else {
        // This has to come first: binding effects and textures reads the counts and keys it
        // copies.
        r = allocate_tables(this, data);
        if (r == 0) r = build_geometry_tables(data);
        if (r == 0) r = bind_effects(data);
        if (r == 0) r = build_vertex_buffers(data);
        if (r == 0) r = bind_textures(data, folder, textures_later);
        if (r == 0) r = build_meshes(data);
        if (r == 0) r = build_index_buffer(data);
        if (r == 0) r = build_parts(data);
        if (r == 0) r = build_nodes(data);
        if (r == 0) r = build_volumes(data);
        if (r == 0) r = build_draw_lists();
    }
    if (r != 0) return r;
    copy_bounds(this, data);
    image_size = data.size;
    if (auto h = hook<cgs_model_created_hook>(kGsHookModelCreated)) h(this, data.data, flags);
    return 0;
}

// Works on a full, a half-built or an already empty instance, because each pointer is cleared and
// each count zeroed once its contents are gone. Handle, name, flags and reference count stay, so
// the same instance can be built again.
void cgs_model::release_contents() {
    spin_lock_recursive(&lock);
    // Normally gone with the release hook; a model built while the hooks were in place but destroyed
    // after they were taken out still owns its tables.
    gs_model_free_draw_tables(this);
    // This ends a load still attached to the instance; cgs_model_build_pending detaches it
    // beforehand to keep it.
    if (async_resource != nullptr) cgs_async_resource_mesh_destroy(async_resource);
    async_resource = nullptr;
    if (loader_results != nullptr) {
        gs_free(loader_results);
        loader_results = nullptr;
        // Extra block 0 outlives the contents, so its first pointer-sized bytes are cleared along
        // with the results just freed.
        if (void* block = extra_block(0)) std::memset(block, 0, sizeof(void*));
    }
    // The handle arrays lie inside table_block, so they must be walked before that block is freed.
    for (uint32_t i = 0; i < texture_count; ++i)
        if (texture_handles[i] != 0) cgs_texture_release(texture_handles[i]);
    for (uint32_t i = 0; i < effect_count; ++i)
        if (effect_handles[i] != 0) gs_release_effect(effect_handles[i]);
    effect_count = 0;
    effect_handles = nullptr;
    effect_objects = nullptr;
    effect_keys = nullptr;
    texture_count = 0;
    texture_handles = nullptr;
    texture_keys = nullptr;
    gs_free(table_block);
    table_block = nullptr;
    block_size = 0;
    for (uint32_t i = 0; i < part_count; ++i) {
        if (parts[i].uv_anim != nullptr) gs_uv_anim_release(parts[i].uv_anim);
        if (parts[i].attribute != nullptr) mesh_attribute_release(parts[i].attribute);
    }
    gs_free(parts);
    parts = nullptr;
    part_count = 0;
    if (node_names != nullptr) cgs_name_table_release(node_names);
    node_names = nullptr;
    gs_free(node_block);
    node_block = nullptr;
    nodes = nullptr;
    bone_vectors = nullptr;
    bone_flags = nullptr;
    node_count = bone_count = 0;
    if (index_buffer != nullptr) cgs_index_buffer_release(index_buffer);
    index_buffer = nullptr;
    index_count = 0;
    // The buffers are released before geometry_block is freed; the array that lists them has no
    // free of its own.
    for (uint32_t i = 0; i < vertex_buffer_count; ++i) cgs_vertex_buffer_release(vertex_buffers[i]);
    gs_free(geometry_block);
    geometry_block = nullptr;
    geometry_block_size = 0;
    vertex_buffers = nullptr;
    vertex_buffer_count = 0;
    meshes = nullptr;
    mesh_count = 0;
    group_table = nullptr;
    group_count = 0;
    bone_remap = nullptr;
    bone_remap_count = bone_remap_width = 0;
    bone_matrices = nullptr;
    bone_matrix_count = 0;
    volumes = nullptr;
    volume_extra = nullptr;
    volume_count = 0;
    user_data = nullptr;
    user_data_size = 0;
    bone_bounds = nullptr;
    draw_lists = nullptr;
    spin_unlock_recursive(&lock);
}

namespace {

// Checks the data and applies geometry-less to a model without meshes; false when the data is refused.
bool check_data(const cgs_gmd_view& data, uint32_t* flags) {
    if (data.validate() != 0) return false;
    const uint8_t* meshes;
    uint32_t mesh_count;
    if (!data.table(kGmdMeshTable, 64, &meshes, &mesh_count)) return false;
    // Without meshes there is nothing to merge or pack, so those requests are dropped and prepared
    // bytes can be used without a copy. The change goes back through the pointer, and the instance
    // is created with the changed flags.
    if (mesh_count == 0) *flags = (*flags | kModelGeometryLess) & ~(kModelPrepare | kModelRepack);
    return true;
}

// What a model is built from: the caller's bytes when they are prepared and nothing is to rewrite them,
// else a prepared copy with its meshes merged (flag 16) and its palettes packed (flag 19), which lives
// until the build is over. The caller's bytes are never changed.
struct model_build_source {
    // The view points at the caller's bytes or at copy, and its palette pointer at packed, so this
    // object has to outlive the build that reads it.
    cgs_gmd_view view{nullptr, 0};
    uint8_t* copy = nullptr;
    gmd_packed_palettes packed;

    model_build_source() = default;
    // A copied object would free the same memory twice.
    model_build_source(const model_build_source&) = delete;
    model_build_source& operator=(const model_build_source&) = delete;
    ~model_build_source() {
        gmd_packed_palettes_free(&packed);
        if (copy != nullptr) g_gs_context->buffer_allocator->free(copy);
    }

    // Returns false when there is nothing usable to build from; whatever was allocated by then is
    // freed by the destructor. The flags may be changed.
    bool open(const void* bytes, size_t size, uint32_t* flags) {
        if (bytes == nullptr || !gmd_has_magic(bytes, size)) return false;
        view = cgs_gmd_view{static_cast<const uint8_t*>(bytes), size};
        if (gmd_is_prepared(bytes, size)) {
            if (!check_data(view, flags)) return false;
            // The cheap path: the model is built straight from the caller's bytes, which must stay
            // in place until the build ends.
            if ((*flags & (kModelPrepare | kModelRepack)) == 0) return true;
        }
        copy = static_cast<uint8_t*>(g_gs_context->buffer_allocator->allocate(size, 16));
        if (copy == nullptr) return false;
        std::memcpy(copy, bytes, size);
        view = cgs_gmd_view{copy, size};
        // The table check comes after the fixup, because offsets and counts can be read only in
        // native order.
        if (gmd_header_fixup(copy, size) < 0 || !check_data(view, flags)) return false;
        // Merging and packing are refused for data they cannot rewrite safely; the model is then built
        // as the file has it.
        if ((*flags & kModelPrepare) && gmd_merge_meshes(copy, size, gmd_force_triangle_lists()) < 0)
            debug_print("model: meshes of \"%.30s\" left unmerged\n", reinterpret_cast<const char*>(copy + 18));
        // Packing works on the copy as merging left it. Its table lies outside the copy, so the
        // view carries a separate pointer and length for it.
        if (*flags & kModelRepack) {
            if (gmd_pack_palettes(copy, size, &packed) == 0) {
                view.packed_palettes = packed.table;
                view.packed_palette_bytes = packed.table_bytes;
            } else {
                debug_print("model: palettes of \"%.30s\" left unpacked\n", reinterpret_cast<const char*>(copy + 18));
            }
        }
        return true;
    }
};

// A zeroed instance with its extra blocks and one reference.
cgs_model* allocate_instance(uint32_t flags) {
    const size_t total = sizeof(cgs_model) + size_t(extra_blocks(flags)) * kModelExtraBlockBytes;
    void* block = g_gs_context->current_allocator->allocate(total, 64);
    if (block == nullptr) return nullptr;
    // Clears the extra blocks as well, which the construction below does not reach.
    std::memset(block, 0, total);
    auto* m = new (block) cgs_model{};
    m->reference_count = 1;
    m->flags = flags;
    return m;
}

// Deferred releases from the release thread come back here: graphics cannot call the model library.
uint32_t release_from_queue(void* model) { return cgs_model_release(static_cast<cgs_model*>(model)); }
// The initialiser runs during static initialisation and installs the function as a side effect;
// the value itself is not used.
[[maybe_unused]] const bool g_release_installed = (gs_set_model_release(&release_from_queue), true);

}  // namespace

// Takes the model out of its tree while handle and references stay valid, so look-ups by name stop
// finding it. It takes no lock itself: the caller has to hold the model lock.
void cgs_model_leave_tree(cgs_model* m) {
    if (m != nullptr && !key_is_empty(m->name)) tree_remove(m);
}

int32_t cgs_model_build_pending(cgs_model* m, const void* bytes, size_t size, uint32_t flags, const char* folder,
                                bool textures_later) {
    if (m == nullptr || bytes == nullptr) return kGsFail;
    model_build_source source;
    // Refused bytes end the call before the lock is taken, so the instance keeps its earlier
    // contents.
    if (!source.open(bytes, size, &flags)) return kGsFail;
    const cgs_gmd_view& data = source.view;
    spin_lock_recursive(&m->lock);
    // A second build replaces the first; a load still pending stays with the instance.
    cgs_async_resource_mesh* pending = m->async_resource;
    m->async_resource = nullptr;
    m->release_contents();
    // Removal picks the tree root from these flags and extra_block takes its limit from them, so
    // the top four bits and bits 20 to 23 must agree with what the instance was created with.
    m->flags = flags;
    std::memcpy(m->extension, data.data + kGmdExtension, sizeof m->extension);
    const int32_t r = m->build_tables(data, folder != nullptr ? folder : "", textures_later);
    // A failed build leaves an empty instance, not a freed one: its holders keep their references,
    // and slot and tree entry remain.
    if (r != 0) m->release_contents();
    m->async_resource = pending;
    spin_unlock_recursive(&m->lock);
    return r;
}

int32_t cgs_model::build_from_buffer(cgs_model* m, const void* data, size_t size, uint32_t flags) {
    if (m == nullptr) return kGsFail;
    char folder[kModelPathChars] = "";
    spin_lock_recursive(&m->lock);
    const bool pending = m->async_resource != nullptr;
    // The folder is copied under the lock because the pending load that owns the text may be gone
    // once the lock is released. A pending load also means its textures come later; without one,
    // the folder is empty and textures are loaded at once.
    if (pending) std::snprintf(folder, sizeof folder, "%s", m->async_resource->folder);
    spin_unlock_recursive(&m->lock);
    return cgs_model_build_pending(m, data, size, flags, folder, pending);
}

// Gives back the slot and the tree entry, not the memory. The caller holds the model lock. A
// handle of 0 means the instance never got a slot, and so never reached a tree either.
void cgs_model::destroy() {
    if (handle == 0) return;
    model_table().entries[handle - 1] = 0;
    model_table().free_slot(handle - 1u);
    if (!key_is_empty(name)) tree_remove(this);
    handle = 0;
}

int32_t gs_model_table_alloc(cgs_model* m) {
    if (g_gs_context == nullptr || m == nullptr) return kGsFail;
    model_lock_guard g;
    const int32_t slot = model_table().alloc();
    if (slot < 0) return kGsFail;
    model_table().entries[slot] = reinterpret_cast<uint64_t>(m);
    // Handles count from 1 so that 0 can mean none: slot 0 becomes handle 1. The field has 16
    // bits, so the table may have at most 65535 slots.
    m->handle = uint16_t(slot + 1);
    return 0;
}

bool gs_model_tree_insert(cgs_model* m) {
    if (g_gs_context == nullptr || m == nullptr || key_is_empty(m->name)) return false;
    model_lock_guard g;
    return model_tree::insert(&g_gs_context->model_roots[category(m->flags)], m);
}

int32_t cgs_model::build(const cgs_gmd_view& data, const char* folder, uint32_t build_flags) {
    flags = build_flags;
    name = data.name_key();
    int32_t r = gs_model_table_alloc(this);
    if (r == 0) r = build_tables(data, folder);
    if (r != 0) return r;
    // Entered last, so a look-up by name cannot meet a half-built model. The result is ignored: a
    // model that was not entered still works, but only through its pointer or handle.
    gs_model_tree_insert(this);
    return 0;
}

// Always makes a new instance, with one reference for the caller, and does not look for an
// existing one; cgs_model_find_or_create does that.
cgs_model* cgs_model_create(const void* bytes, size_t size, const char* folder, uint32_t flags) {
    gs_context* c = g_gs_context;
    if (c == nullptr || bytes == nullptr) return nullptr;
    char texture_folder[kModelPathChars];
    std::snprintf(texture_folder, sizeof texture_folder, "%s", folder != nullptr ? folder : "");
    model_build_source source;
    if (!source.open(bytes, size, &flags)) return nullptr;
    const cgs_gmd_view& data = source.view;

    cgs_model* m = allocate_instance(flags);
    if (m == nullptr) return nullptr;
    std::memcpy(m->extension, data.data + kGmdExtension, sizeof m->extension);
    if (m->build(data, texture_folder, flags) != 0) {
        model_lock_guard g;
        // A failed build goes the same way as a last release, callbacks included, which also
        // returns the slot if one was taken.
        drop(m);
        return nullptr;
    }
    return m;
}

cgs_model* cgs_model_find(const gs_name_key& key, uint32_t flags) {
    if (g_gs_context == nullptr) return nullptr;
    model_lock_guard g;
    cgs_model* m = tree_find(key, flags);
    // The reference is taken while the model lock is still held; otherwise a release on another
    // thread could free the model between look-up and count.
    if (m != nullptr) std::atomic_ref<int32_t>(m->reference_count).fetch_add(1);
    return m;
}

cgs_model* cgs_model_find_or_create(const void* bytes, size_t size, const char* folder, uint32_t flags) {
    if (g_gs_context == nullptr || bytes == nullptr || size < kGmdHeaderBytes) return nullptr;
    const auto* d = static_cast<const uint8_t*>(bytes);
    if (load<uint32_t>(d) != kGmdMagic) return nullptr;
    gs_name_key key;
    std::memcpy(&key, d + 16, sizeof key);
    // The tree holds keys with the sum in native order, so its two bytes are swapped before the
    // search: stored 12 34 becomes 34 12. The name bytes have no byte order.
    if (d[5] != 0) std::swap(key.bytes[0], key.bytes[1]);  // a big-endian file's sum
    // Held through the creation too, so two threads that bring the same model get one instance.
    // Other users of the lock wait for the whole build.
    model_lock_guard g;
    if (cgs_model* m = tree_find(key, flags)) {
        std::atomic_ref<int32_t>(m->reference_count).fetch_add(1);
        return m;
    }
    return cgs_model_create(bytes, size, folder, flags);
}

// Searches first by the key made from the path, which saves reading the file. After reading, the
// search is repeated with the key stored in the file, and a new model is entered under that one.
// If the two keys differ, each call reads the file again but still shares the instance.
cgs_model* cgs_model_load(const char* path, const char* folder, uint32_t flags) {
    gs_context* c = g_gs_context;
    if (c == nullptr || path == nullptr) return nullptr;
    const gs_name_key key = gs_make_name_key(path);
    if (cgs_model* m = cgs_model_find(key, flags)) return m;
    char own_folder[kModelPathChars];
    if (folder == nullptr) {
        path_get_part(own_folder, kModelPathChars, path, kPathDirectory);
        folder = own_folder;
    }
    csl_buffer* buffer =
        cgs_gmd_buffer_load(path, kLoadFlags, c->buffer_allocator != nullptr ? c->buffer_allocator : c->base_allocator);
    if (buffer == nullptr) return nullptr;
    cgs_model* m = cgs_model_find_or_create(buffer->data, buffer->size, folder, flags);
    // The bytes may go with this release, so the built model must not keep pointers into them.
    csl_buffer_release(buffer);
    return m;
}

namespace {

// Under the model lock: a new pending instance with its slot, its key in the tree and its mesh resource
// (not yet reading), or null.
cgs_model* enter_async(const gs_name_key& key, const char* path, const char* folder, uint32_t flags,
                       cgs_model_callback callback, void* argument, cgs_async_resource_mesh** resource) {
    cgs_model* m = allocate_instance(flags | kModelAsync);
    if (m == nullptr) return nullptr;
    m->name = key;
    m->async_state = kModelLoading;
    if (gs_model_table_alloc(m) != 0) {
        // Nothing but the memory exists yet, so it is freed directly; the later failure goes
        // through drop because a slot is held by then.
        g_gs_context->current_allocator->free(m);
        return nullptr;
    }
    *resource = cgs_async_resource_mesh_create(m, path, folder, m->flags, callback, argument);
    if (*resource == nullptr) {
        drop(m);
        return nullptr;
    }
    gs_model_tree_insert(m);
    return m;
}

}  // namespace

// Enters a new instance under the caller's key without looking for an existing one. The returned
// model is still empty, and the callback goes to the mesh resource.
cgs_model* cgs_model_create_async(const gs_name_key& key, const char* path, const char* folder, uint32_t flags,
                                  cgs_model_callback callback, void* argument) {
    if (g_gs_context == nullptr || path == nullptr) return nullptr;
    cgs_async_resource_mesh* resource = nullptr;
    cgs_model* m = nullptr;
    {
        model_lock_guard g;
        m = enter_async(key, path, folder, flags, callback, argument, &resource);
    }
    // The read starts outside the model lock: a load that ends at once tells its waiters without it.
    if (m != nullptr) cgs_async_resource_mesh_begin(resource, path);
    return m;
}

cgs_model* cgs_model_find_or_create_async(const gs_name_key& key, const char* path, const char* folder,
                                          uint32_t flags, cgs_model_callback callback, void* argument) {
    if (g_gs_context == nullptr || path == nullptr) return nullptr;
    cgs_model* found = nullptr;
    cgs_async_resource_mesh* resource = nullptr;
    int32_t settled = 0;
    {
        // The look-up and the new instance's entry in the tree are one step: two threads asking for one key
        // at once get one instance.
        model_lock_guard g;
        found = tree_find(key, flags);
        if (found == nullptr) {
            cgs_model* m = enter_async(key, path, folder, flags, callback, argument, &resource);
            if (m == nullptr) return nullptr;
            found = m;
        } else {
            ++found->reference_count;
            // Taken inside the model lock, the same order as in a last release. It keeps the load
            // from finishing between the test of async_resource and the attachment of the
            // callback.
            spin_lock_recursive(&found->lock);
            if (found->async_resource == nullptr)
                settled = found->async_state == kModelFailed ? -1 : 1;
            else if (!cgs_async_resource_mesh_attach(found->async_resource, callback, argument))
                settled = -1;  // no memory to wait with: the caller learns nothing will tell it
            spin_unlock_recursive(&found->lock);
        }
    }
    if (resource != nullptr) cgs_async_resource_mesh_begin(resource, path);
    // Called with both locks released, and before this function returns: 1 for a model that is
    // ready, -1 for one that failed or cannot be waited for. While settled is 0, the callback was
    // left with the mesh resource instead.
    if (settled != 0 && callback != nullptr) callback(settled, found, argument);
    return found;
}

cgs_model* cgs_model_load(const char* path, const char* folder, uint32_t flags, cgs_model_callback callback,
                          void* argument) {
    if (g_gs_context == nullptr || path == nullptr) return nullptr;
    // The synchronous path does not use the callback: the result is known when the call returns.
    if ((flags & kModelAsync) == 0) return cgs_model_load(path, folder, flags);
    return cgs_model_find_or_create_async(gs_make_name_key(path), path, folder, flags, callback, argument);
}

int32_t cgs_model_add_ref(cgs_model* m) {
    if (m == nullptr) return 0;
    model_lock_guard g;
    return ++m->reference_count;
}

uint32_t cgs_model_release(cgs_model* m) {
    if (m == nullptr || g_gs_context == nullptr) return 0;
    // A queued release returns 1, which is not the real count but tells the caller the model is
    // not gone yet. The queue later calls this function again through release_from_queue.
    if (gs_defer_release(kGsReleaseModel, m)) return 1;
    model_lock_guard g;
    const int32_t left = --m->reference_count;
    if (left == 0) drop(m);
    return uint32_t(left);
}

// Adds no reference, so the pointer is good only while someone else holds one. Handle 0, handles
// above the capacity and freed slots give null, the last because destroy zeroes the entry.
cgs_model* gs_model_from_handle(uint32_t handle) {
    if (g_gs_context == nullptr || handle == 0 || handle > model_table().capacity) return nullptr;
    model_lock_guard g;
    return reinterpret_cast<cgs_model*>(model_table().entries[handle - 1]);
}

}  // namespace vqd
