// Shared set-up of the reactive-object layer tests: loaders on a started file system and graphics layer,
// a pack mounted at "data/reactive_obj" with the parameter file written from a spec and the kinds' models
// and textures under "object/", the layer started and stepped until its files have arrived, and shut down
// after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/mission/mission_flags.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "tests/src/file/human_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/rop_writer.h"

namespace robj_test {

class Layer : public file_test::HumanData {
protected:
    void SetUp() override {
        HumanData::SetUp();
        g_GameTimeOfDay = 1;
    }
    void TearDown() override {
        ShutdownReactiveObjects();
        EXPECT_EQ(g_RObjMeshesLoading, 0) << "a mesh loader was left counted";
        g_RObjMeshesLoading = 0;
        g_GameTimeOfDay = 1;
        HumanData::TearDown();
    }
    // Mounts the pack (the parameter file and every named member) and starts the layer.
    void Start(const zelk_test::RopSpec& spec, bool big = false, const std::vector<std::string>& models = {},
               const std::vector<std::string>& textures = {}, const std::vector<zelk_test::ParMember>& extra = {}) {
        const std::vector<uint8_t> rop = zelk_test::rop_build(spec, big);
        std::vector<zelk_test::ParMember> members = {{"robj_parameter.rop", std::string(rop.begin(), rop.end())}};
        for (const std::string& m : models) members.push_back({"object/" + m + ".gmd", Model(m)});
        for (const std::string& t : textures) members.push_back({"object/" + t + ".dds", zelk_test::small_dds()});
        for (const zelk_test::ParMember& e : extra) members.push_back(e);
        pack = zelk_test::write_par(members);
        ASSERT_NE(MountInMemory("data/reactive_obj", pack), 0u);
        StartReactiveObjects();
        Pump();
        ASSERT_TRUE(IsReactiveObjectLayerReady());
    }
    // Frames until the requests are done.
    void Settle() { Pump(); }
    static std::vector<uint8_t> KindKey(const char* name) {
        std::vector<uint8_t> k(16);
        MakeUpperNameKey16(name, k.data());
        return k;
    }
    std::string pack;
};

// The layer with a running action manager, entity registry and arms-dispose action (which owns the objects).
class World : public Layer {
protected:
    void SetUp() override {
        Layer::SetUp();
        g_pActionManager = &actions;
        g_pEntityManager = &registry;
        MissionAttributeStandIn = 0xFFFFFFFFu;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    }
    void TearDown() override {
        actions.DestroyAll();
        g_pEntityManager = nullptr;
        g_pActionManager = nullptr;
        Layer::TearDown();
    }
    CActionManager actions;
    CActEntityManager registry;
    CActArmsDispose* arms = nullptr;
};

// A model entry named "object/<name>.gmd" with a texture list.
inline zelk_test::RopModel NamedModel(const std::string& name, std::vector<uint32_t> textures = {},
                                      uint32_t size = 0) {
    zelk_test::RopModel m;
    m.name = "object/" + name + ".gmd";
    m.textures = std::move(textures);
    m.size = size;
    return m;
}

}  // namespace robj_test
