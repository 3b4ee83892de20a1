/*
 * Turns motion file data into a counted set of motion objects plus their name table, shared
 * through a tree ordered by the file's name key. Acquiring links and checks the data, then under
 * one lock either adds a reference to the resource already registered or builds every motion and
 * registers the result. Holding the lock from search to insertion keeps two callers from building
 * the same key twice. Release drops the count under the same lock and tears the resource down at
 * zero.
 */
#include "engine/model/motion_resource.h"

#include <atomic>
#include <cstring>
#include <new>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/gs/name_table.h"
#include "engine/gs/release_queue.h"
#include "engine/model/gmt_format.h"
#include "engine/model/motion_object.h"
#include "engine/system/lock_word.h"

namespace vqd {

namespace {
namespace motion_resource_tree {

struct traits {
    using node_type = cgs_gmt_resource;
    using key_type = gs_name_key;
    static avl_link* link(node_type* n) { return &n->link; }
    static gs_name_key key(const node_type* n) { return n->name; }
    static int compare(const gs_name_key& k, const node_type* n) { return gs_name_key_compare(k, n->name); }
};
using tree = avl_tree<traits>;

// One recursive word guards the registry and every resource's count: a count never rises from zero while
// its resource is being destroyed.
uint32_t* lock() { return g_gs_context->lock(kGsLockMotionResource); }

bool all_zero(const gs_name_key& key) {
    for (uint8_t b : key.bytes)
        if (b != 0) return false;
    return true;
}

// Releases what the resource holds and frees it; the caller holds the lock.
void destroy(cgs_gmt_resource* r) {
    // A slot is null when its motion failed to build. Releasing drops only this resource's
    // reference, so a motion held elsewhere lives on.
    for (uint32_t i = 0; i < r->motion_count; ++i)
        if (r->motions[i] != nullptr) cgs_motion_release(r->motions[i]);
    if (r->motion_names != nullptr) cgs_name_table_release(r->motion_names);
    if (r->registered()) {
        avl_path path;
        // The search also fills the path that the erase needs, and the pointer test makes sure the
        // entry removed is this resource and not another under the same key.
        if (tree::find(&g_gs_context->motion_resource_root, r->name, path) == r)
            tree::erase(&g_gs_context->motion_resource_root, r, path);
    }
    // The motion pointer array lies in the same allocation, so this one call frees both.
    g_library_context->current_allocator->free(r);
}

}  // namespace motion_resource_tree
}  // namespace

bool cgs_gmt_resource::registered() const { return !motion_resource_tree::all_zero(name); }

cgs_gmt_resource* cgs_gmt_resource_acquire(void* data, size_t size) {
    if (data == nullptr || size < kGmtHeaderBytes || g_gs_context == nullptr) return nullptr;
    if (cgs_gmt_link(data, size) < 0) return nullptr;
    cgs_motion_releases_install();
    const gmt_view v{static_cast<const uint8_t*>(data), size};
    const uint8_t* names;
    uint32_t name_count, motions;
    if (!v.table(kGmtNameCount, kGmtNameBytes, &names, &name_count)) return nullptr;
    std::memcpy(&motions, v.data + kGmtMotionCount, 4);
    if (motions > name_count) return nullptr;  // the first names are the motions' names
    gs_name_key key;
    std::memcpy(&key, v.data + kGmtNameKey, sizeof key);

    using namespace motion_resource_tree;
    uint32_t* word = lock();
    spin_lock_recursive(word);
    avl_path path;
    if (!all_zero(key)) {
        if (cgs_gmt_resource* found = tree::find(&g_gs_context->motion_resource_root, key, path)) {
            // The data passed in builds nothing in this case: the caller shares the motions made
            // from the data that was registered first.
            std::atomic_ref<int32_t>(found->reference_count).fetch_add(1);
            spin_unlock_recursive(word);
            return found;
        }
    }
    // One block holds the resource and its pointer array: 3 motions add three pointers directly
    // behind the struct.
    const size_t bytes = sizeof(cgs_gmt_resource) + sizeof(cgs_motion*) * size_t(motions);
    auto* r = static_cast<cgs_gmt_resource*>(g_library_context->current_allocator->allocate(bytes, 16));
    if (r == nullptr) {
        spin_unlock_recursive(word);
        return nullptr;
    }
    std::memset(static_cast<void*>(r), 0, bytes);
    new (r) cgs_gmt_resource{};
    r->reference_count = 1;
    r->motions = reinterpret_cast<cgs_motion**>(r + 1);
    bool built = true;
    for (uint32_t i = 0; i < motions && built; ++i) {
        r->motions[i] = cgs_motion_create(data, size, i);
        // Raised before the result is tested, so that the teardown covers exactly the slots tried.
        // If the motion at index 2 fails, the count is 3: two motions are released and the null
        // slot is skipped.
        r->motion_count = i + 1;
        built = r->motions[i] != nullptr;
    }
    if (built) {
        r->motion_names = cgs_name_table_acquire(reinterpret_cast<const gs_name_key*>(names), motions);
        built = r->motion_names != nullptr;
    }
    if (!built) {
        // The name is assigned only after a full build, so this teardown leaves the tree alone.
        destroy(r);
        spin_unlock_recursive(word);
        return nullptr;
    }
    r->motion_count = motions;
    r->name = key;
    // When insertion fails the name is cleared, so the resource counts as unregistered: the caller
    // can still use it, later acquires do not find it, and its teardown skips the tree.
    if (r->registered() && !tree::insert(&g_gs_context->motion_resource_root, r)) r->name = gs_name_key{};
    spin_unlock_recursive(word);
    return r;
}

uint32_t cgs_gmt_resource_release(cgs_gmt_resource* r) {
    if (r == nullptr) return 0;
    // A deferred release leaves the count untouched here; the 1 returned is then not a count.
    if (gs_defer_release(kGsReleaseMotionResource, r)) return 1;
    uint32_t* word = motion_resource_tree::lock();
    spin_lock_recursive(word);
    const int32_t n = std::atomic_ref<int32_t>(r->reference_count).fetch_sub(1) - 1;
    if (n == 0) motion_resource_tree::destroy(r);
    spin_unlock_recursive(word);
    return uint32_t(n);
}

}  // namespace vqd
