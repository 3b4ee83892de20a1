#include <gtest/gtest.h>

#include <cstring>

#include "engine/gs/gs_model_draw.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "src/file/file_human_mesh.h"
#include "src/mesh_human.h"
#include "tests/src/mesh_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/recording_context.h"

namespace {
namespace human_mesh_test {

using mesh_fixture::MeshGraphics;
using mesh_fixture::ModelBuilder;

constexpr uint64_t kStart = 0xFFFFFFFFFFFFF380ull;
uint64_t Bit(int n) { return uint64_t(1) << n; }

class HumanMesh : public MeshGraphics {
protected:
    void SetUp() override {
        MeshGraphics::SetUp();
        ResetGlobals();
    }
    void TearDown() override {
        delete mesh;
        mesh = nullptr;
        ResetGlobals();
        MeshGraphics::TearDown();
    }
    static void ResetGlobals() {
        g_HumanPartMask = 0;
        g_HumanLodLevel = 1;
        g_HumanDepthOverride = kHumanNoDepthOverride;
        g_HumanDrawFlags = kHumanDrawAlphaTest;
        g_HumanDamageLevel = kHumanNoDamage;
        g_HumanAltShaders = false;
        g_HumanCameraKind = 0;
        g_HumanPassBody = nullptr;
        g_HumanLodSizeScale = 1.0f;
    }
    // One material (and one section) per object, each of its own shader class.
    CHumanMesh* MakeObjects(const std::vector<std::pair<std::string, std::string>>& objects) {
        ModelBuilder b;
        for (const auto& [node, shader] : objects) b.Object(node, {uint16_t(b.Material(shader))});
        mesh = Make<CHumanMesh>(b.spec);
        return mesh;
    }
    CHumanMesh* mesh = nullptr;
};

TEST_F(HumanMesh, ObjectNamesGiveLevelTagsAndClearTheBitsOfTheirPartPrefixes) {
    ASSERT_NE(MakeObjects({{"[s]obj03_gl_body", "s_b1d"},
                           {"as_obj01_arm", "s_b1d"},
                           {"plain", "s_b1d"},
                           {"[l]shoes_x", "s_b1d"},
                           {"[ss]obj43_obj44_fobj_y", "s_b1d"}}),
              nullptr);
    EXPECT_EQ(mesh->objectParts[0], (kStart & ~Bit(23) & ~Bit(7)) | 0x40 | 2);
    EXPECT_EQ(mesh->objectParts[1], (kStart & ~Bit(21)) | 0x40 | 7);
    EXPECT_EQ(mesh->objectParts[2], kStart | 7);
    EXPECT_EQ(mesh->objectParts[3], (kStart & ~Bit(8)) | 0x40 | 1);
    EXPECT_EQ(mesh->objectParts[4], (kStart & ~Bit(18) & ~Bit(19) & ~Bit(31)) | 0x40 | 4);
    EXPECT_EQ(mesh->meshParts[0], mesh->objectParts[0]);
    EXPECT_EQ(mesh->materialParts[0], mesh->objectParts[0]);  // back-propagated from its mesh
    uint64_t whole = 0;
    for (uint32_t i = 0; i < 5; ++i) whole |= mesh->meshParts[i];
    EXPECT_EQ(mesh->wholeMask, whole);
}

TEST_F(HumanMesh, LevelTagsFillTheMissingClasses) {
    struct Case {
        std::vector<std::string> names;
        std::vector<uint64_t> lod;
    };
    const Case kCases[] = {
        {{"[l]a", "b"}, {7, 7}},       // only [l]: drawn at every level
        {{"[l]a", "[s]b"}, {1, 6}},    // [s] objects also at [ss]
        {{"[s]a", "[ss]b"}, {3, 4}},   // [s] objects also at [l]
        {{"[l]a", "[ss]b"}, {1, 6}},   // [ss] objects also at [s]
        {{"[x]a", "b"}, {7, 7}},       // another tag counts as all three
    };
    for (const Case& c : kCases) {
        std::vector<std::pair<std::string, std::string>> objects;
        for (const std::string& n : c.names) objects.push_back({n, "s_b1d"});
        ASSERT_NE(MakeObjects(objects), nullptr);
        for (size_t i = 0; i < c.lod.size(); ++i) EXPECT_EQ(mesh->objectParts[i] & 7, c.lod[i]) << c.names[i];
        delete mesh;
        mesh = nullptr;
    }
}

TEST_F(HumanMesh, MaterialShaderNamesSetTheEyeAndMoveBits) {
    ASSERT_NE(MakeObjects({{"a", "s_o1dzt[eye]"}, {"b", "s_b1d[mv]"}, {"c", "s_b1d[mvc]"}, {"d", "s_b1d[mv][mvc]"}}), nullptr);
    EXPECT_EQ(mesh->materialParts[0] & 0x38, 0x08u);
    EXPECT_EQ(mesh->materialParts[1] & 0x38, 0x10u);
    EXPECT_EQ(mesh->materialParts[2] & 0x38, 0x20u);
    EXPECT_EQ(mesh->materialParts[3] & 0x38, 0x10u);
}

TEST_F(HumanMesh, SubstituteShaderTablesPreferTheirFamilyAndKeepTheOwnShaderWithoutOne) {
    const uint64_t c = Effect("c_b1dzt");
    const uint64_t cLow = Effect("c_o1dz[low]");
    const uint64_t aLow = Effect("a_o1dz[low]");
    ASSERT_NE(MakeObjects({{"a", "s_b1dzt"}, {"b", "x_other"}}), nullptr);
    const uint64_t own0 = mesh->BaseShaders()[0], own1 = mesh->BaseShaders()[1];
    EXPECT_EQ(mesh->shadersC[0], c);
    EXPECT_EQ(mesh->shadersA[0], c);  // no "a_" form: the "c_" one
    EXPECT_EQ(mesh->shadersCLow[0], cLow);
    EXPECT_EQ(mesh->shadersALow[0], aLow);
    EXPECT_EQ(mesh->shadersC[1], own1);
    EXPECT_EQ(mesh->shadersCLow[1], own1);
    EXPECT_NE(own0, c);
}

// Installed as the pass body: what the wrapper handed it.
uint64_t g_seenShader = 0;
uint64_t g_seenMask = 0;
void CaptureBody(CHumanMesh* mesh, const float (*)[12]) {
    g_seenShader = mesh->model->effect_handles[0];
    g_seenMask = g_HumanPartMask;
}

TEST_F(HumanMesh, TheWrapperInstallsTheTableOfTheLevelAndKindAndRestoresTheBase) {
    const uint64_t c = Effect("c_b1dzt");
    const uint64_t a = Effect("a_b1dzt");
    const uint64_t cLow = Effect("c_o1dz[low]");
    ASSERT_NE(MakeObjects({{"a", "s_b1dzt"}}), nullptr);
    const uint64_t base = mesh->BaseShaders()[0];
    g_HumanPassBody = &CaptureBody;
    struct Case {
        int32_t level;
        int32_t kind;
        bool alt;
        uint64_t shader;
        uint64_t lod;
    };
    const Case kCases[] = {
        {3, 4, false, cLow, 2}, {3, 1, false, c, 2}, {4, 1, false, cLow, 4}, {2, 4, false, c, 2},
        {2, 1, true, a, 1},     {3, 1, true, c, 2},  {0, 4, true, a, 1},     {6, 1, false, cLow, 0},
    };
    for (const Case& k : kCases) {
        g_HumanLodLevel = k.level;
        g_HumanPartMask = 0x80 | 7;
        g_HumanAltShaders = k.alt;
        HumanDrawObject object{k.kind, mesh};
        HumanDrawWithLod(&object, nullptr);
        EXPECT_EQ(g_seenShader, k.shader) << k.level << " " << k.kind;
        EXPECT_EQ(g_seenMask, 0x80 | k.lod) << k.level << " " << k.kind;
        EXPECT_EQ(mesh->model->effect_handles[0], base);
    }
}

TEST(HumanLod, SwitchesAtTheDistancesAndBySize) {
    // Perspective with x' = x and w = -z: the size of a half unit at distance d is 0.5 / d.
    const float P[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -1}, {0, 0, 0, 0}};
    struct Case {
        int32_t level;
        float distance;
        bool nearFlag;
        int32_t camera;
        int32_t want;
    };
    constexpr Case kCases[] = {
        {0, 0.3f, false, 0, 0},   {0, 0.56f, false, 0, 1}, {5, 39.97f, false, 0, 5}, {5, 39.94f, false, 0, 4},
        {0, 40.06f, false, 0, 5}, {3, 0.44f, false, 0, 0}, {3, 0.46f, false, 0, 1},  {1, 5.0f, false, 0, 2},
        {2, 5.0f, false, 0, 2},   {0, 1.0f, false, 5, 0},  {0, 0.1f, false, 17, 1},  {1, 1.2f, true, 0, 0},
        {4, 40.04f, false, 0, 4}, {4, 40.06f, false, 0, 5}, {1, 12.6f, false, 0, 4}, {3, 10.0f, false, 0, 3},
    };
    for (const Case& c : kCases) {
        g_HumanCameraKind = c.camera;
        EXPECT_EQ(HumanMeshLodLevel(c.level, -c.distance, P, c.nearFlag), c.want)
            << c.level << " at " << c.distance << " camera " << c.camera;
    }
    g_HumanCameraKind = 0;
}

TEST_F(HumanMesh, LevelOfDetailChoosesWhichObjectsThePassDraws) {
    ASSERT_NE(MakeObjects({{"[l]near", "s_b1d"}, {"[s]mid", "s_b1d"}, {"[ss]far", "s_b1d"}}), nullptr);
    const float P[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -1}, {0, 0, 0, 0}};
    g_HumanPassBody = &HumanPassObjectsOpaque;
    HumanDrawObject object{1, mesh};
    struct Case {
        float distance;
        int32_t level;
        std::vector<uint32_t> drawn;
    };
    const Case kCases[] = {{0.3f, 0, {0}}, {3.0f, 1, {0}}, {5.0f, 2, {0}}, {10.0f, 3, {1}}, {20.0f, 4, {2}}, {50.0f, 5, {2}}};
    int32_t level = 0;
    for (const Case& c : kCases) {
        level = HumanMeshLodLevel(level, -c.distance, P, false);
        EXPECT_EQ(level, c.level) << c.distance;
        g_HumanLodLevel = level;
        vqd::gs_clear_mesh_draws();
        HumanDrawWithLod(&object, nullptr);
        EXPECT_EQ(Drawn(), c.drawn) << c.distance;
    }
}

