/*
 * Exercises the glass refraction effect by creating glasses through the manager's static
 * functions, drawing them and reading back what was recorded. A hand-built pane model supplies
 * sections, textures and bones, and individual cases damage its tables to see what is left out.
 * Draw counts come from a per-thread record that keeps its values between draws, so a test zeroes
 * it just before the draw it measures. Bound textures are read from the render context, whose
 * transform has to be filled in first. The fixtures swap in a culling volume through a global and
 * put the old one back afterwards, because visibility decides whether anything is drawn.
 */
#include "src/effect/effect_glass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/transform_state.h"
#include "engine/gs/render_context.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/scene/culling.h"
#include "src/stage/effect_update.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/src/effect/render_target_pass_fixture.h"
#include "tests/support/recording_context.h"

namespace {
namespace effect_glass_test {

// A pane model of three materials, one section each, in the formats of the table.
class PaneMesh : public IStagePartMesh {
public:
    // The model's tables point into this object's own arrays, so a copied pane would still refer
    // to the original's. The argument shifts just the bounding box sideways, which is enough to
    // move a pane out of view.
    explicit PaneMesh(float x = 0.0f) : m_x(x) {
        model = vqd::cgs_model{};
        std::memset(parts, 0, sizeof parts);
        std::memset(sections, 0, sizeof sections);
        // The first two codes belong to glass shaders and the third to none, so an intact pane in
        // view gives two draws from three sections.
        const uint64_t formats[3] = {0x418E0FC03ull, 0xEFFFFFF428E01C03ull, 0x1234ull};
        for (int i = 0; i < 3; ++i) {
            std::memset(&buffers[i], 0, sizeof buffers[i]);
            buffers[i].format = formats[i];
            bufferTable[i] = &buffers[i];
            sections[i].vertex_buffer = uint16_t(i);
            sections[i].index_count = 6 + uint32_t(i);
            parts[i].first_mesh = uint16_t(i);
            parts[i].mesh_count = 1;
            // 0x7FFF lies far past the two-entry texture table, so no entry names a model texture
            // until part 0's first one is set below.
            for (uint16_t& t : parts[i].textures) t = 0x7FFF;
        }
        // This is an index into the handle table, not a handle: entry 1 holds 51, whose id 50 is
        // the value the tests look for in texture slot 0.
        parts[0].textures[0] = 1;
        textures[0] = 40, textures[1] = 51;  // handles: texture ids 39 and 50
        model.parts = parts;
        model.part_count = 3;
        model.meshes = sections;
        model.mesh_count = 3;
        model.vertex_buffers = bufferTable;
        model.vertex_buffer_count = 3;
        model.texture_handles = textures;
        model.texture_count = 2;
    }
    // The interface's own drawing methods are empty and report no parts, so the draws counted by
    // the tests cannot come from them; they come from the model tables.
    uint32_t AttributeWord() const override { return 0; }
    uint32_t PartCount() const override { return 0; }
    uint16_t PartMaterialAttribute(uint32_t) const override { return 0; }
    void DrawPartItems(uint32_t) override {}
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    // The box spans z from -5.5 to -4.5, in front of a viewer looking down minus z. At x = 0 it is
    // straight ahead; at x = 50 it is ten times as far sideways as it is deep, and so out of view.
    void GetBoundingBox(float centre[4], float half[4]) const override {
        centre[0] = m_x, centre[1] = 0.0f, centre[2] = -5.0f, centre[3] = 0.0f;
        half[0] = half[1] = half[2] = 0.5f, half[3] = 0.0f;
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
    // Hands out the member itself rather than a copy, so an edit to the pane's tables reaches the
    // drawing code. The pointer is valid only while the pane lives.
    vqd::cgs_model* Model() const override { return const_cast<vqd::cgs_model*>(&model); }

    vqd::cgs_model model;
    vqd::cgs_model_part parts[3];
    vqd::cgs_model_mesh sections[3];
    vqd::cgs_vertex_buffer buffers[3];
    vqd::cgs_vertex_buffer* bufferTable[3];
    uint32_t textures[2];

private:
    float m_x;
};

// Writes just the diagonal of the world matrix; the other elements stay as GlassDesc initialises
// them. The descriptor keeps a plain pointer to the mesh, which the caller owns.
GlassDesc Desc(IStagePartMesh* mesh) {
    GlassDesc d;
    d.model = mesh;
    for (int i = 0; i < 4; ++i) d.world[i][i] = 1.0f;
    return d;
}

// Sets an identity view and a projection for row vectors, with translation in row 3. A point at z
// = -5 gets w = 5 and clip z = 5 - 0.1 = 4.9, a depth of 0.98.
void LookDownMinusZ(vqd::render_context* ctx) {
    std::memset(&ctx->transform, 0, sizeof ctx->transform);
    for (int i = 0; i < 4; ++i) ctx->transform.view.m[i][i] = 1.0f;
    ctx->transform.projection.m[0][0] = ctx->transform.projection.m[1][1] = 1.0f;
    ctx->transform.projection.m[2][2] = -1.0f;
    ctx->transform.projection.m[2][3] = -1.0f;
    ctx->transform.projection.m[3][2] = -0.1f;
    // The product is stored separately and equals the projection only because the view is the
    // identity. A different view would need the real product here.
    ctx->transform.view_projection = ctx->transform.projection;
}

class GlassTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        // Glasses cannot be created without a global action manager: CreateGlass then returns
        // null.
        g_pActionManager = &actions;
        volume.SetPerspective(0x4000, 1.0f, 100.0f, 1.0f);
        savedVolume = g_pCullingFOV;
        g_pCullingFOV = &volume;
    }
    void TearDown() override {
        // Releases the glass manager a test may have left, so the next test starts without one. It
        // runs before the globals go back, while they still refer to this fixture's objects.
        actions.DestroyAll();
        g_pActionManager = previous;
        g_pCullingFOV = savedVolume;
    }
    CActionManager actions;
    CActionManager* previous = nullptr;
    CCullingFOV volume;
    CCullingFOV* savedVolume = nullptr;
};

TEST(GlassFormats, OnlyTheThreeGlassFormatsHaveAShader) {
    struct Case {
        uint64_t code;
        const char* shader;
    };
    // The fourth code is just one below the first, so a near miss must be refused as well as zero.
    const Case cases[] = {{0x418E0FC03ull, "fx_glass2"},
                          {0xEFFFFFF428E0FC03ull, "fx_glass2"},
                          {0xEFFFFFF428E01C03ull, "fx_glass"},
                          {0x418E0FC02ull, nullptr},
                          {0, nullptr}};
    for (const Case& c : cases) {
        const char* got = GlassShaderForFormat(c.code);
        if (c.shader == nullptr)
            EXPECT_EQ(got, nullptr) << std::hex << c.code;
        else
            EXPECT_STREQ(got, c.shader) << std::hex << c.code;
    }
}

TEST_F(GlassTest, VisibleGlassDrawsItsGlassSectionsAndHiddenGlassDrawsNothing) {
    PaneMesh inView(0.0f), outOfView(50.0f);
    EffectGlassElem* a = EffectGlassMngr::CreateGlass(Desc(&inView));
    ASSERT_NE(a, nullptr);
    EffectGlassMngr* m = EffectGlassMngr::GetInstance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->glasses.next_owner(), a);

