// The crane machine's action and the developer test parts: the ball's lossless bounce, the wind arrow and
// grid, and the plain test mesh for its three type names.
#include <gtest/gtest.h>

#include <cmath>

#include "src/action/action_manager.h"
#include "src/scene/debug_primitive.h"
#include "src/stage/stage_wind.h"
#include "src/stage_parts/stage_parts_crane.h"
#include "src/stage_parts/stage_parts_test.h"
#include "tests/src/stage_parts/gima_fixture.h"

namespace {

struct StreetActionsScope {
    // Initialised before the constructor body swaps the global, and put back only after this
    // scope's own actions have been destroyed.
    CActionManager* saved = g_pActionManager;
    CActionManager actions;
    StreetActionsScope() { g_pActionManager = &actions; }
    ~StreetActionsScope() {
        actions.DestroyAll();
        g_pActionManager = saved;
    }
};

TEST(StreetCrane, StartsTheCraneGameAndEndsOnlyItsOwn) {
    StreetActionsScope scope;
    parts_test::PartsWorld world;
    auto* part = gima_test::FirstPartOf<CStagePartsKlimbo>(gima_test::PlaceOne(world, "Klimbo", 1, {}));
    ASSERT_NE(part, nullptr);
    // Placing the part is enough to start the game, which is then looked up by its id in the
    // scope's manager.
    CActionBase* game = scope.actions.GetById(kCraneGameActionId);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(part->GetCraneAction(), game);
    world.DestroyAll();
    EXPECT_EQ(scope.actions.GetById(kCraneGameActionId), nullptr);
}

TEST(StreetCrane, AGameEndedElsewhereIsNotDestroyedAgain) {
    StreetActionsScope scope;
    parts_test::PartsWorld world;
    // The parent exists before the part is placed, so the new game is hung under it. In the test
    // above there is none, and the game starts all the same.
    CActionBase* parent = CreateAction(kCraneGameParentId, nullptr);
    ASSERT_NE(parent, nullptr);
    auto* part = gima_test::FirstPartOf<CStagePartsKlimbo>(gima_test::PlaceOne(world, "Klimbo", 1, {}));
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part->GetCraneAction(), nullptr);
    EXPECT_EQ(part->GetCraneAction()->GetFirstChild(), nullptr);
    EXPECT_EQ(parent->GetFirstChild(), part->GetCraneAction());  // made under action 1
    part->GetCraneAction()->DestroyNow();
    EXPECT_EQ(scope.actions.GetById(kCraneGameActionId), nullptr);
    world.DestroyAll();  // no live game: nothing else is destroyed
    // The parent is still the same object, so ending the part with its game already gone did not
    // reach up to the parent.
    EXPECT_EQ(scope.actions.GetById(kCraneGameParentId), parent);
}

TEST(StreetCrane, ALaterGameIsNotTakenForTheEndedOne) {
    // The part's game ends elsewhere and a new crane game starts (the heap may hand it the same address):
    // ending the part leaves the new game running.
    StreetActionsScope scope;
    parts_test::PartsWorld world;
    auto* part = gima_test::FirstPartOf<CStagePartsKlimbo>(gima_test::PlaceOne(world, "Klimbo", 1, {}));
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part->GetCraneAction(), nullptr);
    part->GetCraneAction()->DestroyNow();
    // The part answers null once its game has ended, rather than handing out the old pointer.
    EXPECT_EQ(part->GetCraneAction(), nullptr);
    CActionBase* later = CreateAction(kCraneGameActionId, nullptr);
    ASSERT_NE(later, nullptr);
    world.DestroyAll();
    EXPECT_EQ(scope.actions.GetById(kCraneGameActionId), later);
}

TEST(StreetCrane, NoActionManagerNoGame) {
    CActionManager* saved = g_pActionManager;
    g_pActionManager = nullptr;
    {
        CStagePartsKlimbo part;
        EXPECT_EQ(part.GetCraneAction(), nullptr);
    }
    g_pActionManager = saved;
}

