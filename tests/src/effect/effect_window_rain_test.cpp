/*
 * Tests the rain on window panes at three levels: the streak writer on a plain byte array, the
 * parameter players on hand-built event bytes, and whole surfaces through their manager. The
 * fixture swaps its own action manager and view culling into the globals, and its Frame helper
 * runs update, post-update and one scene pass. Tests create and delete the surfaces themselves,
 * then read the results from a recording context, the fake pane's draw counter and public fields.
 */
#include "src/effect/effect_window_rain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gs/geometry_packets.h"
#include "engine/gs/vb_draw.h"
#include "engine/gs/model_draw_records.h"
#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_play_cmn.h"
#include "src/scene/culling.h"
#include "src/scene/scene_pass.h"
#include "src/stage/effect_update.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

namespace {
namespace effect_window_rain_test {

// A window pane: one part whose draws are counted, a unit box at a centre.
class Pane : public IStagePartMesh {
public:
    explicit Pane(float z) : z_(z) {}
    uint32_t AttributeWord() const override { return 1; }
    uint32_t PartCount() const override { return 1; }
    uint16_t PartMaterialAttribute(uint32_t) const override { return 1; }
    void DrawPartItems(uint32_t) override { ++draws; }
    void ApplyPartMaterial(uint32_t) override {}
    // As a stage mesh's material step does, the texture step binds the material's own shader pair.
    void ApplyPartTexture(uint32_t) override {
        // 99 differs from the 77 and 78 set by the placed-pane test, so a pair left overwritten
        // shows up there. Without a current context the step does nothing.
        if (vqd::render_context* c = vqd::gs_current_render_context()) c->vs_index = c->ps_index = 99;
    }
    int32_t PartTexture(uint32_t) const override { return 42; }
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float centre[4], float halfExtents[4]) const override {
        // A pane at z_ = -10 spans z from -11 to -9. Four floats are written to each output, the
        // last one 0.
        const float c[4] = {0, 0, z_, 0}, e[4] = {1, 1, 1, 0};
        std::memcpy(centre, c, sizeof c);
        std::memcpy(halfExtents, e, sizeof e);
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
    int32_t draws = 0;

private:
    float z_;
};

constexpr float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// Backs one effect event with real bytes: a 4-byte type, then packed floats. data points into
// bytes and Params hands out the address of data, so an Element must outlive the use of its
// parameters, and a copy would still point into the source's buffer.
struct Element {
    std::vector<uint8_t> bytes;
    EffectCmnData data;
    explicit Element(const std::vector<float>& floats) {
        // Sized in full before data() is taken, since a later resize could move the buffer under
        // data.kind. Nine floats give 4 + 9 x 4 = 40 bytes.
        bytes.resize(4 + floats.size() * 4);
        const uint32_t type = 1080;
        std::memcpy(bytes.data(), &type, 4);
        std::memcpy(bytes.data() + 4, floats.data(), floats.size() * 4);
        data.kind = bytes.data();
        data.kindSize = uint32_t(bytes.size());
    }
    EffectEventParams Params() const {
        EffectEventParams p;
        p.time = 1.0f;
        p.element = &data;
        return p;
    }
};

TEST(WindowRainNoise, StreaksFadeDownAndWrapFromTheLastRows) {
    std::vector<uint8_t> texels(kWindowRainDynamicWidth * kWindowRainDynamicHeight, 0);
    // First row trunc(31 x 0.99) = 30, length trunc(0.9 x 3) + 1 = 3: rows 30, 31 and 0.
    EffectWindowRainResource::DrawStreak(texels.data(), kWindowRainDynamicWidth, 0.5f, 0.99f, 1.0f, 0.9f);
    const uint32_t x = 31;  // trunc(63 x 0.5)
    EXPECT_EQ(texels[30 * 64 + x], 255);
    // The fade is linear: row k of n, counted from 0, keeps (n - k) / n of the brightness, here
    // 255, 170 and 85.
    EXPECT_EQ(texels[31 * 64 + x], 170);
    EXPECT_EQ(texels[0 * 64 + x], 85);
    EXPECT_EQ(texels[1 * 64 + x], 0);
    // Counting over the whole texture catches a streak that spills into another column, which the
    // spot checks would miss.
    int lit = 0;
    for (uint8_t t : texels) lit += t != 0;
    EXPECT_EQ(lit, 3);
    // A length of one keeps the brightness.
    std::vector<uint8_t> one(kWindowRainDynamicWidth * kWindowRainDynamicHeight, 0);
    // The length is trunc(0 x 3) + 1 = 1. The brightness truncates too: 0.5 x 255 = 127.5 is
    // stored as 127.
    EffectWindowRainResource::DrawStreak(one.data(), kWindowRainDynamicWidth, 0.0f, 0.0f, 0.5f, 0.0f);
    EXPECT_EQ(one[0], 127);
    EXPECT_EQ(one[64], 0);
}

TEST(WindowRainParams, TheLaterPlayerRulesUntilItEnds) {
    WindowRainParams p;
    GetWindowRainParams(&p);
    EXPECT_FLOAT_EQ(p.p[1], 1.0f);
    EXPECT_FLOAT_EQ(p.p[8], 0.05f);
    // Floats 1 and 8 of an element come out as p[1] and p[8]; the two elements differ in both,
    // which tells whose values rule.
    Element a({0, 2, 0, 0, 0, 0, 0, 0, 0.5f}), b({0, 3, 0, 0, 0, 0, 0, 0, 0.25f});
    EffectWindowRainEventPlayer first, second;
    first.SetActive(true);
    first.Tick(a.Params());
    second.SetActive(true);
    second.Tick(b.Params());
    GetWindowRainParams(&p);
    EXPECT_FLOAT_EQ(p.p[1], 3.0f);
    EXPECT_FLOAT_EQ(p.p[8], 0.25f);
    // The first player's values must return without a new Tick, so they have to survive while the
    // second one rules.
    second.SetActive(false);
    GetWindowRainParams(&p);
    EXPECT_FLOAT_EQ(p.p[1], 2.0f);
    first.SetActive(false);
    GetWindowRainParams(&p);
    EXPECT_FLOAT_EQ(p.p[1], 1.0f) << "the defaults";
}

class WindowRainManager : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        g_pActionManager = &actions;
        previousCulling = g_pCullingFOV;
        // The panes lie 10 units away, well inside the 0.1 to 1000 depth range, so one is culled
        // for being behind the eye and not for its distance.
        culling.SetPerspective(0x2000, 0.1f, 1000.0f, 16.0f / 9.0f);
        g_pCullingFOV = &culling;
    }
    void TearDown() override {
        // Destroyed while the global still names this manager. The old pointers go back
        // afterwards, because both members end with the fixture.
        actions.DestroyAll();
        g_pActionManager = previous;
        g_pCullingFOV = previousCulling;
        SceneCameras.currentPass = -1;
    }
    // One frame of the effect update manager: set-up and post-update, then the draw of one scene pass.
    void Frame(int32_t pass) {
        // A failed ASSERT returns from Frame only; the calling test carries on with its next
        // statement.
        CActEffectUpdateManager* m = CActEffectUpdateManager::Get();
        ASSERT_NE(m, nullptr);
        m->Update();
        m->PostUpdate();
        // Draw takes no argument and the pass travels in this global, so it is set first. The
        // tests use 19 for placed windows and 14 for the mesh list.
        SceneCameras.currentPass = pass;
        m->Draw();
    }
    zelk_test::ScopedGraphics graphics;
    CActionManager actions;
    CActionManager* previous = nullptr;
    CCullingFOV culling;
    CCullingFOV* previousCulling = nullptr;
};

