// Graphics start-up for the mesh tests and a small builder of mesh models: materials with their shader
// names and sections, objects with their node names and section lists.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/display_manager.h"
#include "engine/gs/effect_file.h"
#include "engine/gs/gs_init.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/render_release_queue.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "engine/system/handle.h"
#include "platform/gpu/control.h"
#include "src/mesh.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/support/gmd_writer.h"

namespace mesh_fixture {

// Materials each own consecutive sections (one triangle each, on node 0); objects name a node of their own
// and list sections. Section i has mesh number i.
struct ModelBuilder {
    zelk_test::gmd_spec spec;
    std::vector<std::string> shaders;

    ModelBuilder() {
        spec.name = "c_model";
        spec.indices = {0, 1, 2};
        spec.nodes.resize(1);
        spec.nodes[0].name = "root";
    }
    uint32_t Shader(const std::string& name) {
        for (uint32_t i = 0; i < shaders.size(); ++i)
            if (shaders[i] == name) return i;
        shaders.push_back(name);
        spec.effects.push_back(name);
        return uint32_t(shaders.size() - 1);
    }
    // A material of `sections` sections; the index of its first section.
    uint32_t Material(const std::string& shader, uint32_t sections = 1, uint32_t flags = 0) {
        zelk_test::gmd_material m;
        m.shader = Shader(shader);
        m.first_mesh = uint32_t(spec.mesh_list.size());
        m.mesh_count = sections;
        m.flags = flags;
        const uint32_t material = uint32_t(spec.materials.size());
        for (uint32_t k = 0; k < sections; ++k) {
            zelk_test::gmd_mesh s;
            s.material = material;
            s.list_count = 3;
            spec.mesh_list.push_back(s);
        }
        spec.materials.push_back(m);
        return m.first_mesh;
    }
    // An object on a new node of that name listing the sections.
    uint32_t Object(const std::string& nodeName, const std::vector<uint16_t>& sections) {
        zelk_test::gmd_node n;
        n.name = nodeName;
        spec.nodes.back().next_sibling = uint16_t(spec.nodes.size());
        spec.nodes.push_back(n);
        zelk_test::gmd_object o;
        o.node = uint32_t(spec.nodes.size() - 1);
        o.list_offset = uint32_t(spec.object_mesh_lists.size());
        std::vector<uint8_t>& l = spec.object_mesh_lists;
        const uint16_t count = uint16_t(sections.size());
        l.push_back(uint8_t(count)), l.push_back(uint8_t(count >> 8)), l.push_back(0), l.push_back(0);
        for (uint16_t s : sections) l.push_back(0), l.push_back(0), l.push_back(uint8_t(s)), l.push_back(uint8_t(s >> 8));
        spec.objects.push_back(o);
        return uint32_t(spec.objects.size() - 1);
    }
};

// What the render thread does after a frame: drops the references given up during it (a destroyed mesh
// hands its model over this way).
inline void ProcessRenderReleases() {
    while (vqd::render_release_queue_count() != 0) {
        vqd::render_release_queue_hand_over();
        vqd::gs_process_deferred_releases();
    }
}

class MeshGraphics : public ::testing::Test {
protected:
    void SetUp() override {
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        ASSERT_EQ(vqd::handle_table_init(256), 0u);
        config = gs_test::small_config();
        ASSERT_GE(vqd::gs_init(&config), 0);
        vqd::gs_render_state() = vqd::gs_render_state_block{};
        vqd::gs_thread_draw_record() = vqd::gs_model_draw_record{};
    }
    void TearDown() override {
        ProcessRenderReleases();
        vqd::gs_render_state() = vqd::gs_render_state_block{};
        vqd::gs_shutdown();
        vqd::handle_table_release();
        plat::gpu::control().reset();
    }
    // Registers an effect of that name: its handle.
    static uint64_t Effect(const std::string& name) {
        return vqd::gs_create_effect_from_stages(vqd::gs_make_name_key(name.c_str()), 0, 0);
    }
    // Builds the model (registering its shader names first): its handle, with the loader's reference.
    int32_t Build(const zelk_test::gmd_spec& spec, uint32_t flagsHigh = 0) {
        for (const std::string& e : spec.effects) Effect(e);
        const std::vector<uint8_t> file = zelk_test::gmd_build_file(spec);
        return LoadModelFile(file.data(), file.size(), nullptr, 8, -1, flagsHigh);
    }
    template <typename Mesh>
    Mesh* Make(const zelk_test::gmd_spec& spec) {
        const int32_t handle = Build(spec);
        EXPECT_GT(handle, 0);
        if (handle <= 0) return nullptr;
        auto* mesh = new Mesh(handle);
        ReleaseModelHandle(handle);
        return mesh;
    }
    // The sections drawn since the log was cleared, in order.
    static std::vector<uint32_t> Drawn() {
        std::vector<uint32_t> out;
        const vqd::gs_render_state_block& s = vqd::gs_render_state();
        for (uint32_t i = 0; i < s.draw_count && i < vqd::kGsMeshDrawLog; ++i) out.push_back(s.draws[i].section);
        return out;
    }

    vqd::gs_config config;
    float matrices[4][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
};

}  // namespace mesh_fixture
