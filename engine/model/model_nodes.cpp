/*
 * Turns the node, bone and name tables of a model's data into the arrays the model keeps, and
 * answers questions about the node tree. The build fills one block with nodes, bone vectors and
 * bone flags, checks links and flags, then derives parents and depths from the child and sibling
 * links. The queries lean on that: subtree sizes come from the stored depths, and name lookups go
 * through the name table acquired last, so they need a finished build.
 */
#include <cstring>

#include "engine/gs/name_table.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/model_bytes.h"

namespace vqd {

namespace {

using model_bytes::load;
using model_bytes::low16;
using model_bytes::round64;

}  // namespace

int32_t cgs_model::build_nodes(const cgs_gmd_view& data) {
    const uint8_t* entries;
    uint32_t count;
    const uint8_t* bones;
    uint32_t bone_total;
    if (!data.table(kGmdNodeTable, kGmdNodeBytes, &entries, &count)) return kGsFail;
    // Only the count is used: vectors and flags of bone i come from node entry i.
    if (!data.table(kGmdBoneTable, 64, &bones, &bone_total)) return kGsFail;
    // Links are 16-bit with 0xFFFF for none; the bones are the first nodes.
    if (count >= kNodeNone || bone_total > count) return kGsFail;
    if (count == 0) return 0;

    const bool vectors = (flags & kModelNoBoneVectors) == 0;
    const size_t node_bytes = round64(sizeof(cgs_model_node) * count);
    const size_t vector_bytes = vectors ? round64(sizeof(float[2][4]) * bone_total) : 0;
    void* block = g_gs_context->current_allocator->allocate(node_bytes + vector_bytes + bone_total + 1, 64);
    if (block == nullptr) return int32_t(0x8007000E);  // E_OUTOFMEMORY
    auto* base = static_cast<uint8_t*>(block);
    // Stored before the checks below, so a failing return leaves the block reachable through the
    // model.
    node_block = block;
    nodes = reinterpret_cast<cgs_model_node*>(base);
    bone_vectors = vectors ? reinterpret_cast<float(*)[2][4]>(base + node_bytes) : nullptr;
    bone_flags = base + node_bytes + vector_bytes;
    node_count = count;
    bone_count = bone_total;

    kind2_nodes = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = entries + size_t(i) * kGmdNodeBytes;
        cgs_model_node& n = nodes[i];
        n.index = low16(e);
        n.first_child = low16(e + 4);
        n.next_sibling = low16(e + 8);
        n.value = low16(e + 12);
        std::memcpy(n.vectors, e + 32, sizeof n.vectors);
        n.model = this;
        n.parent = kNodeNone;
        n.depth = 0;
        n.flagged_bones = 0;
        n.unused = 0;
        // The walks further down index nodes by these links unchecked, so a bad link must be
        // refused first.
        if ((n.first_child != kNodeNone && n.first_child >= count) ||
            (n.next_sibling != kNodeNone && n.next_sibling >= count))
            return kGsFail;
        if (load<uint32_t>(e + 28) == 2) ++kind2_nodes;
    }
    uint16_t flagged = 0;
    for (uint32_t i = 0; i < bone_total; ++i) {
        const uint8_t* e = entries + size_t(i) * kGmdNodeBytes;
        if (vectors) std::memcpy(bone_vectors[i], e + 80, sizeof(float[2][4]));
        bone_flags[i] = e[20];
        // Flagged bones before this one: flags 1, 0, 2 give 0, 1, 1.
        nodes[i].flagged_bones = flagged;
        if (bone_flags[i] != 0) ++flagged;
    }
    // Pose evaluation walks the bones with these push and pop bits on a matrix stack: a walk that pops what
    // it did not push, or nests deeper than a stack holds, is refused here once rather than on every frame.
    const int32_t nesting = cgs_node_stack_nesting(bone_flags, bone_total);
    if (nesting < 0 || uint32_t(nesting) > kModelStackNestingLimit) return kGsFail;
    // Parents from the child lists; a list that runs longer than the node count loops.
    for (uint32_t p = 0; p < count; ++p) {
        uint32_t steps = 0;
        for (uint16_t c = nodes[p].first_child; c != kNodeNone; c = nodes[c].next_sibling) {
            if (++steps > count) return kGsFail;
            nodes[c].parent = uint16_t(p);
        }
    }
    // Parent links can loop where the child lists end: node 0 with itself as first child passes
    // the loop above, so this walk needs its own bound.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t depth = 0;
        for (uint16_t p = nodes[i].parent; p != kNodeNone; p = nodes[p].parent)
            if (++depth > count) return kGsFail;
        nodes[i].depth = uint16_t(depth);
    }

    if ((flags & kModelNoNodeNames) == 0) {
        const uint8_t* names;
        uint32_t name_count;
        if (!data.table(kGmdNodeNameTable, sizeof(gs_name_key), &names, &name_count)) return kGsFail;
        if (name_count != 0) {
            node_names = cgs_name_table_acquire(reinterpret_cast<const gs_name_key*>(names), name_count);
            if (node_names == nullptr) return kGsFail;
        }
    }
    return 0;
}

// Counts the node and the deeper nodes right after it, which is its subtree when nodes are stored
// depth first. With depths 0, 1, 2, 1, node 1 gives 2.
uint32_t cgs_model::subtree_size(uint32_t node) const {
    if (node >= node_count) return 0;
    const uint16_t depth = nodes[node].depth;
    uint32_t end = node + 1;
    while (end < node_count && nodes[end].depth > depth) ++end;
    return end - node;
}

// Bits for names that are unknown or belong to a node past the bones stay as they are, so the
// caller prepares the mask. It holds one 32-bit word per 32 bones, rounded up: 33 bones need 8
// bytes.
int32_t cgs_model::node_mask(uint32_t* mask, uint32_t mask_bytes, const gs_name_key* names, uint32_t count,
                             bool invert) const {
    if (mask_bytes < (bone_count + 31) / 32 * 4) return kGsFail;
    if (node_names == nullptr) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t n = cgs_name_table_find(node_names, names[i]);
        if (n < 0 || uint32_t(n) >= bone_count) continue;
        const uint32_t bit = 1u << (n & 31);
        if (invert)
            mask[n >> 5] &= ~bit;
        else
            mask[n >> 5] |= bit;
    }
    return 0;
}

void cgs_model::get_info(cgs_model_info* out) const {
    *out = {node_count, bone_count, texture_count, kind2_nodes, flags, handle};
}

int32_t cgs_model_find_node(const cgs_model* m, uint32_t* index, uint32_t* subtree, const gs_name_key& name) {
    if (m == nullptr || m->node_names == nullptr) return kGsFail;
    const int32_t n = cgs_name_table_find(m->node_names, name);
    if (n < 0 || uint32_t(n) >= m->node_count) return kGsFail;
    *index = uint32_t(n);
    *subtree = m->subtree_size(uint32_t(n));
    // 1 also covers a subtree that ends exactly at the last bone: index 8 with 2 nodes and 10
    // bones gives 10 >= 10.
    return *index + *subtree >= m->bone_count ? 1 : 0;
}

}  // namespace vqd