TEST_F(HumanMesh, ASetPartBitHidesTheObjectsCarryingItsPrefix) {
    ASSERT_NE(MakeObjects({{"body", "s_b1d"}, {"gl_glasses", "s_b1d"}, {"shoes_left", "s_b1d"}}), nullptr);
    g_HumanPartMask = 0x1;
    HumanPassObjectsOpaque(mesh, nullptr);
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{0, 1, 2}));
    vqd::gs_clear_mesh_draws();
    g_HumanPartMask = 0x1 | Bit(7);
    HumanPassObjectsOpaque(mesh, nullptr);
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{0, 2}));
    uint32_t out[4];
    HumanDrawObject object{1, mesh};
    // Without hidden bits every prefixed part is left out; a hidden bit stops requiring its part bit.
    EXPECT_EQ(HumanMeshCollectObjects(&object, out, 4, 0, 0), 1u);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(HumanMeshCollectObjects(&object, out, 4, Bit(8), 0), 2u);
    EXPECT_EQ(out[1], 2u);
    EXPECT_EQ(HumanMeshCollectObjects(&object, out, 2, Bit(7) | Bit(8), 0), 2u);  // the capacity
    EXPECT_EQ(HumanMeshCollectObjects(&object, out, 4, Bit(7) | Bit(8), 0), 3u);
    HumanDrawObject none{1, nullptr};
    EXPECT_EQ(HumanMeshCollectObjects(&none, out, 4, 0, 0), 0u);
}

