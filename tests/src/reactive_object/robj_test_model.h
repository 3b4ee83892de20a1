// A model instance made in memory for the reactive-object tests: named nodes (the first a root, the others
// its children, each at rest with no offset), optional parts (the volumes the fragments' pieces use) and
// the model's bounds; nothing to draw beyond the node palette.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/gs_context.h"
#include "engine/gs/name_table.h"
#include "engine/model/model_instance.h"
#include "src/fighter/name_key.h"

namespace robj_test {

struct TestModel {
    explicit TestModel(std::vector<std::string> nodeNames) : names(std::move(nodeNames)) {
        nodes.resize(names.size());
        keys.resize(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            vqd::cgs_model_node& n = nodes[i];
            n = vqd::cgs_model_node{};
            n.index = uint16_t(i);
            n.parent = i == 0 ? vqd::kNodeNone : 0;
            n.first_child = n.next_sibling = vqd::kNodeNone;
            n.vectors[1][3] = 1.0f;
            n.vectors[2][0] = n.vectors[2][1] = n.vectors[2][2] = 1.0f;
            MakeNameKey(keys[i].bytes, names[i].c_str());
        }
        model = vqd::cgs_model{};
        model.nodes = nodes.data();
        model.node_count = uint32_t(nodes.size());
        model.node_names = names.empty() ? nullptr : vqd::cgs_name_table_acquire(keys.data(), uint32_t(keys.size()));
        model.bounds[0][3] = 0.5f;
        model.bounds[1][0] = model.bounds[1][1] = model.bounds[1][2] = 0.25f;
    }
    ~TestModel() {
        if (model.node_names != nullptr) vqd::cgs_name_table_release(model.node_names);
    }
    TestModel(const TestModel&) = delete;
    TestModel& operator=(const TestModel&) = delete;

    // Moves node i to a rest translation.
    void Place(uint32_t i, float x, float y, float z) {
        nodes[i].vectors[0][0] = x;
        nodes[i].vectors[0][1] = y;
        nodes[i].vectors[0][2] = z;
    }
    // A part carried by node `node`: bounding sphere (centre, radius) and half extents.
    void AddPart(uint16_t node, const float sphere[4], const float half[3]) {
        vqd::cgs_model_volume v{};
        v.node = node;
        std::memcpy(v.bounds[0], sphere, 4 * sizeof(float));
        std::memcpy(v.bounds[1], half, 3 * sizeof(float));
        parts.push_back(v);
        model.volumes = parts.data();
        model.volume_count = uint32_t(parts.size());
    }

    std::vector<std::string> names;
    std::vector<vqd::cgs_model_node> nodes;
    std::vector<vqd::gs_name_key> keys;
    std::vector<vqd::cgs_model_volume> parts;
    vqd::cgs_model model{};
};

}  // namespace robj_test
