// Interned arrays of 32-byte name keys (a model's node names, a motion's track names): equal arrays share
// one reference-counted table, which carries a sorted index so a name's position is a binary search.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/avl_tree.h"

namespace vqd {

struct gs_name_key;

struct cgs_name_table {
    int32_t reference_count;
    uint32_t count;
    avl_link link;
    uint64_t self;  // the table's address in bits 0-47, the checksum's low 16 bits in 48-63
    uint64_t key;   // count in the low 32 bits, checksum in the high 32
    gs_name_key* names;
    int32_t* index;  // self-relative offsets to the names, in name order
};
static_assert(sizeof(cgs_name_table) == 56);

struct cgs_name_table_key {
    uint32_t count;
    uint32_t checksum;
    const gs_name_key* names;
};

cgs_name_table* cgs_name_table_acquire(const gs_name_key* names, uint32_t count);
int32_t cgs_name_table_release(cgs_name_table* table);
int32_t cgs_name_table_add_ref(cgs_name_table* table);
// Position of the name in the table's array, or -1 (0xFFFFFFFF).
int32_t cgs_name_table_find(const cgs_name_table* table, const gs_name_key& name);
size_t cgs_name_table_size(uint32_t count);
uint32_t cgs_name_table_make_key(cgs_name_table_key* out, const gs_name_key* names, uint32_t count);
int32_t cgs_name_table_fill(cgs_name_table* table, const cgs_name_table_key& key);
int32_t cgs_name_table_build_index(cgs_name_table* table);
void cgs_name_table_unregister(cgs_name_table* table);
int cgs_name_table_compare(const int32_t* index_slot, const gs_name_key& name);
// Stable bottom-up merge sort of pointers to names in name order (scratch of count pointers, or null).
void cgs_name_sort(const gs_name_key** names, uint32_t count, const gs_name_key** scratch);

using binary_search_compare = int (*)(const int32_t* element, const void* key);
const int32_t* binary_search(const int32_t* array, uint32_t count, const void* key, binary_search_compare compare);

}  // namespace vqd
