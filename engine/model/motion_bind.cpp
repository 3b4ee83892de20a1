/*
 * Keeps a reference-counted block that ties a model to a row of motion slots, stored directly
 * behind the header. Setting one slot or a range goes through one helper, which takes a reference
 * on the motion, looks up its node map for the model and only then replaces the slot's old
 * content. Counting goes through a lock in the graphics context, so a context must exist. The last
 * release clears the slots, then gives up the model and the block.
 */
#include "engine/model/motion_bind.h"

#include <atomic>
#include <cstring>
#include <new>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/release_queue.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_object.h"
#include "engine/model/motion_resource.h"
#include "engine/model/node_map.h"
#include "engine/system/debug_output.h"
#include "engine/system/lock_word.h"

namespace vqd {

namespace {
namespace motion_bind_detail {

// One lock word serves the counts of all bindings; it belongs to the context, not to a binding.
uint32_t* reference_lock() { return g_gs_context->lock(kGsLockMotionBinding); }

// The map of the model's bone nodes (the skeleton that pose evaluation walks) to the motion's nodes.
cgs_node_map* map_for(const cgs_model* model, const cgs_motion* motion) {
    // A model without node names gives a null map, which the slot then stores beside its motion.
    if (model == nullptr || model->node_names == nullptr) return nullptr;
    return cgs_node_map_get(model->node_names, motion->node_names, model->bone_count);
}

// The new reference and map are taken before the old entry is cleared: if the slot already holds
// this motion, clearing first could drop its last reference.
void fill(cgs_motion_bind* b, uint32_t slot, cgs_motion* motion) {
    cgs_motion_entry& entry = b->slots()[slot];
    cgs_motion_addref(motion);
    cgs_node_map* map = map_for(b->model, motion);
    cgs_motion_entry_clear(&entry);
    entry.motion = motion;
    entry.node_map = map;
}

uint32_t release_motion_from_queue(void* m) { return cgs_motion_release(static_cast<cgs_motion*>(m)); }
uint32_t release_resource_from_queue(void* r) { return cgs_gmt_resource_release(static_cast<cgs_gmt_resource*>(r)); }
uint32_t release_binding_from_queue(void* b) { return cgs_motion_bind_release(static_cast<cgs_motion_bind*>(b)); }

}  // namespace motion_bind_detail
}  // namespace

void cgs_motion_releases_install() {
    // The static's initializer runs once, even with several threads creating bindings.
    static const bool installed = [] {
        gs_set_motion_releases(&motion_bind_detail::release_motion_from_queue,
                               &motion_bind_detail::release_resource_from_queue,
                               &motion_bind_detail::release_binding_from_queue);
        return true;
    }();
    (void)installed;
}

cgs_motion_bind* cgs_motion_bind_create(cgs_model* model, uint32_t slot_count) {
    if (model == nullptr || g_gs_context == nullptr) return nullptr;
    cgs_motion_releases_install();
    // Header and slots share one allocation: 4 slots take 16 bytes plus 4 entries. Zeroing it
    // makes the slots start empty.
    const size_t bytes = sizeof(cgs_motion_bind) + sizeof(cgs_motion_entry) * size_t(slot_count);
    void* block = g_library_context->current_allocator->allocate(bytes, 16);
    if (block == nullptr) return nullptr;
    std::memset(block, 0, bytes);
    auto* b = new (block) cgs_motion_bind{};
    b->reference_count = 1;
    b->slot_count = slot_count;
    cgs_model_add_ref(model);
    b->model = model;
    return b;
}

int32_t cgs_motion_bind_set(cgs_motion_bind* b, uint32_t slot, cgs_motion* motion) {
    if (b == nullptr || motion == nullptr || slot >= b->slot_count) {
        debug_print("motion binding: slot %u refused\n", slot);
        return kGsFail;
    }
    motion_bind_detail::fill(b, slot, motion);
    return 0;
}

int32_t cgs_motion_bind_set_range(cgs_motion_bind* b, uint32_t first, const cgs_gmt_resource* r) {
    // Added in 64 bits, so a huge first slot cannot wrap past the test. With 8 slots, 2 motions
    // from slot 6 fit and 3 are refused before any slot changes.
    if (b == nullptr || r == nullptr || uint64_t(first) + r->motion_count > b->slot_count) {
        debug_print("motion binding: %u motions from slot %u refused\n", r != nullptr ? r->motion_count : 0u, first);
        return kGsFail;
    }
    for (uint32_t i = 0; i < r->motion_count; ++i) motion_bind_detail::fill(b, first + i, r->motions[i]);
    return 0;
}

int32_t cgs_motion_bind_clear(cgs_motion_bind* b, uint32_t slot) {
    if (b == nullptr || slot >= b->slot_count) return kGsFail;
    cgs_motion_entry_clear(&b->slots()[slot]);
    return 0;
}

int32_t cgs_motion_bind_addref(cgs_motion_bind* b) {
    uint32_t* lock = motion_bind_detail::reference_lock();
    spin_lock_shared(lock);
    // Holders of the shared lock can overlap, hence the atomic add.
    const int32_t n = std::atomic_ref<int32_t>(b->reference_count).fetch_add(1) + 1;
    spin_unlock_read(lock);
    return n;
}

uint32_t cgs_motion_bind_release(cgs_motion_bind* b) {
    if (b == nullptr) return 0;
    // A deferred call returns before the count is touched, so this 1 is not the count.
    if (gs_defer_release(kGsReleaseMotionBinding, b)) return 1;
    uint32_t* lock = motion_bind_detail::reference_lock();
    spin_lock_recursive(lock);
    const int32_t n = std::atomic_ref<int32_t>(b->reference_count).fetch_sub(1) - 1;
    if (n == 0) {
        for (uint32_t i = 0; i < b->slot_count; ++i) cgs_motion_entry_clear(&b->slots()[i]);
        cgs_model_release(b->model);
        g_library_context->current_allocator->free(b);
    }
    // Unlocking is still valid after the binding was freed, as the lock lies outside it.
    spin_unlock_recursive(lock);
    return uint32_t(n);
}

}  // namespace vqd
