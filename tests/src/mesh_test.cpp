#include <gtest/gtest.h>
#include <array>

#include <atomic>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "engine/gs/gs_resources.h"
#include "engine/gs/render_release_queue.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/uv_anim.h"
#include "src/scene/shadow_map.h"
#include "src/shader_set/shader_set.h"
#include "src/stage/stage_draw_nodes.h"
#include "tests/engine/gs/render_fixture.h"
#include "engine/gs/model_hooks.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "tests/src/mesh_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/recording_context.h"

namespace {
namespace mesh_test {

using mesh_fixture::MeshGraphics;
using mesh_fixture::ModelBuilder;

TEST(MeshPassMask, ComesFromTheShaderClassLetterTheAlphaTestAndFlagBit29) {
    struct Case {
        const char* name;
        uint32_t alphaRef;
        uint32_t flags;
        uint16_t want;
    };
    constexpr Case kCases[] = {
        {"s_b1dzt", 0, 0, 0x0002},        {"s_b1dzt", 128, 0, 0x0020},    {"s_b1dzt", 128, 1u << 29, 0x2020},
        {"xp_m1d", 0, 0, 0x0004},         {"xp_m1d", 9, 0, 0x0040},       {"s_a1d", 0, 0, 0x0008},
        {"s_o1dzt", 0, 0, 0x0001},        {"s_o1dzt", 3, 0, 0x0010},      {"plain", 0, 0, 0x0001},
        {"plain", 200, 0, 0x0001},        {"plain", 200, 1u << 29, 0x0101}, {"", 1, 0, 0x0001},
        {"s_m", 0, 1u << 29, 0x0404},
    };
    for (const Case& c : kCases) EXPECT_EQ(MeshPassMaskOf(c.name, c.alphaRef, c.flags), c.want) << c.name << " " << c.alphaRef;
}

class Mesh : public MeshGraphics {};

// Material 0 (class b, sections 0-1), material 1 (class m, section 2), material 2 (class a, section 3);
// object 0 lists sections 2 and 0, object 1 section 3, object 2 nothing.
ModelBuilder ThreeClassModel() {
    ModelBuilder b;
    b.Material("s_b1dzt", 2);
    b.Material("s_m1d");
    b.Material("s_a1d");
    b.Object("o_body", {2, 0});
    b.Object("o_hair", {3});
    b.Object("o_empty", {});
    return b;
}

TEST_F(Mesh, BuildsMaterialAndObjectMasksFromTheModelsShaderNames) {
    CMesh* mesh = Make<CMesh>(ThreeClassModel().spec);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->MaterialCount(), 3u);
    ASSERT_EQ(mesh->ObjectCount(), 3u);
    EXPECT_EQ(mesh->materialMasks[0], 0x0002);
    EXPECT_EQ(mesh->materialMasks[1], 0x0004);
    EXPECT_EQ(mesh->materialMasks[2], 0x0008);
    EXPECT_EQ(mesh->objectMasks[0], 0x0006);
    EXPECT_EQ(mesh->objectMasks[1], 0x0008);
    EXPECT_EQ(mesh->objectMasks[2], 0x0000);  // no sections: never drawn
    EXPECT_EQ(mesh->passMaskUnion, 0x000Eu);
    EXPECT_EQ(mesh->animFrames, -1);
    EXPECT_EQ(mesh->cullTicket, 0);
    delete mesh;
}

std::vector<uint32_t> g_sections;
int32_t Record(CMesh* mesh, const vqd::cgs_model_mesh* s) {
    g_sections.push_back(uint32_t(s - mesh->model->meshes));
    return int32_t(g_sections.size());
}

TEST_F(Mesh, CallbackDrawsVisitOnlyTheSectionsOfObjectsInThePass) {
    CMesh* mesh = Make<CMesh>(ThreeClassModel().spec);
    ASSERT_NE(mesh, nullptr);
    g_sections.clear();
    mesh->DrawWithCallback(&Record, 0x0006, 2, 1, matrices, 0, 3);
    EXPECT_EQ(g_sections, (std::vector<uint32_t>{2, 0}));
    g_sections.clear();
    mesh->DrawWithCallback(&Record, 0x0004, 2, 1, matrices, 0, 3);  // only material 1's section
    EXPECT_EQ(g_sections, (std::vector<uint32_t>{2}));
    g_sections.clear();
    EXPECT_EQ(mesh->DrawPart(&Record, 0xFFFF, 0, 0, matrices, 2), 0);  // the empty object
    EXPECT_EQ(mesh->DrawPart(&Record, 0x0008, 0, 0, matrices, 1), 1);
    EXPECT_EQ(mesh->DrawPart(&Record, 0x0008, 0, 0, matrices, 9), 0);  // no such object
    EXPECT_EQ(g_sections, (std::vector<uint32_t>{3}));
    delete mesh;
}

TEST_F(Mesh, DrawRecordsTheMaterialsOfThePassWithTheBlendAndDepthModes) {
    CMesh* mesh = Make<CMesh>(ThreeClassModel().spec);
    ASSERT_NE(mesh, nullptr);
    mesh->Draw(0x0002 | 0x0008, 0x35, 4, matrices, 0, 3);
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{0, 1, 3}));
    const vqd::gs_mesh_draw& d = vqd::gs_render_state().draws[0];
    EXPECT_EQ(d.blend_mode, 4);
    EXPECT_EQ(d.depth_control & 0x0F, 5);  // the low four bits only
    vqd::gs_clear_mesh_draws();
    mesh->Draw(0xFFFF, 0, 0, matrices, 1, 2);  // the material range
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{2}));
    delete mesh;
}

