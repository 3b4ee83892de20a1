/*
 * Keeps one rasterizer state per key in an AVL tree rooted in the gs context, under one
 * reader-writer lock. A request searches under the read lock first and takes the write lock only
 * on a miss, to create and insert the entry. Clearing frees the entries themselves, so pointers
 * handed out before it must not be used after it.
 */
#include "engine/gs/rasterizer_cache.h"

#include "engine/gs/cgs_device.h"
#include "engine/gs/gs_context.h"
#include "engine/system/lock_word.h"

namespace vqd {

namespace {

struct rasterizer_traits {
    using node_type = cgs_rasterizer_state;
    using key_type = uint64_t;
    static avl_link* link(node_type* n) { return &n->link; }
    static uint64_t key(const node_type* n) { return n->key; }
    // Compares instead of subtracting, because the difference of two 64-bit keys does not fit the
    // int result.
    static int compare(uint64_t k, const node_type* n) { return k < n->key ? -1 : (k > n->key ? 1 : 0); }
};
using rasterizer_tree = avl_tree<rasterizer_traits>;

cgs_rasterizer_state* find(gs_context* c, uint64_t key) {
    avl_path path;
    return rasterizer_tree::find(&c->rasterizer_root, key, path);
}

}  // namespace

cgs_rasterizer_state* cgs_rasterizer_state_get(uint64_t key) {
    gs_context* c = g_gs_context;
    if (c == nullptr) return nullptr;
    uint32_t* lock = c->lock(kGsLockRasterizer);
    rw_lock_read(lock);
    cgs_rasterizer_state* found = find(c, key);
    spin_unlock_read(lock);
    if (found != nullptr) return found;

    rw_lock_write(lock);
    // Another thread may have inserted the key between the two locks; without this second search
    // it would be created twice.
    found = find(c, key);
    if (found == nullptr) {
        auto* entry = static_cast<cgs_rasterizer_state*>(c->current_allocator->allocate(sizeof(cgs_rasterizer_state), 16));
        if (entry != nullptr) {
            cgs_rasterizer_state_init(entry, key);
            // A state the device refused is not cached: the next request tries again.
            if (entry->state == nullptr) {
                cgs_rasterizer_state_free(entry);
            } else {
                rasterizer_tree::insert(&c->rasterizer_root, entry);
                found = entry;
            }
        }
    }
    rw_unlock_write(lock);
    return found;
}

void cgs_rasterizer_state_clear() {
    gs_context* c = g_gs_context;
    if (c == nullptr) return;
    uint32_t* lock = c->lock(kGsLockRasterizer);
    rw_lock_write(lock);
    // Only the 48 address bits tell whether the tree is empty; the upper bits of the root word are
    // ignored.
    while (c->rasterizer_root & 0x0000FFFFFFFFFFFFull) {
        avl_link* root = avl_detail::address(c->rasterizer_root);
        auto* entry = static_cast<cgs_rasterizer_state*>(avl_object(root));
        avl_path path;
        // Unlinked before it is freed, since the link lies inside the entry.
        avl_erase(&c->rasterizer_root, root, path);
        cgs_rasterizer_state_release(entry);
        cgs_rasterizer_state_free(entry);
    }
    rw_unlock_write(lock);
}

void cgs_rasterizer_state_init(cgs_rasterizer_state* entry, uint64_t key) {
    entry->link = avl_link{};
    // Null must stand here before creation, because the caller takes a null state as a refusal.
    entry->state = nullptr;
    entry->key = kRasterizerKeyDefault;
    cgs_rasterizer_state_create(entry, key);
}

void cgs_rasterizer_state_release(cgs_rasterizer_state* entry) { cgs_rasterizer_state_object_release(entry); }

void cgs_rasterizer_state_free(cgs_rasterizer_state* entry) {
    if (entry != nullptr && g_gs_context != nullptr) g_gs_context->current_allocator->free(entry);
}

}  // namespace vqd
