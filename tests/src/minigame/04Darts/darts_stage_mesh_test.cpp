// The darts machine finds its dart, prize-wheel and award-count meshes among those of the stage's current
// area, not among every area's.
#include "src/minigame/04Darts/darts_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include "src/stage/stage_action.h"
#include "tests/src/minigame/04Darts/darts_game_fixture.h"
#include "tests/src/minigame/07Bowling/bowling_stage_scene.h"
#include "tests/src/stage_parts/parts_fixture.h"

using namespace darts_test;

TEST_F(DartsGame, TheMachineTakesItsMeshesFromTheStagesCurrentArea) {
    parts_test::PartsWorld world;
    auto* stage = new CActionStage(7, 12, 4, kActionNoParent);
    std::unique_ptr<stage::CStageArea> current = zelk_test::EmptyStageArea();
    // This area and its mesh are never linked to the stage, so a search that covered every area
    // would find mesh 101 and fail the last check.
    std::unique_ptr<stage::CStageArea> other = zelk_test::EmptyStageArea();
    stage->streaming.currentArea = current.get();
    IStagePartMesh* dart = world.AddAreaMesh(current.get(), 102, parts_test::PartsTestMesh::WithMaterials({0}));
    IStagePartMesh* wheel = world.AddAreaMesh(current.get(), 701, parts_test::PartsTestMesh::WithMaterials({0}));
    world.AddAreaMesh(other.get(), 101, parts_test::PartsTestMesh::WithMaterials({0}));
    {
        // The lookups are done by the constructor, so the stage's current area has to be set
        // before this line. Mesh 102 fills both the first and the plain dart slot here.
        DartsManager darts;
        EXPECT_EQ(darts.m_dartMeshFirst, dart);
        EXPECT_EQ(darts.m_dartMeshPlain, dart);
        EXPECT_EQ(darts.m_rouletteMeshes[0], wheel);
        EXPECT_EQ(darts.m_dartMeshOpponent, nullptr) << "a mesh only another area holds";
    }
    // The area belongs to a local unique_ptr and dies with this test, while the stage is not
    // deleted here, so its pointer is cleared first.
    stage->streaming.currentArea = nullptr;
}