TEST_F(Mesh, ADrawOutsideTheMeshsPassesRecordsNothingAndLeavesTheStateAlone) {
    ModelBuilder b;
    b.Material("s_b1d");
    b.Material("s_m1d");
    b.Material("s_a1d");
    b.Object("o", {0, 1, 2});
    CMesh* mesh = Make<CMesh>(b.spec);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->passMaskUnion, 0x000Eu);  // every class is blended
    vqd::gs_render_state_block& s = vqd::gs_render_state();
    s.blend_mode = 7;
    s.depth_control = 0x2E;
    s.changed = 0;
    mesh->Draw(0x11, 3, 1, matrices, 0, 3);
    mesh->DrawWithCallback(&Record, 0x11, 3, 1, matrices, 0, 1);
    EXPECT_EQ(s.draw_count, 0u);
    EXPECT_EQ(s.blend_mode, 7);
    EXPECT_EQ(s.depth_control, 0x2E);
    EXPECT_EQ(s.changed, 0u);
    delete mesh;
}

TEST_F(Mesh, LeavingDepthMode14ResetsTheStencilBytes) {
    CMesh* mesh = Make<CMesh>(ThreeClassModel().spec);
    ASSERT_NE(mesh, nullptr);
    mesh->Draw(0xFFFF, 14, 0, matrices, 0, 1);
    std::memset(vqd::gs_render_state().stencil, 0, 6);
    mesh->Draw(0xFFFF, 2, 0, matrices, 0, 1);
    for (uint8_t b : vqd::gs_render_state().stencil) EXPECT_EQ(b, 0xF0);
    delete mesh;
}

TEST_F(Mesh, APaletteFlagWithOffsetZeroStillUploadsThePalette) {
    ModelBuilder b;
    b.spec.nodes.resize(2);
    b.spec.nodes[0].first_child = 1;
    b.spec.bones = 2;
    b.spec.palettes = {2, 1, 0, 0};  // the list at offset 0: two bones, 1 and 0
    b.Material("s_b1d", 2);
    b.spec.mesh_list[0].palette = 1;
    b.spec.mesh_list[0].palette_offset = 0;
    b.spec.mesh_list[1].node = 1;
    b.Object("o", {0, 1});
    CMesh* mesh = Make<CMesh>(b.spec);
    ASSERT_NE(mesh, nullptr);
    float two[2][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}};
    zelk_test::recording_context rc;  // the world setter only records a change into a context
    mesh->Draw(0xFFFF, 0, 0, two, 0, 1);
    const vqd::gs_model_draw_record& r = vqd::gs_thread_draw_record();
    EXPECT_EQ(r.palette_uploads, 1u);
    EXPECT_EQ(r.last_palette_count, 2u);
    EXPECT_EQ(r.last_palette_nodes[0], 1u);
    EXPECT_EQ(r.world_sets, 1u);  // the second section uses its node's matrix
    EXPECT_EQ(r.last_world[3], 5.0f);  // node matrices are given transposed
    EXPECT_EQ(Drawn().size(), 2u);
    delete mesh;
}

TEST_F(Mesh, EachMeshOwnsTheNextBlockOf4096PartIds) {
    CMesh* a = Make<CMesh>(ThreeClassModel().spec);
    CMesh* b = Make<CMesh>(ThreeClassModel().spec);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_EQ(uint32_t(b->partIdBase) - uint32_t(a->partIdBase), 4096u);
    delete a;
    delete b;
}

