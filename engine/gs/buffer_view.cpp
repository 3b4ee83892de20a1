/*
 * Creates GPU buffers together with the shader views their flags ask for, and releases them. One
 * flag word drives everything: bits 0-2 give the usage, 3-4 the CPU access, 8-15 the bind flags,
 * 16-27 carry the element size, and 28-30 the raw, append or counter kind. Each public creator
 * packs that word and hands it to create_with_views, which makes the buffer first and the views
 * second, since the views are built on b->buffer. The device comes from the global g_gs_context,
 * so creation fails with kGsFail until that context exists.
 */
#include "engine/gs/buffer_view.h"

#include <cstring>
#include <vector>

#include "engine/gs/gs_context.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace gpu = plat::gpu;

namespace {

gpu::device* buffer_view_device() { return g_gs_context != nullptr ? g_gs_context->swap_chain.device : nullptr; }

// The caller's two flag words: their low 16 bits together.
uint32_t caller_bits(uint32_t a, uint32_t b) { return (a | b) & 0xFFFF; }

// Leaves either a complete record or an empty one. When a view fails, gs_create_buffer_views has
// already dropped the views, and the release here gives up the buffer and clears size and flags.
int32_t create_with_views(cgs_gpu_buffer* b, const void* data, uint32_t count, uint32_t element_size, uint32_t flags,
                          uint32_t view_format) {
    int32_t r = gs_buffer_core_create(b, data, count, element_size, flags);
    if (r < 0) return r;
    r = gs_create_buffer_views(b, 0, count, view_format, flags);
    if (r < 0) gs_buffer_core_release(b);
    return r;
}

}  // namespace

// Writes b only on success, and overwrites b->buffer without releasing it, so a record still
// holding a buffer must go through gs_buffer_core_release first.
int32_t gs_buffer_core_create(cgs_gpu_buffer* b, const void* data, uint32_t count, uint32_t element_size,
                              uint32_t flags) {
    gpu::device* dev = buffer_view_device();
    if (dev == nullptr) return kGsFail;
    // Computed in 64 bits so that the product cannot wrap before the range check. Three elements
    // of 6 bytes make 18, rounded up to 20; an element size of 0 counts as one byte, and a count
    // of 0 is refused below.
    const uint64_t bytes = (uint64_t(count) * (element_size != 0 ? element_size : 1) + 3) & ~3ull;
    if (bytes == 0 || bytes > 0xFFFFFFFFull) return static_cast<int32_t>(0x80070057u);  // E_INVALIDARG
    gpu::buffer_desc d;
    d.byte_width = static_cast<uint32_t>(bytes);
    d.usage = gpu::usage(flags & 7);
    const bool staging = (flags & 7) == 3;
    d.bind_flags = staging ? 0 : (flags >> 8) & 0xFF;
    // Bits 3 and 4 move to bits 16 and 17, so flags of 0x08 give 0x10000.
    d.cpu_access_flags = ((flags >> 3) & 3) << 16;
    const bool typed = (flags & kGsBufferTyped) != 0;
    if (!staging && !typed && (d.bind_flags & (gpu::bind::shader_resource | gpu::bind::unordered_access)) != 0) {
        // Raw and structured are exclusive kinds of buffer; typed and staging buffers take neither
        // flag.
        if ((flags >> 28) == 1) {
            d.misc_flags = gpu::misc::buffer_allow_raw_views | gpu::misc::draw_indirect_args;
        } else {
            d.misc_flags = gpu::misc::buffer_structured;
            d.structure_byte_stride = element_size;
        }
    }
    // The width is rounded up to whole words; the caller's data covers only count elements, so an odd tail
    // is given from a zero-padded copy rather than read past the caller's buffer.
    const uint64_t given = uint64_t(count) * (element_size != 0 ? element_size : 1);
    // Declared at this level because init keeps a pointer into it until create_buffer returns.
    std::vector<uint8_t> padded;
    const void* initial = data;
    if (data != nullptr && given < bytes) {
        padded.assign(size_t(bytes), 0);
        std::memcpy(padded.data(), data, size_t(given));
        initial = padded.data();
    }
    gpu::subresource_data init{initial, 0, 0};
    gpu::buffer* made = nullptr;
    const gpu::result r = dev->create_buffer(&d, data != nullptr ? &init : nullptr, &made);
    if (gpu::failed(r)) return r;
    b->buffer = made;
    b->size = d.byte_width;
    b->flags = flags;
    return r;
}

// Each object gives up the one reference this record holds. Releasing until the count reaches 0 would
// also take the references a device context still binding the object holds, and leave it dangling there.
void gs_buffer_core_release(cgs_gpu_buffer* b) {
    // Every pointer is nulled after its release, so a second call on the same record does nothing.
    for (gpu::shader_resource_view*& v : b->views) {
        if (v != nullptr) v->release();
        v = nullptr;
    }
    if (b->unordered_view != nullptr) b->unordered_view->release();
    b->unordered_view = nullptr;
    if (b->buffer != nullptr) b->buffer->release();
    b->buffer = nullptr;
    b->size = 0;
    b->flags = 0;
}

