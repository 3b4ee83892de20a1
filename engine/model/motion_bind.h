// Motion bindings: a model and a fixed number of motion slots, each holding a motion object and the node
// map that says which of its nodes drives each node of the model. Motion controllers play the slots.
#pragma once

#include <cstdint>

#include "engine/model/motion_layer.h"

namespace vqd {

struct cgs_model;
struct cgs_gmt_resource;

struct cgs_motion_bind {
    int32_t reference_count;
    uint32_t slot_count;
    cgs_model* model;

    cgs_motion_entry* slots() { return reinterpret_cast<cgs_motion_entry*>(this + 1); }
    const cgs_motion_entry* slots() const { return reinterpret_cast<const cgs_motion_entry*>(this + 1); }
    // The slot table as the layer operations take it.
    cgs_motion_controller table() { return {slots(), slot_count}; }
    // The slot's entry, or null for a slot outside the binding.
    const cgs_motion_entry* slot(int32_t index) const {
        return index >= 0 && uint32_t(index) < slot_count ? &slots()[index] : nullptr;
    }
};
static_assert(sizeof(cgs_motion_bind) == 16);

// A binding of the model (one more reference) with empty slots; null without a model or memory.
cgs_motion_bind* cgs_motion_bind_create(cgs_model* model, uint32_t slot_count);
// Puts the motion (one more reference) and its node map for the binding's model into the slot, releasing
// what the slot held. E_FAIL (nothing changes) for a slot outside the binding or no motion.
int32_t cgs_motion_bind_set(cgs_motion_bind* binding, uint32_t slot, cgs_motion* motion);
// cgs_motion_bind_set of motion i of the resource into slot first + i for every motion; E_FAIL (nothing
// changes) when the motions do not all fit.
int32_t cgs_motion_bind_set_range(cgs_motion_bind* binding, uint32_t first, const cgs_gmt_resource* resource);
// Releases the slot's motion and node map; an empty slot stays empty. E_FAIL for a slot outside the binding.
int32_t cgs_motion_bind_clear(cgs_motion_bind* binding, uint32_t slot);
int32_t cgs_motion_bind_addref(cgs_motion_bind* binding);
// 1 when handed to the deferred-release thread; else the new count (at 0 every slot and the model are
// released).
uint32_t cgs_motion_bind_release(cgs_motion_bind* binding);

}  // namespace vqd
