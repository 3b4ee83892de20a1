// The block's part-mesh view at node level: the names, node tree and objects the posed gimmicks look up, the
// node matrices of a posed copy (the model itself untouched) and items drawn with their own node's matrix.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/gs/gs_model_draw.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_thread.h"
#include "engine/gs/model_palette.h"
#include "src/mesh.h"
#include "src/stage/stage_block_part_mesh.h"
#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/stage_parts/stage_parts_locker.h"
#include "tests/src/mesh_fixture.h"
#include "tests/support/recording_context.h"

namespace {
namespace wire_part_mesh {

using stage::CStageBlockPartMesh;

class PartMeshNodes : public mesh_fixture::MeshGraphics {
protected:
    // Node 0 "root" at the origin; nodes 1 "door_cm" and 2 "ten_3" carry objects 0 and 1, whose sections
    // hang on their own nodes. Node 1 rests at (1, 2, 3).
    void SetUp() override {
        MeshGraphics::SetUp();
        mesh_fixture::ModelBuilder b;
        const uint32_t s0 = b.Material("s_o_door");
        const uint32_t s1 = b.Material("s_o_plate");
        b.Object("door_cm", {uint16_t(s0)});
        b.Object("ten_3", {uint16_t(s1)});
        b.spec.mesh_list[s0].node = 1;
        b.spec.mesh_list[s1].node = 2;
        b.spec.nodes[0].custom_rest = true;
        b.spec.nodes[0].rest[1][3] = 1.0f;
        b.spec.nodes[0].rest[2][0] = b.spec.nodes[0].rest[2][1] = b.spec.nodes[0].rest[2][2] = 1.0f;
        b.spec.nodes[1].custom_rest = true;
        b.spec.nodes[1].rest[0][0] = 1.0f, b.spec.nodes[1].rest[0][1] = 2.0f, b.spec.nodes[1].rest[0][2] = 3.0f;
        b.spec.nodes[1].rest[1][3] = 1.0f;
        b.spec.nodes[1].rest[2][0] = b.spec.nodes[1].rest[2][1] = b.spec.nodes[1].rest[2][2] = 1.0f;
        b.spec.objects[0].bounds[4] = 0.5f, b.spec.objects[0].bounds[5] = 1.5f, b.spec.objects[0].bounds[6] = 2.5f;
        // The model's sphere (radius 2.25) and a box of half extents (3, 4, 0) about it.
        b.spec.bounds[3] = 2.25f, b.spec.bounds[4] = 3.0f, b.spec.bounds[5] = 4.0f;
        mesh.reset(Make<CMesh>(b.spec));
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->model->node_count, 3u);
        view = std::make_unique<CStageBlockPartMesh>(mesh.get());
    }
    void TearDown() override {
        view.reset();
        mesh.reset();
        MeshGraphics::TearDown();
    }
    // The engine's own walk from `top` and its palette: what an unposed copy must give.
    std::vector<float> EngineMatrices(const float top[16]) {
        std::vector<float> world(size_t(mesh->model->node_count) * 16);
        vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
        EXPECT_TRUE(stack->push());
        stack->load(top);
        vqd::cgs_model_walk_nodes(mesh->model, stack, reinterpret_cast<float(*)[16]>(world.data()));
        stack->pop();
        vqd::gs_model_calc_node_matrices(mesh->model, reinterpret_cast<float(*)[16]>(world.data()),
                                         reinterpret_cast<const float(*)[16]>(world.data()));
        return world;
    }

    std::unique_ptr<CMesh> mesh;
    std::unique_ptr<CStageBlockPartMesh> view;
};

}  // namespace wire_part_mesh
}  // namespace

using namespace wire_part_mesh;

