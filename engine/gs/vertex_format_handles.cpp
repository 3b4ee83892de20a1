// Vertex-format forwarders of the recording side.
#include "engine/gs/vertex_format_handles.h"

#include <cstring>

#include "engine/model/vertex_decl.h"
#include "engine/model/vertex_format.h"

namespace vqd {

namespace {
namespace vertex_format_handles {

// Converts between vertex-format words, lists of element records and shared vertex declarations.
// The layouts built from records, raw descriptors or two formats gather element words in a
// zero-filled array and pass it on without a count, so unused entries must stay zero. Decoding
// goes the other way, from a format word to records closed by an end record. The remaining
// functions mostly hand their arguments on to the format code.
uint32_t pack(const gs_vertex_element_record& r) {
    // Offsets are kept in units of 4 bytes: 12 is stored as 3 in the top byte, and 1020 is the
    // largest that fits.
    return (r.semantic & 0x7F) | (r.code & 0xFFF) << 7 | (r.stream & 0xF) << 19 | ((r.offset / 4) & 0xFF) << 24;
}

}  // namespace vertex_format_handles
}  // namespace

uint32_t gs_parse_vertex_format(gs_vertex_format (&out)[2], const char* text) {
    out[0] = out[1] = 0;
    if (text == nullptr) return 0;
    // Sized for every stream the parser can yield, although at most two words reach the caller.
    uint64_t words[kVfMaxStreams];
    uint32_t flags = 0;
    const uint32_t n = vertex_format_parse(words, &flags, text);
    const uint32_t taken = n < 2 ? n : 2;
    for (uint32_t i = 0; i < taken; ++i) out[i] = words[i];
    return taken;
}

char* gs_vertex_format_name(char* buffer, gs_vertex_format format) { return vertex_format_name(buffer, format); }

uint32_t gs_decode_vertex_format(gs_vertex_element_record* out, uint32_t* stride, gs_vertex_format format) {
    uint32_t words[kVfMaxElements];
    const uint32_t n = vertex_format_elements(words, format);
    for (uint32_t i = 0; i < n; ++i)
        out[i] = {vertex_element_semantic(words[i]), vertex_element_code(words[i]), (words[i] >> 24) * 4,
                  vertex_element_slot(words[i])};
    // Written even when n is 0, so out needs room for n + 1 records.
    out[n] = {kGsVertexRecordEnd, 0, 0, 0};
    if (stride != nullptr) *stride = vertex_format_stride(format);
    return n;
}

cgs_vertex_decl* gs_create_vertex_layout(const gs_vertex_element_record* records) {
    if (records == nullptr) return nullptr;
    uint32_t words[kVfMaxElements] = {};
    uint32_t n = 0;
    // The end record is tested before the element limit, so a list of exactly 32 elements is still
    // accepted.
    for (; n < kGsVertexRecordsMax && records[n].semantic != kGsVertexRecordEnd; ++n) {
        // A declaration has room for 32 elements: a longer list is refused, never written past them.
        if (n >= kVfMaxElements) return nullptr;
        words[n] = vertex_format_handles::pack(records[n]);
    }
    if (n == kGsVertexRecordsMax) return nullptr;  // no end record
    return cgs_vertex_decl_get(words);
}

cgs_vertex_decl* gs_create_vertex_layout_raw(const uint64_t* descriptors, uint32_t count) {
    uint32_t words[kVfMaxElements] = {};
    // The clamp must come before the copy: 16 descriptors of 8 bytes fill the 32 words exactly.
    if (count > kGsVertexRawDescriptors) count = kGsVertexRawDescriptors;
    if (descriptors != nullptr) std::memcpy(words, descriptors, sizeof(uint64_t) * count);
    return cgs_vertex_decl_get(words);
}

cgs_vertex_decl* gs_create_vertex_layout_from_format(gs_vertex_format format) {
    return cgs_vertex_decl_from_format(format);
}

cgs_vertex_decl* gs_create_vertex_layout_common(gs_vertex_format a, gs_vertex_format b) {
    uint32_t from_a[kVfMaxElements], from_b[kVfMaxElements];
    const uint32_t na = vertex_format_elements(from_a, a);
    const uint32_t nb = vertex_format_elements(from_b, b);
    uint32_t words[kVfMaxElements] = {};
    uint32_t n = 0;
    // Each element of b is taken at most once, because the inner loop stops at its first match; n
    // therefore cannot exceed nb.
    for (uint32_t i = 0; i < nb; ++i) {
        for (uint32_t j = 0; j < na; ++j) {
            if (vertex_element_semantic(from_a[j]) != vertex_element_semantic(from_b[i])) continue;
            // The word comes from b whole, so the layout keeps b's offsets, streams and format
            // codes even where a stores the semantic differently.
            words[n++] = from_b[i];
            break;
        }
    }
    return cgs_vertex_decl_get(words);
}

bool gs_swap_vertex_bytes(void* vertices, gs_vertex_format format, uint32_t count, uint32_t from_kind,
                          uint32_t to_kind) {
    return vertex_format_swap(vertices, format, count, from_kind, to_kind);
}

uint32_t gs_convert_vertices(void* destination, gs_vertex_format destination_format, const void* source,
                             gs_vertex_format source_format, uint32_t count) {
    if (destination_format == source_format) {
        const uint32_t stride = vertex_format_stride(source_format);
        if (stride == 0) return 0;
        // memmove lets the two ranges overlap, and the size_t product keeps large counts from
        // wrapping in 32 bits.
        std::memmove(destination, source, size_t(stride) * count);
        return count;
    }
    return vertex_format_convert(destination, destination_format, source, source_format, count);
}

}  // namespace vqd
