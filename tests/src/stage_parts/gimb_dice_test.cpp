// The dice table's geometry: built for the dice game's entities, the faces of a die, the "RHPOS0" correction
// and what the passes draw.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gs/gs_context.h"
#include "engine/gs/name_table.h"
#include "engine/model/model_instance.h"
#include "src/stage_parts/stage_parts_dice.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace {

using parts_test::PartsDrawRecorder;
using parts_test::PartsTestMesh;
using parts_test::PartsWorld;

// A fixture mesh over a hand-made model with two nodes, the second named "RHPOS0".
class GimbDiceModelMesh : public PartsTestMesh {
public:
    GimbDiceModelMesh() : PartsTestMesh(0x10001, {Part{0x01}}) {
        names_[0] = vqd::gs_make_name_key("root");
        names_[1] = vqd::gs_make_name_key("RHPOS0");
        // The node-name table, laid out by hand (no graphics context needed to look names up in it).
        table_.count = 2;
        table_.names = names_;
        table_.index = index_;
        vqd::cgs_name_table_build_index(&table_);
        nodes_[0] = vqd::cgs_model_node{};
        nodes_[1] = vqd::cgs_model_node{};
        nodes_[1].depth = 1;
        nodes_[1].vectors[0][1] = 0.5f;                                     // rest position y 0.5
        nodes_[1].vectors[1][2] = nodes_[1].vectors[1][3] = 0.70710678f;   // a quarter turn about z
        model_.nodes = nodes_;
        model_.node_count = 2;
        model_.bone_count = 2;
        model_.node_names = &table_;
    }
    vqd::cgs_model* Model() const override { return &model_; }

private:
    vqd::gs_name_key names_[2];
    vqd::cgs_name_table table_{};
    int32_t index_[2] = {};
    vqd::cgs_model_node nodes_[2];
    mutable vqd::cgs_model model_{};
};

TEST(DiceTable, FacesTurnTheDie) {
    CStagePartsChohanGeometry die(nullptr);
    struct Case {
        int32_t face;
        float row0[3];
        float row1[3];
    };
    constexpr Case kCases[] = {
        {1, {1, 0, 0}, {0, 1, 0}},  {7, {1, 0, 0}, {0, 1, 0}},   {0, {1, 0, 0}, {0, 1, 0}},
        {2, {0, 1, 0}, {-1, 0, 0}}, {5, {0, -1, 0}, {1, 0, 0}},  {3, {1, 0, 0}, {0, 0, 1}},
        {4, {1, 0, 0}, {0, 0, -1}}, {6, {1, 0, 0}, {0, -1, 0}},  // upside down about x
    };
    for (const Case& c : kCases) {
        SetDieFace(&die, c.face);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(die.m_face[0][k], c.row0[k], 1e-4) << c.face;
            EXPECT_NEAR(die.m_face[1][k], c.row1[k], 1e-4) << c.face;
        }
    }
}

TEST(DiceTable, StartsWithTheInverseRestTransformOfRHPOS0) {
    GimbDiceModelMesh mesh;
    CStagePartsChohanGeometry die(&mesh);
    // rest = Rz(90°) then y + 0.5: its inverse takes (0, 0.5, 0) back to the origin.
    const float p[3] = {0.0f, 0.5f, 0.0f};
    float q[3];
    for (int c = 0; c < 3; ++c) q[c] = p[0] * die.m_face[0][c] + p[1] * die.m_face[1][c] + p[2] * die.m_face[2][c] + die.m_face[3][c];
    EXPECT_NEAR(q[0], 0.0f, 1e-5);
    EXPECT_NEAR(q[1], 0.0f, 1e-5);
    EXPECT_NEAR(std::fabs(die.m_face[0][1]), 1.0f, 1e-5);
    SetDieFace(&die, 1);  // the correction is not kept
    EXPECT_EQ(die.m_face[0][1], 0.0f);
    EXPECT_EQ(die.m_face[3][1], 0.0f);
}

TEST(DiceTable, AttachBuildsNodesFromTheMeshAndRefusesAMissingMesh) {
    struct Case {
        std::vector<uint16_t> materials;
        uint64_t nodes;  // clip set-up, then opaque + shadow (0x11), luminance (0x33), glare (0xFF00)
    };
    const Case kCases[] = {{{0x22}, 2}, {{0x01}, 4}, {{0x01, 0x100}, 5}};
    for (const Case& c : kCases) {
        PartsWorld world;
        world.AddMesh(0, PartsTestMesh::WithMaterials(c.materials));
        CStagePartsChohan entity;
        CStagePartsChohanGeometry* g = AttachChohanGeometry(&entity, 0);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(entity.m_geometry, g);
        EXPECT_EQ(entity.Renderers().count(), c.nodes);
        EXPECT_EQ(AttachChohanGeometry(&entity, 1), nullptr);  // no mesh 1
        EXPECT_EQ(entity.Geometries().count(), 1u);
        entity.ReleaseAttachments();
    }
}

TEST(DiceTable, DrawsOpaqueAndShadowThroughTheFaceAndPlacement) {
    PartsWorld world;
    world.AddMesh(0, PartsTestMesh::WithMaterials({0x22, 0x01}));
    CStagePartsChohan entity;
    CStagePartsChohanGeometry* g = AttachChohanGeometry(&entity, 0);
    ASSERT_NE(g, nullptr);
    g->m_placement[3][0] = 3.0f;
    SetDieFace(g, 6);
    float world4[4][4];
    g->GetWorldMatrix(world4);
    EXPECT_NEAR(world4[1][1], -1.0f, 1e-5);
    EXPECT_EQ(world4[3][0], 3.0f);
    PartsDrawRecorder rec;
    g->DrawShadow();
    EXPECT_EQ(rec.Text(), "world:0 items:1 items:0");  // 0x11 parts, then 0x22 parts
    rec.Clear();
    g->DrawOpaque();
    EXPECT_EQ(rec.Text(), "world:0 blend:0 colorwrite:0 material:1 items:1");
    entity.ReleaseAttachments();
}

}  // namespace
