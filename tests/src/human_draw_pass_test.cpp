#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gs/gs_render.h"
#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/render_context.h"
#include "engine/gs/shadow_fit.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/transform_state.h"
#include "src/cloth_human.h"
#include "src/cloth_mesh/cloth_mesh.h"
#include "src/cloth_obj_mesh.h"
#include "engine/model/material_state.h"
#include "src/fighter/name_key.h"
#include "src/file/file_human_mesh.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/human_draw_pass.h"
#include "src/human_draw_registry.h"
#include "src/human_info.h"
#include "src/mesh_human.h"
#include "src/render_target/render_target.h"
#include "src/scene/shadow_map.h"
#include "engine/gs/cgs_device_context.h"
#include "platform/gpu/device.h"
#include "tests/engine/gs/render_fixture.h"
#include "tests/src/mesh_fixture.h"
#include "tests/support/cloth_mesh_writer.h"
#include "tests/support/human_data_writer.h"
#include "tests/support/recording_context.h"
#if __has_include("src/human_render.h")
#include "src/human_render.h"
#include "src/scene/scene_pass.h"
#endif

namespace {
namespace human_draw_pass_test {

using mesh_fixture::ModelBuilder;

// c_am_man has a body part (c_bt_man: an opaque and a blended object), a face part (c_fm_man: opaque) and
// one numbered part (b0_c_fm_man: blended).
const std::vector<std::string> kNames = {"c_am_man", "c_fm_man", "c_bt_man", "b0_c_fm_man", "c_em_default"};

// The skeleton's bones: most caster rows by their own name, row 9 by its fallback, row 10 by neither.
const std::vector<std::string> kBones = {"kosi_n",   "mune_n",   "face",     "ude2_l_n", "ude2_r_n", "ude1_l_n",
                                         "ude1_r_n", "asi1_l_n", "asi1_r_n", "asi2_l2_n"};

// A cloth object that notes the draw operations it is asked for.
std::vector<int32_t> g_clothOps;
class NotingCloth : public CClothObjChara {
public:
    NotingCloth() : CClothObjChara(ClothSimParam{}) {}
    void Draw(int32_t operation) override { g_clothOps.push_back(operation); }
};

class HumanDrawPass : public mesh_fixture::MeshGraphics {
protected:
    void SetUp() override {
        MeshGraphics::SetUp();
        if (HasFatalFailure()) return;
        skeleton_ = Make<CMesh>(zelk_test::gmd_skeleton("c_skeleton", kBones));
        ASSERT_NE(skeleton_, nullptr);
        names_ = zelk_test::write_name_key_list(kNames, true);
        SwapNameKeyList(names_.data(), uint32_t(names_.size()));
        g_HumanNameList.buffer = names_.data();
        g_HumanNameList.size = uint32_t(names_.size());
        const std::string colours =
            zelk_test::write_colour_list({{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {0, 1, 0}}, true);
        void* block = std::malloc(colours.size());
        std::memcpy(block, colours.data(), colours.size());
        ASSERT_TRUE(CreateColorList(block, uint32_t(colours.size())));
        BuildElementLists();
        zelk_test::HumanInfoRecord man;
        man.name_index = 0;
        man.value2 = 1;
        man.value4 = 2;
        zelk_test::HumanInfoRecord def;
        def.name_index = 4;
        def.value2 = 0xFFFF;
        def.value4 = 0xFFFF;
        info_ = zelk_test::write_human_info({man, def}, kNames, true);
        ASSERT_NE(ParseHumanInfoFile(info_.data(), uint32_t(info_.size())), nullptr);
        HumanDrawRegistry::Create();
        g_clothOps.clear();
        g_HumanDrawPassServices = HumanDrawPassDefaultServices();
    }
    void TearDown() override {
        draw_.reset();
        HumanDrawRegistry::Destroy();
        ReleaseHumanInfoFile(info_.data());
        ReleaseAllHumanLists();
        ReleaseElementLists();
        g_HumanNameList = {};
        HumanCachesCollect();
        delete skeleton_;
        g_HumanPassBody = nullptr;
        g_HumanPartMask = 0;
        g_HumanLodLevel = 1;
        g_HumanDamageLevel = kHumanNoDamage;
        MeshGraphics::TearDown();
    }
    // A part mesh on the skeleton's bones: objects (node name, shader) each with one section.
    CHumanMesh* PartMesh(const std::string& name, const std::vector<std::pair<std::string, std::string>>& objects) {
        ModelBuilder b;
        b.spec.name = name;
        const auto t = textures_.find(name);
        if (t != textures_.end()) b.spec.textures = t->second;
        b.spec.nodes[0].name = "kosi_n";
        for (const auto& [node, shader] : objects) b.Object(node, {uint16_t(b.Material(shader))});
        b.spec.bones = uint32_t(b.spec.nodes.size());
        CHumanMesh* mesh = Make<CHumanMesh>(b.spec);
        if (mesh != nullptr) meshNames_[mesh->model] = name;
        return mesh;
    }
    // The person c_am_man, loaded with test-made part meshes and the skeleton.
    CHumanDraw* Person() {
        draw_ = std::make_unique<CHumanDraw>("c_am_man", 2, 0, 1, 0, nullptr, 0);
        CHumanDraw* d = draw_.get();
        d->m_loadMode = 2;
        CHumanDraw::UpdateDrawObjects(d);
        const std::map<std::string, std::vector<std::pair<std::string, std::string>>> parts = {
            {"c_bt_man", {{"body", "s_o1d"}, {"coat", "s_b1d"}}},
            {"c_fm_man", {{"head", "s_o1d"}}},
            {"b0_c_fm_man", {{"scarf", "s_b1d"}}},
        };
        for (human_draw::CDrawObject* o = d->m_first; o != nullptr; o = o->next) {
            char text[31] = {};
            std::memcpy(text, o->nameKey + 2, 30);
            const auto it = parts.find(text);
            EXPECT_NE(it, parts.end()) << text;
            if (it == parts.end() || o->model == nullptr || o->model->loader == nullptr) continue;
            o->model->loader->mesh = PartMesh(text, it->second);
        }
        d->SetSkeleton(skeleton_);
        EXPECT_EQ(CHumanDraw::UpdateLoadState(d), CHumanDraw::kReady);
        EXPECT_EQ(d->m_objectCount, 3u);
        // As the frame's preparation does before any pass: the parts' skinning palettes in the rest pose.
        static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        d->Skin(nullptr, 0, kIdentity, 1, nullptr);
        return d;
    }
    // The part sections drawn since the log was cleared, as "part:section".
    std::vector<std::string> Drawn() const {
        std::vector<std::string> out;
        const vqd::gs_render_state_block& s = vqd::gs_render_state();
        for (uint32_t i = 0; i < s.draw_count && i < vqd::kGsMeshDrawLog; ++i) {
            const auto it = meshNames_.find(s.draws[i].model);
            out.push_back((it != meshNames_.end() ? it->second : "?") + ":" + std::to_string(s.draws[i].section));
        }
        return out;
    }

    CMesh* skeleton_ = nullptr;
    std::string names_;
    std::string info_;
    std::unique_ptr<CHumanDraw> draw_;
    std::map<const vqd::cgs_model*, std::string> meshNames_;
    std::map<std::string, std::vector<std::string>> textures_;  // texture names of a part's model
};

using Strings = std::vector<std::string>;

// A part's mesh loader that has not finished.
class BusyMeshLoader : public CFileHumanMeshInterface {
public:
    bool IsLoaded() const override { return false; }
};

// A part container is usable by a draw only once it has loaded: not before (with or without a mesh), not
// while its loader is busy; a loaded part without a mesh at once; a loaded mesh is attached: the first one
// with bones becomes the draw's base, and a mesh whose nodes differ from the base's gets a node remap.
TEST_F(HumanDrawPass, APartContainerIsAttachedToADrawOnlyOnceLoaded) {
    CHumanDraw d("c_am_man", 2, 0, 1, 0, nullptr, 0);
    ASSERT_EQ(d.m_skeleton, nullptr);
    auto container = [](const char* name, int32_t state, CFileHumanMeshInterface* loader) {
        uint8_t key[32];
        MakeNameKey(key, name);
        auto* c = new human_draw::CHumanMeshContainer(key, 0, "");
        c->state = state;
        c->loader = loader;
        c->mesh = loader != nullptr ? loader->mesh : nullptr;
        return c;
    };
    auto withMesh = [](CHumanMesh* mesh) {
        auto* l = new CFileHumanMeshInterface();
        l->mesh = mesh;
        return l;
    };
    human_draw::CHumanMeshContainer* loading = container("c_part_a", 1, nullptr);
    human_draw::CHumanMeshContainer* unloaded = container("c_part_b", 1, withMesh(PartMesh("c_part_b", {{"arm", "s_o1d"}})));
    human_draw::CHumanMeshContainer* busy = container("c_part_c", 3, new BusyMeshLoader());
    human_draw::CHumanMeshContainer* empty = container("c_part_d", 3, new CFileHumanMeshInterface());
    human_draw::CHumanMeshContainer* body = container("c_bt_man", 3, withMesh(PartMesh("c_bt_man", {{"body", "s_o1d"}})));
    human_draw::CHumanMeshContainer* face = container("c_fm_man", 3, withMesh(PartMesh("c_fm_man", {{"head", "s_o1d"}})));
    EXPECT_FALSE(loading->AttachToDraw(&d));
    EXPECT_FALSE(unloaded->AttachToDraw(&d));
    EXPECT_FALSE(busy->AttachToDraw(&d));
    EXPECT_TRUE(empty->AttachToDraw(&d));
    EXPECT_EQ(d.m_skeleton, nullptr);
    EXPECT_TRUE(body->AttachToDraw(&d));
    EXPECT_EQ(d.m_skeleton, body->mesh);
    EXPECT_EQ(body->nodeRemap, nullptr);  // the base itself
    EXPECT_TRUE(face->AttachToDraw(&d));
    EXPECT_EQ(d.m_skeleton, body->mesh);  // the first stays the base
    ASSERT_NE(face->nodeRemap, nullptr);
    EXPECT_EQ(face->nodeRemap[0], 0);    // kosi_n is the base's node 0
    EXPECT_EQ(face->nodeRemap[1], 255);  // the base has no "head"
    d.SetSkeleton(nullptr);
    for (human_draw::CHumanMeshContainer* c : {loading, unloaded, busy, empty, body, face}) HumanMeshContainerRelease(c);
}

TEST_F(HumanDrawPass, EachPassDrawsItsMaterialsAndClothOperationsByOpacityAndFlags) {
    CHumanDraw* d = Person();
    ASSERT_NE(d, nullptr);
    CClothHuman* set = d->GetCloth();
    ASSERT_NE(set, nullptr);
    ASSERT_TRUE(set->Add(new NotingCloth()));

    enum Pass { kOpaque, kSort, kShadow, kOverlay, kOpaqueLum, kSortLum };
    struct Case {
        const char* what;
        Pass pass;
        float x;
        uint32_t flags;
        Strings drawn;
        std::vector<int32_t> cloth;
    };
    // Parts in list order: the face part, then the body, then the numbered part.
    const Strings opaque = {"c_fm_man:0", "c_bt_man:0"};
    const Strings translucent = {"c_bt_man:1", "b0_c_fm_man:0"};
    const Strings allParts = {"c_fm_man:0", "c_bt_man:0", "c_bt_man:1", "b0_c_fm_man:0"};
    Strings fades = allParts;
    fades.insert(fades.end(), allParts.begin(), allParts.end());
    const Case kCases[] = {
        {"opaque at full opacity", kOpaque, 1.0f, 0, opaque, {1}},
        {"opaque while fading", kOpaque, 0.5f, 0, {}, {}},
        {"opaque with the overlay flag", kOpaque, 1.0f, 0x800, {"c_fm_man:0", "c_bt_man:0", "c_bt_man:1", "b0_c_fm_man:0"}, {1, 3}},
        {"sorted at full opacity", kSort, 1.0f, 0, translucent, {3}},
        {"sorted while fading", kSort, 0.5f, 0, fades, {7, 8, 3}},
        {"sorted nearly invisible", kSort, 0.005f, 0, {}, {}},
        {"sorted with the overlay flag", kSort, 1.0f, 0x800, {}, {}},
        {"shadow map", kShadow, 1.0f, 0, allParts, {6}},
        {"shadow map of a hidden person", kShadow, 1.0f, CHumanDraw::kFlagHidden, {}, {}},
        {"shadow map while fading", kShadow, 0.5f, 0, {}, {}},
        {"opaque of a hidden person", kOpaque, 1.0f, CHumanDraw::kFlagHidden, opaque, {1}},
        {"opaque luminance", kOpaqueLum, 1.0f, 0, opaque, {4}},
        {"sorted luminance", kSortLum, 1.0f, 0, {"c_bt_man:1", "b0_c_fm_man:0"}, {5}},
        {"luminance while fading", kOpaqueLum, 0.5f, 0, {}, {}},
        {"overlay", kOverlay, 1.0f, 0, {"c_fm_man:0", "c_bt_man:1", "c_bt_man:0", "b0_c_fm_man:0"}, {2}},
    };
    const uint32_t base = d->m_flags;
    for (const Case& c : kCases) {
        d->m_flags = base | c.flags;
        vqd::gs_clear_mesh_draws();
        g_clothOps.clear();
        switch (c.pass) {
            case kOpaque: d->DrawOpaque(c.x); break;
            case kSort: d->DrawSort(c.x); break;
            case kShadow: d->DrawShadowMap(c.x); break;
            case kOverlay: d->DrawOverlay(); break;
            case kOpaqueLum: d->DrawOpaqueLuminanceMap(c.x); break;
            case kSortLum: d->DrawSortLuminanceMap(c.x); break;
        }
        EXPECT_EQ(Drawn(), c.drawn) << c.what;
        EXPECT_EQ(g_clothOps, c.cloth) << c.what;
        EXPECT_EQ(vqd::gs_render_state().colour[3], 1.0f) << c.what;
    }
}

TEST_F(HumanDrawPass, TheShadowMapPassDrawsDepthAtTheCoarsestLevelAndTheOpaquePassConsumesTheVariation) {
    CHumanDraw* d = Person();
    d->m_detailLevel = 1;
    d->DrawShadowMap(1.0f);
    EXPECT_EQ(g_HumanPassBody, HumanMeshRoutineBody(kHumanMeshDrawShadowMap));
    EXPECT_EQ(g_HumanLodLevel, 4);
    // The depth body hides nothing of these parts but applies no material.
    EXPECT_EQ(vqd::gs_render_state().draws[0].material, nullptr);

    // The variation is the opaque pass's damage overlay: set for the draw, back to none after it.
    d->m_useVariation = 1;
    d->m_textureVariation = 4;
    d->DrawOpaque(1.0f);
    EXPECT_EQ(g_HumanDamageLevel, kHumanNoDamage);
    EXPECT_EQ(g_HumanLodLevel, 1);
}

TEST_F(HumanDrawPass, EveryPartOfThePersonDrawsTheTextureVariation) {
    // Both opaque parts have a face texture, so both have damage tables.
    textures_["c_fm_man"] = {"c_fm_man_di"};
    textures_["c_bt_man"] = {"c_bt_man_face_di"};
    CHumanDraw* d = Person();
    d->m_useVariation = 1;
    d->m_textureVariation = 2;
    vqd::gs_clear_mesh_draws();
    d->DrawOpaque(1.0f);
    EXPECT_EQ(Drawn(), (Strings{"c_fm_man:0", "c_fm_man:0", "c_bt_man:0", "c_bt_man:0"}));
    EXPECT_EQ(g_HumanDamageLevel, kHumanNoDamage);
    // Without the variation flag the overlay is not drawn.
    d->m_useVariation = 0;
    vqd::gs_clear_mesh_draws();
    d->DrawOpaque(1.0f);
    EXPECT_EQ(Drawn(), (Strings{"c_fm_man:0", "c_bt_man:0"}));
}

TEST_F(HumanDrawPass, ARenderMaskKeepsTheOptionalGroupsThePersonLacksOut) {
    // The mask needs every bit the person does not show; bits 0-6, 9, 10 and 11 never count.
    EXPECT_EQ(HumanRenderMask(0), ~uint64_t(0xE7F));
    EXPECT_EQ(HumanRenderMask(0x151000), ~uint64_t(0xE7F) & ~uint64_t(0x151000));
    g_HumanBaseMaterialMask = 0x4;
    EXPECT_EQ(HumanRenderMask(0) & 0x4, 0x4u);
    g_HumanBaseMaterialMask = 0;
}

TEST_F(HumanDrawPass, PartsOutsideThePartMaskOrWithoutAPaletteAreSkipped) {
    CHumanDraw* d = Person();
    d->m_partMask = 0x40000000;  // none of the parts carries it
    vqd::gs_clear_mesh_draws();
    d->DrawOpaque(1.0f);
    EXPECT_TRUE(Drawn().empty());
    d->m_partMask = 0x80000000u;
    // Without a skeleton nothing is drawn at all.
    CMesh* skeleton = d->m_skeleton;
    d->m_skeleton = nullptr;
    vqd::gs_clear_mesh_draws();
    d->DrawOpaque(1.0f);
    EXPECT_TRUE(Drawn().empty());
    d->m_skeleton = skeleton;
}

TEST_F(HumanDrawPass, TheMaterialOverrideChangesOnlyFlaggedMaterialsForTheDrawAndRestoresThem) {
    ModelBuilder b;
    b.Object("a", {uint16_t(b.Material("s_o1d", 1, 8))});
    b.Object("b", {uint16_t(b.Material("s_o1d", 1, 0))});
    std::unique_ptr<CHumanMesh> mesh(Make<CHumanMesh>(b.spec));
    ASSERT_NE(mesh, nullptr);
    vqd::cgs_model_part* parts = mesh->model->parts;
    ASSERT_EQ(parts[0].material_flags & 8, 8u);
    parts[0].alpha_ref = 10;
    parts[1].alpha_ref = 20;
    parts[0].values[0] = 3.0f;
    CHumanDraw::ApplyMaterialOverride(mesh.get(), 7.9f, 2.0f);
    EXPECT_EQ(parts[0].values[0], 7.0f);
    EXPECT_EQ(parts[0].alpha_ref, 255u);  // the alpha is clamped to 1
    EXPECT_EQ(parts[1].alpha_ref, 20u);
    CHumanDraw::RestoreMaterialOverride(mesh.get());
    EXPECT_EQ(parts[0].values[0], 3.0f);
    EXPECT_EQ(parts[0].alpha_ref, 10u);
    // A negative value leaves its field alone.
    CHumanDraw::ApplyMaterialOverride(mesh.get(), -1.0f, 0.5f);
    EXPECT_EQ(parts[0].values[0], 3.0f);
    EXPECT_EQ(parts[0].alpha_ref, 128u);
    CHumanDraw::RestoreMaterialOverride(mesh.get());
    EXPECT_EQ(parts[0].alpha_ref, 10u);
}

TEST_F(HumanDrawPass, AHostessDrawsBodiesFirstThenTheRestInListOrder) {
    CHumanDraw* d = Person();
    d->m_flags |= CHumanDraw::kFlagHostess;
    d->m_hostess = 0;
    d->DrawOpaque(1.0f);
    EXPECT_EQ(Drawn(), (Strings{"c_bt_man:0", "c_fm_man:0"}));
    d->m_hostess = CHumanDraw::kNoHostess;
    d->m_flags &= ~CHumanDraw::kFlagHostess;
    vqd::gs_clear_mesh_draws();
    d->DrawOpaque(1.0f);
    EXPECT_EQ(Drawn(), (Strings{"c_fm_man:0", "c_bt_man:0"}));
}

TEST_F(HumanDrawPass, FadedAndAfterImageDrawsUseTwoRoutinesBelowFullOpacityAndRestoreTheirState) {
    CHumanDraw* d = Person();
    d->m_detailLevel = 2;
    struct Case {
        const char* what;
        int32_t kind;  // 0 faded with the variant flag, 1 faded without, 2 with opacity
        float x;
        size_t draws;
        HumanPassBody last;
    };
    // Two routines over all four sections below 1; the event routines draw the opaque group and the
    // blended objects of every part; nothing below 1/128.
    const Case kCases[] = {
        {"faded A", 0, 0.5f, 8, HumanMeshRoutineBody(kHumanMeshDrawEventFadeA)},
        {"faded B", 1, 0.5f, 8, HumanMeshRoutineBody(kHumanMeshDrawEventFadeB)},
        {"full A", 0, 1.0f, 4, HumanMeshRoutineBody(kHumanMeshDrawEventFullA)},
        {"full B", 1, 1.0f, 4, HumanMeshRoutineBody(kHumanMeshDrawEventFullB)},
        {"faded away", 0, 0.005f, 0, nullptr},
        {"after-image fading", 2, 0.5f, 8, HumanMeshRoutineBody(kHumanMeshDrawFadeSecond)},
        {"after-image whole", 2, 1.0f, 2, HumanMeshRoutineBody(kHumanMeshDrawTranslucent)},
    };
    for (const Case& c : kCases) {
        vqd::gs_clear_mesh_draws();
        g_HumanPassBody = nullptr;
        if (c.kind == 2) d->DrawWithOpacity(c.x);
        else d->DrawFaded(c.x, c.kind == 0 ? 1 : 0);
        EXPECT_EQ(Drawn().size(), c.draws) << c.what;
        EXPECT_EQ(g_HumanPassBody, c.last) << c.what;
        EXPECT_EQ(d->m_detailLevel, 2) << c.what;
        EXPECT_EQ(vqd::gs_render_state().colour[3], 1.0f) << c.what;
    }
    // The after-image draws at the coarsest level.
    d->DrawWithOpacity(1.0f);
    EXPECT_EQ(g_HumanLodLevel, 4);
}

TEST_F(HumanDrawPass, TheDepthPassNeedsTheSharedPalette) {
    CHumanDraw* d = Person();
    // On the face's skeleton (two bones) the face's part shares the person's skinning palette.
    CHumanMesh* face = nullptr;
    for (human_draw::CDrawObject* o = d->m_first; o != nullptr; o = o->next)
        if (o->Mesh() != nullptr && o->BoneCount() == 2) face = o->Mesh();
    ASSERT_NE(face, nullptr);
    d->SetSkeleton(face);
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    d->Skin(nullptr, 0, kIdentity, 1, nullptr);
    ASSERT_NE(d->m_palette, nullptr);
    vqd::gs_clear_mesh_draws();
    d->DrawIfVisible();
    EXPECT_FALSE(Drawn().empty());
    EXPECT_EQ(g_HumanLodLevel, 4);
    // The bone matrices alone place nothing: the sphere is moved by the shared palette's first matrix.
    vqd::gs_clear_mesh_draws();
    const float (*shared)[12] = d->m_palette;
    d->m_palette = nullptr;
    d->DrawIfVisible();
    EXPECT_TRUE(Drawn().empty());
    d->m_palette = shared;
    d->SetSkeleton(skeleton_);
}

std::vector<std::vector<float>> g_localLights;
TEST_F(HumanDrawPass, TheLuminancePassesLightFromANearRangeAreaAndResetTheLocalLight) {
    CHumanDraw* d = Person();
    const HumanRangeAreaLookup savedLookup = g_HumanRangeAreaLookup;
    const HumanLocalLightSetter savedLight = g_HumanLocalLight;
    g_localLights.clear();
    g_HumanLocalLight = [](int32_t number, const float centre[4], float radius) {
        g_localLights.push_back({float(number), centre[0], centre[1], centre[2], radius});
    };
    g_HumanRangeAreaLookup = [](const float*, int32_t* number, float centre[4], float* radius) {
        *number = 3;
        centre[0] = 1.0f, centre[1] = 2.0f, centre[2] = 3.0f, centre[3] = 1.0f;
        *radius = 5.0f;
        return true;
    };
    d->DrawSortLuminanceMap(1.0f);
    EXPECT_EQ(g_localLights, (std::vector<std::vector<float>>{{3, 1, 2, 3, 5}, {0, 0, 0, 0, 128}}));
    g_localLights.clear();
    g_HumanRangeAreaLookup = savedLookup;  // none near
    d->DrawOpaqueLuminanceMap(1.0f);
    EXPECT_TRUE(g_localLights.empty());
    g_HumanLocalLight = savedLight;
}

TEST_F(HumanDrawPass, TheScreenRectangleIsFractionsOfTheMainTargetTruncated) {
    CHumanDraw* d = Person();
    EXPECT_EQ(d->m_screenRect, nullptr);
    d->SetScreenRect(0.25f, 0.5f, 0.333f, 0.1f);
    ASSERT_NE(d->m_screenRect, nullptr);
    const RenderTargetDescriptor& t = RenderTargetDescriptorOf(40);
    EXPECT_EQ(d->m_screenRect[0], int32_t(0.25f * t.width));
    EXPECT_EQ(d->m_screenRect[2], int32_t(0.333f * t.width));
    EXPECT_EQ(d->m_screenRect[3], int32_t(0.1f * t.height));
    // The parts still draw inside it (the draw frees it with itself).
    d->DrawOpaque(1.0f);
    EXPECT_EQ(Drawn().size(), 2u);
}

TEST_F(HumanDrawPass, WithoutALightManagerTheOffsetShadowViewIsTheView) {
    CHumanDraw::BuildOffsetShadowView();  // no render context here: the view stays as it was
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(g_HumanOffsetShadowView, identity, sizeof identity), 0);
    CHumanDraw* d = Person();
    d->DrawShadowMapOffset(1.0f);
    EXPECT_EQ(Drawn().size(), 4u);
}

#if __has_include("src/human_render.h")
// A human draws through its render nodes' operations, which start-up gives the passes.
TEST_F(HumanDrawPass, AHumanDrawsItsPartsInItsPassesAndEntersItsShadowCasters) {
    Person();
    Human human;
    human.m_humanDraw = draw_.release();
    human.m_humanDraw->m_bodyClass = 0;
    human.DrawOpaque();
    EXPECT_EQ(Drawn(), (Strings{"c_fm_man:0", "c_bt_man:0"}));
    vqd::gs_clear_mesh_draws();
    human.DrawSort();
    EXPECT_EQ(Drawn(), (Strings{"c_bt_man:1", "b0_c_fm_man:0"}));
    vqd::gs_clear_mesh_draws();
    const int32_t pass = SceneCameras.currentPass;
    SceneCameras.currentPass = 2;
    human.m_shadowLayer = HumanShadowLayer1;
    human.DrawShadowMap();
    EXPECT_EQ(Drawn().size(), 4u);
    SceneCameras.currentPass = pass;
    CShadowMap::Create();
    vqd::gs_shadow_bounds_clear();
    human.DrawEntryShadowMap();
    EXPECT_EQ(vqd::gs_shadow_bounds_registered(), 2u * 10u);  // ten oriented boxes
    CShadowMap::Destroy();
    vqd::gs_attachments_reset();
}
#endif

class HumanShadowCasters : public HumanDrawPass {
protected:
    void SetUp() override {
        HumanDrawPass::SetUp();
        if (HasFatalFailure()) return;
        CShadowMap::Create();
        ASSERT_TRUE(CShadowMap::Exists());
        // Bone i sits at (10 i, 0, 0) with the identity rotation.
        for (uint32_t i = 0; i < 16; ++i) {
            for (int k = 0; k < 16; ++k) bones_[i][k] = k % 5 == 0 ? 1.0f : 0.0f;
            bones_[i][12] = 10.0f * float(i);
        }
    }
    void TearDown() override {
        CShadowMap::Destroy();
        // The layer textures' depth attachments outlive the graphics shutdown unless they are dropped.
        vqd::gs_attachments_reset();
        HumanDrawPass::TearDown();
    }
    // The centres of the registered boxes (x, y, z), in order; oriented boxes take two slots.
    static std::vector<std::vector<float>> Centres() {
        std::vector<std::vector<float>> out;
        for (uint32_t i = 0; i < vqd::gs_shadow_bounds_registered();) {
            const float* s = vqd::gs_shadow_bounds_slot(i);
            uint32_t mask;
            std::memcpy(&mask, s + 7, 4);
            out.push_back({s[0], s[1], s[2]});
            i += (mask & vqd::kShadowBoundOriented) != 0 ? 2 : 1;
        }
        return out;
    }
    float bones_[16][16];
};

TEST_F(HumanShadowCasters, RowsFollowTheRestrictingFlagsAndSkipMissingBones) {
    CHumanDraw* d = Person();
    d->m_bodyClass = 0;
    ASSERT_EQ(d->m_shadowBones[9], 9);    // by the fallback name
    ASSERT_EQ(d->m_shadowBones[10], -1);  // neither name
    struct Case {
        uint32_t flags;
        std::vector<std::vector<float>> centres;
    };
    // Row 0 is the face (bone 2), row 5 the left upper arm (bone 5), row 6 the right one (bone 6).
    const Case kCases[] = {
        {0x1000000, {{50.2f, 0.0f, 0.02f}}},
        {0x8000000 | 0x800000, {{20.0f, 0.0625f, 0.0f}, {59.8f, 0.0f, 0.02f}}},
        {CHumanDraw::kFlagHidden, {}},
    };
    for (const Case& c : kCases) {
        vqd::gs_shadow_bounds_clear();
        d->m_flags = (d->m_flags & ~0xFF800000u) | c.flags;
        d->AddShadowCasters(nullptr, bones_, 1, 0);
        const auto got = Centres();
        ASSERT_EQ(got.size(), c.centres.size()) << std::hex << c.flags;
        for (size_t i = 0; i < got.size(); ++i)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], c.centres[i][k], 1e-5f) << std::hex << c.flags << " " << i;
    }
    // Without restrictions every row with a bone: ten of the eleven.
    vqd::gs_shadow_bounds_clear();
    d->m_flags &= ~0xFF800000u;
    d->AddShadowCasters(nullptr, bones_, 2, 0);
    EXPECT_EQ(Centres().size(), 10u);
    const float* first = vqd::gs_shadow_bounds_slot(0);
    uint32_t mask;
    std::memcpy(&mask, first + 7, 4);
    EXPECT_EQ(mask & ~vqd::kShadowBoundOriented, 2u);  // the layer
    EXPECT_NEAR(first[3], std::sqrt(0.125f * 0.125f + 0.175f * 0.175f + 0.15f * 0.15f), 1e-5f);
}

