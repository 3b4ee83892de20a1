// The card entity's passes and the table camera's shots.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "src/mesh.h"
#include "src/minigame/12Poker/poker_entity.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace {

namespace pkg = mng_poker;

// What each render node of the entity draws, in the entity's order, as the pass mask and whether the
// node's draw reached the mesh or the render state at all.
std::vector<std::pair<uint32_t, bool>> DrawEveryNode(pkg::CPKEntityCard& card) {
    // The luminance draw switches the thread's shadow-map values; later tests start from the values found.
    int32_t shadowA = 0, shadowB = 0;
    StagePartsGetShadowValues(&shadowA, &shadowB);
    std::vector<std::pair<uint32_t, bool>> out;
    for (otl::ilist_node<render>* n = card.Renderers().first(); n != nullptr; n = n->next) {
        // A fresh recorder for each node, so output left by one node cannot be counted as a draw
        // of the next.
        parts_test::PartsDrawRecorder recorder;
        n->element->DrawBody();
        out.emplace_back(n->element->GetPassMask(), !recorder.Text().empty());
    }
    StagePartsSetShadowValues(shadowA, shadowB);
    return out;
}

TEST(PokerCardEntity, SevenNodesDrawTheCardOnlyOnceDealtAndNeverInTheGlareOrSortedLuminancePasses) {
    parts_test::PartsWorld world;
    // The mesh has to be in the world before the card is built, because the card looks it up by id
    // 401 in its constructor.
    world.AddMesh(401, parts_test::PartsTestMesh::WithMaterials({0x11, 0x22, 0x10}));
    pkg::CPKEntityCard card(401);
    ASSERT_NE(card.geometry, nullptr);
    ASSERT_NE(card.geometry->mesh, nullptr);
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, 0.5f, 0, 1};
    const float at[4] = {0.25f, 0.5f, 0.0f, 1.0f};

    // The last argument is the dealt flag. With 0 the mesh is there and the matrix is set, yet no
    // node may draw, so the flag alone keeps the card off the table.
    card.SetFrame(matrix, at, 0);
    for (const auto& [mask, drew] : DrawEveryNode(card)) EXPECT_FALSE(drew) << std::hex << mask << ": not dealt";

    card.SetFrame(matrix, at, 1);
    // Row 3, column 1 is element 13 of the flat matrix, the 0.5 of its translation.
    EXPECT_EQ(card.geometry->world[3][1], 0.5f) << "the card's matrix is the draw's";
    // Comparing the whole vector pins the number of nodes, their order and their masks as well as
    // the draws. The 0x2000 and 0x20 nodes exist but must leave the recorder empty even for a
    // dealt card.
    const std::vector<std::pair<uint32_t, bool>> want = {{0x400, true}, {0x1000, true}, {0x2000, false}, {0x10, true},
                                                         {0x20, false}, {0x2, true},    {0x4, true}};
    EXPECT_EQ(DrawEveryNode(card), want);

    // Switched off, the card still draws, but neither casts a shadow nor draws into the shadow pass.
    card.geometry->enabled = 0;
    // Against the list above, clearing enabled takes out 0x2 and 0x4. The nodes 0x2000 and 0x20
    // drew nothing before and still draw nothing.
    for (const auto& [mask, drew] : DrawEveryNode(card))
        EXPECT_EQ(drew, mask == 0x400 || mask == 0x1000 || mask == 0x10) << std::hex << mask;
    card.ReleaseAttachments();
}

// A card mesh whose model says whether the layer passes take the skinned caster shaders.
class CasterModelMesh : public parts_test::PartsTestMesh {
public:
    explicit CasterModelMesh(uint16_t shadowSelector) : PartsTestMesh(0x10011, {Part{0x11}}) {
        model.shadow_selector = shadowSelector;
    }
    // The override is const but hands out a pointer to a writable model, which is why the member
    // below is mutable.
    vqd::cgs_model* Model() const override { return &model; }
    mutable vqd::cgs_model model{};
};

