#include "engine/system/file_object.h"

#include "engine/system/handle.h"

namespace vqd {

// Minimal for now: the lookup only; the pool, events and completions come with the file-system start.
file_object* file_object_get(uint32_t file) {
    return static_cast<file_object*>(handle_lookup(file, kHandleTypeFile));
}

}  // namespace vqd