// Flag 0x8000 asks for the unordered view and 0x800 for the shader view, the same bits that become
// the bind flags on creation. With neither set it succeeds and makes no view. first and count are
// in elements, which for a raw buffer are 4-byte words.
int32_t gs_create_buffer_views(cgs_gpu_buffer* b, uint32_t first, uint32_t count, uint32_t view_format,
                               uint32_t flags) {
    gpu::device* dev = buffer_view_device();
    if (dev == nullptr || b->buffer == nullptr) return kGsFail;
    gpu::result r = 0;
    if (flags & 0x8000) {
        gpu::unordered_access_view_desc u;
        u.format = gpu::format(view_format);
        u.view_dimension = gpu::uav_dimension::buffer;
        u.first_element = first;
        u.num_elements = count;
        u.flags = (flags >> 28) & 7;
        r = dev->create_unordered_access_view(b->buffer, &u, &b->unordered_view);
    }
    // Skipped when the unordered view failed, so r still holds that first error.
    if (gpu::succeeded(r) && (flags & 0x800)) {
        gpu::shader_resource_view_desc s;
        s.format = gpu::format(view_format);
        s.view_dimension = gpu::srv_dimension::bufferex;
        s.first_element = first;
        s.num_elements = count;
        s.flags = (flags >> 28) == 1 ? gpu::buffer_srv_flags::raw : 0;
        r = dev->create_shader_resource_view(b->buffer, &s, &b->views[0]);
    }
    // Drops all views of the record, including those made before this call, but keeps the buffer,
    // which stays the caller's to release.
    if (gpu::failed(r)) {
        for (gpu::shader_resource_view*& v : b->views) {
            if (v != nullptr) v->release();
            v = nullptr;
        }
        if (b->unordered_view != nullptr) b->unordered_view->release();
        b->unordered_view = nullptr;
    }
    return r;
}

// The full stride goes in as the element size; only its copy in the flag word is cut to 12 bits,
// to stay clear of the kind bits from 28 up. A stride of 12 is stored as 0xC0000.
int32_t gs_create_structured_buffer(cgs_gpu_buffer* b, const void* data, uint32_t count, uint32_t stride,
                                    uint32_t f1, uint32_t f2) {
    return create_with_views(b, data, count, stride, caller_bits(f1, f2) | (stride & 0xFFF) << 16, 0);
}

int32_t gs_create_typed_buffer(cgs_gpu_buffer* b, const void* data, uint32_t format_word, uint32_t count,
                               uint32_t f1, uint32_t f2) {
    // The format word carries the element size in bits 18-22 and the view format in its low 7
    // bits.
    const uint32_t size = (format_word >> 18) & 31;
    return create_with_views(b, data, count, size, caller_bits(f1, f2) | size << 16 | kGsBufferTyped,
                             format_word & 0x7F);
}

int32_t gs_create_append_buffer(cgs_gpu_buffer* b, const void* data, uint32_t count, uint32_t stride, uint32_t f1,
                                uint32_t f2) {
    // The 2 in bits 28-30 reaches the unordered view as its append flag; the buffer itself is
    // still created as structured.
    return create_with_views(b, data, count, stride, caller_bits(f1, f2) | (stride & 0xFFF) << 16 | 2u << 28, 0);
}

int32_t gs_create_counter_buffer(cgs_gpu_buffer* b, const void* data, uint32_t count, uint32_t stride, uint32_t f1,
                                 uint32_t f2) {
    return create_with_views(b, data, count, stride, caller_bits(f1, f2) | (stride & 0xFFF) << 16 | 4u << 28, 0);
}

int32_t gs_create_raw_buffer(cgs_gpu_buffer* b, const void* data, uint32_t byte_size, uint32_t f1, uint32_t f2) {
    // A size of 10 bytes gives 3 words. The sum is 64-bit so that sizes near the 32-bit limit do
    // not wrap to a tiny count.
    const uint32_t count = static_cast<uint32_t>((uint64_t(byte_size) + 3) / 4);
    // The buffer holds whole words; the caller's data is byte_size long, so a size that is not a multiple of
    // four is given from a zero-padded copy rather than read past the caller's buffer.
    std::vector<uint8_t> padded;
    if (data != nullptr && (byte_size & 3) != 0) {
        padded.assign(size_t(count) * 4, 0);
        std::memcpy(padded.data(), data, byte_size);
        data = padded.data();
    }
    return create_with_views(b, data, count, 4, caller_bits(f1, f2) | kGsBufferRawStride4, kGsFormatR32Typeless);
}

// Nothing here enforces read-only use: kind and flags are merged, and 0x8000 in either one still
// creates an unordered view.
int32_t gs_create_readonly_structured_buffer(cgs_gpu_buffer* b, const void* data, uint32_t count, uint32_t stride,
                                             uint32_t kind, uint32_t flags) {
    return gs_create_structured_buffer(b, data, count, stride, kind, flags);
}

int32_t gs_create_readonly_typed_buffer(cgs_gpu_buffer* b, const void* data, uint32_t format_word, uint32_t count,
                                        uint32_t kind, uint32_t flags) {
    return gs_create_typed_buffer(b, data, format_word, count, kind, flags);
}

}  // namespace vqd
