// Minimal for now: immediate loads of loose files only, without handles, archives or text conversion.
#include "engine/system/csl_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"

namespace vqd {

csl_buffer::csl_buffer(uint32_t flags_in, isl_allocator* allocator_in)
    : flags(flags_in), allocator(allocator_in != nullptr ? allocator_in : g_library_context->current_allocator) {}

csl_buffer::~csl_buffer() { allocator->free(data); }

csl_buffer* csl_buffer_load(const char* path, uint32_t flags, isl_allocator* allocator) {
    if (path == nullptr) return nullptr;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0xFFFFFFF0) {
        ::close(fd);
        return nullptr;
    }
    auto* buffer = new csl_buffer(flags, allocator);
    const size_t size = static_cast<size_t>(st.st_size);
    const size_t terminator = (flags & kBufferTwoZeros) ? 2 : ((flags & kBufferOneZero) ? 1 : 0);
    const size_t path_length = (flags & kBufferNoPath) ? 0 : std::strlen(path) + 1;
    auto* data = static_cast<uint8_t*>(buffer->allocator->allocate(size + terminator + path_length, 16));
    size_t done = 0;
    while (data != nullptr && done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (data == nullptr || done != size) {
        if (data != nullptr) buffer->allocator->free(data);
        delete buffer;
        return nullptr;
    }
    std::memset(data + size, 0, terminator);
    if (path_length != 0) {
        buffer->path = reinterpret_cast<char*>(data + size + terminator);
        std::memcpy(buffer->path, path, path_length);
    }
    buffer->data = data;
    buffer->size = static_cast<uint32_t>(size);
    buffer->state = 1;
    return buffer;
}

int32_t csl_buffer_release(csl_buffer* buffer) {
    if (buffer == nullptr) return 0;
    const int32_t remaining = --buffer->reference_count;
    if (remaining == 0) delete buffer;
    return remaining;
}

}  // namespace vqd
