/*
 * Keeps one shared map per model table, motion table and entry count in a tree guarded by a
 * read-write lock. A lookup first tries under the read lock and builds the map under the write
 * lock only when it is absent. Each map holds references on both name tables, and the release that
 * drops the last reference unlinks the map, lets the tables go and frees the block.
 */
#include "engine/model/node_map.h"

#include <atomic>
#include <cstring>
#include <new>

#include "engine/gs/gs_context.h"
#include "engine/gs/name_table.h"
#include "engine/system/lock_word.h"

namespace vqd {

namespace {
namespace node_map_cache {

struct map_key {
    uint64_t words[3];
};

struct traits {
    using node_type = cgs_node_map;
    using key_type = map_key;
    static avl_link* link(node_type* n) { return &n->link; }
    static map_key key(const node_type* n) { return {{n->key[0], n->key[1], n->key[2]}}; }
    // Orders by the first differing word: model table, then motion table, then count.
    static int compare(const map_key& k, const node_type* n) {
        for (int i = 0; i < 3; ++i)
            if (k.words[i] != n->key[i]) return k.words[i] < n->key[i] ? -1 : 1;
        return 0;
    }
};
using tree = avl_tree<traits>;

uint32_t* lock() { return g_gs_context->lock(kGsLockModelData3); }
uint64_t* root() { return &g_gs_context->model_data3_root; }

cgs_node_map* create(cgs_name_table* model_table, cgs_name_table* motion_table, uint32_t count) {
    // The entries follow the struct in the same block, so a single free releases both.
    const size_t bytes = sizeof(cgs_node_map) + sizeof(uint16_t) * size_t(count);
    void* block = g_gs_context->current_allocator->allocate(bytes, 16);
    if (block == nullptr) return nullptr;
    auto* m = new (block) cgs_node_map{};
    m->reference_count = 1;
    m->key[0] = model_table->self;
    m->key[1] = motion_table->self;
    m->key[2] = count;
    m->model_table = model_table;
    m->motion_table = motion_table;
    m->count = uint16_t(count);
    cgs_name_table_add_ref(model_table);
    cgs_name_table_add_ref(motion_table);
    uint16_t* entries = m->entries();
    for (uint32_t n = 0; n < count; ++n) entries[n] = kNodeMapNone;
    // A later motion node of the same name wins.
    for (uint32_t i = 0; i < motion_table->count; ++i) {
        const int32_t n = cgs_name_table_find(model_table, motion_table->names[i]);
        // Model nodes at or past count are dropped. With model names A, B and motion names B, C,
        // B, the entries become none, 2.
        if (n >= 0 && uint32_t(n) < count) entries[n] = uint16_t(i);
    }
    return m;
}

}  // namespace node_map_cache
}  // namespace

cgs_node_map* cgs_node_map_get(cgs_name_table* model_table, cgs_name_table* motion_table, uint32_t count) {
    if (g_gs_context == nullptr || model_table == nullptr || motion_table == nullptr) return nullptr;
    // Entries are 16-bit node and motion-node numbers.
    if (count >= kNodeMapNone || motion_table->count > kNodeMapNone) return nullptr;
    using namespace node_map_cache;
    const map_key key{{model_table->self, motion_table->self, count}};
    uint32_t* word = lock();
    avl_path path;
    rw_lock_read(word);
    cgs_node_map* m = tree::find(root(), key, path);
    // Atomic because several readers may add references at once. Doing it before unlocking
    // matters: release needs the write lock, so the map cannot be freed between the find and this
    // increment.
    if (m != nullptr) std::atomic_ref<int32_t>(m->reference_count).fetch_add(1);
    spin_unlock_read(word);
    if (m != nullptr) return m;

    rw_lock_write(word);
    path = avl_path{};
    // Searched again because another thread may have added the same map between the two locks.
    m = tree::find(root(), key, path);
    if (m != nullptr) {
        std::atomic_ref<int32_t>(m->reference_count).fetch_add(1);
    } else {
        m = create(model_table, motion_table, count);
        if (m != nullptr && !tree::insert(root(), m)) {
            // A tree too deep to take it: the map is still right, only unshared.
            m->key[2] |= uint64_t(1) << 63;
        }
    }
    rw_unlock_write(word);
    return m;
}

int32_t cgs_node_map_release(cgs_node_map* m) {
    if (m == nullptr || g_gs_context == nullptr) return 0;
    using namespace node_map_cache;
    uint32_t* word = lock();
    // Held across the decrement and the removal, so no lookup can hand out a map whose count has
    // just reached zero.
    rw_lock_write(word);
    const int32_t left = std::atomic_ref<int32_t>(m->reference_count).fetch_sub(1) - 1;
    if (left == 0) {
        avl_path path;
        // An unshared map is not found here and skips the erase, but is still freed below.
        if (tree::find(root(), traits::key(m), path) == m) tree::erase(root(), m, path);
        cgs_name_table_release(m->model_table);
        cgs_name_table_release(m->motion_table);
        g_gs_context->current_allocator->free(m);
    }
    rw_unlock_write(word);
    return left;
}

}  // namespace vqd