TEST_F(HumanShadowCasters, DoubledAndAlternativeExtentsAndTheParentMatrix) {
    CHumanDraw* d = Person();
    d->m_bodyClass = 0;
    d->m_flags = (d->m_flags & ~0xFF800000u) | 0x8000000 | CHumanDraw::kFlagShadowDouble;
    float parent[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1};
    vqd::gs_shadow_bounds_clear();
    d->AddShadowCasters(parent, bones_, 1, 1);
    ASSERT_EQ(vqd::gs_shadow_bounds_registered(), 2u);
    const float* s = vqd::gs_shadow_bounds_slot(0);
    EXPECT_NEAR(s[1], 5.0625f, 1e-5f);  // lifted by the parent
    EXPECT_NEAR(s[4], 0.6f, 1e-5f);     // the alternative 0.3, doubled
    EXPECT_NEAR(s[5], 0.35f, 1e-5f);
    const float* q = vqd::gs_shadow_bounds_slot(1);
    EXPECT_NEAR(q[3], 1.0f, 1e-5f);  // the identity rotation
}

TEST_F(HumanShadowCasters, OtherBodyClassesCastOneSphere) {
    CHumanDraw* d = Person();
    d->m_bodyClass = 60;
    d->m_bounds[0] = 0.0f, d->m_bounds[1] = 1.0f, d->m_bounds[2] = 0.0f, d->m_bounds[3] = 0.9f;
    vqd::gs_shadow_bounds_clear();
    d->AddShadowCasters(nullptr, bones_, 1, 0);
    ASSERT_EQ(Centres(), (std::vector<std::vector<float>>{{0.0f, 1.0f, 0.0f}}));
    EXPECT_EQ(vqd::gs_shadow_bounds_slot(0)[3], 0.9f);
}

