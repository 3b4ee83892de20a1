/*
 * Keeps one shared, reference-counted block for equal arrays of names, found through an AVL tree
 * rooted in the graphics context. An acquire checksums the names, searches under the read lock
 * and, on a miss, searches again and inserts under the write lock. The block holds its header, a
 * copy of the names and a name-ordered index that lookups bisect. Reference counts change under
 * the table lock, and the release that reaches zero unlinks and frees the block before letting the
 * lock go.
 */
#include "engine/gs/name_table.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "engine/gs/gs_context.h"
#include "engine/system/lock_word.h"

namespace vqd {

namespace {

constexpr uint64_t kNameAddressMask = 0x0000FFFFFFFFFFFFull;

int compare_arrays(const gs_name_key* a, const gs_name_key* b, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const int c = gs_name_key_compare(a[i], b[i]);
        if (c != 0) return c;
    }
    return 0;
}

struct name_traits {
    using node_type = cgs_name_table;
    using key_type = cgs_name_table_key;
    static avl_link* link(node_type* n) { return &n->link; }
    static cgs_name_table_key key(const node_type* n) {
        return {n->count, static_cast<uint32_t>(n->key >> 32), n->names};
    }
    static int compare(const cgs_name_table_key& k, const node_type* n) {
        // The checksum decides the order first and the count second: count 3 with checksum 0x10
        // gives 0x1000000003. Names are compared only when these words match, which also proves
        // the counts equal, so the loop stays inside both arrays.
        const uint64_t kk = uint64_t(k.count) | uint64_t(k.checksum) << 32;
        if (kk != n->key) return kk < n->key ? -1 : 1;
        return compare_arrays(k.names, n->names, k.count);
    }
};
using name_tree = avl_tree<name_traits>;

const gs_name_key* slot_name(const int32_t* slot) {
    return reinterpret_cast<const gs_name_key*>(reinterpret_cast<const char*>(slot) + *slot);
}

}  // namespace

// A 56-byte header, then 32 bytes of key and 4 of index per name: three names take 164 bytes, with
// the index at offset 152.
size_t cgs_name_table_size(uint32_t count) { return count == 0 ? 88 : 56 + 36 * size_t(count); }

uint32_t cgs_name_table_make_key(cgs_name_table_key* out, const gs_name_key* names, uint32_t count) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < count; ++i) crc = ~gs_crc32c(names[i].bytes, 2, crc);
    out->count = count;
    // This cancels the loop's last complement, so the checksum is the last value gs_crc32c
    // returned, or 0 for an empty array.
    out->checksum = ~crc;
    out->names = names;
    return out->checksum;
}

void cgs_name_sort(const gs_name_key** p, uint32_t count, const gs_name_key** scratch) {
    if (count < 2) return;
    std::vector<const gs_name_key*> own;
    if (scratch == nullptr) {
        own.resize(count);
        scratch = own.data();
    }
    // Runs double in width until one covers the array: five names merge at widths 1, 2 and 4. The
    // right run wins only when strictly less, which keeps equal names in their input order.
    for (uint32_t width = 1; width < count; width *= 2) {
        for (uint32_t lo = 0; lo < count; lo += 2 * width) {
            const uint32_t mid = std::min(lo + width, count), hi = std::min(lo + 2 * width, count);
            uint32_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) scratch[k++] = gs_name_key_compare(*p[j], *p[i]) < 0 ? p[j++] : p[i++];
            while (i < mid) scratch[k++] = p[i++];
            while (j < hi) scratch[k++] = p[j++];
            for (uint32_t n = lo; n < hi; ++n) p[n] = scratch[n];
        }
    }
}

int32_t cgs_name_table_build_index(cgs_name_table* t) {
    if (t->count == 0) return 1;
    std::vector<const gs_name_key*> sorted(t->count);
    for (uint32_t i = 0; i < t->count; ++i) sorted[i] = &t->names[i];
    cgs_name_sort(sorted.data(), t->count, nullptr);
    // Each slot holds the byte distance from itself to its name. With two names at offsets 56 and
    // 88 and the index at 120, slot 0 holds -32 when the second name sorts first.
    for (uint32_t i = 0; i < t->count; ++i)
        t->index[i] = static_cast<int32_t>(reinterpret_cast<const char*>(sorted[i]) -
                                           reinterpret_cast<const char*>(&t->index[i]));
    return 0;
}

int cgs_name_table_compare(const int32_t* slot, const gs_name_key& name) {
    return gs_name_key_compare(*slot_name(slot), name);
}

