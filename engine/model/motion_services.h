// The motion-data services the game's loaders call: preparing a loaded "GSGT" motion file in place, motion
// objects built from it, motion resources shared by file, bindings of motions to a model and the motion
// controller over a binding.
// Minimal for now: the motion file is only checked for its magic and marked prepared, every object is a
// reference-counted shell without key data; the motion-data library replaces these bodies.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/model/motion_object.h"

namespace vqd {

struct cgs_model;

constexpr uint32_t kGmtMagic = 0x54475347;  // "GSGT"
constexpr uint32_t kGmtHeaderBytes = 16;

struct cgs_gmt_resource {
    int32_t reference_count;
    uint32_t motion_count;
    cgs_motion** motions;  // motion i of the file
};

struct cgs_motion_bind {
    int32_t reference_count;
    uint32_t slot_count;
    cgs_model* model;
    cgs_motion** slots;
};

// Prepares a loaded motion file in place: 0 prepared now, 1 already prepared, E_FAIL for data that is no
// motion file.
int32_t cgs_gmt_prepare(void* data, size_t size);
// Motion `index` of prepared motion data; null when the data is not prepared or the motion is absent.
cgs_motion* cgs_motion_create(const void* data, size_t size, uint32_t index);
// The new count; the motion is destroyed at 0.
uint32_t cgs_motion_release(cgs_motion* motion);
// The resource of a motion file with one reference (its motions built from the data); null when the data
// cannot be prepared.
cgs_gmt_resource* cgs_gmt_resource_acquire(void* data, size_t size);
uint32_t cgs_gmt_resource_release(cgs_gmt_resource* resource);
// A binding of the model with empty slots; null without a model.
cgs_motion_bind* cgs_motion_bind_create(cgs_model* model, uint32_t slot_count);
// Puts the motion (one more reference) into the slot; E_FAIL for a slot outside the binding or no motion.
int32_t cgs_motion_bind_set(cgs_motion_bind* binding, uint32_t slot, cgs_motion* motion);
uint32_t cgs_motion_bind_release(cgs_motion_bind* binding);

}  // namespace vqd

// The motion controller over a binding.
class cgs_motion_ctrl {
public:
    vqd::cgs_motion_bind* binding = nullptr;
    uint32_t layer_count = 0;
};

namespace vqd {
// A controller over the binding (which gains a reference); null without a binding.
::cgs_motion_ctrl* cgs_motion_ctrl_create(cgs_motion_bind* binding, uint32_t layer_count);
void cgs_motion_ctrl_delete(::cgs_motion_ctrl* controller);
}  // namespace vqd