// Body class 57 casts its skeleton mesh's boxes, carried by the chest bone "mune1_n" (bone 0 without one);
// a skeleton without boxes casts the one sphere.
TEST_F(HumanShadowCasters, ClassFiftySevenCastsItsSkeletonsBoxesOnTheChestBone) {
    struct Case {
        const char* label;
        std::vector<std::string> bones;
        bool boxes;
        std::vector<std::vector<float>> centres;
    };
    const Case cases[] = {
        {"chest is bone 2", {"base", "hip", "mune1_n"}, true, {{20.5f, 1.0f, 0.0f}, {20.0f, 1.5f, 0.25f}}},
        {"no chest bone", {"base", "hip", "neck"}, true, {{0.5f, 1.0f, 0.0f}, {0.0f, 1.5f, 0.25f}}},
        {"no boxes", {"base", "hip", "mune1_n"}, false, {{0.0f, 1.0f, 0.0f}}},
    };
    for (const Case& c : cases) {
        zelk_test::gmd_spec spec = zelk_test::gmd_skeleton("c_skeleton57", c.bones);
        if (c.boxes) {
            spec.meshes = 1;
            zelk_test::gmd_object a, b;
            const float boxA[12] = {0.5f, 1.0f, 0.0f, 0.6f, 0.2f, 0.3f, 0.1f, 0.0f};
            const float boxB[12] = {0.0f, 1.5f, 0.25f, 0.4f, 0.1f, 0.1f, 0.1f, 0.0f};
            std::memcpy(a.bounds, boxA, sizeof boxA);
            std::memcpy(b.bounds, boxB, sizeof boxB);
            b.id = 1;
            spec.objects = {a, b};
        }
        std::unique_ptr<CMesh> skeleton(Make<CMesh>(spec));
        ASSERT_NE(skeleton, nullptr) << c.label;
        ASSERT_EQ(skeleton->model->volume_count, c.boxes ? 2u : 0u) << c.label;
        CHumanDraw d;
        d.m_bodyClass = 57;
        d.m_skeleton = skeleton.get();
        d.m_boneCount = 3;
        d.m_bounds[0] = 0.0f, d.m_bounds[1] = 1.0f, d.m_bounds[2] = 0.0f, d.m_bounds[3] = 0.9f;
        vqd::gs_shadow_bounds_clear();
        d.AddShadowCasters(nullptr, bones_, 1, 0);
        const auto got = Centres();
        ASSERT_EQ(got.size(), c.centres.size()) << c.label;
        for (size_t i = 0; i < got.size(); ++i)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], c.centres[i][k], 1e-5f) << c.label << " " << i;
        if (c.boxes) {
            const float* first = vqd::gs_shadow_bounds_slot(0);
            EXPECT_NEAR(first[4], 0.2f, 1e-6f) << c.label;  // the box's half extents
            EXPECT_NEAR(first[3], std::sqrt(0.2f * 0.2f + 0.3f * 0.3f + 0.1f * 0.1f), 1e-5f) << c.label;
        }
        d.m_skeleton = nullptr;
    }
}

