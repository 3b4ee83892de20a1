// The dummy area: drawn fully while its area is not shown, fading out over three frames once it is, the
// slower mission fade of area 56, and a record without its area id.
#include <gtest/gtest.h>

#include <memory>

#include "src/action/action_manager.h"
#include "src/mission/mission_flags.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_area.h"
#include "src/stage/stage_profile.h"
#include "src/stage_parts/stage_parts_dummy_area.h"
#include "tests/src/stage_parts/parts_fixture.h"
#include "tests/support/empty_stage_area_io.h"

namespace {

using parts_test::PartsDrawRecorder;
using parts_test::PartsTestMesh;
using parts_test::PartsWorld;
using zelk_test::PrglayLayoutSpec;
using zelk_test::PrglayRecordSpec;

// A stage (action 7) with one area of the given id, and a dummy area placed for `recordAreaId`.
struct GimbDummyWorld {
    CActionManager* savedActions = g_pActionManager;
    CActionManager actions;
    PartsWorld world;
    stage::CStageArea* area = nullptr;
    CStagePartsDummyAreaGeometry* dummy = nullptr;

    // The stage's area id and the record's are given apart so that a test can make them differ.
    // dummy stays null when the part built no geometry, so the tests check it first.
    GimbDummyWorld(int32_t areaId, int32_t recordAreaId, bool withParam = true) {
        g_pActionManager = &actions;
        auto* stageAction = new CActionStage(7, 2, 2, kActionNoParent);
        stage::StageProfileEntry entry;
        entry.name = "AR56/ar56.txt";
        auto made = std::make_unique<stage::CStageArea>(&stageAction->streaming, "st", entry,
                                                        std::make_unique<stage::CFileStageProfile>(),
                                                        std::make_unique<zelk_test::EmptyStageAreaIo>(), "STID_ST_HAZURO");
        made->areaId = areaId;
        made->want = 1;  // wanted, still loading
        made->state = 2;
        // Read before the move below empties made; the streaming object owns the area from then on
        // and this pointer just reaches into it.
        area = made.get();
        stageAction->streaming.AddArea(std::move(made));
        // One opaque material (index 0) and one translucent (index 1), so the recorded item
        // numbers tell which group was drawn.
        world.AddMesh(6, PartsTestMesh::WithMaterials({0x01, 0x02}));
        PrglayRecordSpec r = PrglayRecordSpec::Of("DummyArea", 6, 1);
        if (withParam) r.params = {uint32_t(recordAreaId)};
        PrglayLayoutSpec spec;
        spec.records.push_back(r);
        std::vector<CStageParts*> parts = PartsWorld::PartsOf(world.Place(spec));
        if (parts.size() == 1 && !parts[0]->Geometries().empty())
            dummy = static_cast<CStagePartsDummyAreaGeometry*>(parts[0]->Geometries().first()->element);
    }
    ~GimbDummyWorld() {
        // The parts go first, while the stage still exists; the actions go next, under their own
        // manager, and the global is put back last.
        world.DestroyAll();
        actions.DestroyAll();
        g_pActionManager = savedActions;
    }
};

TEST(DummyArea, FadesOutOverThreeFramesOnceItsAreaIsShown) {
    GimbDummyWorld w(12, 12);
    ASSERT_NE(w.dummy, nullptr);
    EXPECT_EQ(w.dummy->m_visibility, 1.0f);
    w.dummy->ClipSetup();
    EXPECT_EQ(w.dummy->m_visibility, 1.0f);
    {
        PartsDrawRecorder rec;
        w.dummy->DrawOpaque();
        EXPECT_NE(rec.Text().find("items:0"), std::string::npos);
    }
    w.area->state = 5;  // loaded
    // Percent after each call, in steps of 0.35: 1.00 - 0.35 = 0.65, then 0.30, and the third step
    // would pass 0 and is held there.
    const int32_t want[] = {65, 30, 0};
    for (int32_t alpha : want) {
        w.dummy->ClipSetup();
        EXPECT_NEAR(w.dummy->m_visibility, float(alpha) / 100.0f, 1e-6);
        PartsDrawRecorder rec;
        w.dummy->DrawOpaque();
        w.dummy->DrawGlare();
        w.dummy->DrawLuminance();
        EXPECT_EQ(rec.Text(), "");  // the opaque passes are out while fading and after
        w.dummy->DrawSort();
        if (alpha == 0) {
            EXPECT_EQ(rec.Text(), "");
        } else {
            // Translucent parts, then the opaque ones blended, under the fade's alpha, and alpha back to 1.
            EXPECT_EQ(rec.Text(), "world:0 alpha:" + std::to_string(alpha) +
                                      " blend:0 colorwrite:1 material:1 items:1 blend:0 colorwrite:1 material:0 items:0"
                                      " alpha:100");
        }
    }
    // No longer requested: fully drawn again at once.
    w.area->want = 0;
    w.area->state = 0;
    w.area->active = 1;
    // A single call goes from 0 back to 1; the return has no fade.
    w.dummy->ClipSetup();
    EXPECT_EQ(w.dummy->m_visibility, 1.0f);
}

TEST(DummyArea, AreaFiftySixFadesSlowlyInMissionsWithBit30) {
    GimbDummyWorld w(56, 56);
    ASSERT_NE(w.dummy, nullptr);
    CMission mission;
    CMission* savedMission = CurrentMissionStandIn;
    const uint32_t savedBits = MissionAttributeStandIn;
    CurrentMissionStandIn = &mission;
    MissionAttributeStandIn = 1u << 30;
    // Five calls take 0.1 each, from 1.0 to 0.5. The area is still in state 2, loading, so this
    // fade does not wait for it to be shown.
    for (int i = 0; i < 5; ++i) w.dummy->ClipSetup();
    EXPECT_NEAR(w.dummy->m_visibility, 0.5f, 1e-5);
    // Eleven calls in all, one more than ten steps of 0.1 need, so a rounding remainder after the
    // tenth cannot upset the exact comparison with 0.
    for (int i = 0; i < 6; ++i) w.dummy->ClipSetup();
    EXPECT_EQ(w.dummy->m_visibility, 0.0f);
    MissionAttributeStandIn = 0;
    w.dummy->ClipSetup();
    EXPECT_EQ(w.dummy->m_visibility, 1.0f);
    // Both globals go back by hand; mission is a local, and the pointer to it must not outlast
    // this test.
    CurrentMissionStandIn = savedMission;
    MissionAttributeStandIn = savedBits;
}

TEST(DummyArea, AnAreaTheStageDoesNotHaveIsNeverDrawn) {
    // Area 12 exists but the record asks for 13; the first call already gives 0, without a fade.
    GimbDummyWorld w(12, 13);
    ASSERT_NE(w.dummy, nullptr);
    w.dummy->ClipSetup();
    EXPECT_EQ(w.dummy->m_visibility, 0.0f);
    PartsDrawRecorder rec;
    w.dummy->DrawOpaque();
    w.dummy->DrawSort();
    EXPECT_EQ(rec.Text(), "");
}

TEST(DummyArea, RecordWithoutItsAreaIdBuildsNoGeometry) {
    // The mesh and the area are both there, so the missing id alone prevents the geometry.
    GimbDummyWorld w(12, 12, false);
    EXPECT_EQ(w.dummy, nullptr);
}

}  // namespace
