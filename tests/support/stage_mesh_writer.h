// Writer of small stage models for tests and fuzz seeds: a node tree whose nodes may carry an object with
// its attribute block (in the value table) and one section per shader name. Root node 0 holds the ordinary
// objects; root node 1 the instance kinds 0-3 and the variant-group node as its first five children.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/gmd_writer.h"

namespace zelk_test {

// The 12 attribute bytes of an object.
struct stage_attributes {
    uint8_t flags = 0;
    uint8_t distance = 0;
    uint8_t lights = 0;
    uint8_t group = 255;
    uint8_t variant_group = 255;
    uint16_t instance = 0xFFFF;
    uint16_t light_a = 0;  // byte 10
    uint16_t light_b = 0;  // byte 8
    uint32_t value = 0;    // when set (root and group objects): bytes 0-3 as one 32-bit value
    bool has_value = false;
};

struct stage_node {
    int parent = -1;  // index into this description's nodes; -1 for a root (roots in the order given)
    std::string name;
    bool object = true;
    stage_attributes attributes;
    std::vector<std::string> sections;  // one section (and material) per shader name
    bool custom_rest = false;
    float rest[3][4] = {};  // translation, rotation quaternion, scale
    float sphere[4] = {0, 0, 0, 1};  // the object's bounding sphere (centre, radius) in model space
    float half[3] = {0, 0, 0};       // the half extents of its box about the sphere's centre (none: a point)
};

struct stage_model_spec {
    std::string name = "st_model";
    std::vector<stage_node> nodes;
    uint32_t version = 0x30007;
};

// The model as a gmd spec (nodes renumbered in depth-first order; returned in node_order: spec index ->
// file node index), and the object of each spec node (-1 none) in object_of.
gmd_spec stage_model_gmd(const stage_model_spec& spec, std::vector<int>* node_order = nullptr,
                         std::vector<int>* object_of = nullptr);
std::vector<uint8_t> stage_model_file(const stage_model_spec& spec, bool big_endian = false);

// A stage model of two roots: root 0 with the given ordinary nodes below it (their parents index into
// `objects`, -1 for root 0), root 1 with the four kind nodes and the variant-group node.
struct stage_layout {
    uint8_t mesh_flags = 0;
    std::vector<stage_node> objects;       // parent -1: below root 0
    std::vector<stage_node> instances[4];  // parent -1: below kind node k
    std::vector<stage_node> groups;        // variant groups: the group node (variant 0); its first child
                                           // is variant 1 when given in group_variants
    std::vector<stage_node> group_variants;  // parallel to groups; an empty sections list = no variant 1
    uint32_t instance_count = 0;
    int group_count = -1;  // -1: the number of groups
};
stage_model_spec stage_model_from_layout(const stage_layout& layout);

}  // namespace zelk_test
