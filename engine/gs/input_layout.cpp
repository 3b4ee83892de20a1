// Input-layout caches: lookups under the signature's read lock, creation re-checked under its write
// lock so that two threads asking for the same new layout make it once.
#include "engine/gs/input_layout.h"

#include <cstring>

#include "engine/base/allocator.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/shader_stage.h"
#include "engine/gs/vertex_semantic.h"
#include "engine/model/vertex_decl.h"
#include "engine/system/lock_word.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace gpu = plat::gpu;

namespace {

// Orders a signature's layouts by their 64-bit key. The comparison tests both directions instead
// of subtracting, since a 64-bit difference would not fit the int result.
struct layout_traits {
    using node_type = cgs_input_layout;
    using key_type = uint64_t;
    static avl_link* link(node_type* n) { return &n->link; }
    static key_type key(const node_type* n) { return n->key; }
    static int compare(const key_type& k, const node_type* n) { return k < n->key ? -1 : (k > n->key ? 1 : 0); }
};
using layout_tree = avl_tree<layout_traits>;

// Builds the device layout from the stage's packed bytecode; a failure leaves the entry without one.
void create_device_layout(cgs_input_layout* entry, const gs_input_element* elements, uint32_t count,
                          cgs_vertex_shader* stage) {
    // The context itself is not tested because gs_find_input_layout, the way in to this code, has
    // already done so.
    if (stage == nullptr || stage->bytecode.data == nullptr || g_gs_context->swap_chain.device == nullptr) return;
    void* code = g_gs_context->current_allocator->allocate(stage->bytecode.unpacked_size + 4, 16);
    if (code == nullptr) return;
    const size_t size = gs_unpack_bytecode(code, stage->bytecode.data, stage->bytecode.packed_size);
    gpu::input_element_desc descs[32];
    // The descriptions point into these buffers, so they have to live until the device call below
    // has returned.
    char names[32][64];
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Element indices may leave gaps below the last one: the device receives only the filled ones.
        if (elements[i].semantic_name == nullptr) continue;
        gpu::input_element_desc& d = descs[n];
        d.semantic_index = gs_split_semantic(names[n], elements[i].semantic_name);
        d.semantic_name = names[n];
        // Only the low seven bits of the element's format word are the device format.
        d.format = gpu::format(elements[i].format & 0x7F);
        d.input_slot = elements[i].stream;
        // Offsets are kept in 32-bit words: 3 becomes byte 12.
        d.aligned_byte_offset = elements[i].offset * 4;
        d.input_slot_class = elements[i].per_instance ? 1 : 0;
        d.instance_data_step_rate = elements[i].per_instance ? 1 : 0;
        ++n;
    }
    // The resolved bit is set only on success, which tells an entry with a usable layout from one
    // whose creation failed.
    if (gpu::succeeded(g_gs_context->swap_chain.device->create_input_layout(descs, n, code, size, &entry->layout)))
        entry->status |= kGsInputLayoutResolved;
    g_gs_context->current_allocator->free(code);
}

cgs_input_layout* make_entry(cgs_input_signature* signature, uint64_t key, cgs_vertex_decl* declaration,
                             cgs_vertex_shader* stage) {
    auto* entry = static_cast<cgs_input_layout*>(g_gs_context->current_allocator->allocate(sizeof(cgs_input_layout), 16));
    if (entry == nullptr) return nullptr;
    // Zeroing gives a null layout, an empty stream mask and a clear status, which the steps below
    // and destroy_entry rely on.
    std::memset(static_cast<void*>(entry), 0, sizeof *entry);
    entry->key = key;
    entry->all_ones = ~0u;
    entry->declaration = declaration;
    // The entry holds its own reference, given back in destroy_entry, so the declaration outlives
    // the caller's use of it.
    if (declaration != nullptr) declaration->add_ref();
    gs_input_element elements[32] = {};
    uint32_t count = 0;
    for (uint32_t word : signature->elements) {
        if (word == 0) continue;
        // Bits 16-23 place the element and the low 8 bits are its semantic code: 0x00030005 is
        // code 5 at index 3. A word of 0 is an unused slot, and an index of 32 or more is skipped
        // because the table ends there.
        const uint32_t index = (word >> 16) & 0xFF;
        if (index >= 32) continue;
        gs_input_element e;
        if (declaration != nullptr)
            declaration->find_element(&e, word & 0xFF);
        else
            e = {gs_semantic_code_name(word & 0xFF), 0x8110CD9C, 0, 0, 0};
        elements[index] = e;
        // One bit per vertex stream read, so streams 0 and 2 give 5. The mask on the stream number
        // keeps the shift within 32 bits.
        entry->stream_mask |= 1u << (e.stream & 31);
        // This is the highest index plus one, not the number of elements: indices 0 and 3 give 4,
        // and create_device_layout skips the two empty places between.
        if (index + 1 > count) count = index + 1;
    }
    if (signature->count != 0)
        create_device_layout(entry, elements, count, stage);
    else
        entry->status |= kGsInputLayoutResolved;
    return entry;
}