    zelk_test::recording_context recording;
    LookDownMinusZ(recording.context());
    vqd::gs_model_draw_record& record = vqd::gs_thread_draw_record();

    // Only a pane outside the view: no copy, no binding, no draw.
    a->model = &outOfView;
    record.draws = 0;
    EffectGlassMngr::DrawRefraction();
    EXPECT_EQ(m->anyVisible, 0);
    EXPECT_EQ(a->visible, 0u);
    EXPECT_EQ(record.draws, 0u);
    EXPECT_NE(recording.context()->ps_textures[0], 50u);

    a->model = &inView;
    // The glass is the same one that was hidden a moment ago; only its model pointer changed.
    // Visibility is therefore worked out again on each pass and not fixed at creation.
    EffectGlassMngr::DrawRefraction();
    EXPECT_EQ(m->anyVisible, 1);
    EXPECT_EQ(a->visible, 1u);
    EXPECT_EQ(record.draws, 2u) << "the third material is in no glass format";
    EXPECT_EQ(recording.context()->ps_textures[0], 50u) << "texture entry 0 names model texture 1: its id, one below its handle";

    // Draw group 7 draws by the flags of the last pass 13.
    record.draws = 0;
    m->RunPass(kGlassDrawGroup);
    EXPECT_EQ(record.draws, 2u);
    EffectGlassMngr::DestroyGlass(a);
}

