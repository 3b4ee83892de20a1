/*
 * Loads a motion file and links it in place before the caller receives the buffer, so a failed
 * link comes back as null.
 */
#include "engine/model/gmt_buffer.h"

#include "engine/gs/gs_context.h"
#include "engine/model/gmt_format.h"
#include "engine/system/csl_buffer.h"

namespace vqd {

int32_t cgs_gmt_buffer_link_status(cgs_gmt_buffer* buffer) {
    if (buffer == nullptr) return kGsFail;
    const int32_t r = buffer->data != nullptr && buffer->size > kGmtHeaderBytes ? cgs_gmt_link(buffer->data, buffer->size)
                                                                                : kGsFail;
    csl_buffer_set_result(buffer, r);
    return r;
}

cgs_gmt_buffer* cgs_gmt_buffer_load(const char* path, uint32_t flags, isl_allocator* allocator) {
    // The background flag is cleared even if the caller set it, because the link step below needs
    // the data already read.
    csl_buffer* buffer = csl_buffer_load(path, (flags | kBufferNoPath) & ~kBufferBackground, allocator);
    if (buffer == nullptr) return nullptr;
    if (cgs_gmt_buffer_link_status(buffer) < 0) {
        csl_buffer_release(buffer);
        return nullptr;
    }
    return buffer;
}

}  // namespace vqd