TEST_F(HumanDrawPass, WithoutAShadowMapNoCastersAreAdded) {
    CHumanDraw* d = Person();
    float bones[16][16] = {};
    d->m_bodyClass = 0;
    const uint32_t before = vqd::gs_shadow_bounds_registered();
    d->AddShadowCasters(nullptr, bones, 1, 0);
    EXPECT_EQ(vqd::gs_shadow_bounds_registered(), before);
}

TEST_F(HumanShadowCasters, TheRenderNodesEntryAddsUnculledCastersAndRestoresTheFlags) {
    CHumanDraw* d = Person();
    d->m_bodyClass = 0;
    d->m_flags = (d->m_flags & ~0xFF800000u) | 0x8000000;
    const uint32_t flags = d->m_flags;
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 2, 1};
    vqd::gs_shadow_bounds_clear();
    HumanPassEnterShadowGeometry(d, world, bones_, d->m_boneCount, 2, 1);
    EXPECT_EQ(d->m_flags, flags);
    ASSERT_EQ(Centres(), (std::vector<std::vector<float>>{{20.0f, 0.0625f, 2.0f}}));
    // A bone set shorter than the person's skeleton is refused.
    vqd::gs_shadow_bounds_clear();
    HumanPassEnterShadowGeometry(d, world, bones_, d->m_boneCount - 1, 2, 1);
    EXPECT_EQ(vqd::gs_shadow_bounds_registered(), 0u);
}

