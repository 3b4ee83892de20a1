// The table pieces as the scene passes draw them: one geometry over the stage mesh of the piece's id, seven
// nodes, and what each pass draws as the piece is shown, hidden or kept out of the shadow passes.
#include "src/minigame/11Roulette/roulette_entities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "src/mesh.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "tests/src/camera/camera_fixture.h"
#include "tests/src/light_manager/light_manager_fixture.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace {

using namespace mng_roulette;
using parts_test::PartsDrawRecorder;
using parts_test::PartsTestMesh;
using parts_test::PartsWorld;

// The shadow pair lives in the thread's render state, shared with every other draw: what a test's draws
// leave there is put back.
struct KeepShadowValues {
    KeepShadowValues() { StagePartsGetShadowValues(&a, &b); }
    ~KeepShadowValues() { StagePartsSetShadowValues(a, b); }
    int32_t a = 0, b = 0;
};

// What every pass of the piece draws, pass by pass in its nodes' order: "mask=events".
std::vector<std::string> DrawAllPasses(CRouletteEntity& piece) {
    const KeepShadowValues keep;
    std::vector<std::string> out;
    for (auto* n = piece.Renderers().first(); n != nullptr; n = n->next) {
        PartsDrawRecorder rec;
        n->element->DrawBody();
        char mask[16];
        std::snprintf(mask, sizeof mask, "%#x", n->element->GetPassMask());
        out.push_back(std::string(mask) + "=" + rec.Text());
    }
    return out;
}

bool Drew(const std::string& pass) { return pass.find("items") != std::string::npos || pass.find("caster") != std::string::npos; }

TEST(RouletteEntities, APieceDrawsItsMeshInSevenPassesInTheNodesOrder) {
    PartsWorld world;
    world.AddMesh(kRouletteWinMarkerMesh, PartsTestMesh::WithMaterials({0x01, 0x02, 0x40, 0x08}));
    CRouletteEntityWinMarker marker;
    ASSERT_NE(marker.geometry, nullptr);
    EXPECT_EQ(marker.Geometries().count(), 1u);
    ASSERT_EQ(marker.Renderers().count(), 7u);
    const std::vector<std::string> passes = DrawAllPasses(marker);
    const char* masks[] = {"0x400", "0x1000", "0x2000", "0x10", "0x20", "0x2", "0x4"};
    for (size_t i = 0; i < passes.size(); ++i) EXPECT_EQ(passes[i].substr(0, passes[i].find('=')), masks[i]) << i;
    // Opaque: the 0x11 part; sorted: the 0x22, 0x44 and 0x08 groups in turn; the clip pass casts the shadow.
    EXPECT_NE(passes[0].find("items:0"), std::string::npos) << passes[0];
    EXPECT_EQ(passes[0].find("items:1"), std::string::npos) << passes[0];
    const size_t translucent = passes[1].find("items:1"), additive = passes[1].find("items:2"), last = passes[1].find("items:3");
    EXPECT_TRUE(translucent < additive && additive < last && last != std::string::npos) << passes[1];
    EXPECT_FALSE(Drew(passes[2])) << "no glare of its own";
    EXPECT_NE(passes[5].find("caster:1"), std::string::npos) << passes[5];
    EXPECT_TRUE(Drew(passes[6])) << "the depth-offset draw";
    marker.ReleaseAttachments();
}

// The state words of one pass's draw through the piece's node of that mask: blend and colour-write modes,
// materials bound and items drawn, in order.
std::string StateOfPass(CRouletteEntity& piece, uint32_t mask) {
    const KeepShadowValues keep;
    PartsDrawRecorder rec;
    for (auto* n = piece.Renderers().first(); n != nullptr; n = n->next)
        if (n->element->GetPassMask() == mask) n->element->DrawBody();
    std::string out;
    for (const std::string& e : rec.Events()) {
        const std::string name = e.substr(0, e.find(':'));
        if (name == "blend" || name == "colorwrite" || name == "material" || name == "texture" || name == "items")
            out += (out.empty() ? "" : " ") + e;
    }
    return out;
}

