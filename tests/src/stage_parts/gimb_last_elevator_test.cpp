// The last elevator: the endless travel of its moving mesh, the still mesh beside it and their draws.
#include <gtest/gtest.h>

#include "src/stage_parts/stage_parts_last_elevator.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace {

using parts_test::PartsDrawRecorder;
using parts_test::PartsTestMesh;
using parts_test::PartsWorld;
using zelk_test::PrglayLayoutSpec;
using zelk_test::PrglayRecordSpec;

// The record's own id, 11, names the moving mesh and its first parameter the still one. Null when
// no geometry was built; part is filled in just on success.
CStagePartsLastElevatorGeometry* GimbShaft(PartsWorld& world, std::vector<uint32_t> params, CStageParts** part = nullptr) {
    PrglayRecordSpec r = PrglayRecordSpec::Of("LastElevator", 11, 1);
    r.params = std::move(params);
    PrglayLayoutSpec spec;
    spec.records.push_back(r);
    std::vector<CStageParts*> parts = PartsWorld::PartsOf(world.Place(spec));
    if (parts.size() != 1 || parts[0]->Geometries().empty()) return nullptr;
    if (part != nullptr) *part = parts[0];
    return static_cast<CStagePartsLastElevatorGeometry*>(parts[0]->Geometries().first()->element);
}

TEST(LastElevator, TravelWrapsEveryTwentyUnitsAndTheShaderValueFollows) {
    PartsWorld world;
    world.AddMesh(11, PartsTestMesh::WithMaterials({0x01}));
    world.AddMesh(12, PartsTestMesh::WithMaterials({0x01}));
    CStagePartsLastElevatorGeometry* shaft = GimbShaft(world, {12});
    ASSERT_NE(shaft, nullptr);
    float lowest = 0.0f;
    int wrapAt = -1;
    for (int i = 1; i <= 500; ++i) {
        const float before = shaft->m_travel;
        shaft->Update();
        lowest = std::min(lowest, shaft->m_travel);
        EXPECT_LE(shaft->m_travel, 0.0f);
        EXPECT_GE(shaft->m_travel, -kLastElevatorWrap);
        // At travel -10 this is 2, and it runs from 0 to 4 over one stretch of 20.
        EXPECT_FLOAT_EQ(shaft->m_shaderValue, shaft->m_travel * 4.0f * -0.05f);
        // Travel goes down, so a rise marks the wrap; the first one alone is kept.
        if (shaft->m_travel > before && wrapAt < 0) wrapAt = i;
    }
    // 20 units in about 240 updates is 0.083 each; rounding in the summed steps may cost one more.
    EXPECT_GE(wrapAt, 240);
    EXPECT_LE(wrapAt, 241);
    EXPECT_LT(lowest, -19.9f);

    // ClipSetup carries the travel into the moving mesh's matrix, so it runs before the matrices
    // are read; the still mesh keeps height 0.
    shaft->ClipSetup();
    EXPECT_EQ(shaft->m_movingWorld[3][1], shaft->m_travel);
    EXPECT_EQ(shaft->m_stillWorld[3][1], 0.0f);
}

TEST(LastElevator, NodesFollowBothMeshesAndDrawsCoverMovingThenStill) {
    PartsWorld world;
    world.AddMesh(11, PartsTestMesh::WithMaterials({0x01}));
    // 0x100 puts the still mesh in the glare pass, and 0x01 keeps the moving one out of it.
    world.AddMesh(12, PartsTestMesh::WithMaterials({0x100}));
    CStageParts* part = nullptr;
    CStagePartsLastElevatorGeometry* shaft = GimbShaft(world, {12}, &part);
    ASSERT_NE(shaft, nullptr);
    // Clip set-up, opaque and luminance (moving mesh), glare (still mesh).
    EXPECT_EQ(part->Renderers().count(), 4u);
    PartsDrawRecorder rec;
    shaft->DrawGlare();
    // Both passes set the two world matrices in turn, moving mesh first. Here that one has nothing
    // to draw; in DrawOpaque below it is the still mesh that adds no items.
    EXPECT_EQ(rec.Text(), "world:0 world:0 blend:0 colorwrite:0 material:0 items:0");
    rec.Clear();
    shaft->DrawOpaque();
    EXPECT_EQ(rec.Text(), "world:0 blend:0 colorwrite:0 material:0 items:0 world:0");
}

TEST(LastElevator, WithoutItsStillMeshOnlyTheMovingOneDraws) {
    struct Case {
        const char* what;
        std::vector<uint32_t> params;
    };
    const Case kCases[] = {{"parameter names no mesh", {99}}, {"no parameter", {}}};
    for (const Case& c : kCases) {
        PartsWorld world;
        world.AddMesh(11, PartsTestMesh::WithMaterials({0x01}));
        world.AddMesh(0, PartsTestMesh::WithMaterials({0x01}));  // what an unread parameter would name
        CStagePartsLastElevatorGeometry* shaft = GimbShaft(world, c.params);
        ASSERT_NE(shaft, nullptr) << c.what;
        EXPECT_EQ(shaft->m_still, nullptr) << c.what;
        PartsDrawRecorder rec;
        shaft->DrawOpaque();
        // One world entry instead of two: the still mesh is skipped whole, matrix included.
        EXPECT_EQ(rec.Text(), "world:0 blend:0 colorwrite:0 material:0 items:0") << c.what;
    }
}

}  // namespace
