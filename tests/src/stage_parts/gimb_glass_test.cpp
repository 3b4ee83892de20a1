// Glass panes: one glass-effect instance per record point, all taken back when the part goes.
#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/effect/effect_glass.h"
#include "src/stage_parts/stage_parts_glass.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace {

using parts_test::PartsTestMesh;
using parts_test::PartsWorld;
using zelk_test::PrglayLayoutSpec;
using zelk_test::PrglayRecordSpec;

// The glass manager registers with the effect update manager, which needs an action manager.
struct GimbGlassActions {
    CActionManager actions;
    CActionManager* saved = g_pActionManager;
    GimbGlassActions() { g_pActionManager = &actions; }
    ~GimbGlassActions() {
        // The actions are ended under their own manager before the earlier one is put back.
        actions.DestroyAll();
        g_pActionManager = saved;
    }
};

size_t GimbGlassLive() {
    size_t n = 0;
    if (EffectGlassMngr* m = EffectGlassMngr::GetInstance())
        for (EffectGlassElem* e = m->glasses.next_owner(); e != nullptr; e = e->link.next_owner()) ++n;
    return n;
}

// Null unless the layout gave exactly one part and it is a glass part; mesh id and point count are
// the test's to choose.
CStagePartsGlass* GimbGlassPart(PartsWorld& world, uint16_t id, uint32_t points) {
    PrglayLayoutSpec spec;
    spec.records.push_back(PrglayRecordSpec::Of("Glass", id, points));
    std::vector<CStageParts*> parts = PartsWorld::PartsOf(world.Place(spec));
    return parts.size() == 1 ? dynamic_cast<CStagePartsGlass*>(parts[0]) : nullptr;
}

TEST(GlassPanes, OneInstancePerPointAtItsPlacementAllRemovedWithThePart) {
    GimbGlassActions actions;
    const size_t before = GimbGlassLive();
    {
        PartsWorld world;
        PartsTestMesh* mesh = world.AddMesh(4, PartsTestMesh::WithMaterials({0x02}));
        CStagePartsGlass* glass = GimbGlassPart(world, 4, 3);
        ASSERT_NE(glass, nullptr);
        // An ASSERT, because the loop below indexes m_instances up to this count.
        ASSERT_EQ(glass->m_instanceCount, 3);
        EXPECT_EQ(GimbGlassLive(), before + 3);
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(glass->m_instances[i], nullptr);
            EXPECT_EQ(glass->m_instances[i]->model, mesh);
            EXPECT_EQ(glass->m_instances[i]->world[3][0], float(i));  // the writer puts point i at x = i
            EXPECT_EQ(glass->m_instances[i]->world[3][3], 1.0f);
            // Row 3 holds the position; the 1 on the diagonal shows the pane's x axis unscaled and
            // unturned.
            EXPECT_EQ(glass->m_instances[i]->world[0][0], 1.0f);
        }
    }
    EXPECT_EQ(GimbGlassLive(), before);
}

TEST(GlassPanes, NoManagerNoMeshOrNoPointsLeaveNoInstances) {
    GimbGlassActions actions;
    const size_t before = GimbGlassLive();
    PartsWorld world;
    // Present from the start, so the first case below fails because of the manager alone.
    world.AddMesh(4, PartsTestMesh::WithMaterials({0x02}));
    // A static switch that other tests would see too, so it is turned off again before the first
    // ASSERT can leave the test.
    EffectGlassMngr::s_failCreation = true;
    CStagePartsGlass* failed = GimbGlassPart(world, 4, 2);
    EffectGlassMngr::s_failCreation = false;
    ASSERT_NE(failed, nullptr);
    // The count follows the record's points even when no instance could be made, so a reader of
    // m_instances must check each pointer and not just the count.
    EXPECT_EQ(failed->m_instanceCount, 2);
    EXPECT_EQ(failed->m_instances[0], nullptr);
    EXPECT_EQ(failed->m_instances[1], nullptr);

    CStagePartsGlass* meshless = GimbGlassPart(world, 77, 2);
    ASSERT_NE(meshless, nullptr);
    EXPECT_EQ(meshless->m_instanceCount, 2);
    EXPECT_EQ(meshless->m_instances[0], nullptr);
    EXPECT_EQ(meshless->m_instances[1], nullptr);

    // Here the mesh exists and the manager may be made; having no points gives a count of 0.
    CStagePartsGlass* empty = GimbGlassPart(world, 4, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_instanceCount, 0);
    EXPECT_EQ(GimbGlassLive(), before);
}

}  // namespace
