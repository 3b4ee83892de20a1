/*
 * Puts a platform event object behind a typed engine handle. The handle's record owns the object,
 * and both are freed together by event_destroy.
 */
#include "engine/system/event.h"

#include <cstring>
#include <new>

#include "engine/base/allocator.h"
#include "platform/os/event.h"

namespace vqd {

engine_handle event_create(uint32_t initial_state) {
    auto* record = static_cast<event_record*>(mem_alloc_zeroed(sizeof(event_record), 16));
    if (record == nullptr) return kNullHandle;
    auto* object = new (std::nothrow) plat::os::Event(true, initial_state != 0);
    if (object == nullptr) {
        mem_free(record);
        return kNullHandle;
    }
    std::memcpy(record->tag, "HEVT", 4);
    record->system_object = object;
    // Published last, so a handle never names a half-built record; if no handle is free, both
    // allocations are undone and the null handle is returned.
    const engine_handle handle = handle_alloc(record, kHandleTypeEvent);
    if (handle == kNullHandle) {
        delete object;
        mem_free(record);
    }
    return handle;
}

void event_destroy(engine_handle handle) {
    // Only a handle that names a live event is freed (see semaphore_destroy).
    auto* record = static_cast<event_record*>(handle_lookup(handle, kHandleTypeEvent));
    if (record == nullptr) return;
    // The handle goes first, so new lookups fail before the object is deleted.
    handle_free(handle);
    delete record->system_object;
    mem_free(record);
}

plat::os::Event* event_lookup(engine_handle handle) {
    auto* record = static_cast<event_record*>(handle_lookup(handle, kHandleTypeEvent));
    // The pointer is borrowed and takes no reference: it is valid only until event_destroy runs
    // for this handle.
    return record != nullptr ? record->system_object : nullptr;
}

}  // namespace vqd
