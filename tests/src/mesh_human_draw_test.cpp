#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gs/display_manager.h"
#include "engine/gs/gs_init.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "engine/system/handle.h"
#include "platform/gpu/control.h"
#include "src/mesh_human.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/support/gmd_writer.h"

namespace {
namespace human_mesh_draw_test {

// Two nodes; material 0 draws sections 0 (node 0) and 1 (a bone palette of nodes 1 and 0), material 1
// section 2 (node 1, a strip); one object lists sections 2 and 0.
zelk_test::gmd_spec TwoMaterialSpec() {
    zelk_test::gmd_spec spec;
    spec.name = "c_body";
    spec.nodes.resize(2);
    spec.nodes[0].first_child = 1;
    spec.bones = 2;
    spec.palettes = {2, 1, 0, 0};
    spec.indices = {0, 1, 2};
    zelk_test::gmd_mesh a;
    a.list_count = 3;
    zelk_test::gmd_mesh b = a;
    b.palette = 1;
    zelk_test::gmd_mesh c;
    c.material = 1, c.node = 1, c.strip_count = 3;
    spec.mesh_list = {a, b, c};
    zelk_test::gmd_material m0;
    m0.first_mesh = 0, m0.mesh_count = 2;
    zelk_test::gmd_material m1;
    m1.first_mesh = 2, m1.mesh_count = 1;
    spec.materials = {m0, m1};
    spec.object_mesh_lists = {2, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0};
    spec.object_mesh_lists.resize(16, 0);
    zelk_test::gmd_object o;
    spec.objects = {o};
    return spec;
}

class HumanMeshDraw : public ::testing::Test {
protected:
    void SetUp() override {
        plat::gpu::control().reset();
        get_display_info().clear();
        get_display_info().current_mode() = {};
        ASSERT_EQ(vqd::handle_table_init(256), 0u);
        config = gs_test::small_config();
        ASSERT_GE(vqd::gs_init(&config), 0);
        const std::vector<uint8_t> file = zelk_test::gmd_build_file(TwoMaterialSpec());
        const int32_t slot = LoadModelFile(file.data(), file.size(), nullptr, 8, -1, 4);
        ASSERT_GT(slot, 0);
        mesh = new CHumanMesh(slot);
        ReleaseModelSlotRef(slot);
        ASSERT_NE(mesh->model, nullptr);
        ASSERT_EQ(mesh->MaterialCount(), 2u);
        ASSERT_EQ(mesh->model->mesh_count, 3u);
        g_HumanPartMask = 0;
        g_HumanDrawMode = 0;
        g_HumanDrawLayerOverride = kHumanDrawNoLayerOverride;
        vqd::gs_render_state() = vqd::gs_render_state_block{};
        vqd::gs_thread_draw_record() = vqd::gs_model_draw_record{};
    }
    void TearDown() override {
        delete mesh;
        g_HumanPartMask = 0;
        g_HumanDrawMode = 0;
        g_HumanDrawLayerOverride = kHumanDrawNoLayerOverride;
        vqd::gs_render_state() = vqd::gs_render_state_block{};
        vqd::gs_shutdown();
        vqd::handle_table_release();
        plat::gpu::control().reset();
    }
    uint32_t Draws() const { return vqd::gs_thread_draw_record().draws; }
    void DrawAll(uint32_t passMask = 1, int32_t layer = 2) { mesh->Draw(passMask, layer, 0, matrices, 0, 2); }

