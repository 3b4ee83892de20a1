/*
 * Turns compute shader blobs into device shaders that callers hold by 32-bit handle and reference
 * count. A blob is checked against its size, then looked up by its 16-byte hash in an AVL tree; a
 * match is shared, otherwise a new object takes a table slot, copies its header fields, creates
 * the device shader and enters the tree. Handles lead back to objects through the slot table,
 * hashes through the tree, both kept in g_gs_context. Creating, adding a reference and releasing
 * run under the stage lock, and the release that brings the count to zero destroys the object and
 * frees its memory.
 */
#include "engine/gs/compute_shader.h"

#include <cstring>

#include "engine/base/path.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/shader_stage.h"
#include "engine/system/csl_buffer.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace {
namespace compute_shader_impl {

// Built from single bytes, lowest first, so the address needs no alignment: 78 56 34 12 reads as
// 0x12345678.
uint32_t rd32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t rd64(const uint8_t* p) { return uint64_t(rd32(p)) | uint64_t(rd32(p + 4)) << 32; }

struct hash_key {
    uint8_t bytes[16];
};

// The name hash compared as four big-endian words, unsigned: the bytes in order.
struct tree_traits {
    using node_type = cgs_compute_shader;
    using key_type = hash_key;
    // The link lives inside the shader object, so an object must leave the tree before its memory
    // is freed.
    static avl_link* link(node_type* n) { return &n->link; }
    static key_type key(const node_type* n) {
        key_type k;
        std::memcpy(k.bytes, n->name_hash, 16);
        return k;
    }
    static int compare(const key_type& k, const node_type* n) { return std::memcmp(k.bytes, n->name_hash, 16); }
};
using tree = avl_tree<tree_traits>;

constexpr uint32_t kComputeRoot = 5;  // shader_roots: vertex, pixel, geometry, hull, domain, compute, sets

uint64_t* root() { return &g_gs_context->shader_roots[kComputeRoot]; }
gs_slot_table& table() { return g_gs_context->tables[kGsTableComputeShader]; }

// The number of extra words and where the bytecode lies, checked against the blob's size.
bool blob_fits(const uint8_t* b, size_t size) {
    if (size < kGsComputeHeaderSize) return false;
    // The count sits in bits 32-35 of the descriptor, so it is at most 15; a count of 3 needs 12
    // bytes after the header.
    const uint64_t n = (rd64(b + 0x10) >> 32) & 0xF;
    if (kGsComputeHeaderSize + 4 * n > size) return false;
    const uint32_t at = rd32(b + 0x18), code = rd32(b + 0x1C);
    // Subtracting after the first test avoids a 32-bit wrap: at 0x50 with code 0xFFFFFFF0, the sum
    // would wrap to 0x40 and seem to fit.
    return at <= size && code <= size - at;
}

}  // namespace compute_shader_impl
}  // namespace

namespace csi = compute_shader_impl;

// Zeroing leaves the handle and the extra words null, which lets destroy run on an object whose
// init stopped halfway. The count of 1 belongs to the creator.
void cgs_compute_shader::construct(cgs_compute_shader* o) {
    std::memset(static_cast<void*>(o), 0, sizeof *o);
    o->ref_count = 1;
}