TEST_F(WindowRainManager, PlacedWindowsDrawInTheirGroupOnlyWhenInView) {
    zelk_test::recording_context recording;
    // With an identity view the eye is at the origin looking down negative z, which puts -10 ahead
    // and +10 behind.
    vqd::gs_set_view_matrix(&kIdentity[0][0]);
    Pane ahead(-10.0f), behind(10.0f);
    EffectWindowRain* hidden = EffectWindowRain::Create(&behind, kIdentity);
    ASSERT_NE(hidden, nullptr);
    EffectWindowRainMngr* m = EffectWindowRainMngr::Existing();
    ASSERT_NE(m, nullptr);
    EXPECT_GE(m->resource->staticNoise, 0);
    EXPECT_GE(m->resource->dynamicNoise, 0);
    // Nothing in view: no noise passes, no surface draw.
    recording.clear();
    Frame(19);
    EXPECT_EQ(m->drawnPasses, 0u);
    EXPECT_EQ(behind.draws, 0);
    EXPECT_TRUE(recording.draws().empty());
    const float t0 = m->resource->time;
    EXPECT_GT(t0, 0.0f) << "a frame with a surface advances the time";

    EffectWindowRain* shown = EffectWindowRain::Create(&ahead, kIdentity);
    ASSERT_NE(shown, nullptr);
    // Drops what was recorded so far, so the two draws counted below come from this frame alone.
    recording.clear();
    Frame(19);
    EXPECT_EQ(m->drawnPasses, 1u);
    EXPECT_EQ(ahead.draws, 1);
    EXPECT_EQ(behind.draws, 0);
    // The noise and distortion passes: two quads of four vertices; the noise quad's second coordinates
    // scroll with the time.
    const std::vector<zelk_test::recorded_draw> draws = recording.draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].count, 4u);
    EXPECT_EQ(draws[0].stride, 7u * 4u);
    float v1;
    // A vertex is seven floats, 28 bytes, so float 6 at byte 24 is the last value of the first
    // vertex.
    std::memcpy(&v1, draws[0].vertices.data() + 6 * 4, 4);
    EXPECT_FLOAT_EQ(v1, m->resource->time) << "first vertex (0, t)";
    EXPECT_GT(m->resource->time, t0);
    // The mesh list is empty: its pass draws nothing.
    Frame(14);
    EXPECT_EQ(m->drawnPasses, 1u);
    delete hidden;
    delete shown;
    // With both lists empty the manager is finished and released.
    Frame(19);
    // From here on m points to a released object and must not be read again.
    EXPECT_EQ(EffectWindowRainMngr::Existing(), nullptr);
}