TEST_F(Mesh, HiddenPartIdsHideOnlyTheirOwnMeshsParts) {
    CMesh* a = Make<CMesh>(ThreeClassModel().spec);
    CMesh* b = Make<CMesh>(ThreeClassModel().spec);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    MeshHiddenPartsInit();
    EXPECT_TRUE(a->IsPartShown(5));  // empty list
    MeshHiddenPartsPush(a->partIdBase + 5);
    MeshHiddenPartsPush(0);  // ignored
    EXPECT_FALSE(a->IsPartShown(5));
    EXPECT_TRUE(a->IsPartShown(6));
    EXPECT_TRUE(b->IsPartShown(5));
    EXPECT_EQ(MeshHiddenPartsPop(), 0u);
    EXPECT_TRUE(a->IsPartShown(5));
    EXPECT_EQ(MeshHiddenPartsPop(), 0u);  // popping an empty list stays at 0
    for (uint32_t i = 0; i < kMeshPartIds + 10; ++i) MeshHiddenPartsPush(b->partIdBase + int32_t(i % 4096) + 1);
    EXPECT_EQ(MeshHiddenPartsPop(), kMeshPartIds - 1);  // pushes beyond the capacity were dropped
    MeshHiddenPartsFree();
    EXPECT_TRUE(b->IsPartShown(1));
    delete a;
    delete b;
}

TEST_F(Mesh, AFailedLoadByPathLeavesAMeshWithoutModelMasksOrIds) {
    CMesh mesh("data/no/such/model.gmd", 0, 0, nullptr);
    EXPECT_EQ(mesh.model, nullptr);
    EXPECT_EQ(mesh.maskBlock, nullptr);
    EXPECT_EQ(mesh.partIdBase, 0);
    EXPECT_EQ(mesh.passMaskUnion, 0u);
    mesh.Draw(0xFFFF, 0, 0, matrices, 0, 10);
    mesh.DrawWithCallback(&Record, 0xFFFF, 0, 0, matrices, 0, 10);
    EXPECT_EQ(vqd::gs_render_state().draw_count, 0u);
}

TEST_F(Mesh, MaterialAnimationLengthIsTheLongestChannelInFrames) {
    ModelBuilder b;
    b.Material("s_b1d");
    b.Material("s_b2d");
    b.Object("o", {0, 1});
    CMesh* mesh = Make<CMesh>(b.spec);
    ASSERT_NE(mesh, nullptr);
    vqd::cgs_uv_anim scroll = {}, sheet = {};
    scroll.desc.layers[1][1] = 2.5f;  // ends at 2.5 s: 150 frames
    scroll.desc.pulse_a[2] = 3.01f;   // loop of bit 6: 180 frames (truncated)
    sheet.desc.layers[0][2] = 12.0f;  // 12 frames at 4 a second: 3 s
    sheet.desc.layers[0][6] = 4.0f;
    vqd::cgs_model_part* parts = mesh->model->parts;
    vqd::cgs_uv_anim* saved[2] = {parts[0].uv_anim, parts[1].uv_anim};
    const uint32_t flags[2] = {parts[0].material_flags, parts[1].material_flags};
    parts[0].uv_anim = &scroll;
    parts[0].material_flags = 0x2;
    parts[1].uv_anim = &sheet;
    parts[1].material_flags = 0x8;
    EXPECT_EQ(mesh->GetMaterialAnimFrames(), 180);
    parts[0].material_flags = 0x42;
    mesh->animFrames = -1;
    EXPECT_EQ(mesh->GetMaterialAnimFrames(), 180);
    parts[0].material_flags = 0x2;
    mesh->animFrames = -1;
    EXPECT_EQ(mesh->GetMaterialAnimFrames(), 180);  // sheet: 3 s
    sheet.desc.layers[0][2] = 6.0f;
    mesh->animFrames = -1;
    EXPECT_EQ(mesh->GetMaterialAnimFrames(), 150);
    sheet.desc.layers[0][2] = 60.0f;
    EXPECT_EQ(mesh->GetMaterialAnimFrames(), 150);  // computed once
    for (int i = 0; i < 2; ++i) parts[i].uv_anim = saved[i], parts[i].material_flags = flags[i];
    delete mesh;
}