TEST(PokerCardEntity, TheShadowPassDrawsWithTheLayersCasterShadersChosenByTheModel) {
    // The selector table and the light set are globals, so both are saved here and put back at the
    // end for later tests.
    const MeshShadowSelectors savedSelectors = g_MeshShadowSelectors;
    const uint32_t savedSet = vqd::gs_render_state().light_set;
    vqd::gs_render_state().light_set = 3;
    // Row 3 goes with light set 3, and the column is the model's shadow_selector. The low half
    // plus the row's base is the vertex selector, the high half the pixel selector: 0x00050001
    // with base 0x0100 gives 0x0101 and 0x0005, and column 1 gives 0x0102 and 0x0005.
    g_MeshShadowSelectors.caster[3][0] = 0x00050001;
    g_MeshShadowSelectors.caster[3][1] = 0x00050002;
    g_MeshShadowSelectors.casterBase[3] = 0x00000100;
    const struct {
        uint16_t shadowSelector;
        uint32_t vertex, pixel;
    } kCases[] = {{0, 0x0101, 0x0005}, {1, 0x0102, 0x0005}};
    for (const auto& c : kCases) {
        parts_test::PartsWorld world;
        world.AddMesh(403, std::make_unique<CasterModelMesh>(c.shadowSelector));
        pkg::CPKEntityCard card(403);
        const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float at[4] = {};
        card.SetFrame(matrix, at, 1);
        // Cleared first, so that the selectors read below come from this draw and not from the
        // previous case.
        vqd::gs_mesh_set_selector(0);
        for (otl::ilist_node<render>* n = card.Renderers().first(); n != nullptr; n = n->next)
            if (n->element->GetPassMask() == 0x4) n->element->DrawBody();
        EXPECT_EQ(vqd::gs_render_state().selector[0], c.vertex) << c.shadowSelector;
        EXPECT_EQ(vqd::gs_render_state().selector[1], c.pixel) << c.shadowSelector;
        card.ReleaseAttachments();
    }
    vqd::gs_render_state().light_set = savedSet;
    g_MeshShadowSelectors = savedSelectors;
}

TEST(PokerCardEntity, ACardWhoseMeshIsMissingKeepsAGeometryThatDrawsNothing) {
    parts_test::PartsWorld world;
    // Id 402 was never added to the world. The lookup fails, but the geometry is still made, so
    // the render nodes have an object to work with.
    pkg::CPKEntityCard card(402);
    ASSERT_NE(card.geometry, nullptr);
    EXPECT_EQ(card.geometry->mesh, nullptr);
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float at[4] = {};
    // Dealt and placed, so the null mesh is the one thing left that can stop the draws.
    card.SetFrame(matrix, at, 1);
    for (const auto& [mask, drew] : DrawEveryNode(card)) EXPECT_FALSE(drew) << std::hex << mask;
    card.ReleaseAttachments();
}

TEST(PokerCamera, EachShotArrivesInItsStepsAndAnUnknownShotLeavesTheCameraWhereItIs) {
    struct Case {
        int32_t shot;
        int32_t updates;  // until the camera stops moving; -1: it never moves
    };
    constexpr Case kCases[] = {{1, 20}, {2, 60}, {0, -1}, {3, -1}};
    for (const Case& c : kCases) {
        pkg::CPKCamera camera;
        camera.Enter();
        // 0.3490658 radians are 20 degrees.
        EXPECT_NEAR(camera.GetFov(), 0.3490658f, 1e-6f);
        // Start away from both shots so that every shot has a way to go.
        const float away[4] = {1.0f, 2.0f, 3.0f, 0.0f};
        camera.SetEye(away);
        camera.SetShot(c.shot);
        EXPECT_EQ(camera.moving, 1) << c.shot;
        int32_t n = 0;
        // The bound ends the loop for shots 0 and 3, which set moving but never clear it.
        while (camera.moving != 0 && n < 200) {
            camera.Update();
            ++n;
        }
        if (c.updates < 0) {
            EXPECT_EQ(n, 200) << c.shot << ": still marked moving";
            EXPECT_EQ(camera.GetEye()[0], 1.0f) << c.shot;
            EXPECT_EQ(camera.GetEye()[2], 3.0f) << c.shot;
            continue;
        }
        EXPECT_EQ(n, c.updates) << c.shot;
        // Shots count from 1 and the table from 0. The unknown shots have left through the
        // continue above, so the index here is 0 or 1.
        const pkg::PokerShot& s = pkg::kPokerShots[c.shot - 1];
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(camera.GetEye()[k], s.eye[k]) << c.shot;
            EXPECT_FLOAT_EQ(camera.GetTarget()[k], s.lookAt[k]) << c.shot;
        }
    }
}

}  // namespace
