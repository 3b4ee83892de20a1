// Vertex declarations: the engine's shared description of a vertex input layout (32 element words), kept
// once per distinct layout in an engine-wide cache with its hash, per-stream strides and the per-stream
// vertex format words rebuilt from the elements. Input layouts are built from it.
#pragma once

#include <cstdint>

#include "engine/base/avl_tree.h"

namespace vqd {

// What a declaration reports for one semantic id.
struct gs_input_element {
    const char* semantic_name;
    uint32_t format;  // the graphics format word; DXGI format number in bits 0-6
    uint32_t offset;  // in 4-byte units
    uint32_t stream;  // input slot
    uint32_t per_instance;  // the stream flag
};

struct cgs_vertex_decl {
    int32_t reference_count;
    uint32_t id;             // CRC-32C of the 128 bytes of element words
    uint32_t element_count;  // nonzero element words
    uint32_t stream_count;   // highest input slot used + 1
    uint8_t strides[16];     // bytes per vertex of each input slot
    uint64_t* formats;       // one vertex format word per stream: inline for up to two, else a 128-byte block
    avl_link link;
    uint32_t* elements;      // the 32 element words (a 128-byte block owned by the declaration)
    uint64_t inline_formats[2];

    uint32_t add_ref();
    uint32_t release();
    // Fills the record for the semantic id; 1 (and offset 0) when the declaration lacks it.
    uint32_t find_element(gs_input_element* out, uint32_t semantic) const;
};

// The graphics format word of an element format number (0-9); 0 for other numbers.
uint32_t cgs_vertex_decl_format_word(uint32_t number);

// The cached declaration of exactly these 32 words with one more reference, created when absent; null
// when it cannot be made.
cgs_vertex_decl* cgs_vertex_decl_get(const uint32_t* elements);
cgs_vertex_decl* cgs_vertex_decl_from_streams(const uint64_t* formats, uint32_t stream_flags);
// Null when the word has no elements.
cgs_vertex_decl* cgs_vertex_decl_from_format(uint64_t format);
// Null when the name yields no elements, except "GSP0VTX0", the declaration of 32 zero words.
cgs_vertex_decl* cgs_vertex_decl_from_name(const char* name);
// Effects without a vertex format name: each nonzero code gives a semantic (low 7 bits), four floats, and
// the next offset in code order, in input slot 0.
cgs_vertex_decl* cgs_vertex_decl_from_codes(const uint32_t* codes);
// 0 when the declaration has the semantic, else 1 with the fallback description (offset left as it is).
uint32_t cgs_vertex_decl_describe(const cgs_vertex_decl* declaration, uint32_t semantic, gs_input_element* out);
uint32_t cgs_vertex_decl_addref(cgs_vertex_decl* declaration);
// Drops a reference; at zero the declaration leaves the cache and is freed. The remaining count.
uint32_t cgs_vertex_decl_release(cgs_vertex_decl* declaration);
// Declarations in the cache.
uint32_t cgs_vertex_decl_cached();

// The names shader creation calls: a vertex stage without a format string gives its element table, whose
// entries are element codes (semantic in byte 0, element index in byte 2, component mask in bits 24-27).
inline cgs_vertex_decl* gs_vertex_decl_from_element_codes(const uint32_t* codes) {
    return cgs_vertex_decl_from_codes(codes);
}
inline cgs_vertex_decl* gs_vertex_decl_from_string(const char* format) { return cgs_vertex_decl_from_name(format); }

}  // namespace vqd