TEST_F(Mesh, ThePulseConstantIsUploadedOnlyWhenItsValueChanges) {
    CMesh* mesh = Make<CMesh>(ThreeClassModel().spec);
    ASSERT_NE(mesh, nullptr);
    vqd::gs_anim_constant_record record;
    record.active = 1;
    record.constant[3] = 0.75f;  // set by the screen effect that switched the record on
    vqd::gs_render_state_block& s = vqd::gs_render_state();
    s.anim_record = &record;
    vqd::cgs_model_part* m = &mesh->model->parts[0];
    m->values[0] = 0.25f;
    // Material 0's sections drawn with their material set-up, as a callback draw records them.
    mesh->DrawWithCallback(&MeshSectionDrawMaterial, 0x0002, 2, 1, matrices, 0, 1);
    EXPECT_EQ(record.cached, 0.25f);
    const float want[4] = {0.25f, 0.25f, 0.25f, 0.75f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(record.constant[i], want[i]) << i;
        EXPECT_EQ(s.anim_shader_constant[i], want[i]) << i;
    }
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
    m->values[0] = 0.0f;
    delete mesh;
}

TEST_F(Mesh, SectionCallbacksApplyTheirMaterialSetUpBeforeTheDraw) {
    CMesh* mesh = Make<CMesh>(ThreeClassModel().spec);
    ASSERT_NE(mesh, nullptr);
    vqd::gs_render_state_block& s = vqd::gs_render_state();
    const vqd::cgs_model_mesh* section = &mesh->model->meshes[2];
    MeshSectionDraw(mesh, section);
    EXPECT_EQ(s.draws[0].material, nullptr);
    MeshSectionDrawMaterial(mesh, section);
    EXPECT_EQ(s.draws[1].material, &mesh->model->parts[1]);
    EXPECT_EQ(s.draws[1].shader, mesh->model->effect_handles[mesh->model->parts[1].shader]);
    MeshSectionDrawMaterialSet(mesh, section);
    EXPECT_EQ(s.draws[2].shader, 0u);  // the model's fixed pair
    s.shader = 77;
    MeshSectionDrawTexture(mesh, section);
    EXPECT_EQ(s.draws[3].shader, 77u);  // keeps the bound shader
    EXPECT_EQ(s.material_applies, 1u);
    EXPECT_EQ(s.fixed_applies, 1u);
    EXPECT_EQ(s.texture_applies, 1u);
    delete mesh;
}

// What the render context holds for the next draw packet follows the material applies: the material's
// textures and the shader pair the mesh state names (the active shader table's, the bound shader object's
// or the selector pair), the depth mode, the face culling and the selector pair.
TEST_F(Mesh, MaterialAppliesAndDrawStateReachTheThreadsRenderContext) {
    ModelBuilder b;
    b.Material("s_b1d");
    b.Material("s_m1d");
    b.Object("o", {0, 1});
    b.spec.textures = {"t_face", "t_hair"};
    b.spec.materials[1].texture_slots = 2;
    b.spec.materials[1].textures[0] = 1;
    b.spec.materials[1].textures[1] = 0;
    // As while the renderer runs: the model gets its draw tables when it is made.
    vqd::gs_register_model_hooks(true);
    CMesh* mesh = Make<CMesh>(b.spec);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->model->draw_tables, nullptr);
    // The thread records into a context of its own, as a drawing thread does.
    vqd::render_context* c = &vqd::g_render_contexts[1];
    vqd::render_context* previous = vqd::gs_current_render_context();
    vqd::gs_set_current_render_context(c);
    vqd::cgs_model* m = mesh->model;
    ASSERT_EQ(m->texture_count, 2u);
    // The active table as a pass that swapped it holds it: pairs of its own.
    uint64_t active[2] = {0x0000000100070003ull, 0x0000000200090005ull};
    uint64_t* base = m->effect_handles;
    m->effect_handles = active;
    const vqd::cgs_model_part* material = &m->parts[1];

    struct Row {
        const char* name;
        void (*apply)(CMesh*, const vqd::cgs_model_part*);
        uint16_t vs, ps;  // the pair bound afterwards
    } rows[] = {
        {"begin", [](CMesh* x, const vqd::cgs_model_part* p) { x->OnMaterialBegin(p); }, 0x0005, 0x0009},
        {"set", [](CMesh* x, const vqd::cgs_model_part* p) { x->OnMaterialSet(p); }, 0x0011, 0x0022},
        {"texture", [](CMesh* x, const vqd::cgs_model_part* p) { x->OnMaterialTexture(p); }, 0x0011, 0x0022},
        {"texture under a shader object",
         [](CMesh* x, const vqd::cgs_model_part* p) {
             vqd::gs_render_state().shader = 0x0000000300440033ull;
             x->OnMaterialTexture(p);
         },
         0x0033, 0x0044},
    };
    for (const Row& r : rows) {
        vqd::gs_mesh_set_selector(0x00220011);
        EXPECT_EQ(c->vs_index, 0x0011) << r.name;
        EXPECT_EQ(c->ps_index, 0x0022) << r.name;
        c->ps_textures[0] = c->ps_textures[1] = 0xDEAD;
        c->dirty = 0;
        r.apply(mesh, material);
        EXPECT_EQ(c->vs_index, r.vs) << r.name;
        EXPECT_EQ(c->ps_index, r.ps) << r.name;
        EXPECT_EQ(c->ps_textures[0], m->texture_handles[1] - 1) << r.name;  // public ids
        EXPECT_EQ(c->ps_textures[1], m->texture_handles[0] - 1) << r.name;
        EXPECT_NE(c->dirty & (uint64_t{1} << vqd::kDirtyPixelTexture0), 0u) << r.name;
    }
    m->effect_handles = base;

    mesh->Draw(0xFFFF, 0x35, 0, matrices, 0, 2);
    EXPECT_EQ(vqd::gs_get_depth_mode(), 5u);
    mesh->Draw(0xFFFF, 0x02, 0, matrices, 0, 2);
    EXPECT_EQ(vqd::gs_get_depth_mode(), 2u);
    // Face culling by the context's winding row: back, then two-sided, then front with the other winding.
    const struct {
        uint32_t winding, override_index;
        uint64_t cull;
    } culls[] = {{0, 0, 3}, {0, 2, 1}, {1, 0, 2}, {1, 1, 3}};
    for (const auto& k : culls) {
        c->raster_extra[1] = k.winding;
        vqd::gs_mesh_set_culling(k.override_index);
        EXPECT_EQ(c->raster_key >> 2 & 3, k.cull) << k.winding << " " << k.override_index;
    }
    c->raster_extra[1] = 0;
    vqd::gs_mesh_set_culling(0);
    vqd::gs_set_current_render_context(previous);
    delete mesh;
    mesh_fixture::ProcessRenderReleases();
    vqd::gs_register_model_hooks(false);
}