TEST_F(HumanMesh, TheDepthOnlyPassNeverDrawsNsPartsAndKeepsThePartMask) {
    ASSERT_NE(MakeObjects({{"body", "s_o1d"}, {"ns_hair", "s_o1d"}, {"coat", "s_b1d"}}), nullptr);
    const uint64_t hideAll = 1 | Bit(10);  // no object has bit 10
    for (uint64_t m : {uint64_t(1), uint64_t(1) | Bit(9), uint64_t(2), hideAll}) {
        g_HumanPartMask = m;
        vqd::gs_clear_mesh_draws();
        HumanPassDepthOnly(mesh, nullptr);
        const std::vector<uint32_t> want = m == hideAll ? std::vector<uint32_t>{} : std::vector<uint32_t>{0, 2};
        EXPECT_EQ(Drawn(), want) << m;
        EXPECT_EQ(g_HumanPartMask, m);
    }
    g_HumanPartMask = 1;
    vqd::gs_clear_mesh_draws();
    HumanPassDepthOnly(mesh, nullptr);
    const vqd::gs_render_state_block& s = vqd::gs_render_state();
    EXPECT_EQ(s.draws[0].depth_control & 0x0F, 0);  // group 0x11
    EXPECT_EQ(s.draws[1].depth_control & 0x0F, 1);  // group 0x22
    EXPECT_EQ(s.draws[0].material, nullptr);        // no material is applied
}