// ---- the wind vector

class HumanWindColour : public render_test::RenderBackend {
protected:
    void SetUp() override {
        RenderBackend::SetUp();
        vqd::gs_set_render_thread_enabled(0);
        vqd::gs_set_immediate_execution(1);
        g_HumanDrawPassServices = HumanDrawPassDefaultServices();
    }
};

TEST_F(HumanWindColour, DepthAndLuminancePassesHandTheWindVectorToTheColourConstant) {
    vqd::render_context* c = vqd::gs_current_render_context();
    ASSERT_NE(c, nullptr);
    CHumanDraw draw;
    const float wind[4] = {0.1f, 0.0f, -0.05f, 7.0f};  // the last value carries the registry slot
    std::memcpy(draw.m_windVector, wind, sizeof wind);
    using Pass = void (*)(CHumanDraw&);
    const std::pair<const char*, Pass> passes[] = {
        {"shadow map", [](CHumanDraw& d) { d.DrawShadowMap(1.0f); }},
        {"overlay", [](CHumanDraw& d) { d.DrawOverlay(); }},
        {"opaque luminance", [](CHumanDraw& d) { d.DrawOpaqueLuminanceMap(1.0f); }},
        {"sorted luminance", [](CHumanDraw& d) { d.DrawSortLuminanceMap(1.0f); }},
    };
    for (const auto& [what, pass] : passes) {
        for (float& v : c->colour.color) v = 1.0f;
        c->colour.color_block_key[0] = 1;
        pass(draw);
        EXPECT_EQ(std::vector<float>(c->colour.color, c->colour.color + 4), std::vector<float>(wind, wind + 4)) << what;
        EXPECT_EQ(c->colour.color_block_key[0], 0u) << what;  // flagged for the next draw's upload
    }
    // A pass that draws nothing (the shadow map of a faded person) leaves the colour alone.
    for (float& v : c->colour.color) v = 1.0f;
    draw.DrawShadowMap(0.5f);
    EXPECT_EQ(c->colour.color[0], 1.0f);
}

