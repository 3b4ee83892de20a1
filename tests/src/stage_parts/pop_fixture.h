// Shared helpers of the street-car, fish and jellyfish tests: a hand-made engine model with named nodes (and
// texture slots) behind a test stage mesh, a player fighter standing at a chosen place, the view volume that
// gives boxes their depth, and a reset of the traffic state.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/gs/gs_context.h"
#include "engine/gs/name_table.h"
#include "engine/model/model_instance.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/name_key.h"
#include "src/mission/mission_flags.h"
#include "src/scene/culling.h"
#include "src/stage_parts/stage_parts_car.h"
#include "src/wanderer/random15.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace pop_test {

// A model whose nodes hang flat under the placement (each node pushes and pops the stack), with names,
// parents, rest translations and rotations, and optional texture slots.
class TestModel {
public:
    struct NodeSpec {
        std::string name;
        uint16_t parent = 0xFFFF;
        float translation[3] = {};
    };
    explicit TestModel(const std::vector<NodeSpec>& nodes, const std::vector<std::string>& textures = {}) {
        const uint32_t n = uint32_t(nodes.size());
        nodes_.resize(n);
        keys_.resize(n);
        flags_.assign(n, 3);
        for (uint32_t i = 0; i < n; ++i) {
            vqd::cgs_model_node& d = nodes_[i];
            std::memset(&d, 0, sizeof d);
            d.index = uint16_t(i);
            d.first_child = d.next_sibling = 0xFFFF;
            d.parent = nodes[i].parent;
            d.depth = uint16_t(nodes[i].parent == 0xFFFF ? 0 : 1);
            for (int c = 0; c < 3; ++c) d.vectors[0][c] = nodes[i].translation[c];
            d.vectors[1][3] = 1.0f;
            d.vectors[2][0] = d.vectors[2][1] = d.vectors[2][2] = 1.0f;
            d.model = &model_;
            MakeNameKey(keys_[i].bytes, nodes[i].name.c_str());
        }
        model_ = vqd::cgs_model{};
        model_.nodes = nodes_.data();
        model_.node_count = n;
        model_.bone_count = n;
        model_.bone_flags = flags_.data();
        model_.node_names = BuildNameTable();
        textureKeys_.resize(textures.size());
        for (size_t i = 0; i < textures.size(); ++i) {
            MakeNameKey(textureKeys_[i].bytes, textures[i].c_str());
            textureHandles_.push_back(uint32_t(100 + i));
        }
        if (!textures.empty()) {
            model_.texture_keys = textureKeys_.data();
            model_.texture_handles = textureHandles_.data();
            model_.texture_count = uint32_t(textures.size());
        }
    }
    ~TestModel() = default;
    TestModel(const TestModel&) = delete;
    TestModel& operator=(const TestModel&) = delete;

    vqd::cgs_model* Model() { return &model_; }
    vqd::cgs_model_node& Node(uint32_t i) { return nodes_[i]; }
    uint32_t* OwnTextures() { return textureHandles_.data(); }

private:
    // The node-name table, built in place as the graphics context would intern it (tests have no context).
    vqd::cgs_name_table* BuildNameTable() {
        const uint32_t n = uint32_t(keys_.size());
        table_.assign((vqd::cgs_name_table_size(n) + 15) / 16, Block{});
        auto* t = reinterpret_cast<vqd::cgs_name_table*>(table_.data());
        vqd::cgs_name_table_key key;
        vqd::cgs_name_table_make_key(&key, keys_.data(), n);
        t->reference_count = 1;
        t->count = n;
        t->key = uint64_t(n) | uint64_t(key.checksum) << 32;
        t->names = reinterpret_cast<vqd::gs_name_key*>(t + 1);
        t->index = reinterpret_cast<int32_t*>(t->names + n);
        std::memcpy(t->names, keys_.data(), size_t(n) * sizeof(vqd::gs_name_key));
        t->self = reinterpret_cast<uint64_t>(t) & 0x0000FFFFFFFFFFFFull;
        vqd::cgs_name_table_build_index(t);
        return t;
    }
    struct alignas(16) Block {
        uint8_t bytes[16];
    };

    std::vector<Block> table_;
    vqd::cgs_model model_{};
    std::vector<vqd::cgs_model_node> nodes_;
    std::vector<vqd::gs_name_key> keys_;
    std::vector<uint8_t> flags_;
    std::vector<vqd::gs_name_key> textureKeys_;
    std::vector<uint32_t> textureHandles_;
};

// A test stage mesh with an engine model behind it.
class ModelMesh : public parts_test::PartsTestMesh {
public:
    ModelMesh(std::vector<uint16_t> materials, vqd::cgs_model* model)
        : PartsTestMesh(*WithMaterials(std::move(materials))), model_(model) {}
    vqd::cgs_model* Model() const override { return model_; }

private:
    vqd::cgs_model* model_;
};

// A car model: root, the four wheels, the body and the driver's seat on the body.
inline std::unique_ptr<TestModel> CarModel() {
    return std::make_unique<TestModel>(std::vector<TestModel::NodeSpec>{{"root", 0xFFFF, {0, 0, 0}},
                                                                    {"front_l", 0, {1, 0, 2}},
                                                                    {"front_r", 0, {-1, 0, 2}},
                                                                    {"back_l", 0, {1, 0, -2}},
                                                                    {"back_r", 0, {-1, 0, -2}},
                                                                    {"body", 0, {0, 0.5f, 0}},
                                                                    {"driver_pos", 5, {0.4f, 0.3f, 0.2f}}});
}

// A player fighter standing at a position for as long as it lives.
class PlayerAt {
public:
    PlayerAt(float x, float y, float z) {
        CActionManager* saved = g_pActionManager;
        g_pActionManager = nullptr;  // the manager stays out of any action tree
        manager_ = std::make_unique<CActionFighterManager>(kFighterManagerActionId, 14, 2, kActionNoParent);
        g_pActionManager = saved;
        FighterSpawnRecord r = fighter_test::Record(kRolePlayer, 100);
        r.slot = 0;
        auto* p = new fighter_test::Probe(r, manager_.get());
        p->OnSetup();
        p->SetPosition(EntityVec4{x, y, z, 0});
        manager_->aliveMask |= SlotBit(0);
        manager_->activeMask |= SlotBit(0);
        manager_->roles[0] = kRolePlayer;
        manager_->playerSlot = 0;
    }
    void MoveTo(float x, float y, float z) { GetPlayerFighter()->SetPosition(EntityVec4{x, y, z, 0}); }

private:
    std::unique_ptr<CActionFighterManager> manager_;
};

// A view volume in which a box's view depth is the z of its centre (negative in front).
class ViewVolume {
public:
    ViewVolume() {
        previous_ = g_pCullingFOV;
        fov_.SetPerspective(0x4000, 0.1f, 10000.0f, 1.0f);
        g_pCullingFOV = &fov_;
    }
    ~ViewVolume() { g_pCullingFOV = previous_; }

private:
    CCullingFOV fov_;
    CCullingFOV* previous_ = nullptr;
};

// Puts the traffic state and the mission bits back as a fresh program has them.
inline void ResetTraffic() {
    ResetStreetTrafficMeshes();
    g_StreetTraffic = StreetTrafficState{};
}

}  // namespace pop_test
