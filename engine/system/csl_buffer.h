// The engine's unit of loaded data: a block of bytes with a size, owned by a reference count,
// created empty at a given size or filled from a file.
#pragma once

#include <cstdint>

namespace vqd {

class isl_allocator;

// Creation flags used so far.
constexpr uint32_t kBufferNoPath = 0x10000000;       // keep no path copy after the data
constexpr uint32_t kBufferTwoZeros = 0x20000000;     // append two zero bytes after the data
constexpr uint32_t kBufferOneZero = 0x40000000;      // append one zero byte (when kBufferTwoZeros is clear)

class csl_buffer {
public:
    csl_buffer(uint32_t flags, isl_allocator* allocator);
    virtual ~csl_buffer();

    uint32_t size = 0;
    int32_t reference_count = 1;
    uint32_t flags = 0;
    int32_t state = 0;  // 0 pending, 1 ready, 2 failed
    char* path = nullptr;
    uint8_t* data = nullptr;
    isl_allocator* allocator = nullptr;
    uint32_t load_file = 0;
    uint32_t notification = 0;
    int32_t phase = 0;
    void (*callback)(int32_t result, csl_buffer* buffer, void* argument) = nullptr;
    void* callback_argument = nullptr;
    uint32_t handle = 0;
    uint32_t data_lock = 0;
};

// A ready buffer holding the whole file (immediate load), or null.
csl_buffer* csl_buffer_load(const char* path, uint32_t flags, isl_allocator* allocator);
// Drops one reference; at zero frees the data and the buffer. The remaining count.
int32_t csl_buffer_release(csl_buffer* buffer);

}  // namespace vqd