TEST_F(Mesh, SharedSkeletonMeshesAreMadeForTheResidentBoneModels) {
    ModelBuilder b;
    b.spec.name = "c_ab_bone";
    b.Material("s_b1d");
    const int32_t handle = Build(b.spec, 4);
    ASSERT_GT(handle, 0);
    CreateSharedMeshes();
    ASSERT_NE(GetSharedMesh(2), nullptr);  // c_ab_bone
    EXPECT_EQ(GetSharedMesh(2)->model->handle, uint32_t(handle));
    EXPECT_EQ(GetSharedMesh(0), nullptr);   // c_dummy_bone is not loaded
    EXPECT_EQ(GetSharedMesh(1), nullptr);
    EXPECT_EQ(GetSharedMesh(-1), nullptr);
    EXPECT_EQ(GetSharedMesh(88), nullptr);
    ReleaseModelHandle(handle);
    ReleaseSharedMeshes();
    EXPECT_EQ(GetSharedMesh(2), nullptr);
}

TEST_F(Mesh, StagePartsDrawOpaqueMaterialsAndQueueBlendedOnesForTheSortedPass) {
    ModelBuilder b;
    b.Material("s_o1d", 2);  // opaque (0x01)
    b.Material("s_b1d");     // blended (0x02)
    b.Object("o", {0, 1, 2});
    CMesh* mesh = Make<CMesh>(b.spec);
    ASSERT_NE(mesh, nullptr);
    g_StageSortCount = 0;
    mesh->DrawStagePart();
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(vqd::gs_render_state().material_applies, 1u);
    EXPECT_EQ(g_StageSortCount.load(), 1u);
    EXPECT_EQ(g_StageSortMeshes[0], mesh);
    // Below full colour alpha the whole mesh is queued once and nothing is drawn.
    vqd::gs_clear_mesh_draws();
    vqd::gs_render_state().colour[3] = 0.999f;
    mesh->DrawStagePartAtDepth(-3.0f);
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(g_StageSortCount.load(), 2u);
    vqd::gs_render_state().colour[3] = 1.0f;
    // The shadow form draws the opaque sections without a material in shadow mode 0.
    vqd::gs_clear_mesh_draws();
    mesh->DrawStagePartShadow();
    const vqd::gs_render_state_block& s = vqd::gs_render_state();
    ASSERT_EQ(s.draw_count, 2u);
    EXPECT_EQ(s.draws[0].shadow_mode, 0);
    EXPECT_EQ(s.material_applies, 1u);
    EXPECT_EQ(s.texture_applies, 0u);
    g_StageSortCount = 0;
    delete mesh;
}