const int32_t* binary_search(const int32_t* array, uint32_t count, const void* key, binary_search_compare compare) {
    int32_t lo = 0, hi = static_cast<int32_t>(count);
    while (lo < hi) {
        const int32_t mid = (lo + hi) >> 1;
        // Passes the element's address, not its value, because a self-relative slot means nothing
        // away from its place. With duplicates, whichever equal element is probed first is
        // returned.
        const int c = compare(&array[mid], key);
        if (c == 0) return &array[mid];
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}

int32_t cgs_name_table_find(const cgs_name_table* t, const gs_name_key& name) {
    if (t == nullptr || t->count == 0) return -1;
    const int32_t* slot = binary_search(
        t->index, t->count, &name,
        [](const int32_t* e, const void* k) { return cgs_name_table_compare(e, *static_cast<const gs_name_key*>(k)); });
    if (slot == nullptr) return -1;
    // Gives the position in the array as it was handed in, not the rank in sorted order.
    return static_cast<int32_t>(slot_name(slot) - t->names);
}

// The block must have cgs_name_table_size(key.count) bytes, and the name-table write lock must be
// held, since the tree changes here. The insert comes last because it orders nodes by the count,
// key and names set above.
int32_t cgs_name_table_fill(cgs_name_table* t, const cgs_name_table_key& key) {
    t->reference_count = 1;
    t->count = key.count;
    t->link = avl_link{};
    t->key = uint64_t(key.count) | uint64_t(key.checksum) << 32;
    t->names = reinterpret_cast<gs_name_key*>(t + 1);
    t->index = reinterpret_cast<int32_t*>(t->names + key.count);
    if (key.count != 0) std::memcpy(t->names, key.names, size_t(key.count) * sizeof(gs_name_key));
    t->self = (reinterpret_cast<uint64_t>(t) & kNameAddressMask) | uint64_t(key.checksum & 0xFFFF) << 48;
    cgs_name_table_build_index(t);
    name_tree::insert(&g_gs_context->name_table_root, t);
    return 0;
}

cgs_name_table* cgs_name_table_acquire(const gs_name_key* names, uint32_t count) {
    gs_context* c = g_gs_context;
    if (c == nullptr) return nullptr;
    cgs_name_table_key key;
    cgs_name_table_make_key(&key, names, count);
    uint32_t* lock = c->lock(kGsLockNameTable);

    rw_lock_read(lock);
    avl_path path;
    cgs_name_table* t = name_tree::find(&c->name_table_root, key, path);
    // Atomic because several readers may raise the count at once under the shared lock.
    if (t != nullptr) std::atomic_ref<int32_t>(t->reference_count).fetch_add(1);
    spin_unlock_read(lock);
    if (t != nullptr) return t;

    rw_lock_write(lock);
    // The read lock was dropped before the write lock was taken, so another thread may have
    // inserted the same names or reshaped the tree; the old path is discarded and the search
    // repeated.
    path = avl_path{};
    t = name_tree::find(&c->name_table_root, key, path);
    if (t != nullptr) {
        std::atomic_ref<int32_t>(t->reference_count).fetch_add(1);
    } else {
        t = static_cast<cgs_name_table*>(c->current_allocator->allocate(cgs_name_table_size(count), 16));
        if (t != nullptr) cgs_name_table_fill(t, key);
    }
    rw_unlock_write(lock);
    return t;
}

void cgs_name_table_unregister(cgs_name_table* t) {
    avl_path path;
    const cgs_name_table_key key = name_traits::key(t);
    // Erases only when the search lands on this very block, and hands erase the path that search
    // recorded.
    if (name_tree::find(&g_gs_context->name_table_root, key, path) == t) name_tree::erase(&g_gs_context->name_table_root, t, path);
}

int32_t cgs_name_table_release(cgs_name_table* t) {
    gs_context* c = g_gs_context;
    if (c == nullptr || t == nullptr) return 0;
    uint32_t* lock = c->lock(kGsLockNameTable);
    // The write lock spans both the decrement and the erase, so no acquire can find a table whose
    // count has already reached zero.
    rw_lock_write(lock);
    const int32_t left = std::atomic_ref<int32_t>(t->reference_count).fetch_sub(1) - 1;
    if (left == 0) {
        cgs_name_table_unregister(t);
        c->current_allocator->free(t);
    }
    rw_unlock_write(lock);
    return left;
}

// The caller must already hold a reference; neither the table nor the context is tested for null
// here.
int32_t cgs_name_table_add_ref(cgs_name_table* t) {
    gs_context* c = g_gs_context;
    uint32_t* lock = c->lock(kGsLockNameTable);
    rw_lock_read(lock);
    const int32_t n = std::atomic_ref<int32_t>(t->reference_count).fetch_add(1) + 1;
    spin_unlock_read(lock);
    return n;
}

}  // namespace vqd