// ---- mesh cloth draws

class ClothMeshDraw : public render_test::RenderBackend {
protected:
    void SetUp() override {
        RenderBackend::SetUp();
        vqd::gs_set_render_thread_enabled(0);
        vqd::gs_set_immediate_execution(1);
        ASSERT_NE(vqd::gs_current_render_context(), nullptr);
        ASSERT_NE(vqd::g_gs_context, nullptr);
        ctx_ = vqd::g_gs_context->device_context->immediate;
        ASSERT_NE(ctx_, nullptr);
    }
    void TearDown() override {
        ctx_->enable_call_log(false);
        RenderBackend::TearDown();
    }
    std::unique_ptr<CClothObjMesh> Cloth(const char* name) {
        zelk_test::ClothMeshSpec spec;
        spec.strands = 4;
        spec.nodes = 3;
        const std::vector<uint8_t> file = zelk_test::cloth_mesh_file(spec);
        auto mesh = std::make_unique<cloth_mesh::Mesh>();
        EXPECT_EQ(cloth_mesh::Load(mesh.get(), file.data(), file.size(), 4), cloth_mesh::kLoadOk);
        MakeNameKey(mesh->nameKey, name);
        const ClothSimParam param = CClothObjMesh::ParamFor(*mesh);
        return std::make_unique<CClothObjMesh>(param, std::move(mesh));
    }
    // The index counts of the indexed draws the device received while f ran.
    template <typename F>
    std::vector<uint32_t> Drawn(F f) {
        ctx_->enable_call_log(true);
        ctx_->clear_call_log();
        f();
        std::vector<uint32_t> out;
        for (size_t i = 0; i < ctx_->call_log_size(); ++i)
            if (std::string(ctx_->call_log_entry(i)) == "draw_indexed") out.push_back(ctx_->call_log_arg(i, 0));
        ctx_->enable_call_log(false);
        return out;
    }
    plat::gpu::context* ctx_ = nullptr;
};