TEST(StreetTestParts, BallBouncesBackToItsHeight) {
    StreetActionsScope scope;
    parts_test::PartsWorld world;
    auto* ball = gima_test::FirstPartOf<CStagePartsBall>(gima_test::PlaceOne(world, "TestBall", 1, {}));
    ASSERT_NE(ball, nullptr);
    CStagePartsBallGeometry* g = ball->GetGeometry();
    EXPECT_FLOAT_EQ(g->m_position[1], 5.0f);
    // The peak is gathered only after the first bounce. Otherwise the starting height of 5 would
    // meet the check by itself.
    float lowest = 5.0f, peak = 0.0f;
    bool bounced = false;
    for (int frame = 0; frame < 2000; ++frame) {
        const float before = g->m_velocity[1];
        g->Update();
        lowest = std::fmin(lowest, g->m_position[1]);
        // A vertical speed that goes from negative to positive within one update marks a bounce.
        if (before < 0.0f && g->m_velocity[1] > 0.0f) bounced = true;
        if (bounced) peak = std::fmax(peak, g->m_position[1]);
    }
    EXPECT_TRUE(bounced);
    EXPECT_GE(lowest, kTestBallFloor);
    // Clamp and reflect gain or lose up to one frame's travel per bounce: within one frame's fall.
    const float frameFall = std::sqrt(2.0f * 9.8f / 3600.0f * 4.5f);
    EXPECT_NEAR(peak, 5.0f, frameFall * 2.0f);
    // The log's counts run on across draws, so the test compares with the count before: one sphere
    // for each of the two calls.
    const int32_t spheres = g_DebugPrimitiveLog.counts[13];
    g->DrawOpaque();
    g->DrawShadow();
    EXPECT_EQ(g_DebugPrimitiveLog.counts[13], spheres + 2);
    EXPECT_FLOAT_EQ(g_DebugPrimitiveLog.lastMatrix[3][1], g->m_position[1]);
}

TEST(StreetTestParts, WindArrowFollowsTheStageWind) {
    parts_test::PartsWorld world;
    CStageWind wind;
    // The wind's fields are set by hand and its own update is not run, so the direction and power
    // stay exactly as given.
    wind.dir.current[0] = 1.0f;
    wind.dir.current[1] = 0.0f;
    wind.dir.current[2] = 0.0f;
    wind.power.power = 0.5f;
    CStageWind* saved = g_pStageWind;
    g_pStageWind = &wind;
    auto* part = gima_test::FirstPartOf<CStagePartsWindDir>(gima_test::PlaceOne(world, "TestWindDir", 1, {}));
    ASSERT_NE(part, nullptr);
    CStagePartsWindDirGeometry* g = part->GetGeometry();
    g->Update();
    // +Z turned to the wind (+X) and scaled by its power, two up.
    EXPECT_NEAR(g->m_matrix[2][0], 0.5f, 1e-4f);
    EXPECT_NEAR(g->m_matrix[2][2], 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(g->m_matrix[3][1], 2.0f);
    const int32_t boxes = g_DebugPrimitiveLog.counts[0];
    const int32_t arrows = g_DebugPrimitiveLog.counts[14];
    g->DrawOpaque();
    EXPECT_EQ(g_DebugPrimitiveLog.counts[14], arrows + 1);
    // One box besides the grid's 1600, so 1601 in all. The log keeps the last matrix drawn, which
    // the next checks read.
    EXPECT_EQ(g_DebugPrimitiveLog.counts[0], boxes + 1 + 40 * 40);
    EXPECT_FLOAT_EQ(g_DebugPrimitiveLog.lastMatrix[3][0], 19.0f);
    EXPECT_FLOAT_EQ(g_DebugPrimitiveLog.lastMatrix[0][0], 0.1f);
    g_pStageWind = saved;
}

TEST(StreetTestParts, TestMeshDrawsForItsThreeTypeNames) {
    parts_test::PartsWorld world;
    world.AddMesh(6, parts_test::PartsTestMesh::WithMaterials({0x01, 0x22}));
    for (const char* type : {"TestMesh", "Movie", "Suisou"}) {
        CFileStagePgl* layout = gima_test::PlaceOne(world, type, 6, {});
        auto* part = gima_test::FirstPartOf<CStagePartsTestMesh>(layout);
        ASSERT_NE(part, nullptr) << type;
        ASSERT_NE(part->GetGeometry(), nullptr) << type;
        // A new recorder for each type name, so text from the previous type cannot satisfy the
        // checks. Both passes write into it, and the test does not fix which one draws which item.
        parts_test::PartsDrawRecorder rec;
        part->GetGeometry()->DrawOpaque();
        part->GetGeometry()->DrawSort();
        EXPECT_NE(rec.Text().find("items:0"), std::string::npos) << type;
        EXPECT_NE(rec.Text().find("items:1"), std::string::npos) << type;
    }
    // No mesh was added under 60. The part is still made, but without a geometry.
    auto* none = gima_test::FirstPartOf<CStagePartsTestMesh>(gima_test::PlaceOne(world, "TestMesh", 60, {}));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetGeometry(), nullptr);
}

}  // namespace
