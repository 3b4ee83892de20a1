// The skeleton a player's draw takes when the draw is built: a model of 72 bones made by the model writer and
// put in the shared skeleton slot of the body class the player's model name gives, as the bone pack leaves
// it. Runs its own graphics layer for the model. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/model_instance.h"
#include "src/fighter/model_body_class.h"
#include "src/mesh.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/graphics_fixture.h"

namespace player_test {

class PlayerSkeleton {
public:
    explicit PlayerSkeleton(const char* modelName = "", uint32_t bones = 72) : bodyClass_(GetModelBodyClass(modelName)) {
        zelk_test::gmd_spec s;
        s.name = "c_player_bones";
        s.meshes = 0;
        for (uint32_t i = 0; i < bones; ++i) {
            zelk_test::gmd_node n;
            n.name = "bone" + std::to_string(i);
            n.next_sibling = i + 1 < bones ? uint16_t(i + 1) : uint16_t(0xFFFF);
            s.nodes.push_back(n);
        }
        s.bones = bones;
        const std::vector<uint8_t> image = zelk_test::gmd_build(s);
        vqd::cgs_model* model = vqd::cgs_model_create(image.data(), image.size(), "", vqd::kModelNoTextures);
        if (model == nullptr) {
            ADD_FAILURE() << "the skeleton model did not load";
            return;
        }
        mesh_ = new CMesh(model);  // the mesh takes the model's reference
        saved_ = SetSharedMesh(bodyClass_, mesh_);
    }
    ~PlayerSkeleton() {
        if (mesh_ == nullptr) return;
        SetSharedMesh(bodyClass_, saved_);
        delete mesh_;
    }
    PlayerSkeleton(const PlayerSkeleton&) = delete;
    PlayerSkeleton& operator=(const PlayerSkeleton&) = delete;

private:
    zelk_test::ScopedGraphics graphics_;
    int32_t bodyClass_;
    CMesh* mesh_ = nullptr;
    CMesh* saved_ = nullptr;
};

}  // namespace player_test
