/*
 * Turns one vertex buffer record of model data into a GPU vertex buffer, either straight from the
 * vertices in the data or from a converted copy. The record and its byte range are checked before
 * anything is allocated, and the converted copy lives in a temporary block that is freed before
 * returning. Both paths end in the helper that gives the buffer its debug name.
 */
#include "engine/model/model_vertex_buffer.h"

#include <cstdio>
#include <cstring>

#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_context.h"
#include "engine/model/gmd_format.h"
#include "engine/model/model_bytes.h"
#include "engine/model/model_instance.h"
#include "engine/model/vertex_format.h"

namespace vqd {

namespace {
namespace model_vertex_buffer_detail {

// "<model name><VB:<record index>>": a name filling its 30 bytes is terminated after them.
cgs_vertex_buffer* named(cgs_vertex_buffer* b, const cgs_gmd_view& data, const uint8_t* record) {
    // Creation results arrive here unchecked, so a null buffer passes straight through.
    if (b == nullptr) return nullptr;
    char model[31];
    std::memcpy(model, data.data + kGmdModelName + 2, 30);
    model[30] = 0;
    char name[64];
    std::snprintf(name, sizeof name, "%s<VB:%d>", model, int32_t(model_bytes::load<uint32_t>(record)));
    gs_buffer_set_debug_name(&b->inner, name);
    return b;
}

}  // namespace model_vertex_buffer_detail
}  // namespace

cgs_vertex_buffer* cgs_model_vertex_buffer_create(const cgs_gmd_view& data, uint32_t record, uint32_t creation_flags,
                                                  uint64_t target_format) {
    using model_bytes::load;
    using model_vertex_buffer_detail::named;
    const uint8_t *records, *vertex_data;
    uint32_t count;
    size_t vertex_bytes;
    // The order matters: the two lookups fill the count and pointers that the last test and the
    // code below read.
    if (g_gs_context == nullptr || !data.table(kGmdVertexBufferTable, kGmdVertexBufferBytes, &records, &count) ||
        !data.tail(kGmdVertexData, &vertex_data, &vertex_bytes) || record >= count)
        return nullptr;
    const uint8_t* rec = records + size_t(record) * kGmdVertexBufferBytes;
    const uint32_t vertices = load<uint32_t>(rec + 4);
    const uint64_t format = load<uint64_t>(rec + 8);
    const uint32_t offset = load<uint32_t>(rec + 16), bytes = load<uint32_t>(rec + 20);
    const uint32_t stride = vertex_format_stride(format);
    // The vertices must lie inside the vertex data, laid out at the format's stride.
    if (stride == 0 || vertices == 0 || vertex_data == nullptr || uint64_t(offset) + bytes > vertex_bytes ||
        uint64_t(vertices) * stride > bytes)
        return nullptr;
    // Only the top four bits of the caller's flags go on: 0x90000003 becomes 0x90000000.
    const uint32_t flags = creation_flags & 0xF0000000u;
    if (target_format == 0 || target_format == format)
        return named(cgs_vertex_buffer_create(format, vertices, kModelVertexBufferKind, flags, vertex_data + offset),
                     data, rec);
    const uint32_t target_stride = vertex_format_stride(target_format);
    // Multiplied in 64 bits so that the limit test sees the real size: stride 24 and 1,000
    // vertices give 24,000 bytes.
    const uint64_t block_bytes = uint64_t(target_stride) * vertices;
    if (target_stride == 0 || block_bytes > 0xFFFFFFFFu) return nullptr;
    isl_allocator* allocator = g_gs_context->buffer_allocator;
    void* block = allocator->allocate(size_t(block_bytes), 16);
    if (block == nullptr) return nullptr;
    cgs_vertex_buffer* b = nullptr;
    if (vertex_format_convert(block, target_format, vertex_data + offset, format, vertices) == vertices)
        b = cgs_vertex_buffer_create(target_format, vertices, kModelVertexBufferKind, flags, block);
    // Reached with b still null when the converted count differs from the record's, so the block
    // is freed on that path too.
    allocator->free(block);
    return named(b, data, rec);
}

}  // namespace vqd