TEST_F(PartMeshNodes, NamesNodesAndObjectsAreTheModels) {
    EXPECT_STREQ(view->PartName(0), "door_cm");
    EXPECT_STREQ(view->PartName(1), "ten_3");
    EXPECT_STREQ(view->PartName(7), "");
    EXPECT_EQ(view->FindNode("DOOR_CM"), 1);  // names compare by their keys
    EXPECT_EQ(view->FindNode("missing"), -1);
    EXPECT_EQ(view->FindNode(nullptr), -1);
    EXPECT_EQ(view->NodeObject(0), IStagePartNodeMesh::kNone);
    EXPECT_EQ(view->NodeObject(2), 1);
    EXPECT_EQ(view->NodeObject(99), IStagePartNodeMesh::kNone);
    EXPECT_EQ(view->NodeNextSibling(0), 1);
    EXPECT_EQ(view->NodeNextSibling(2), IStagePartNodeMesh::kNone);
    EXPECT_EQ(view->NodeFirstChild(0), IStagePartNodeMesh::kNone);
    EXPECT_EQ(view->ObjectCount(), 2u);
    EXPECT_EQ(view->ObjectPart(1), 1);
    EXPECT_EQ(view->ObjectPart(2), IStagePartNodeMesh::kNone);
    float half[4];
    view->ObjectHalfExtents(0, half);
    EXPECT_FLOAT_EQ(half[0], 0.5f);
    EXPECT_FLOAT_EQ(half[2], 2.5f);
    // What the gimmicks find through the view.
    EXPECT_EQ(StagePartNodeMeshOf(view.get()), view.get());
    EXPECT_EQ(StagePartNodePartNumber(view.get(), "ten_3"), 1);
    LockerModel locker;
    locker.Setup(view.get());
    EXPECT_EQ(locker.m_door, 0);
    EXPECT_EQ(locker.m_tens[2], 1);
}

TEST_F(PartMeshNodes, TheBoundingRadiusIsTheModelsSphereNotTheBoxAboutIt) {
    float centre[4], half[4];
    view->GetBoundingBox(centre, half);
    EXPECT_FLOAT_EQ(half[0], 3.0f);
    EXPECT_FLOAT_EQ(half[1], 4.0f);
    EXPECT_FLOAT_EQ(view->BoundingRadius(), 2.25f);
    EXPECT_FLOAT_EQ(CStageBlockPartMesh(nullptr).BoundingRadius(), 0.0f);
}

TEST_F(PartMeshNodes, NodeMatricesOfAPosedCopyLeaveTheModelAlone) {
    const float top[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 0, 0, 1}};
    const uint32_t n = mesh->model->node_count;
    std::vector<float> ours(size_t(n) * 16);
    auto* out = reinterpret_cast<float(*)[4][4]>(ours.data());
    view->CalcNodeMatrices(top, nullptr, 0, out);
    EXPECT_EQ(ours, EngineMatrices(&top[0][0]));  // unposed: exactly the model's own walk
    // Palette form: the translation is the last column.
    EXPECT_FLOAT_EQ(out[1][0][3], 11.0f);
    EXPECT_FLOAT_EQ(out[1][1][3], 2.0f);

    float rest[3][4];
    std::memcpy(rest, mesh->model->nodes[1].vectors, sizeof rest);
    StagePartNodePose pose;
    pose.node = 1;
    pose.hasPosition = 1;
    pose.position[0] = 5.0f;
    view->CalcNodeMatrices(top, &pose, 1, out);
    EXPECT_FLOAT_EQ(out[1][0][3], 15.0f);
    EXPECT_FLOAT_EQ(out[1][1][3], 0.0f);
    EXPECT_EQ(std::memcmp(rest, mesh->model->nodes[1].vectors, sizeof rest), 0);
}

TEST_F(PartMeshNodes, ItemsDrawWithTheirOwnNodesMatrixAndAShortPaletteSkipsWhatItLacks) {
    float nodes[3][4][4] = {};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 4; ++i) nodes[k][i][i] = 1.0f, nodes[k][0][3] = float(k + 1);
    zelk_test::recording_context rc;  // the world setter only records a change into a context
    vqd::gs_render_state() = vqd::gs_render_state_block{};
    view->DrawPartItemsWithNodes(1, nodes);
    ASSERT_EQ(Drawn().size(), 1u);
    // Node 2's matrix, given transposed, noted in row layout.
    EXPECT_FLOAT_EQ(vqd::gs_thread_draw_record().last_world[12], 3.0f);
    vqd::gs_render_state() = vqd::gs_render_state_block{};
    const auto* palette = reinterpret_cast<const float(*)[16]>(&nodes[0][0][0]);
    view->DrawPartItemsPosed(1, palette, 2);  // node 2 is not in a palette of two
    EXPECT_TRUE(Drawn().empty());
    view->DrawPartItemsPosed(0, palette, 2);
    EXPECT_EQ(Drawn().size(), 1u);
}
