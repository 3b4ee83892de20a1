// Vertex declarations: the vertex elements a model's buffers hold, one reference-counted declaration per
// distinct element list. Minimal for now: header-only, every request makes its own declaration.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "engine/gs/gs_context.h"
#include "engine/gs/vertex_semantic.h"

namespace vqd {

// What a declaration reports for one semantic code.
struct gs_input_element {
    const char* semantic_name;
    uint32_t format;  // DXGI format number in bits 0-6
    uint32_t offset;  // in 4-byte units
    uint32_t stream;
    uint32_t per_instance;
};

// Element word: semantic code 0-6, format-table index 7-10, stream 19-22, per instance 23, offset / 4 24-31.
struct cgs_vertex_decl {
    std::atomic<int32_t> reference_count{1};
    uint32_t id = 0;
    uint32_t elements[32] = {};

    void add_ref() { reference_count.fetch_add(1); }
    void release() {
        if (reference_count.fetch_sub(1) == 1) delete this;
    }
    // Fills the record for the code; 1 (and R8G8B8A8_UNORM at offset 0, stream 0) when the code is absent.
    uint32_t find_element(gs_input_element* out, uint32_t code) const {
        *out = {gs_semantic_code_name(code), 0x8110CD9C, 0, 0, 0};
        for (uint32_t word : elements) {
            if (word == 0 || (word & 0x7F) != code) continue;
            out->offset = word >> 24;
            out->stream = (word >> 19) & 0xF;
            out->per_instance = (word >> 23) & 1;
            return 0;
        }
        return 1;
    }
};

inline cgs_vertex_decl* gs_vertex_decl_from_elements(const uint32_t* words) {
    auto* decl = new cgs_vertex_decl;
    std::memcpy(decl->elements, words, sizeof decl->elements);
    decl->id = gs_crc32c(decl->elements, sizeof decl->elements);
    return decl;
}

inline cgs_vertex_decl* gs_vertex_decl_from_string(const char* format) {
    if (format == nullptr) return nullptr;
    auto* decl = new cgs_vertex_decl;
    decl->id = gs_crc32c(format, std::strlen(format));
    return decl;
}

}  // namespace vqd