    vqd::gs_config config;
    CHumanMesh* mesh = nullptr;
    float matrices[2][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 7, 8, 9, 1}};
};

TEST_F(HumanMeshDraw, WithAPartMaskOfZeroEverySectionIsDrawn) {
    DrawAll();
    const vqd::gs_model_draw_record& r = vqd::gs_thread_draw_record();
    EXPECT_EQ(r.draws, 3u);
    EXPECT_EQ(r.palette_uploads, 1u);  // section 1 names its bones
    EXPECT_EQ(r.last_palette_count, 2u);
    EXPECT_EQ(r.last_palette_nodes[0], 1u);
    EXPECT_EQ(r.world_sets, 2u);
    EXPECT_EQ(r.last_strip, mesh->model->meshes[2].topology == 5 ? 1 : 0);  // the last section is on node 1
    EXPECT_EQ(r.last_world[12], 7.0f);
}

TEST_F(HumanMeshDraw, PartAndPassMasksChooseWhatIsDrawn) {
    g_HumanPartMask = 0x3;
    mesh->entryPartMasks[0] = 0x1;  // lacks one part: none of material 0's sections, whatever they hold
    DrawAll();
    EXPECT_EQ(Draws(), 1u);
    mesh->entryPartMasks[0] = 0x7;
    mesh->primitivePartMasks[1] = 0x2;  // only the section is hidden
    DrawAll();
    EXPECT_EQ(Draws(), 1u + 2u);
    mesh->materialMasks[1] = 0x2;  // material 1 is in another pass
    DrawAll();
    EXPECT_EQ(Draws(), 3u + 1u);
    mesh->materialMasks[0] = 0x1;
    DrawAll(0x2);
    EXPECT_EQ(Draws(), 4u + 1u);
    mesh->passMaskUnion = 0x1;
    DrawAll(0x2);  // no pass of the mesh: nothing at all
    EXPECT_EQ(Draws(), 5u);
}

TEST_F(HumanMeshDraw, TheLayerOverrideReplacesTheLayerUnlessItIs15) {
    struct Case {
        int32_t override;
        int32_t layer;
        uint8_t want;
    };
    constexpr Case kCases[] = {{15, 3, 3}, {5, 3, 5}, {15, 0x1E, 14}};
    for (const Case& c : kCases) {
        g_HumanDrawLayerOverride = c.override;
        DrawAll(1, c.layer);
        EXPECT_EQ(vqd::gs_render_state().layer, c.want) << c.override << " " << c.layer;
    }
    // Leaving the stencil layer resets the six bytes after it.
    std::memset(vqd::gs_render_state().stencil, 0, 6);
    g_HumanDrawLayerOverride = 15;
    DrawAll(1, 2);
    for (uint8_t b : vqd::gs_render_state().stencil) EXPECT_EQ(b, 0xF0);
}

TEST_F(HumanMeshDraw, TheIntegerDrawParameterFollowsModeBit0AndTheScale) {
    struct Case {
        uint32_t mode;
        float scale;
        uint8_t param;
        int32_t want;
    };
    constexpr Case kCases[] = {{0, 1.0f, 7, 0}, {1, 0.5f, 7, 3}, {1, 1.0f, 7, 7}, {1, 2.0f, 7, 7}, {9, 0.5f, 9, 4}};
    vqd::cgs_model_part* m = &mesh->model->parts[0];
    for (const Case& c : kCases) {
        g_HumanDrawMode = c.mode;
        vqd::gs_render_state().scale = c.scale;
        m->parameters[0] = c.param;
        for (int hook = 0; hook < 3; ++hook) {
            vqd::gs_render_state().draw_param = -1;
            if (hook == 0) mesh->OnMaterialBegin(m);
            if (hook == 1) mesh->OnMaterialSet(m);
            if (hook == 2) mesh->OnMaterialTexture(m);
            EXPECT_EQ(vqd::gs_render_state().draw_param, c.want) << c.mode << " " << c.scale << " hook " << hook;
        }
    }
}

TEST_F(HumanMeshDraw, TheOverrideFormChangesTheBlendStateOnlyWhenItsIndexDiffers) {
    g_HumanDrawMode = kHumanDrawOverrideForm;
    vqd::cgs_model_part* m = &mesh->model->parts[1];
    m->blend_group = 2;
    m->material_flags = 0x55;
    vqd::gs_render_state_block& s = vqd::gs_render_state();
    s.texture_override = 99;
    mesh->OnMaterialBegin(m);
    EXPECT_EQ(s.material_word, 0x55u);
    EXPECT_EQ(s.texture_override, 0u);
    EXPECT_EQ(s.blend_index, 2);
    EXPECT_EQ(s.blend_object, vqd::gs_blend_state_table()[2]);
    EXPECT_NE(s.changed & vqd::kGsChangedBlend, 0u);
    EXPECT_EQ(s.material_applies, 0u);  // not the standard set-up
    s.changed = 0;
    mesh->OnMaterialBegin(m);
    EXPECT_EQ(s.changed & vqd::kGsChangedBlend, 0u);
    // The end hook selects the blend index of the model's first part.
    mesh->OnMaterialTexture(m);
    EXPECT_EQ(s.blend_index, mesh->model->parts[0].blend_group);
    // Without the override form the standard set-up runs.
    g_HumanDrawMode = 0;
    mesh->OnMaterialBegin(m);
    EXPECT_EQ(s.material_applies, 1u);
}

TEST_F(HumanMeshDraw, TheAnimatedConstantIsUploadedOnlyWhenItsValueChanges) {
    vqd::gs_anim_constant_record record;
    record.active = 1;
    record.constant[3] = 4.0f;
    vqd::gs_render_state_block& s = vqd::gs_render_state();
    s.anim_record = &record;
    vqd::cgs_model_part* m = &mesh->model->parts[0];
    m->values[0] = 0.25f;
    mesh->OnMaterialBegin(m);
    EXPECT_EQ(record.cached, 0.25f);
    EXPECT_EQ(s.anim_shader_constant[0], 0.25f);
    EXPECT_EQ(s.anim_shader_constant[2], 0.25f);
    EXPECT_EQ(s.anim_shader_constant[3], 4.0f);  // the fourth keeps its value
    EXPECT_NE(s.changed & vqd::kGsChangedAnimConstant, 0u);
    s.changed = 0;
    mesh->OnMaterialBegin(m);
    EXPECT_EQ(s.changed & vqd::kGsChangedAnimConstant, 0u);
    m->values[0] = std::nanf("");
    mesh->OnMaterialBegin(m);
    s.changed = 0;
    mesh->OnMaterialBegin(m);  // a NaN never equals itself: stored again
    EXPECT_NE(s.changed & vqd::kGsChangedAnimConstant, 0u);
    record.active = 0;
    s.changed = 0;
    m->values[0] = 1.0f;
    mesh->OnMaterialBegin(m);
    EXPECT_EQ(s.changed & vqd::kGsChangedAnimConstant, 0u);
}

std::vector<uint32_t> g_called;
int32_t RecordSection(CMesh* mesh, const vqd::cgs_model_mesh* section) {
    g_called.push_back(uint32_t(section - mesh->model->meshes));
    return int32_t(g_called.size()) * 10;
}

TEST_F(HumanMeshDraw, CallbackDrawsFollowTheObjectsSectionListAndTheMasks) {
    g_called.clear();
    mesh->DrawWithCallback(&RecordSection, 1, 2, 0, matrices, 0, 5);
    EXPECT_EQ(g_called, (std::vector<uint32_t>{2, 0}));
    EXPECT_EQ(Draws(), 0u);  // the callback records the draws
    mesh->materialMasks[1] = 0x2;
    g_called.clear();
    EXPECT_EQ(mesh->DrawPart(&RecordSection, 1, 2, 0, matrices, 0), 10);
    EXPECT_EQ(g_called, (std::vector<uint32_t>{0}));
    mesh->objectMasks[0] = 0x4;
    g_called.clear();
    EXPECT_EQ(mesh->DrawPart(&RecordSection, 1, 2, 0, matrices, 0), 0);
    EXPECT_EQ(mesh->DrawPart(&RecordSection, 4, 2, 0, matrices, 7), 0);  // no such object
    EXPECT_TRUE(g_called.empty());
}

}  // namespace human_mesh_draw_test
}  // namespace
