#include "engine/system/file_access.h"

#include "engine/base/library_context.h"
#include "engine/system/file_object.h"

namespace vqd {

// The reader thread reads the slot while another thread may replace it.
isl_file_access* file_access_get() { return __atomic_load_n(&g_library_context->file_access, __ATOMIC_ACQUIRE); }

isl_file_access* file_access_set(isl_file_access* access) {
    return __atomic_exchange_n(&g_library_context->file_access, access, __ATOMIC_ACQ_REL);
}

uint32_t file_error(uint32_t file) {
    const file_object* object = file_object_get(file);
    return object ? object->error_code : 0;
}

}  // namespace vqd
