// The GPU record inside every buffer object (the buffer, its unordered-access view and up to fifteen
// shader-resource views), the core that creates the buffer from a flags or kind word, and the builders
// of structured, typed, append, counter and raw buffers with their views.
#pragma once

#include <cstdint>

namespace plat::gpu {
class buffer;
class context;
class shader_resource_view;
class unordered_access_view;
}  // namespace plat::gpu

namespace vqd {

// Buffer flags word: bits 0-2 usage, 3-4 CPU access (1 write, 2 read), 8-15 bind flags (0x08 shader
// resource, 0x80 unordered access), 16-27 element stride (typed: 16-20 element size), 28-30 the
// unordered-access flags (1 raw, 2 append, 4 counter), bit 31 typed.
constexpr uint32_t kGsBufferTyped = 0x80000000u;
constexpr uint32_t kGsBufferRawStride4 = 0x10040000u;
constexpr uint32_t kGsFormatR32Typeless = 39;

struct cgs_gpu_buffer {
    plat::gpu::unordered_access_view* unordered_view;
    plat::gpu::shader_resource_view* views[15];
    plat::gpu::buffer* buffer;
    uint32_t size;
    uint32_t flags;

    // UpdateSubresource of the whole buffer (size 0) or of [offset, offset + size).
    void update(plat::gpu::context* context, const void* source, uint32_t offset, uint32_t size);
};

// Byte width = count x (size or 1) rounded up to 4. Usage, bind flags and CPU access from the word
// (a staging buffer binds nothing); structured for shader-resource or unordered-access binding, raw
// and indirect-argument when bits 28-31 are 1, plain when typed. An HRESULT.
int32_t gs_buffer_core_create(cgs_gpu_buffer* buffer, const void* data, uint32_t count, uint32_t element_size,
                              uint32_t flags);
// Releases the views and the buffer and clears the size and flags.
void gs_buffer_core_release(cgs_gpu_buffer* buffer);

// Views over elements [first, first + count) of the buffer in the view format (a DXGI number).
int32_t gs_create_buffer_views(cgs_gpu_buffer* buffer, uint32_t first, uint32_t count, uint32_t view_format,
                               uint32_t flags);

// Each creates the buffer and then its views; a failure of either releases everything.
int32_t gs_create_structured_buffer(cgs_gpu_buffer* buffer, const void* data, uint32_t count, uint32_t stride,
                                    uint32_t flags, uint32_t flags2);
int32_t gs_create_typed_buffer(cgs_gpu_buffer* buffer, const void* data, uint32_t format_word, uint32_t count,
                               uint32_t flags, uint32_t flags2);
int32_t gs_create_append_buffer(cgs_gpu_buffer* buffer, const void* data, uint32_t count, uint32_t stride,
                                uint32_t flags, uint32_t flags2);
int32_t gs_create_counter_buffer(cgs_gpu_buffer* buffer, const void* data, uint32_t count, uint32_t stride,
                                 uint32_t flags, uint32_t flags2);
int32_t gs_create_raw_buffer(cgs_gpu_buffer* buffer, const void* data, uint32_t byte_size, uint32_t flags,
                             uint32_t flags2);
// Read-only (shader-resource) structured and typed buffers.
int32_t gs_create_readonly_structured_buffer(cgs_gpu_buffer* buffer, const void* data, uint32_t count,
                                             uint32_t stride, uint32_t kind, uint32_t flags);
int32_t gs_create_readonly_typed_buffer(cgs_gpu_buffer* buffer, const void* data, uint32_t format_word,
                                        uint32_t count, uint32_t kind, uint32_t flags);

}  // namespace vqd
