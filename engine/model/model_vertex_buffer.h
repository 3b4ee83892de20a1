// Model vertex buffers: one GPU vertex buffer per vertex buffer record of prepared model data, made from
// the record's format, count and vertices, or converted into another vertex format first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

struct cgs_vertex_buffer;
struct cgs_gmd_view;

constexpr uint32_t kModelVertexBufferKind = 0x101;  // immutable, bound as vertex buffer

// The vertex buffer of record i of the data (buffer kind 0x101 with the top four bits of the creation
// flags). A target format of 0 or the record's own keeps the vertices as they are; another converts them
// into a temporary block first. Null when the record's vertices do not lie inside the vertex data, a
// format is invalid or the buffer cannot be made.
cgs_vertex_buffer* cgs_model_vertex_buffer_create(const cgs_gmd_view& data, uint32_t record, uint32_t creation_flags,
                                                  uint64_t target_format = 0);

}  // namespace vqd