// Indexes a model holds into its own tables are checked: a section or texture past them is left out, and the
// rest of the pane is still drawn; strip sections are drawn as strips.
TEST_F(GlassTest, SectionsAndTexturesPastTheModelsTablesAreLeftOut) {
    struct Case {
        const char* what;
        // Applied to a fresh pane before its glass is created. The lambdas capture nothing, which
        // lets them convert to this plain function pointer.
        void (*edit)(PaneMesh&);
        uint32_t draws;
        bool textured;
        int32_t strip;
    };
    // With one vertex buffer left, section 1 names buffer 1 and drops out while section 0 is still
    // drawn. With one texture left, part 0's index 1 is out of range: both sections are drawn, but
    // id 50 is not bound.
    const Case cases[] = {
        {"as built", [](PaneMesh&) {}, 2, true, 0},
        {"strip sections", [](PaneMesh& p) { p.sections[0].topology = p.sections[1].topology = 5; }, 2, true, 1},
        {"vertex buffer past the table", [](PaneMesh& p) { p.model.vertex_buffer_count = 1; }, 1, true, 0},
        {"section past the table",
         [](PaneMesh& p) {
             // Part 0 now claims sections 0 and 1 while the table ends after section 0. The
             // sections of parts 1 and 2 lie past the end too, so one draw remains.
             p.parts[0].mesh_count = 2;
             p.model.mesh_count = 1;
         },
         1, true, 0},
        {"texture past the table", [](PaneMesh& p) { p.model.texture_count = 1; }, 2, false, 0},
    };
    for (const Case& c : cases) {
        PaneMesh pane;
        c.edit(pane);
        EffectGlassElem* glass = EffectGlassMngr::CreateGlass(Desc(&pane));
        ASSERT_NE(glass, nullptr);
        zelk_test::recording_context recording;
        LookDownMinusZ(recording.context());
        vqd::gs_model_draw_record& record = vqd::gs_thread_draw_record();
        record.draws = 0;
        EffectGlassMngr::DrawRefraction();
        EXPECT_EQ(record.draws, c.draws) << c.what;
        EXPECT_EQ(record.last_strip, c.strip) << c.what;
        EXPECT_EQ(recording.context()->ps_textures[0] == 50u, c.textured) << c.what;
        EffectGlassMngr::DestroyGlass(glass);
    }
}

// With node matrices a section takes its node's matrix, or the palette its bone list names, before it is
// drawn; a section whose node or palette lies past the model's nodes is left out.
TEST_F(GlassTest, SectionsWhoseNodeOrPaletteLiesPastTheNodesAreLeftOut) {
    // Lays 16-bit entries out as bytes in the machine's own order, since the model refers to its
    // bone table by bytes and a width. {2, 1, 0} becomes six bytes.
    auto wide = [](std::vector<uint16_t> entries) {
        std::vector<uint8_t> bytes(entries.size() * 2);
        std::memcpy(bytes.data(), entries.data(), bytes.size());
        return bytes;
    };
    // A count, 257 bones and one spare entry: the list fits inside its table, so the palette's
    // size limit is what has to refuse it.
    std::vector<uint16_t> overlong(259, 0);
    overlong[0] = 257;  // one bone more than a palette holds
    struct Case {
        const char* what;
        uint16_t node;                 // of section 0 when it has no bone list
        std::vector<uint8_t> palette;  // section 0's bone list (empty: none)
        uint32_t width;
        // Section 1 has no bone list and uses node 0, so it is drawn in every case. The expected
        // count is 2 or 1 depending on section 0 alone.
        uint32_t draws, palettes;
    };
    // There are two nodes, so 0 and 1 are valid and 2 is the first one past the end. The bone
    // 0x0101 is 257, but cut to its low byte it would pass as bone 1, so it has to be compared at
    // full width.
    const Case cases[] = {
        {"node matrices", 1, {}, 1, 2, 0},
        {"node past the nodes", 2, {}, 1, 1, 0},
        {"palette of 8-bit bones", 0, {2, 1, 1, 0}, 1, 2, 1},  // read as 16-bit, bones 1, 1 would be 257
        {"palette of 16-bit bones", 0, wide({2, 1, 0}), 2, 2, 1},
        {"16-bit bone past the nodes", 0, wide({1, 0x0101}), 2, 1, 0},
        {"palette bone past the nodes", 0, {2, 0, 2}, 1, 1, 0},
        {"palette longer than the scratch", 0, wide(overlong), 2, 1, 0},
    };
    for (const Case& c : cases) {
        PaneMesh pane;
        vqd::cgs_model_node nodes[2] = {};
        pane.model.nodes = nodes;
        pane.model.node_count = 2;
        // The model and section 0 point into this copy, so it has to outlive the glass, which is
        // destroyed at the end of the same iteration.
        std::vector<uint8_t> palette = c.palette;
        pane.sections[0].node = c.node;
        if (!palette.empty()) {
            pane.model.bone_remap = palette.data();
            // Counted in entries, not bytes: six bytes of width 2 make 3.
            pane.model.bone_remap_count = uint32_t(palette.size() / c.width);
            pane.model.bone_remap_width = c.width;
            pane.sections[0].bone_remap = palette.data();
        }
        EffectGlassElem* glass = EffectGlassMngr::CreateGlass(Desc(&pane));
        ASSERT_NE(glass, nullptr);
        zelk_test::recording_context recording;
        LookDownMinusZ(recording.context());
        vqd::gs_model_draw_record& record = vqd::gs_thread_draw_record();
        record.draws = 0;
        record.palette_uploads = 0;
        EffectGlassMngr::DrawRefraction();
        EXPECT_EQ(record.draws, c.draws) << c.what;
        EXPECT_EQ(record.palette_uploads, c.palettes) << c.what;
        EffectGlassMngr::DestroyGlass(glass);
    }
}

