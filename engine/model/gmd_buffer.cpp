#include "engine/model/gmd_buffer.h"

#include "engine/gs/gs_context.h"
#include "engine/model/gmd_format.h"
#include "engine/system/csl_buffer.h"

namespace vqd {

int32_t cgs_gmd_buffer_prepare(cgs_gmd_buffer* buffer) {
    if (buffer == nullptr) return kGsFail;
    const int32_t r = buffer->data != nullptr ? gmd_header_fixup(buffer->data, buffer->size) : kGsFail;
    if (r < 0) csl_buffer_set_result(buffer, r);
    return r;
}

int32_t cgs_gmd_buffer_on_read(int32_t result, cgs_gmd_buffer* buffer) {
    if (result <= 0 || buffer == nullptr) return -1;
    return cgs_gmd_buffer_prepare(buffer) >= 0 ? 1 : -1;
}

cgs_gmd_buffer* cgs_gmd_buffer_load(const char* path, uint32_t flags, isl_allocator* allocator) {
    csl_buffer* buffer = csl_buffer_load(path, flags & ~kBufferBackground, allocator);
    if (buffer == nullptr) return nullptr;
    if (cgs_gmd_buffer_prepare(buffer) < 0) {
        csl_buffer_release(buffer);
        return nullptr;
    }
    return buffer;
}

}  // namespace vqd