TEST_F(ClothMeshDraw, TexturedPassesDrawTheTriangleListAndDepthPassesTheStrips) {
    auto cloth = Cloth("c_o_skirt");
    const cloth_mesh::Mesh& m = *cloth->Mesh();
    ASSERT_FALSE(m.triangleKeys.empty());
    ASSERT_FALSE(m.stripVertices.empty());
    const uint32_t triangles = uint32_t(m.triangleIndices.size());
    const uint32_t strips = uint32_t(m.stripIndices.size());
    ASSERT_NE(triangles, strips);
    for (int32_t op = 1; op <= 8; ++op) {
        const bool depth = op == 6 || op == 7;
        EXPECT_EQ(Drawn([&] { cloth->Draw(op); }), std::vector<uint32_t>{depth ? strips : triangles}) << op;
    }
    EXPECT_TRUE(Drawn([&] { cloth->Draw(0); }).empty());
    EXPECT_TRUE(Drawn([&] { cloth->Draw(9); }).empty());
}

TEST_F(ClothMeshDraw, EachTextureUnitSamplesTheTextureItsBindingNames) {
    auto cloth = Cloth("c_o_skirt");
    cloth_mesh::Mesh& m = *cloth->Mesh();
    ASSERT_EQ(m.TextureCount(), 1u);
    // Three textures already found; bindings past the mesh's textures bind nothing.
    m.textureKeys.resize(3 * cloth_mesh::kTextureKeySize);
    cloth->m_textureHandles = {11, 22, 33};
    const uint16_t bindings[8] = {2, 0, 1, 1, 3, 0xFFFF, 2, 0};
    std::memcpy(m.slotBindings, bindings, sizeof bindings);
    const int32_t want[8] = {33, 11, 22, 22, 0, 0, 33, 11};
    for (uint32_t u = 0; u < 8; ++u) vqd::gs_set_texture_unit(u, -1);
    cloth->Draw(1);
    for (uint32_t u = 0; u < 8; ++u) EXPECT_EQ(vqd::gs_texture_unit(u), want[u]) << u;
    // The depth passes draw positions only and leave the units alone.
    for (uint32_t u = 0; u < 8; ++u) vqd::gs_set_texture_unit(u, -1);
    cloth->Draw(6);
    for (uint32_t u = 0; u < 8; ++u) EXPECT_EQ(vqd::gs_texture_unit(u), -1) << u;
}