// A pane model without a node table is drawn where its glass stands, not at the world matrix a previous draw
// left set.
TEST_F(GlassTest, AGlassWithoutNodeMatricesDrawsAtItsOwnWorldMatrix) {
    PaneMesh pane;
    GlassDesc d = Desc(&pane);
    d.world[3][1] = 0.25f;
    EffectGlassElem* glass = EffectGlassMngr::CreateGlass(d);
    ASSERT_NE(glass, nullptr);
    zelk_test::recording_context recording;
    LookDownMinusZ(recording.context());
    float stale[16] = {};
    // A step of 5 through a flat 4x4 matrix visits 0, 5, 10 and 15, the diagonal. Element 12 is
    // then the x translation, so a leftover matrix would show up below as 99 instead of 0.
    for (int i = 0; i < 4; ++i) stale[i * 5] = 1.0f;
    stale[12] = 99.0f;
    vqd::gs_set_world_matrix(stale);
    vqd::gs_model_draw_record& record = vqd::gs_thread_draw_record();
    record.draws = 0;
    EffectGlassMngr::DrawRefraction();
    // Stops here if nothing was drawn, because the recorded world matrix would then say nothing
    // about this glass.
    ASSERT_EQ(record.draws, 2u);
    EXPECT_FLOAT_EQ(record.last_world[12], 0.0f);
    EXPECT_FLOAT_EQ(record.last_world[13], 0.25f);
    EffectGlassMngr::DestroyGlass(glass);
}

TEST_F(GlassTest, TheManagerLivesUntilTheUpdateAfterItsLastGlass) {
    PaneMesh mesh;
    EffectGlassElem* a = EffectGlassMngr::CreateGlass(Desc(&mesh));
    ASSERT_NE(a, nullptr);
    CActEffectUpdateManager* updates = CActEffectUpdateManager::Get();
    ASSERT_NE(updates, nullptr);
    updates->Update();  // set up: enters draw group 7
    EXPECT_EQ(updates->DrawListHead(kGlassDrawGroup)->next_owner(), EffectGlassMngr::GetInstance());
    EffectGlassMngr::DestroyGlass(a);
    EXPECT_NE(EffectGlassMngr::GetInstance(), nullptr);
    EffectGlassElem* b = EffectGlassMngr::CreateGlass(Desc(&mesh));  // made in between: keeps it
    // An empty manager is released in PostUpdate, not when its last glass is destroyed. This call
    // finds b and keeps the manager; the one after b is gone releases it.
    updates->PostUpdate();
    EXPECT_NE(EffectGlassMngr::GetInstance(), nullptr);
    EffectGlassMngr::DestroyGlass(b);
    updates->PostUpdate();
    EXPECT_EQ(EffectGlassMngr::GetInstance(), nullptr);
}