// A mesh that notes which of its material hooks ran, for which material, before doing what CMesh does.
class HookLog : public CMesh {
public:
    using CMesh::CMesh;
    void OnMaterialBegin(const vqd::cgs_model_part* material) override {
        calls.push_back({'m', material});
        CMesh::OnMaterialBegin(material);
    }
    void OnMaterialTexture(const vqd::cgs_model_part* material) override {
        calls.push_back({'t', material});
        CMesh::OnMaterialTexture(material);
    }
    std::vector<std::pair<char, const vqd::cgs_model_part*>> calls;
};

// The stage-part draws and the section callbacks reach the mesh's own hooks (a derived mesh's set-up runs)
// through the node forwarders: the full material for the opaque draws, only the texture state for the
// alpha-tested shadow draw; a missing mesh or node applies nothing.
// A section's matrices are taken only from what the array holds: a skeleton with fewer bones than the
// model's nodes draws no section whose node lies past its matrices.
TEST_F(Mesh, SectionMatricesStayWithinTheMatricesGiven) {
    ModelBuilder b;
    b.Material("s_o1d");
    b.Object("o", {0});
    const int32_t handle = Build(b.spec);
    ASSERT_GT(handle, 0);
    CMesh* mesh = new CMesh(handle);
    ReleaseModelHandle(handle);
    const vqd::cgs_model_mesh* s = &mesh->model->meshes[0];
    ASSERT_EQ(s->bone_remap, nullptr);
    std::vector<std::array<float, 16>> matrices(s->node + 1, std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const auto* rows = reinterpret_cast<const float (*)[16]>(matrices.data());
    EXPECT_TRUE(mesh->SetSectionMatrices(s, rows, s->node + 1));
    EXPECT_FALSE(mesh->SetSectionMatrices(s, rows, s->node));
    delete mesh;
}

TEST_F(Mesh, NodeForwardersRunTheMeshsOwnMaterialHooks) {
    ModelBuilder b;
    b.Material("s_o1d");  // opaque (0x01)
    b.Material("s_x1d");  // opaque, alpha-tested below (0x10)
    b.Object("o", {0, 1});
    const int32_t handle = Build(b.spec);
    ASSERT_GT(handle, 0);
    vqd::cgs_model* model = vqd::gs_model_from_handle(uint32_t(handle));
    model->parts[1].alpha_ref = 128;  // set by the code that builds the model
    auto* mesh = new HookLog(handle);
    ReleaseModelHandle(handle);
    ASSERT_EQ(mesh->materialMasks[1], 0x0010);
    const vqd::cgs_model_part* p0 = &mesh->model->parts[0];
    const vqd::cgs_model_part* p1 = &mesh->model->parts[1];
    using Calls = std::vector<std::pair<char, const vqd::cgs_model_part*>>;
    const struct {
        const char* what;
        std::function<void()> run;
        Calls want;
    } cases[] = {
        {"stage part", [&] { mesh->DrawStagePart(); }, {{'m', p0}, {'m', p1}}},
        {"stage part shadow", [&] { mesh->DrawStagePartShadow(); }, {{'t', p1}}},
        {"section with its material", [&] { MeshSectionDrawMaterial(mesh, &mesh->model->meshes[0]); }, {{'m', p0}}},
        {"section with its texture", [&] { MeshSectionDrawTexture(mesh, &mesh->model->meshes[1]); }, {{'t', p1}}},
        {"node material", [&] { MeshApplyNodeMaterial(mesh, p1); }, {{'m', p1}}},
        {"node texture", [&] { MeshApplyNodeTexture(mesh, p0); }, {{'t', p0}}},
        {"no node or no mesh",
         [&] {
             MeshApplyNodeMaterial(mesh, nullptr);
             MeshApplyNodeTexture(mesh, nullptr);
             MeshApplyNodeMaterial(nullptr, p0);
             MeshApplyNodeTexture(nullptr, p0);
         },
         {}},
    };
    for (const auto& c : cases) {
        mesh->calls.clear();
        c.run();
        EXPECT_EQ(mesh->calls, c.want) << c.what;
    }
    g_StageSortCount = 0;
    delete mesh;
}

// A mesh that notes, at each texture apply of the shadow draw, the shadow map's receiver variant and the
// receiver pixel shader its state last chose on the calling thread's slot.
class ShadowMapAtTexture : public CMesh {
public:
    using CMesh::CMesh;
    void OnMaterialTexture(const vqd::cgs_model_part* material) override {
        seen.push_back({g_pShadowMap->m_receiverVariant[0], g_pShadowMap->m_pixelShader[0]});
        CMesh::OnMaterialTexture(material);
    }
    std::vector<std::pair<int32_t, int32_t>> seen;
};

// A stage part's shadow draw sets the shadow map's state to mode 0 for its opaque sections, then to mode 1
// before the alpha-tested materials' textures; the state is applied when the render state's pair or the
// map's own changed, so the map always ends applied for mode 1 whatever it started from.
TEST_F(Mesh, StagePartShadowDrawSetsTheShadowMapsStateForEachMode) {
    CShaderSet shaders;
    for (uint32_t i = 0; i < kShaderSetVertexShaders; ++i) shaders.m_vertexShaders[i] = int32_t(100 + i);
    for (uint32_t i = 0; i < kShaderSetPixelShaders; ++i) shaders.m_pixelShaders[i] = int32_t(1000 + i);
    CShaderSet* savedSet = g_pShaderSet;
    g_pShaderSet = &shaders;
    const bool hadMap = CShadowMap::Exists();
    if (!hadMap) CShadowMap::Create();
    ASSERT_NE(g_pShadowMap, nullptr);
    g_pShadowMap->m_projectorTexture = 0;
    ModelBuilder b;
    b.Material("s_o1d");  // opaque (0x01)
    b.Material("s_x1d");  // alpha-tested (0x10)
    b.Object("o", {0, 1});
    const int32_t handle = Build(b.spec);
    ASSERT_GT(handle, 0);
    vqd::gs_model_from_handle(uint32_t(handle))->parts[1].alpha_ref = 128;
    auto* mesh = new ShadowMapAtTexture(handle);
    ReleaseModelHandle(handle);
    ASSERT_EQ(mesh->materialMasks[1], 0x0010);
    auto pixelOf = [](int32_t variant) {
        const int32_t index = ShadowShaderRowIndex(g_pShadowMap->m_twoLayers, variant, 0, 0);
        return int32_t(1000 + ShaderSetFindSlot(2, kShadowShaderRows[index].pixel));
    };
    ASSERT_NE(pixelOf(0), pixelOf(1));
    vqd::gs_render_state_block& s = vqd::gs_render_state();
    const uint32_t set = s.light_set % vqd::kGsLightSets;
    const struct {
        const char* start;
        int32_t mapVariant;
        uint8_t stateMode;
        uint32_t stateApplies;  // render-state changes: to mode 0 when it was 1, then to mode 1
    } cases[] = {
        {"both at mode 0", 0, 0, 1},
        {"both at mode 1", 1, 1, 2},
        {"the map's pair unset on the thread", -1, 0, 1},
        {"the map at mode 1, the render state at mode 0", 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        g_pShadowMap->m_receiverVariant[0] = c.mapVariant;
        g_pShadowMap->m_skinVariant[0] = 0;
        g_pShadowMap->m_pixelShader[0] = -7;  // no state applied yet
        s.shadow_mode[set] = c.stateMode;
        s.shadow_sub[set] = 0;
        const uint32_t applies = s.shadow_applies;
        mesh->seen.clear();
        vqd::gs_clear_mesh_draws();
        mesh->DrawStagePartShadow();
        ASSERT_EQ(s.draw_count, 2u);
        EXPECT_EQ(s.draws[0].shadow_mode, 0);
        EXPECT_EQ(s.draws[1].shadow_mode, 1);
        EXPECT_EQ(s.shadow_applies - applies, c.stateApplies);
        EXPECT_EQ(mesh->seen, (std::vector<std::pair<int32_t, int32_t>>{{1, pixelOf(1)}}));
        EXPECT_EQ(g_pShadowMap->m_receiverVariant[0], 1);
        EXPECT_EQ(g_pShadowMap->m_skinVariant[0], 0);
        EXPECT_EQ(g_pShadowMap->m_pixelShader[0], pixelOf(1));
    }
    g_StageSortCount = 0;
    delete mesh;
    if (!hadMap) CShadowMap::Destroy();
    g_pShaderSet = savedSet;
}

// Without running frames a destroyed mesh drops its model reference at once.
// A model built from a file image gives the textures it shares the sampler words of their files again (a
// setter may have changed a shared texture's word since it loaded). Low flag 8 builds the model on the
// error texture alone: the shared texture is not the model's and keeps its word.
TEST_F(Mesh, AModelFromAnImageGivesItsTexturesTheirFilesSamplerWordsUnlessFlag8) {
    std::vector<int32_t> fillers;  // the engine's own ids 0-26 are never touched: use one past them
    while (fillers.size() < 64) {
        const int32_t t = vqd::gs_create_texture_2d(4, 4, 0x8110ED57, 1, nullptr, 0, 0, "filler");
        ASSERT_GE(t, 0);
        fillers.push_back(t);
        if (t > 26) break;
    }
    const std::string dds = zelk_test::small_dds();
    const int32_t shared = vqd::gs_create_texture_from_memory(dds.data(), dds.size(), "paper.dds", -1, 0);
    ASSERT_GT(shared, 26);
    const uint16_t fileWord = vqd::gs_texture_file_sampler_word(shared);
    const uint16_t changed = fileWord == 0x46DF ? 0x46DE : 0x46DF;

    ModelBuilder b;
    b.Material("s_o1d");
    b.spec.textures = {"paper"};
    for (const std::string& e : b.spec.effects) Effect(e);
    const std::vector<uint8_t> file = zelk_test::gmd_build_file(b.spec);
    struct Case {
        uint32_t flagsLow;
        bool found;  // the model holds the loaded texture
        uint16_t want;
    };
    const Case kCases[] = {{8, false, changed}, {0, true, fileWord}, {0x10, true, fileWord}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.flagsLow);
        vqd::gs_set_texture_sampler_word(shared, changed);
        const int32_t handle = LoadModelFile(file.data(), file.size(), nullptr, c.flagsLow, -1, 0);
        ASSERT_GT(handle, 0);
        vqd::cgs_model* m = vqd::gs_model_from_handle(uint32_t(handle));
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->texture_count, 1u);
        EXPECT_EQ(m->texture_handles[0] == uint32_t(shared) + 1, c.found);
        EXPECT_EQ(vqd::gs_texture_sampler_word(shared), c.want);
        ReleaseModelHandle(handle);
        mesh_fixture::ProcessRenderReleases();
    }
    vqd::gs_release_texture(shared);
    for (int32_t t : fillers) vqd::gs_release_texture(t);
}

