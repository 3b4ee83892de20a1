/*
 * Hands out 64 numbered slots to file objects from one bit mask under a spin lock. The object
 * carries its slot number and a tag saying that it holds one, so asking again yields the same slot
 * and freeing an untagged object does nothing. The accessors that take an object need a non-null
 * one.
 */
#include "engine/system/pack_file_access.h"

#include "engine/system/file_object.h"
#include "engine/system/lock_word.h"

namespace vqd {

namespace {

// Every slot free before the program starts.
constinit uint32_t s_slot_lock = 0;
constinit uint64_t s_free_slots = ~uint64_t{0};

}  // namespace

uint32_t fspc_slot_alloc(file_object* object) {
    if (object == nullptr) return kFspcNoSlot;
    spin_lock(&s_slot_lock);
    if (s_free_slots == 0) {
        spin_unlock(&s_slot_lock);
        return kFspcNoSlot;
    }
    // A set bit means free: with slots 0 and 1 taken the mask ends in 100 and slot 2 comes out.
    // Counting is undefined for zero, hence the check above.
    const uint32_t slot = static_cast<uint32_t>(__builtin_ctzll(s_free_slots));
    s_free_slots &= ~(uint64_t{1} << slot);
    object->owner_tag = kFileOwnerTagFspc;
    object->owner_slot = slot;
    spin_unlock(&s_slot_lock);
    return slot;
}

uint32_t fspc_slot_get(file_object* object) {
    if (object != nullptr && object->owner_tag == kFileOwnerTagFspc) return object->owner_slot;
    return fspc_slot_alloc(object);
}

void fspc_slot_free(file_object* object) {
    if (object == nullptr || object->owner_tag != kFileOwnerTagFspc) return;
    spin_lock(&s_slot_lock);
    if (object->owner_slot < kFspcSlotCount) s_free_slots |= uint64_t{1} << object->owner_slot;
    object->owner_tag = 0;
    object->owner_slot = 0;
    spin_unlock(&s_slot_lock);
}

file_object* fspc_file_object(uint32_t file) { return file_object_get(file); }
int64_t fspc_system_handle(const file_object* object) { return object->system_handle; }
void fspc_set_system_handle(file_object* object, int64_t handle) { object->system_handle = handle; }
uint64_t fspc_position(const file_object* object) { return object->position; }
void fspc_set_position(file_object* object, uint64_t position) { object->position = position; }
char* fspc_path(file_object* object) { return object->path; }

}  // namespace vqd