TEST_F(HumanMesh, TheDamageOverlayAtLevel9DrawsNothingAndItsFlagsAreRestored) {
    ASSERT_NE(MakeObjects({{"body", "s_o1d"}}), nullptr);
    g_HumanPartMask = 1;
    HumanPassOpaqueWithDamage(mesh, nullptr);
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{0}));
    EXPECT_EQ(g_HumanDamageLevel, kHumanNoDamage);
    // A level without a damage table (no face texture) is consumed too.
    g_HumanDamageLevel = 4;
    vqd::gs_clear_mesh_draws();
    HumanPassOpaqueWithDamage(mesh, nullptr);
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{0}));
    EXPECT_EQ(g_HumanDamageLevel, kHumanNoDamage);
    EXPECT_EQ(g_HumanDrawFlags, kHumanDrawAlphaTest);
}

TEST_F(HumanMesh, TheDepthOverrideReplacesEveryDepthStep) {
    ASSERT_NE(MakeObjects({{"a", "s_b1d"}, {"b", "s_m1d"}, {"c", "s_a1d"}, {"d", "s_o1d"}}), nullptr);
    g_HumanPartMask = 1;
    g_HumanDepthOverride = 2;
    HumanPassOpaqueThenBlended(mesh, nullptr);
    HumanPassDepthOnly(mesh, nullptr);
    const vqd::gs_render_state_block& s = vqd::gs_render_state();
    ASSERT_GE(s.draw_count, 4u);
    for (uint32_t i = 0; i < s.draw_count; ++i) EXPECT_EQ(s.draws[i].depth_control & 0x0F, 2) << i;
    g_HumanDepthOverride = kHumanNoDepthOverride;
    vqd::gs_clear_mesh_draws();
    HumanPassOpaqueThenBlended(mesh, nullptr);
    // The opaque group at depth 1, then the objects: class b at 1, class m at 3, class a at 2.
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{3, 0, 1, 2}));
    const uint8_t want[4] = {1, 1, 3, 2};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(s.draws[i].depth_control & 0x0F, want[i]) << i;
}

TEST_F(HumanMesh, ShadowBodiesTurnTheStencilAndAlphaTestOffAndBackOn) {
    ModelBuilder b;
    b.Object("a", {uint16_t(b.Material("s_o1d"))});
    b.Object("b", {uint16_t(b.Material("s_b1d"))});
    mesh = Make<CHumanMesh>(b.spec);
    ASSERT_NE(mesh, nullptr);
    g_MeshShadowSelectors.receiverSkinned[0] = 0x00050000;
    g_MeshShadowSelectors.receiverBase[0] = 0x00000003;
    g_HumanPartMask = 1;
    vqd::gs_render_state().depth_control = 0xF0;
    HumanPassShadowShaderBlend4(mesh, nullptr);
    const vqd::gs_render_state_block& s = vqd::gs_render_state();
    ASSERT_EQ(Drawn(), (std::vector<uint32_t>{1, 0}));  // the object (class b), then the opaque group
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(s.draws[i].depth_control & 0xF0, 0) << i;
        EXPECT_EQ(s.draws[i].blend_mode, 4) << i;
        EXPECT_EQ(s.draws[i].selector[0], 3u);
        EXPECT_EQ(s.draws[i].selector[1], 5u);
        EXPECT_EQ(s.draws[i].shadow_mode, 0);
    }
    EXPECT_EQ(s.depth_control & 0xF0, 0xF0);
    EXPECT_EQ(g_HumanDrawFlags, kHumanDrawAlphaTest);
    g_MeshShadowSelectors = MeshShadowSelectors{};
}