TEST_F(Mesh, WithoutRunningFramesAMeshDropsItsModelAtOnce) {
    ModelBuilder b;
    b.Material("s_o1d");
    const int32_t handle = Build(b.spec);
    ASSERT_GT(handle, 0);
    vqd::cgs_model* model = vqd::gs_model_from_handle(uint32_t(handle));
    auto* mesh = new CMesh(handle);
    const int32_t held = model->reference_count;
    const uint32_t queued = vqd::render_release_queue_count();
    delete mesh;
    EXPECT_EQ(model->reference_count, held - 1);
    EXPECT_EQ(vqd::render_release_queue_count(), queued);
    ReleaseModelHandle(handle);
}

// While the render backend runs, the render thread may still draw the current frame with a destroyed
// mesh's model: the reference goes to the render release queue and is dropped when that frame's entries
// are processed, not before.
std::atomic<void*> g_meshReleasedModel{nullptr};
std::atomic<uint32_t> g_meshModelReleases{0};
uint32_t MeshTestModelRelease(void* model) {
    g_meshReleasedModel.store(model);
    g_meshModelReleases.fetch_add(1);
    return 0;
}

class MeshWhileRendering : public render_test::RenderBackend {};

TEST_F(MeshWhileRendering, ADestroyedMeshsModelGoesAfterTheFrame) {
    render_test::wait_render_idle();
    ModelBuilder b;
    b.Material("s_o1d");
    for (const std::string& e : b.spec.effects) vqd::gs_create_effect_from_stages(vqd::gs_make_name_key(e.c_str()), 0, 0);
    const std::vector<uint8_t> file = zelk_test::gmd_build_file(b.spec);
    const int32_t handle = LoadModelFile(file.data(), file.size(), nullptr, 8, -1, 0);
    ASSERT_GT(handle, 0);
    vqd::cgs_model* model = vqd::gs_model_from_handle(uint32_t(handle));
    auto* mesh = new CMesh(handle);
    const int32_t held = model->reference_count;
    g_meshModelReleases = 0;
    vqd::gs_set_model_release(&MeshTestModelRelease);
    const uint32_t queued = vqd::render_release_queue_count();
    delete mesh;
    EXPECT_EQ(model->reference_count, held);  // still the frame's
    EXPECT_EQ(vqd::render_release_queue_count(), queued + 1);
    EXPECT_EQ(g_meshModelReleases.load(), 0u);
    vqd::render_release_queue_hand_over();  // what the frame's end does on the render side
    vqd::gs_process_deferred_releases();
    EXPECT_EQ(g_meshModelReleases.load(), 1u);
    EXPECT_EQ(g_meshReleasedModel.load(), static_cast<void*>(model));
    vqd::gs_set_model_release(render_test::count_model_release);
    vqd::cgs_model_release(model);  // the reference the stand-in release kept
    ReleaseModelHandle(handle);
}

}  // namespace mesh_test
}  // namespace