void destroy_entry(cgs_input_layout* entry) {
    if (entry->layout != nullptr) entry->layout->release();
    if (entry->declaration != nullptr) entry->declaration->release();
    g_gs_context->current_allocator->free(entry);
}

}  // namespace

uint32_t gs_input_signature_id(const uint32_t* elements) {
    uint8_t bytes[128];
    for (uint32_t i = 0; i < 32; ++i) {
        // The caller must pass 32 words. They are written out low byte first, so the id does not
        // depend on the machine's byte order: 0x01020304 gives 04 03 02 01.
        const uint32_t w = elements[i];
        bytes[4 * i] = uint8_t(w), bytes[4 * i + 1] = uint8_t(w >> 8);
        bytes[4 * i + 2] = uint8_t(w >> 16), bytes[4 * i + 3] = uint8_t(w >> 24);
    }
    // The hardware CRC instruction chain from all ones, complemented: the standard CRC-32C.
    return gs_crc32c(bytes, sizeof bytes);
}

cgs_input_layout* gs_find_input_layout(cgs_input_signature* signature, uint64_t key, cgs_vertex_decl* declaration,
                                       cgs_vertex_shader* stage) {
    if (signature == nullptr || g_gs_context == nullptr) return nullptr;
    avl_path path;
    rw_lock_read(&signature->layout_lock);
    cgs_input_layout* found = layout_tree::find(&signature->layout_root, key, path);
    spin_unlock_read(&signature->layout_lock);
    if (found != nullptr) return found;
    rw_lock_write(&signature->layout_lock);
    avl_path again;
    // Another thread may have added the key between the two locks, so the search is repeated with
    // a fresh path.
    found = layout_tree::find(&signature->layout_root, key, again);
    if (found == nullptr) {
        found = make_entry(signature, key, declaration, stage);
        // An entry that could not be allocated is not kept, so a later call tries again. One whose
        // device layout failed is kept and returned as it is, without a new attempt.
        if (found != nullptr) layout_tree::insert(&signature->layout_root, found);
    }
    rw_unlock_write(&signature->layout_lock);
    return found;
}

cgs_input_layout* gs_get_input_layout(uint64_t key, cgs_vertex_decl* declaration, cgs_vertex_shader* stage) {
    if (stage == nullptr) return nullptr;
    // The stage's default layout is returned without a lock or a tree search.
    if (stage->default_layout != nullptr && key == stage->default_key) return stage->default_layout;
    return gs_find_input_layout(stage->signature, key, declaration, stage);
}

void gs_clear_input_layouts(cgs_input_signature* signature) {
    if (signature == nullptr) return;
    // The write lock is held until the tree is empty. Entry pointers returned by earlier lookups
    // are invalid afterwards.
    rw_lock_write(&signature->layout_lock);
    // Each entry leaves the tree before it is freed.
    for (;;) {
        // The search starts over from the first entry each time, because erasing rearranges the
        // tree. The erase also needs the path to its entry, which the extra find supplies.
        avl_iterator it;
        cgs_input_layout* e = layout_tree::first(&signature->layout_root, it);
        if (e == nullptr) break;
        avl_path path;
        layout_tree::find(&signature->layout_root, e->key, path);
        layout_tree::erase(&signature->layout_root, e, path);
        destroy_entry(e);
    }
    rw_unlock_write(&signature->layout_lock);
}

}  // namespace vqd