TEST_F(HumanMesh, HumanDrawUsesPartMasksAndTheDepthOverride) {
    ModelBuilder b;
    b.Material("s_b1d", 2);
    b.Material("s_b1d");
    b.Object("gl_a", {0});
    b.Object("b", {1, 2});
    mesh = Make<CHumanMesh>(b.spec);
    ASSERT_NE(mesh, nullptr);
    g_HumanPartMask = 1;
    mesh->Draw(0x2, 5, 0, matrices, 0, 2);
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{0, 1, 2}));
    vqd::gs_clear_mesh_draws();
    g_HumanPartMask = 1 | Bit(7);  // hides the section of gl_a, not its material (which b shares)
    g_HumanDepthOverride = 6;
    mesh->Draw(0x2, 5, 0, matrices, 0, 2);
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(vqd::gs_render_state().draws[0].depth_control & 0x0F, 6);
    vqd::gs_clear_mesh_draws();
    mesh->Draw(0x1, 5, 0, matrices, 0, 2);  // not a pass of the mesh
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(HumanMesh, AlphaTestReferenceFollowsTheFlagAndTheColourAlpha) {
    ASSERT_NE(MakeObjects({{"a", "s_b1d"}}), nullptr);
    vqd::cgs_model_part* m = &mesh->model->parts[0];
    m->alpha_ref = 100;
    vqd::gs_render_state_block& s = vqd::gs_render_state();
    struct Case {
        int32_t flags;
        float alpha;
        uint32_t want;
    };
    constexpr Case kCases[] = {{1, 1.0f, 100}, {1, 0.5f, 50}, {1, 0.333f, 33}, {0, 1.0f, 0}, {0, 0.5f, 0}};
    // The drawing thread's render context takes the same reference for the next draws.
    vqd::render_context* context = &vqd::g_render_contexts[1];
    vqd::render_context* previous = vqd::gs_current_render_context();
    vqd::gs_set_current_render_context(context);
    for (const Case& c : kCases) {
        g_HumanDrawFlags = c.flags;
        s.colour[3] = c.alpha;
        for (int hook = 0; hook < 3; ++hook) {
            s.alpha_ref = 7;
            context->draw_params[1] = 2;  // the alpha test on
            context->draw_params[2] = 7;
            if (hook == 0) mesh->OnMaterialBegin(m);
            if (hook == 1) mesh->OnMaterialSet(m);
            if (hook == 2) mesh->OnMaterialTexture(m);
            EXPECT_EQ(s.alpha_ref, c.want) << c.flags << " " << c.alpha << " hook " << hook;
            EXPECT_EQ(context->draw_params[2], c.want) << c.flags << " " << c.alpha << " hook " << hook;
            EXPECT_EQ(context->draw_params[1] & 2, c.want != 0 ? 2u : 0u) << c.flags << " hook " << hook;
        }
    }
    vqd::gs_set_current_render_context(previous);
    m->alpha_ref = 0;
}

// A model with a face texture (so the damage overlay has its tables): material 0 on texture 1, material 1
// with no texture; one object each.
zelk_test::gmd_spec TexturedFace() {
    ModelBuilder b;
    b.spec.textures = {"c_model_face_di", "c_model_body"};
    b.Object("a", {uint16_t(b.Material("s_o1d"))});
    b.Object("b", {uint16_t(b.Material("s_o1d"))});
    b.spec.materials[0].texture_slots = 1;
    b.spec.materials[0].textures[0] = 1;
    return b.spec;
}

