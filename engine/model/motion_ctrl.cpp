/*
 * Plays motions from a binding's slots on a set of layers, each with its own slot, flags, time and
 * speed. Initialization takes a reference on the binding and allocates the layers; setting a layer
 * then picks a slot and restarts its time, and advancing moves that time by the motion's rate. The
 * global type of the same name is the one created and deleted here, and it also holds a reference
 * to a model.
 */
#include "engine/model/motion_ctrl.h"

#include <new>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/render_release_queue.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_bind.h"
#include "engine/model/motion_layer.h"
#include "engine/model/motion_object.h"
#include "engine/system/debug_output.h"

namespace vqd {

namespace {
namespace motion_ctrl_detail {

// Null for no binding, a slot outside it or an empty slot, so callers need only one test.
const cgs_motion* motion_in_slot(const cgs_motion_bind* binding, int32_t slot) {
    const cgs_motion_entry* entry = binding != nullptr ? binding->slot(slot) : nullptr;
    return entry != nullptr ? entry->motion : nullptr;
}

}  // namespace motion_ctrl_detail
}  // namespace

// Being noexcept, a null result makes the new expression yield null without running a constructor,
// which the create function tests for.
void* cgs_motion_ctrl::operator new(size_t size) noexcept { return g_library_context->current_allocator->allocate(size, 16); }
void cgs_motion_ctrl::operator delete(void* block) {
    if (block != nullptr) g_library_context->current_allocator->free(block);
}

cgs_motion_ctrl::~cgs_motion_ctrl() {
    if (layers != nullptr) g_library_context->current_allocator->free(layers);
    layers = nullptr;
    layer_count = 0;
    if (binding != nullptr) cgs_motion_bind_release(binding);
    binding = nullptr;
}

int32_t cgs_motion_ctrl::init(cgs_motion_bind* new_binding, uint32_t count) {
    if (new_binding == nullptr) return kGsFail;
    // The new layers are allocated before the old state is touched, so a failed call leaves the
    // controller as it was. A count of 0 allocates nothing, and every layer index is then refused.
    cgs_motion_ctrl_layer* new_layers = nullptr;
    if (count != 0) {
        new_layers = static_cast<cgs_motion_ctrl_layer*>(
            g_library_context->current_allocator->allocate(sizeof(cgs_motion_ctrl_layer) * size_t(count), 16));
        if (new_layers == nullptr) return kGsFail;
        // Layer 0 starts on slot 0; the others get -1, which the layer methods treat as no motion.
        for (uint32_t i = 0; i < count; ++i) new_layers[i] = {int16_t(i == 0 ? 0 : -1), 0, 0.0f, i == 0 ? 1.0f : 0.0f, 1.0f};
    }
    // Added before the old binding is released: passing the current binding at count 1 goes to 2
    // and back to 1 instead of reaching 0.
    cgs_motion_bind_addref(new_binding);
    // A second call replaces what the first made.
    if (layers != nullptr) g_library_context->current_allocator->free(layers);
    if (binding != nullptr) cgs_motion_bind_release(binding);
    binding = new_binding;
    layers = new_layers;
    layer_count = count;
    return 0;
}

void cgs_motion_ctrl::set_layer(int32_t slot, uint32_t mode, uint32_t layer) {
    if (layer >= layer_count) {
        debug_print("motion controller: layer %u of %u refused\n", layer, layer_count);
        return;
    }
    cgs_motion_ctrl_layer& l = layers[layer];
    // Stored in 16 bits and looked up from the stored value, so larger slots wrap: 65,535 becomes
    // -1, an empty layer.
    l.slot = int16_t(slot);
    const cgs_motion* m = l.slot == -1 ? nullptr : motion_ctrl_detail::motion_in_slot(binding, l.slot);
    l.flags = uint16_t(cgs_motion_start_loop(m, mode));
    l.time = 0.0f;
}

uint32_t cgs_motion_ctrl::advance_layer(float step, uint32_t layer) {
    if (layer >= layer_count) return 0;
    cgs_motion_ctrl_layer& l = layers[layer];
    // Looked up anew at each step, so a motion put into the slot later is picked up here.
    const cgs_motion* m = l.slot == -1 ? nullptr : motion_ctrl_detail::motion_in_slot(binding, l.slot);
    if (m == nullptr) {
        l.flags = 0;
        return 0;
    }
    // A step of 0.5 at rate 30 and speed 2 moves the time by 30.
    const float d = step * m->rate * l.speed;
    l.flags = uint16_t(cgs_motion_step(l.flags, &l.time, d, float(m->length)));
    return l.flags;
}

::cgs_motion_ctrl* cgs_motion_ctrl_create(cgs_motion_bind* binding, uint32_t layer_count) {
    auto* c = new ::cgs_motion_ctrl();
    if (c == nullptr) return nullptr;
    // A null binding fails here, while a layer count of 0 is accepted.
    if (c->init(binding, layer_count) != 0) {
        delete c;
        return nullptr;
    }
    return c;
}

void cgs_motion_ctrl_delete(cgs_motion_ctrl* controller) { delete controller; }

}  // namespace vqd

cgs_motion_ctrl::~cgs_motion_ctrl() { set_model(nullptr); }

// Returns 1 when left without a model, else 0. A successful push hands the old reference to the
// queue, so it is not released here as well.
int32_t cgs_motion_ctrl::set_model(vqd::cgs_model* new_model) {
    // While the render backend runs, its thread may still draw this frame with the old model: the reference
    // goes after the frame. Without running frames nothing would ever process the entry (or should the queue
    // refuse it), so it is dropped now.
    if (model != nullptr &&
        (!vqd::gs_render_started() || !vqd::render_release_queue_push(vqd::kRenderReleaseModel, model)))
        vqd::cgs_model_release(model);
    if (new_model != nullptr) vqd::cgs_model_add_ref(new_model);
    model = new_model;
    return new_model == nullptr ? 1 : 0;
}