TEST(RouletteEntities, TheLitPassesBindEachPartsMaterialAndEachGroupsBlendState) {
    PartsWorld world;
    // Parts: opaque, translucent, additive, the last sorted kind, opaque textured, translucent textured,
    // additive textured.
    world.AddMesh(kRouletteCursorMesh, PartsTestMesh::WithMaterials({0x01, 0x02, 0x40, 0x08, 0x10, 0x20, 0x04}));
    CRouletteEntityCursor cursor;
    // Whatever an earlier draw left set must not carry over.
    StagePartsSetBlendMode(1);
    StagePartsSetColorWriteMode(3);
    EXPECT_EQ(StateOfPass(cursor, 0x400), "blend:0 colorwrite:0 material:0 items:0 material:4 items:4");
    EXPECT_EQ(StateOfPass(cursor, 0x1000),
              "blend:0 colorwrite:1 material:1 items:1 material:5 items:5 "
              "blend:1 colorwrite:3 material:2 items:2 material:6 items:6 "
              "blend:1 colorwrite:2 material:3 items:3 colorwrite:0");
    cursor.ReleaseAttachments();
}

TEST(RouletteEntities, VisibilityAndEnablingDecideWhichPassesDraw) {
    struct Case {
        int32_t visible, enabled;
        bool opaque, sorted, luminance, caster, depth;
    } cases[] = {
        {1, 1, true, true, true, true, true},
        {0, 1, false, false, false, false, false},  // hidden: nothing, not even the shadow caster
        {1, 0, true, true, true, false, false},     // shown but kept out of the shadow and depth passes
        {0, 0, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        PartsWorld world;
        world.AddMesh(kRouletteBallMesh, PartsTestMesh::WithMaterials({0x01, 0x02}));
        CRouletteEntityBall ball;
        ball.geometry->visible = c.visible;
        ball.geometry->enabled = c.enabled;
        const std::vector<std::string> p = DrawAllPasses(ball);
        ASSERT_EQ(p.size(), 7u);
        EXPECT_EQ(Drew(p[0]), c.opaque) << c.visible << c.enabled << " " << p[0];
        EXPECT_EQ(Drew(p[1]), c.sorted) << c.visible << c.enabled << " " << p[1];
        EXPECT_EQ(p[3].find("world") != std::string::npos, c.luminance) << c.visible << c.enabled << " " << p[3];
        EXPECT_EQ(Drew(p[5]), c.caster) << c.visible << c.enabled << " " << p[5];
        EXPECT_EQ(Drew(p[6]), c.depth) << c.visible << c.enabled << " " << p[6];
        ball.ReleaseAttachments();
    }
}

TEST(RouletteEntities, AMeshTheStageLacksLeavesAGeometryThatDrawsNothing) {
    PartsWorld world;
    world.AddMesh(1, PartsTestMesh::WithMaterials({0x01}));  // chip 0's mesh, not chip 3's
    CRouletteEntityChip chip(3);
    EXPECT_EQ(chip.meshId, 100);
    ASSERT_NE(chip.geometry, nullptr);
    EXPECT_EQ(chip.geometry->mesh, nullptr);
    EXPECT_EQ(chip.Renderers().count(), 7u);
    for (const std::string& pass : DrawAllPasses(chip)) EXPECT_EQ(pass.substr(pass.find('=')), "=") << pass;
    chip.ReleaseAttachments();
}

TEST(RouletteEntities, APlacedPieceIsDrawnWhereTheTaskPutItAndAsTurned) {
    PartsWorld world;
    world.AddMesh(kRouletteWheelMesh, PartsTestMesh::WithMaterials({0x01}));
    CRouletteEntityWheel wheel;
    // A quarter turn about the vertical axis at (1, 2, 3).
    wheel.Place(EntityVec4{1.0f, 2.0f, 3.0f, 0.0f}, EntityVec4{0.0f, 0.70710678f, 0.0f, 0.70710678f});
    float m[4][4];
    wheel.geometry->GetWorldMatrix(m);
    EXPECT_FLOAT_EQ(m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(m[3][2], 3.0f);
    EXPECT_NEAR(m[1][1], 1.0f, 1e-6f) << "up stays up";
    EXPECT_NEAR(m[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(std::abs(m[0][2]), 1.0f, 1e-6f) << "x turns onto z";
    wheel.ReleaseAttachments();
}

using RouletteEntitiesOnCamera = camtest::CameraTest;

TEST_F(RouletteEntitiesOnCamera, TheDepthOffsetDrawMovesTheViewAndGivesItBack) {
    auto* view = new camtest::Counting;
    const int32_t id = Add(view);
    cameras->SetCurrentCamera(id, 1);
    ASSERT_EQ(cameras->GetCurrentCamera(), view);
    PartsWorld world;
    world.AddMesh(kRouletteBallMesh, PartsTestMesh::WithMaterials({0x01, 0x02}));
    CRouletteEntityBall ball;
    const KeepShadowValues keep;
    PartsDrawRecorder rec;
    ball.geometry->DrawShadow();
    const std::string text = rec.Text();
    const size_t moved = text.find("view:1"), drawn = text.find("items:0"), back = text.find("view:0");
    EXPECT_TRUE(moved < drawn && drawn < back && back != std::string::npos) << text;
    rec.Clear();
    ball.geometry->DrawOpaque();
    EXPECT_EQ(rec.Text().find("view"), std::string::npos) << "only the depth-offset draw moves the view";
    ball.ReleaseAttachments();
}

// A stage mesh over a skinned model (one with bone palettes).
class SkinnedPartsMesh : public PartsTestMesh {
public:
    explicit SkinnedPartsMesh(std::vector<uint16_t> materials) : PartsTestMesh(*WithMaterials(std::move(materials))) {
        model_.bone_remap = remap_;
        model_.bone_remap_count = 1;
    }
    vqd::cgs_model* Model() const override { return &model_; }

private:
    mutable vqd::cgs_model model_{};
    uint8_t remap_[4] = {};
};

TEST(RouletteEntities, TheDepthOffsetDrawTakesTheShadowLayersCasterShadersForItsKindOfMesh) {
    const uint32_t set = vqd::gs_render_state().light_set % 8;
    const MeshShadowSelectors saved = g_MeshShadowSelectors;
    g_MeshShadowSelectors.caster[set][0] = 0x00210011u;  // rigid
    g_MeshShadowSelectors.caster[set][1] = 0x00220012u;  // skinned
    g_MeshShadowSelectors.casterBase[set] = 0x80000100u;
    struct Case {
        bool skinned;
        uint16_t low, high;
    } cases[] = {{false, 0x0111, 0x8021}, {true, 0x0112, 0x8022}};
    for (const Case& c : cases) {
        PartsWorld world;
        if (c.skinned)
            world.AddMesh(kRouletteBallMesh, std::make_unique<SkinnedPartsMesh>(std::vector<uint16_t>{0x01, 0x02}));
        else
            world.AddMesh(kRouletteBallMesh, PartsTestMesh::WithMaterials({0x01, 0x02}));
        CRouletteEntityBall ball;
        const KeepShadowValues keep;
        vqd::gs_mesh_set_selector(0);
        ball.geometry->DrawShadow();
        EXPECT_EQ(vqd::gs_render_state().selector[0], c.low) << c.skinned;
        EXPECT_EQ(vqd::gs_render_state().selector[1], c.high) << c.skinned;
        ball.ReleaseAttachments();
    }
    g_MeshShadowSelectors = saved;
    vqd::gs_mesh_set_selector(0);
}

// With a light manager whose stage light stands near the world origin, and a light set selected.
class RouletteEntitiesLit : public light_manager_test::LightManagerTest {};

TEST_F(RouletteEntitiesLit, TheLitPassesBindTheStageLightsNearestTheOriginWhereverThePieceStands) {
    ASSERT_EQ(lights->AddBankLight(light_manager_test::PointLight(3, 0, 0, -5, 10, kPointLightStage)), 3);
    lights->PostUpdate();
    lights->SetLightSet(1);
    PartsWorld world;
    world.AddMesh(kRouletteChipMeshes[2], PartsTestMesh::WithMaterials({0x01, 0x02}));
    CRouletteEntityChip chip(2);
    // Far from the light: only the origin decides which lights the piece takes.
    chip.Place(EntityVec4{100.0f, 0.0f, 100.0f, 0.0f}, EntityVec4{0.0f, 0.0f, 0.0f, 1.0f});
    struct Case {
        const char* pass;
        void (CStagePartsRouletteGeometry::*draw)();
    } cases[] = {{"opaque", &CStagePartsRouletteGeometry::DrawOpaque}, {"sorted", &CStagePartsRouletteGeometry::DrawSort}};
    for (const Case& c : cases) {
        lights->UnbindStageLights();
        ASSERT_EQ(lights->lastBinding[0].valid, 0);
        (chip.geometry->*c.draw)();
        EXPECT_EQ(lights->lastBinding[0].kind, 1) << c.pass << ": stage lights";
        EXPECT_EQ(lights->lastBinding[0].valid, 1) << c.pass;
        EXPECT_EQ(lights->lastBinding[0].count, 1) << c.pass;
        EXPECT_EQ(lights->lastBinding[0].idA, 3) << c.pass;
    }
    chip.ReleaseAttachments();
}

}  // namespace