// The damage overlay draws in the override form, which picks the sampler state of each material's texture
// (the first texture's for a material without one).
TEST_F(HumanMesh, TheDamageOverlayPicksTheSamplerStateOfEachMaterialsTexture) {
    // The first damage level's texture and the blank one, as the common human textures register them.
    const std::string dds = zelk_test::small_dds(1);
    const int32_t faceId = HumanCreateTexture(dds.data(), uint32_t(dds.size()), "c_cm_damageA01");
    const int32_t bodyId = HumanCreateTexture(dds.data(), uint32_t(dds.size()), "dummy_zero");
    ASSERT_GE(faceId, 0);
    ASSERT_GE(bodyId, 0);
    mesh = Make<CHumanMesh>(TexturedFace());
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->damageTextures[0], nullptr);
    EXPECT_EQ(mesh->damageTextures[0][0], uint32_t(faceId) + 1);  // the face: the level's texture
    EXPECT_EQ(mesh->damageTextures[0][1], uint32_t(bodyId) + 1);  // the body: the blank one
    vqd::gs_set_texture_sampler_word(faceId, 0x0101);
    vqd::gs_set_texture_sampler_word(bodyId, 0x0202);
    g_HumanPartMask = 1;
    g_HumanDamageLevel = 0;
    g_HumanPassBody = HumanPassOpaqueWithDamage;
    const HumanDrawObject object{0, mesh};
    HumanDrawWithLod(&object, nullptr);
    const vqd::gs_render_state_block& s = vqd::gs_render_state();
    ASSERT_EQ(Drawn(), (std::vector<uint32_t>{0, 1, 0, 1}));  // the opaque group, then the overlay
    EXPECT_EQ(s.draws[2].sampler_word, 0x0202);  // material 0: its own texture
    EXPECT_EQ(s.draws[3].sampler_word, 0x0101);  // material 1: no texture, the first one's
    EXPECT_EQ(s.sampler_texture, faceId);
    EXPECT_NE(s.changed & vqd::kGsChangedSampler, 0u);
    vqd::gs_set_texture_sampler_word(faceId, vqd::kTextureSamplerWordDefault);
    vqd::gs_set_texture_sampler_word(bodyId, vqd::kTextureSamplerWordDefault);
    delete mesh;
    mesh = nullptr;
    vqd::gs_release_texture(faceId);
    vqd::gs_release_texture(bodyId);
}

// The end hook puts back the sampler state of the model's first texture, whatever the material's own
// texture; the same state again is not flagged as a change.
TEST_F(HumanMesh, TheEndHookSelectsTheFirstTexturesSamplerStateOnlyWhenItChanges) {
    mesh = Make<CHumanMesh>(TexturedFace());
    ASSERT_NE(mesh, nullptr);
    vqd::cgs_model* model = mesh->model;
    ASSERT_GE(model->texture_count, 2u);
    const int32_t first = int32_t(model->texture_handles[0]) - 1;
    vqd::gs_render_state_block& s = vqd::gs_render_state();
    s.sampler_texture = -7;  // some other texture's state is in force
    // Through a section callback of the mesh's one-object draw, as the stage and cloth code use them.
    mesh->DrawPart(MeshSectionDrawTexture, 0xFFFF, 0, 0, matrices, 0);
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{0}));
    EXPECT_EQ(s.sampler_texture, first);
    EXPECT_EQ(s.draws[0].sampler_word, vqd::gs_texture_sampler_word(first));
    EXPECT_NE(s.changed & vqd::kGsChangedSampler, 0u);
    s.changed = 0;
    mesh->OnMaterialEnd(&model->parts[0]);
    EXPECT_EQ(s.changed & vqd::kGsChangedSampler, 0u);
}

