/*
 * Checks and marks motion file data, builds reference-counted motion shells from it, and ties them
 * to models through bindings and controllers. Data has to be prepared before a motion can be
 * created from it, which the resource path does itself. Ownership runs downwards: a controller
 * holds a reference on its binding, and a binding holds one on the motion in each filled slot, so
 * a motion lives until its resource and its bindings have all let go.
 */
#include "engine/model/motion_services.h"

#include <cstring>

namespace vqd {
namespace {
namespace motion_services {

constexpr int32_t kFail = static_cast<int32_t>(0x80004005);
constexpr uint32_t kPreparedByte = 7;

// The size test comes first, so the magic and the prepared byte, both within the 16 header bytes,
// can be read afterwards.
bool IsMotionFile(const void* data, size_t size) {
    uint32_t magic = 0;
    if (data == nullptr || size < kGmtHeaderBytes) return false;
    std::memcpy(&magic, data, 4);
    return magic == kGmtMagic;
}

}  // namespace motion_services
}  // namespace

int32_t cgs_gmt_prepare(void* data, size_t size) {
    if (!motion_services::IsMotionFile(data, size)) return motion_services::kFail;
    auto* bytes = static_cast<uint8_t*>(data);
    // The mark lives in the data itself, so a second call on the same bytes returns 1 and changes
    // nothing.
    if (bytes[motion_services::kPreparedByte] != 0) return 1;
    bytes[motion_services::kPreparedByte] = 1;
    return 0;
}

cgs_motion* cgs_motion_create(const void* data, size_t size, uint32_t index) {
    if (!motion_services::IsMotionFile(data, size) || index != 0) return nullptr;
    if (static_cast<const uint8_t*>(data)[motion_services::kPreparedByte] == 0) return nullptr;
    return new cgs_motion{0, 0, 1.0f, 1};
}

uint32_t cgs_motion_release(cgs_motion* motion) {
    if (motion == nullptr) return 0;
    const int32_t left = --motion->reference_count;
    if (left <= 0) delete motion;
    return left > 0 ? uint32_t(left) : 0;
}

cgs_gmt_resource* cgs_gmt_resource_acquire(void* data, size_t size) {
    // Only negative results are failures; data that was already prepared (1) goes on like freshly
    // prepared data (0).
    if (cgs_gmt_prepare(data, size) < 0) return nullptr;
    cgs_motion* motion = cgs_motion_create(data, size, 0);
    if (motion == nullptr) return nullptr;
    return new cgs_gmt_resource{1, 1, new cgs_motion*[1]{motion}};
}

uint32_t cgs_gmt_resource_release(cgs_gmt_resource* resource) {
    if (resource == nullptr) return 0;
    const int32_t left = --resource->reference_count;
    if (left > 0) return uint32_t(left);
    // Drops just the resource's own reference; a motion still set in a binding survives with its
    // remaining count.
    for (uint32_t i = 0; i < resource->motion_count; ++i) cgs_motion_release(resource->motions[i]);
    delete[] resource->motions;
    delete resource;
    return 0;
}

cgs_motion_bind* cgs_motion_bind_create(cgs_model* model, uint32_t slot_count) {
    if (model == nullptr) return nullptr;
    // The trailing parentheses null every slot, which the set and release functions rely on to
    // tell an empty slot.
    return new cgs_motion_bind{1, slot_count, model, new cgs_motion*[slot_count]()};
}

int32_t cgs_motion_bind_set(cgs_motion_bind* binding, uint32_t slot, cgs_motion* motion) {
    if (binding == nullptr || motion == nullptr || slot >= binding->slot_count) return motion_services::kFail;
    // Taken before the old motion is released: setting the motion a slot already holds at count 1
    // goes 1, 2, 1 instead of reaching 0 and being deleted.
    ++motion->reference_count;
    cgs_motion_release(binding->slots[slot]);
    binding->slots[slot] = motion;
    return 0;
}

uint32_t cgs_motion_bind_release(cgs_motion_bind* binding) {
    if (binding == nullptr) return 0;
    const int32_t left = --binding->reference_count;
    if (left > 0) return uint32_t(left);
    for (uint32_t i = 0; i < binding->slot_count; ++i) cgs_motion_release(binding->slots[i]);
    delete[] binding->slots;
    delete binding;
    return 0;
}

::cgs_motion_ctrl* cgs_motion_ctrl_create(cgs_motion_bind* binding, uint32_t layer_count) {
    if (binding == nullptr) return nullptr;
    ++binding->reference_count;
    auto* controller = new ::cgs_motion_ctrl();
    controller->binding = binding;
    controller->layer_count = layer_count;
    return controller;
}

void cgs_motion_ctrl_delete(::cgs_motion_ctrl* controller) {
    if (controller == nullptr) return;
    // Gives back the reference taken at creation; the binding goes too if this was the last one.
    cgs_motion_bind_release(controller->binding);
    delete controller;
}

}  // namespace vqd
