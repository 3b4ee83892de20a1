// Vertex formats as the recording side names them: thin forwarders to the vertex-format words and the
// vertex declarations (engine/model/vertex_format.h, vertex_decl.h). A vertex format is a 64-bit word whose
// text form begins "GS"; a vertex layout is the shared vertex declaration of a set of elements.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

struct cgs_vertex_decl;

using gs_vertex_format = uint64_t;

// One element of a format, 16 bytes: the element word's semantic (bits 0-6), its format code (bits 7-18),
// its byte offset (bits 24-31 times 4) and its input stream (bits 19-22).
struct gs_vertex_element_record {
    uint32_t semantic;
    uint32_t code;
    uint32_t offset;
    uint32_t stream;
};
constexpr uint32_t kGsVertexRecordEnd = 255;       // semantic of the record that ends a list
constexpr uint32_t kGsVertexRecordsMax = 255;      // records a list may hold before its end
constexpr uint32_t kGsVertexDecodeRecords = 33;    // room gs_decode_vertex_format needs: 32 elements + end
constexpr uint32_t kGsVertexRawDescriptors = 16;   // 8-byte descriptors of one raw layout

// Parses a vertex-format name into at most two words (cleared first); how many it produced, 0 when the
// name is not a vertex format.
uint32_t gs_parse_vertex_format(gs_vertex_format (&out)[2], const char* text);
// Writes the format's name into buffer (at least 256 bytes); returns buffer.
char* gs_vertex_format_name(char* buffer, gs_vertex_format format);
// Bytes per vertex: gs_vertex_format_stride (gpu_buffer.h).
// Writes one record per element and the end record into out (room for kGsVertexDecodeRecords) and the
// stride into stride when not null; the element count (0 for an invalid word: only the end record).
uint32_t gs_decode_vertex_format(gs_vertex_element_record* out, uint32_t* stride, gs_vertex_format format);
// The layout of records up to the end record, one more reference on it. Null when the list is longer than
// a declaration holds (32 elements) or has no end within kGsVertexRecordsMax records.
cgs_vertex_decl* gs_create_vertex_layout(const gs_vertex_element_record* records);
// The layout of count raw 8-byte descriptors (two element words each); at most 16 are taken.
cgs_vertex_decl* gs_create_vertex_layout_raw(const uint64_t* descriptors, uint32_t count);
// The layout of a format word; null when it has no elements.
cgs_vertex_decl* gs_create_vertex_layout_from_format(gs_vertex_format format);
// The layout of the elements of b whose semantic also occurs in a, in b's order (an empty layout when
// they share none).
cgs_vertex_decl* gs_create_vertex_layout_common(gs_vertex_format a, gs_vertex_format b);
// Swaps the byte order of count vertices in place between two storage kinds (platform ids); false when
// the word is invalid and a swap was needed.
bool gs_swap_vertex_bytes(void* vertices, gs_vertex_format format, uint32_t count, uint32_t from_kind,
                          uint32_t to_kind);
// Converts count vertices between two formats (a plain copy when they are equal); the vertices written.
uint32_t gs_convert_vertices(void* destination, gs_vertex_format destination_format, const void* source,
                             gs_vertex_format source_format, uint32_t count);

}  // namespace vqd