TEST_F(WindowRainManager, AMeshSurfaceMovesTheManagerIntoTheMeshGroup) {
    Pane ahead(-10.0f);
    EffectWindowRain* placed = EffectWindowRain::Create(&ahead, kIdentity);
    ASSERT_NE(placed, nullptr);
    EffectWindowRainMngr* m = EffectWindowRainMngr::Existing();
    Frame(19);
    EXPECT_FALSE(m->meshGroupLink.is_linked());
    EXPECT_TRUE(m->placedGroupLink.is_linked());
    // A zeroed model has no nodes, so the palette takes its size from the single bone passed in.
    static vqd::cgs_model model{};
    const float bones[1][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    EffectWindowRainEx* mesh = EffectWindowRainEx::Create(&model, kIdentity, 0.5f, 1, bones);
    ASSERT_NE(mesh, nullptr);
    // No frame runs between Create and this check: the link must be there as soon as the mesh
    // surface exists.
    EXPECT_TRUE(m->meshGroupLink.is_linked());
    EXPECT_TRUE(m->placedGroupLink.is_linked()) << "the placed list keeps drawing in group 10";
    EXPECT_FLOAT_EQ(mesh->waveFactor, 0.5f);
    ASSERT_NE(mesh->palette, nullptr);
    EXPECT_EQ(mesh->palette[0][0], 1.0f);
    delete mesh;
    delete placed;
}

TEST_F(WindowRainManager, AMeshPaletteHasOneMatrixPerNodeOfTheModel) {
    // Three nodes with one bone give three matrices, the last two identity. Two nodes with four
    // bones drop the surplus. A model without nodes falls back to the number of bones, 2.
    struct Case {
        uint32_t nodes;
        int32_t bones;
        int32_t want;
    } cases[] = {{3, 1, 3}, {2, 4, 2}, {0, 2, 2}};
    // The scales 2 to 5 all differ from the identity's 1, so element 0 alone tells which bone
    // filled an entry, or that none did.
    const float bones[4][16] = {{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 0, 0, 1},
                                {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 6, 0, 0, 1},
                                {4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 4, 0, 7, 0, 0, 1},
                                {5, 0, 0, 0, 0, 5, 0, 0, 0, 0, 5, 0, 8, 0, 0, 1}};
    for (const Case& c : cases) {
        vqd::cgs_model model{};
        model.node_count = c.nodes;
        EffectWindowRainEx* mesh = EffectWindowRainEx::Create(&model, kIdentity, 1.0f, c.bones, bones);
        ASSERT_NE(mesh, nullptr) << c.nodes;
        ASSERT_EQ(mesh->paletteCount, c.want) << c.nodes;
        for (int32_t i = 0; i < c.want; ++i) {
            // The event's matrices first; nodes it does not send keep the identity.
            const float want = i < c.bones ? bones[i][0] : 1.0f;
            EXPECT_EQ(mesh->palette[i][0], want) << c.nodes << " node " << i;
            EXPECT_EQ(mesh->palette[i][15], 1.0f) << c.nodes << " node " << i;
        }
        delete mesh;
    }
}

TEST_F(WindowRainManager, AMeshSurfaceKeepsTheWindowShaderAndTexturesItsPane) {
    // One material, two sections: the first on node 0, the second with a palette list of nodes 0 and 1.
    zelk_test::gmd_spec spec;
    spec.vertex_buffers.resize(1);
    spec.vertex_buffers[0].count = 900;
    // The indices run from 0 to 599; the first mesh takes 300 from index 0 and the second 300 from
    // index 300.
    for (uint32_t i = 0; i < 600; ++i) spec.indices.push_back(uint16_t(i));
    for (uint32_t k = 0; k < 2; ++k) {
        zelk_test::gmd_mesh m;
        m.list_first = 300 * k;
        m.list_count = 300;
        m.strip_count = 301;
        m.vertex_count = 600;
        spec.mesh_list.push_back(m);
    }
    spec.mesh_list[1].palette = 1;
    // The list begins with its own length: 2 entries, then nodes 0 and 1. Hence list[0] is
    // compared with 2 and list[2] with 1.
    spec.palettes = {2, 0, 1};
    spec.materials.resize(1);
    spec.materials[0].mesh_count = 2;
    spec.nodes.resize(2);
    spec.colours.push_back({});
    const std::vector<uint8_t> data = zelk_test::gmd_build(spec);
    vqd::cgs_model* model = vqd::cgs_model_create(data.data(), data.size(), "", 0);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->draw_tables, nullptr);
    ASSERT_EQ(model->draw_tables->section_count, 2u);
    const uint16_t* list = model->draw_tables->sections[1].palette();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list[0], 2u);
    ASSERT_EQ(list[2], 1u);
    const float bones[2][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    EffectWindowRainEx* mesh = EffectWindowRainEx::Create(model, kIdentity, 1.0f, 2, bones);
    ASSERT_NE(mesh, nullptr);
    {
        zelk_test::recording_context recording;
        vqd::render_context* c = recording.context();
        c->vs_index = 77;  // the window surface's shader pair, as SetSurfaceState leaves it
        c->ps_index = 78;
        // A value other than 0 is bound beforehand, so a 0 afterwards proves that Draw wrote the
        // slot.
        vqd::gs_set_texture_unit(2, 55);
        mesh->Draw();
        EXPECT_EQ(c->vs_index, 77) << "the mesh's own material must not replace the window shader";
        EXPECT_EQ(c->ps_index, 78);
        EXPECT_EQ(c->ps_textures[2], 0u) << "a pane without a texture binds handle 0 in the third slot";
        // Neighbouring sections fold into one draw: the indices drawn tell which sections went.
        uint32_t indices = 0;
        // The cast is valid only for packets of the indexed kind. Summing index_count gives 600
        // for one folded draw as well as for two of 300.
        for (const vqd::cpacket* p : recording.packets())
            if (vqd::gs_packet_kind_of(p) == vqd::kPacketDrawIndexedVb)
                indices += reinterpret_cast<const vqd::cpacket_draw_indexed_vb*>(p)->index_count;
        EXPECT_EQ(indices, 600u) << "both sections are drawn";
    }
    // Every draw computes the node matrices into the surface's own buffer, the same from draw to draw.
    float (*kept)[16] = mesh->nodeMatrices;
    ASSERT_NE(kept, nullptr);
    // The 99s give the second draw something to overwrite: the unchanged pointer shows that the
    // buffer was kept, and the vanished 99s that the matrices were computed again.
    for (int32_t i = 0; i < mesh->paletteCount; ++i)
        for (float& x : kept[i]) x = 99.0f;
    {
        zelk_test::recording_context recording;
        mesh->Draw();
    }
    EXPECT_EQ(mesh->nodeMatrices, kept);
    for (int32_t i = 0; i < mesh->paletteCount; ++i) EXPECT_NE(kept[i][0], 99.0f) << "node " << i;
    // The surface was built on this model, so it is deleted before the model is released.
    delete mesh;
    vqd::cgs_model_release(model);
}

TEST_F(WindowRainManager, APlacedPaneKeepsTheWindowShaderAndTexturesItsThirdSlot) {
    Pane ahead(-10.0f);
    EffectWindowRain* placed = EffectWindowRain::Create(&ahead, kIdentity);
    ASSERT_NE(placed, nullptr);
    {
        zelk_test::recording_context recording;
        vqd::render_context* c = recording.context();
        c->vs_index = 77;  // the window surface's shader pair, as SetSurfaceState leaves it
        c->ps_index = 78;
        placed->Draw();
        // Pane::ApplyPartTexture sets both indices to 99, so a draw that let the pane's own pair
        // stand would fail here.
        EXPECT_EQ(c->vs_index, 77);
        EXPECT_EQ(c->ps_index, 78);
        // 42 is what Pane::PartTexture returns; the mesh surface without a texture has 0 in this
        // slot.
        EXPECT_EQ(c->ps_textures[2], 42u);
        EXPECT_EQ(ahead.draws, 1);
    }
    delete placed;
}

}  // namespace effect_window_rain_test
}  // namespace
