// Input signatures (the vertex inputs a vertex stage reads, shared by every stage with the same element
// table) and their caches of device input layouts, one per (vertex declaration, signature) pair.
#pragma once

#include <cstdint>

#include "engine/base/avl_tree.h"

namespace plat::gpu {
class input_layout;
}

namespace vqd {

struct cgs_vertex_decl;
struct cgs_vertex_shader;

// One entry of the signature's layout cache.
struct cgs_input_layout {
    avl_link link;
    uint64_t key;  // declaration id in bits 0-31, signature id in 32-63
    cgs_vertex_decl* declaration;
    uint32_t stream_mask;
    uint32_t all_ones;
    plat::gpu::input_layout* layout;  // null when the signature is empty or the device call failed
    uint32_t status;                  // bit 31: resolved
};
constexpr uint32_t kGsInputLayoutResolved = 0x80000000u;

struct cgs_input_signature {
    uint32_t reference_count;
    uint32_t id;     // CRC-32C of the element table
    uint32_t count;  // non-zero element words
    avl_link link;
    uint32_t elements[32];  // byte 0 semantic code, byte 2 element index
    uint32_t layout_lock;   // reader/writer lock word of the cache
    uint64_t layout_root;
};

// The id of an element table: its CRC-32C (the complemented register started from all ones).
uint32_t gs_input_signature_id(const uint32_t* elements);

// The stage's default layout when the key is its default key, else the signature's cached entry.
cgs_input_layout* gs_get_input_layout(uint64_t key, cgs_vertex_decl* declaration, cgs_vertex_shader* stage);
// Finds or creates the entry of a key; null when an entry cannot be allocated.
cgs_input_layout* gs_find_input_layout(cgs_input_signature* signature, uint64_t key, cgs_vertex_decl* declaration,
                                       cgs_vertex_shader* stage);
// Destroys every cached layout of the signature.
void gs_clear_input_layouts(cgs_input_signature* signature);

// The context-wide signature cache, the third of the render-state caches (state_cache.cpp): one shared
// signature per element table, with one more reference per find; the last release removes it and its
// layouts.
cgs_input_signature* gs_find_input_signature(const uint32_t* elements);
uint32_t gs_release_input_signature(cgs_input_signature* signature);
// Graphics shutdown: destroys every signature with its layouts, whatever their counts.
void gs_destroy_input_signatures();

}  // namespace vqd