// Reads the blob without checking it, so create must have passed it through blob_fits first.
// Returns the handle, or 0 on failure; extra words already allocated then stay with the object
// until destroy frees them.
uint32_t cgs_compute_shader::init(cgs_compute_shader* o, const void* blob, size_t, const char*) {
    const auto* b = static_cast<const uint8_t*>(blob);
    const uint32_t handle = gs_slot_table_take(&csi::table(), o);
    if (handle == 0) return 0;
    o->handle = handle;
    o->descriptor = csi::rd64(b + 0x10);
    o->blob_value = csi::rd32(b + 0x30);
    std::memcpy(o->name_hash, b + 0x20, 16);
    const uint32_t n = uint32_t(o->descriptor >> 32) & 0xF;
    // A shader that is not created gives its slot back and keeps no handle, so a later destroy does not
    // free a slot another shader may hold by then.
    auto give_back = [&]() -> uint32_t {
        csi::table().free_slot(handle - 1);
        o->handle = 0;
        return 0;
    };
    if (n > 0) {
        o->extra_words = static_cast<uint32_t*>(g_gs_context->current_allocator->allocate(4 * size_t(n), 16));
        if (o->extra_words == nullptr) return give_back();
        for (uint32_t i = 0; i < n; ++i) o->extra_words[i] = csi::rd32(b + 0x40 + 4 * i);
    }
    if (gs_create_compute_shader_object(&o->shader, b + csi::rd32(b + 0x18), csi::rd32(b + 0x1C), nullptr) < 0)
        return give_back();
    // Enters the name tree: the search for the hash records the path, the node hangs at its end and the
    // tree is rebalanced back up that path. An object of an equal hash already there keeps the name.
    avl_path path;
    if (csi::tree::find(csi::root(), csi::tree_traits::key(o), path) == nullptr &&
        csi::tree::attach(csi::root(), o, path))
        gs_tree_rebalance_insert(csi::root(), path);
    return handle;
}

uint64_t gs_tree_rebalance_insert(uint64_t* root, const avl_path& path) { return avl_rebalance_insert(root, path); }

// Returns 0 on failure. The minimum of 12 bytes covers the magic and the version word at offset 8,
// which are read before the full size check.
uint32_t cgs_compute_shader::create(const void* blob, size_t size, const char* name) {
    const auto* b = static_cast<const uint8_t*>(blob);
    if (b == nullptr || g_gs_context == nullptr || size < 12) return 0;
    if (csi::rd32(b) != kGsMagicCompute || csi::rd32(b + 8) < kGsComputeVersion) return 0;
    if (!csi::blob_fits(b, size)) return 0;
    // A match is decided by the hash alone, without comparing bytecode. The caller gets the
    // existing handle with one more reference, so each successful create needs its own release.
    if (cgs_compute_shader* found = gs_find_compute_shader(b + 0x20)) {
        ++found->ref_count;
        return found->handle;
    }
    auto* o = static_cast<cgs_compute_shader*>(g_gs_context->current_allocator->allocate(sizeof(cgs_compute_shader), 16));
    if (o == nullptr) return 0;
    construct(o);
    const uint32_t handle = init(o, blob, size, name);
    if (handle != 0) return handle;
    --o->ref_count;
    destroy(o);
    g_gs_context->current_allocator->free(o);
    return 0;
}

// Releases what the object owns but not the object itself, which the caller frees afterwards.
void cgs_compute_shader::destroy(cgs_compute_shader* o) {
    if (o->extra_words != nullptr) {
        g_gs_context->current_allocator->free(o->extra_words);
        o->extra_words = nullptr;
    }
    // Without a handle there is no slot, device shader or tree entry to undo: init failed, or
    // destroy has already run.
    if (o->handle == 0) return;
    cgs_compute_shader_holder_release(&o->shader);
    const uint32_t slot = (o->handle & 0xFFFF) - 1;
    if (slot < csi::table().capacity) csi::table().free_slot(slot);
    avl_path path;
    csi::hash_key key;
    std::memcpy(key.bytes, o->name_hash, 16);
    // Another object of equal hash may hold the name, so the node is erased only when the search
    // finds this very object.
    if (csi::tree::find(csi::root(), key, path) == o) csi::tree::erase(csi::root(), o, path);
    o->handle = 0;
}

void cgs_compute_shader_holder_release(cgs_compute_shader_holder* holder) {
    if (holder->shader != nullptr) holder->shader->release();
    holder->shader = nullptr;
}

int32_t gs_create_compute_shader_object(cgs_compute_shader_holder* holder, const void* bytecode, size_t size, void*) {
    plat::gpu::device* device = g_gs_context != nullptr ? g_gs_context->swap_chain.device : nullptr;
    if (device == nullptr) return kGsFail;
    const plat::gpu::result r = device->create_compute_shader(bytecode, size, &holder->shader);
    if (plat::gpu::failed(r)) {
        holder->shader = nullptr;
        // init recognises failure by a negative value, so a failed result that is not negative is
        // replaced by kGsFail.
        return r < 0 ? r : kGsFail;
    }
    return 0;
}

