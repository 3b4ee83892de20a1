// The node map cache: for a model's node names and a motion's node names, which motion node drives each
// of the model's first nodes (0xFFFF for none). One map per pair of name tables (and entry count) is kept
// engine-wide and shared by reference.
#pragma once

#include <cstdint>

#include "engine/base/avl_tree.h"

namespace vqd {

struct cgs_name_table;

constexpr uint16_t kNodeMapNone = 0xFFFF;

struct cgs_node_map {
    int32_t reference_count;
    uint32_t unused;
    uint64_t key[3];  // identities of the model table and the motion table, then the entry count
    avl_link link;
    cgs_name_table* model_table;
    cgs_name_table* motion_table;
    uint16_t count;

    uint16_t* entries() { return reinterpret_cast<uint16_t*>(this + 1); }
    const uint16_t* entries() const { return reinterpret_cast<const uint16_t*>(this + 1); }
    // The motion node of model node n, or kNodeMapNone.
    uint16_t at(uint32_t n) const { return n < count ? entries()[n] : kNodeMapNone; }
};

// The map of model nodes 0 .. count - 1 (looked up by name in the model table, which may name more nodes)
// to the motion's nodes, with one more reference, made when absent; null when either table is missing or
// memory runs out.
cgs_node_map* cgs_node_map_get(cgs_name_table* model_table, cgs_name_table* motion_table, uint32_t count);
// Drops a reference; at zero the map leaves the cache and releases both tables. The remaining count.
int32_t cgs_node_map_release(cgs_node_map* map);

}  // namespace vqd