TEST_F(ClothMeshDraw, OnlyMeshesWithAnOAsThirdLetterDraw) {
    auto cloth = Cloth("c_am_skirt");
    EXPECT_TRUE(Drawn([&] { cloth->Draw(1); }).empty());
}

// A cloth object that keeps the view matrix it was drawn under.
float g_viewSeen[16];
class ViewNotingCloth : public CClothObjChara {
public:
    ViewNotingCloth() : CClothObjChara(ClothSimParam{}) {}
    void Draw(int32_t) override { std::memcpy(g_viewSeen, vqd::gs_current_render_context()->transform.view.m, sizeof g_viewSeen); }
};

using HumanPassView = ClothMeshDraw;

TEST_F(HumanPassView, TheOffsetShadowMapDrawsUnderTheOffsetViewAndRestoresTheView) {
    CHumanDraw draw;
    CClothHuman* set = draw.GetCloth();
    ASSERT_NE(set, nullptr);
    ASSERT_TRUE(set->Add(new ViewNotingCloth()));
    const float view[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 2, 3, 1};
    vqd::gs_set_view_matrix(view);
    // Without a light manager the offset is zero: the offset view is the view itself.
    CHumanDraw::BuildOffsetShadowView();
    EXPECT_EQ(std::memcmp(g_HumanOffsetShadowView, view, sizeof view), 0);
    const float offset[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    std::memcpy(g_HumanOffsetShadowView, offset, sizeof offset);
    std::memset(g_viewSeen, 0, sizeof g_viewSeen);
    draw.DrawShadowMapOffset(1.0f);
    EXPECT_EQ(std::memcmp(g_viewSeen, offset, sizeof offset), 0);
    EXPECT_EQ(std::memcmp(vqd::gs_current_render_context()->transform.view.m, view, sizeof view), 0);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(g_HumanOffsetShadowView, identity, sizeof identity);
}

// An after-image copy draws the parts on the whole skeleton with the palette the trail put in place of the
// shared one (its recorded pose), as it is; without a palette there is nothing to draw.
TEST_F(HumanDrawPass, TheAfterImageCopiesDrawWithOpacityInTheTrailsPalette) {
    HumanDrawPassesInstall();
    ASSERT_EQ(g_HumanAfterImageDraw, &HumanAfterImageDrawWithOpacity);
    CHumanDraw* d = Person();
    d->m_detailLevel = 2;
    // The face's skeleton (two bones) is the person's: the face and the scarf share its palette, the body
    // (three bones) keeps its own and is left out of the copy here.
    human_draw::CDrawObject* body = nullptr;
    for (human_draw::CDrawObject* o = d->m_first; o != nullptr; o = o->next)
        if (o->Mesh() != nullptr && o->BoneCount() == 3) body = o;
    ASSERT_NE(body, nullptr);
    CHumanMesh* face = nullptr;
    for (human_draw::CDrawObject* o = d->m_first; o != nullptr; o = o->next)
        if (o != body && o->Mesh() != nullptr) face = o->Mesh();
    ASSERT_NE(face, nullptr);
    d->SetSkeleton(face);
    ASSERT_EQ(d->m_boneCount, 2u);
    body->value = 0;
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    d->Skin(nullptr, 0, kIdentity, 1, nullptr);
    ASSERT_NE(d->m_palette, nullptr);
    const float (*own)[12] = d->m_palette;
    float trail[2][12];
    for (int b = 0; b < 2; ++b)
        for (int k = 0; k < 12; ++k) trail[b][k] = float(10 * (b + 1) + k);
    d->m_palette = trail;
    zelk_test::recording_context rc;  // the world setter notes a change only into a context
    vqd::gs_clear_mesh_draws();
    g_HumanPassBody = nullptr;
    d->DrawAfterImage(0.5f);
    EXPECT_FALSE(Drawn().empty());
    EXPECT_EQ(g_HumanPassBody, HumanMeshRoutineBody(kHumanMeshDrawFadeSecond));
    // Every section lies on bone 0: its world matrix is the trail's bone 0, transposed into row layout.
    const float* world = vqd::gs_thread_draw_record().last_world;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(world[4 * i + j], trail[0][4 * j + i]) << i << " " << j;
    EXPECT_EQ(d->m_detailLevel, 2);
    vqd::gs_clear_mesh_draws();
    d->m_palette = nullptr;
    d->DrawAfterImage(0.5f);
    EXPECT_TRUE(Drawn().empty());
    d->m_palette = own;
    d->SetSkeleton(skeleton_);
}

// ---- the silhouette mask of highlights and the aura

TEST_F(HumanDrawPass, TheMaskDrawsEveryPartsSectionsFlatUpToTheScratchCapacity) {
    CHumanDraw* d = Person();
    ASSERT_NE(d, nullptr);
    zelk_test::recording_context recording;
    vqd::render_context* c = recording.context();
    vqd::gs_context_set_culling(2);
    vqd::gs_set_blend_mode(3);
    g_HumanPartMask = 0;
    const void* scratch[96];
    vqd::gs_clear_mesh_draws();
    d->DrawMask(scratch, 96);
    EXPECT_EQ(Drawn(), (Strings{"c_fm_man:0", "c_bt_man:0", "c_bt_man:1", "b0_c_fm_man:0"}));
    EXPECT_EQ(c->draw_params[2], 7u) << "shading type 7";
    EXPECT_EQ(c->raster_extra[0], 0u) << "back faces culled";
    EXPECT_EQ(c->blend_key & 0xF, 0u) << "no blending";
    EXPECT_EQ(c->depth_mode, c->reversed_depth != 0 ? vqd::gs_reversed_depth_mode(1) : 1u) << "depth tested, not written";
    // A scratch list of one section a part keeps the first section of each.
    vqd::gs_clear_mesh_draws();
    d->DrawMask(scratch, 1);
    EXPECT_EQ(Drawn(), (Strings{"c_fm_man:0", "c_bt_man:0", "b0_c_fm_man:0"}));
}

}  // namespace human_draw_pass_test
}  // namespace