TEST_F(GlassTest, AManagerThatGoesFirstLeavesItsGlassesUnlinked) {
    PaneMesh mesh;
    EffectGlassElem* a = EffectGlassMngr::CreateGlass(Desc(&mesh));
    EffectGlassElem* b = EffectGlassMngr::CreateGlass(Desc(&mesh));
    ASSERT_NE(b, nullptr);
    // The glasses outlive their manager, and their links are still read below. The manager has to
    // unlink them as it goes, or destroying them later would reach into a list that no longer
    // exists.
    actions.DestroyAll();  // the effect update manager releases the glass manager with the stage
    EXPECT_EQ(EffectGlassMngr::GetInstance(), nullptr);
    EXPECT_FALSE(a->link.is_linked());
    EXPECT_FALSE(b->link.is_linked());
    EffectGlassMngr::DestroyGlass(a);  // the gimmick frees them later, safely
    EffectGlassMngr::DestroyGlass(b);
}

TEST_F(GlassTest, NoManagerNoGlass) {
    PaneMesh mesh;
    g_pActionManager = nullptr;
    EXPECT_EQ(EffectGlassMngr::CreateGlass(Desc(&mesh)), nullptr);
    EXPECT_EQ(EffectGlassMngr::GetInstance(), nullptr);
    // Restored so that the two calls below run with an action manager but without a glass manager,
    // and both have to cope with that.
    g_pActionManager = &actions;
    EffectGlassMngr::DestroyGlass(nullptr);
    EffectGlassMngr::DrawRefraction();  // nothing without a manager
}

// Adds just the culling volume to the base fixture. The action manager that CreateGlass needs has
// to be in place from the base set-up, which therefore runs first and is undone last.
class GlassPassTest : public RenderTargetPassTest {
protected:
    void SetUp() override {
        RenderTargetPassTest::SetUp();
        volume.SetPerspective(0x4000, 1.0f, 100.0f, 1.0f);
        savedVolume = g_pCullingFOV;
        g_pCullingFOV = &volume;
    }
    void TearDown() override {
        g_pCullingFOV = savedVolume;
        RenderTargetPassTest::TearDown();
    }
    CCullingFOV volume;
    CCullingFOV* savedVolume = nullptr;
};

// The refraction copies the target being drawn into target 13, goes back to it and gives the glass shaders
// that copy in texture slot 1; with no glass in view nothing of it happens.
TEST_F(GlassPassTest, AVisibleGlassRefractsACopyOfTheCurrentTargetInTarget13) {
    PaneMesh inView(0.0f), outOfView(50.0f);
    EffectGlassElem* glass = EffectGlassMngr::CreateGlass(Desc(&outOfView));
    ASSERT_NE(glass, nullptr);
    LookDownMinusZ(c_);
    // Cleared so that a zero after the hidden pass shows the slot was left alone.
    c_->ps_textures[1] = 0;
    CRenderTarget::Select(kRenderTargetMain);
    // Marks where the command stream stands, so that only commands written after this point are
    // examined. It is taken again before the second draw.
    const uint8_t* start = c_->cursor;
    EffectGlassMngr::DrawRefraction();
    EXPECT_TRUE(BindsAndDraws(start).empty());
    EXPECT_EQ(c_->ps_textures[1], 0u);

    glass->model = &inView;
    vqd::gs_model_draw_record& record = vqd::gs_thread_draw_record();
    record.draws = 0;
    start = c_->cursor;
    EffectGlassMngr::DrawRefraction();
    // The order matters: target 13 is bound, the copy is drawn, then the starting target comes
    // back before the glass is drawn. The two glass draws do not show in this list; the draw
    // record counts them.
    EXPECT_EQ(BindsAndDraws(start), (std::vector<std::string>{"rt 13", "3x20", "rt 40"}));
    EXPECT_EQ(CRenderTarget::GetCurrent(), kRenderTargetMain);
    EXPECT_EQ(c_->ps_textures[1], uint32_t(CRenderTarget::GetTextureId(13)));
    EXPECT_EQ(record.draws, 2u);
    EffectGlassMngr::DestroyGlass(glass);
}

}  // namespace effect_glass_test
}  // namespace