// Handles are the slot plus one, which keeps 0 free to mean none: slot 0 gives handle 1.
uint32_t gs_slot_table_take(gs_slot_table* table, void* object) {
    const int32_t slot = table->alloc();
    if (slot < 0) return 0;
    table->entries[slot] = reinterpret_cast<uintptr_t>(object);
    return uint32_t(slot) + 1;
}

cgs_compute_shader* gs_compute_shader_get(uint32_t handle) {
    if (g_gs_context == nullptr || handle == 0) return nullptr;
    const gs_slot_table& t = csi::table();
    // Only the low 16 bits select the slot. If they are zero, the subtraction wraps to 0xFFFFFFFF
    // and the capacity test rejects it.
    const uint32_t slot = (handle & 0xFFFF) - 1;
    if (slot >= t.capacity) return nullptr;
    return reinterpret_cast<cgs_compute_shader*>(static_cast<uintptr_t>(t.entries[slot]));
}

// Leaves the reference count alone; create raises it itself on a match.
cgs_compute_shader* gs_find_compute_shader(const uint8_t* name_hash) {
    if (g_gs_context == nullptr || name_hash == nullptr) return nullptr;
    avl_path path;
    csi::hash_key key;
    std::memcpy(key.bytes, name_hash, 16);
    return csi::tree::find(csi::root(), key, path);
}

uint32_t gs_create_compute_shader(const void* blob, size_t size, const char* name) {
    // The lock spans both the hash lookup and the insertion, so two threads creating the same
    // shader through here end up sharing one object.
    gs_stage_lock_enter();
    const uint32_t h = cgs_compute_shader::create(blob, size, name);
    gs_stage_lock_leave();
    return h;
}

uint32_t gs_load_compute_shader(const char* path) {
    if (g_gs_context == nullptr || path == nullptr) return 0;
    csl_buffer* buffer = csl_buffer_load(path, 0x90000010u, g_gs_context->buffer_allocator);
    if (buffer == nullptr) return 0;
    char name[64];
    path_get_part(name, int32_t(sizeof name), path, kPathBaseName);
    // A buffer in another state yields 0, and the buffer is released either way. The object keeps
    // copies of the header fields and extra words, not pointers into the buffer.
    const uint32_t h = buffer->state == 1 ? gs_create_compute_shader(buffer->data, buffer->size, name) : 0;
    csl_buffer_release(buffer);
    return h;
}

// Returns the new count, or 0 when the handle leads to no object.
uint32_t gs_compute_shader_add_ref(uint32_t handle) {
    gs_stage_lock_enter();
    cgs_compute_shader* o = gs_compute_shader_get(handle);
    const uint32_t n = o != nullptr ? uint32_t(++o->ref_count) : 0;
    gs_stage_lock_leave();
    return n;
}

// Returns the remaining count. 0 means either that the last reference went or that the handle led
// to no object.
uint32_t gs_release_compute_shader(uint32_t handle) {
    gs_stage_lock_enter();
    cgs_compute_shader* o = gs_compute_shader_get(handle);
    uint32_t n = 0;
    if (o != nullptr) {
        n = uint32_t(--o->ref_count);
        if (n == 0) {
            cgs_compute_shader::destroy(o);
            g_gs_context->current_allocator->free(o);
        }
    }
    gs_stage_lock_leave();
    return n;
}

// The description is cleared before the lookup, so a failed call leaves it all zero; d must not be
// null.
int32_t gs_describe_compute_shader(gs_shader_description* d, uint32_t handle) {
    std::memset(d, 0, sizeof *d);
    const cgs_compute_shader* o = gs_compute_shader_get(handle);
    if (o == nullptr) return kGsFail;
    d->stages = kGsDescribeCompute;
    d->compute_descriptor = o->descriptor;
    return 0;
}

}  // namespace vqd
