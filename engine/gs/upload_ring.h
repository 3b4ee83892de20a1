// The upload ring of one render context: a dynamic vertex buffer and a dynamic index buffer into which
// immediate geometry is written. Within a frame it only appends (no-overwrite maps); the first request
// of a frame, or one that no longer fits, starts again at 0 with a discarding map.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

class cgs_device_context;
struct cgs_vertex_buffer;
struct cgs_index_buffer;

constexpr uint64_t kGsUploadRingVertexFormat = 0xE00003;  // three floats and a byte colour: 16 bytes

struct cgs_upload_ring {
    uint32_t vertex_size;  // bytes, multiples of 64
    uint32_t index_size;
    uint32_t vertex_cursor;
    uint32_t index_cursor;
    uint32_t vertex_stride;  // of the last vertex request
    uint32_t vertex_count;
    uint32_t vertex_start;  // of the last vertex block
    uint32_t index_count;   // of the last index request
    uint32_t index_start;
    uint32_t vertex_frame;
    uint32_t index_frame;
    cgs_vertex_buffer* vertices;
    cgs_index_buffer* indices;
    uint8_t* cpu_copy[2];  // two blocks of the vertex-ring size, when kept
    uint64_t link;         // of the start-up's lock-free stack of rings
};
constexpr size_t kGsUploadRingLinkOffset = 80;

void cgs_upload_ring_clear(cgs_upload_ring* ring);
// 0, or the failure of a buffer creation (nothing is kept then).
int32_t cgs_upload_ring_init(cgs_upload_ring* ring, uint32_t vertex_bytes, uint32_t index_bytes, bool keep_cpu_copy);
// A mapped write pointer for count vertices of the stride; null when the request is larger than the ring
// or the map fails. The vertex buffer's map lock stays held until the caller unmaps.
void* cgs_upload_ring_alloc_vertices(cgs_upload_ring* ring, cgs_device_context* context, uint32_t count,
                                     uint32_t stride);
// The same for count 16-bit indices.
void* cgs_upload_ring_alloc_indices(cgs_upload_ring* ring, cgs_device_context* context, uint32_t count);
void cgs_upload_ring_release(cgs_upload_ring* ring);

}  // namespace vqd