// An alpha-tested section applies its material's textures with the sampler state of its texture.
TEST_F(HumanMesh, TheAlphaTestedSectionTakesTheSamplerStateOfItsTexture) {
    mesh = Make<CHumanMesh>(TexturedFace());
    ASSERT_NE(mesh, nullptr);
    ASSERT_GE(mesh->model->texture_count, 2u);
    constexpr int32_t kBodyId = 30;
    const uint32_t own = mesh->model->texture_handles[1];
    mesh->model->texture_handles[1] = kBodyId + 1;
    vqd::gs_set_texture_sampler_word(kBodyId, 0x0303);
    mesh->DrawPart(HumanSectionAlphaTested, 0xFFFF, 0, 0, matrices, 0);
    const vqd::gs_render_state_block& s = vqd::gs_render_state();
    ASSERT_EQ(Drawn(), (std::vector<uint32_t>{0}));
    EXPECT_EQ(s.draws[0].sampler_word, 0x0303);
    EXPECT_EQ(s.sampler_texture, kBodyId);
    vqd::gs_set_texture_sampler_word(kBodyId, vqd::kTextureSamplerWordDefault);
    mesh->model->texture_handles[1] = own;
}

// The bodies take every section's matrices from the 3x4 palette of the draw, 48-byte register rows per bone
// as the skinning job writes them: a skinned section loads the rows its bone list names, a rigid one takes
// its node's rows as the world matrix; without a palette, the thread's default one (its node scratch read
// as 3x4 rows). The whole-mesh groups and the per-object bodies do the same.
TEST_F(HumanMesh, TheBodiesSetEachSectionsMatricesFromThe3x4Palette) {
    ModelBuilder b;
    b.spec.nodes.resize(3);
    b.spec.nodes[0].first_child = 1;
    b.spec.nodes[1].next_sibling = 2;
    b.spec.bones = 3;
    b.spec.palettes = {2, 2, 0, 0};  // the list at offset 0: bones 2 and 0
    b.Material("s_o1d", 2);
    b.spec.mesh_list[0].palette = 1;
    b.spec.mesh_list[0].palette_offset = 0;
    b.spec.mesh_list[1].node = 1;
    b.Object("body", {0, 1});
    mesh = Make<CHumanMesh>(b.spec);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->model->bone_count, 3u);
    zelk_test::recording_context rc;
    vqd::render_context* c = rc.context();
    float given[3][12];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 12; ++k) given[i][k] = float(100 * (i + 1) + k);
    auto* scratch = reinterpret_cast<float(*)[12]>(vqd::gs_node_scratch());
    ASSERT_NE(scratch, nullptr);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 12; ++k) scratch[i][k] = float(-(100 * (i + 1) + k));
    g_HumanPartMask = 1;
    struct Case {
        const char* what;
        HumanPassBody body;
        const float (*palette)[12];
        const float (*want)[12];
    };
    const Case cases[] = {
        {"whole-mesh group", HumanPassDepthOnly, given, given},
        {"per-object body", HumanPassObjectsOpaque, given, given},
        {"default palette", HumanPassObjectsOpaque, nullptr, scratch},
    };
    for (const Case& k : cases) {
        vqd::gs_clear_mesh_draws();
        std::memset(c->palette_rows, 0, sizeof c->palette_rows);
        k.body(mesh, k.palette);
        EXPECT_EQ(Drawn(), (std::vector<uint32_t>{0, 1})) << k.what;
        // The skinned section's rows: bone 2, then bone 0.
        for (int r = 0; r < 3; ++r)
            for (int e = 0; e < 4; ++e) {
                EXPECT_EQ(c->palette_rows[r][e], k.want[2][4 * r + e]) << k.what;
                EXPECT_EQ(c->palette_rows[3 + r][e], k.want[0][4 * r + e]) << k.what;
            }
        // The rigid section's world matrix (noted in row layout): node 1's rows, transposed.
        const float* world = vqd::gs_thread_draw_record().last_world;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_EQ(world[4 * i + j], k.want[1][4 * j + i]) << k.what << " " << i << j;
        EXPECT_EQ(world[15], 1.0f) << k.what;
    }
    // A section naming a bone the palette lacks is not drawn: a part of fewer bones than its sections use.
    vqd::gs_clear_mesh_draws();
    mesh->model->bone_count = 2;
    HumanPassObjectsOpaque(mesh, given);
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{1}));
    mesh->model->bone_count = 3;
}

}  // namespace human_mesh_test
}  // namespace
