// Manual-reset events behind handles of type 3. Users set, reset and wait on an event by looking its
// handle up as type 3 and calling the system event stored in the record.
#pragma once

#include <cstdint>

#include "engine/system/handle.h"

namespace plat::os {
class Event;
}

namespace vqd {

// The record behind an event handle.
struct event_record {
    char tag[4];  // "HEVT"
    plat::os::Event* system_object;
};

// A new unnamed manual-reset event, signalled when initial_state is non-zero; the null handle on failure.
engine_handle event_create(uint32_t initial_state);
// Destroys a live event and frees its handle; nothing for anything else.
void event_destroy(engine_handle handle);
// The system event of a live event handle, or null.
plat::os::Event* event_lookup(engine_handle handle);

}  // namespace vqd
