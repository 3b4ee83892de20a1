// A fighter is filed in the registry's grid cells where he was set up; as his frames move him on, the crowd's
// grid searches keep meeting him where he stands, and no longer in the cell he left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/action/action_fighter_manager.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/stage/stage_state.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/human_gather.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/fighter_motion_system_fixture.h"

namespace {
namespace human_crowd_follow_test {

class FighterInTheCrowd : public fighter_motion_system::MotionSystemTest {
protected:
    void DescribeMotions(zelk_test::motion_property_spec& properties) override {
        for (int i = 0; i < 500; ++i) properties.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), 0));
    }
    void SetUp() override {
        MotionSystemTest::SetUp();
        if (HasFatalFailure()) return;
        savedLive = LiveHumanList;
        LiveHumanList = {nullptr, nullptr, 0};
        new IActEntityManager(kEntityRegistryActionId, 11, 2, kActionNoParent);
        wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
        savedStageLoaded = StageLoadedStandIn;
        StageLoadedStandIn = true;
    }
    void TearDown() override {
        // The fighters go while the motion system they play on still stands.
        RequestRemoveAllFighters();
        StageLoadedStandIn = savedStageLoaded;
        MotionSystemTest::TearDown();
        LiveHumanList = savedLive;
    }

    // An enemy requested at (x, 0, z), created and set up by the manager's next frame. He is created with his
    // motion collision off, as encounters place theirs: he stands where he is put and only what his frames
    // give his motion moves him.
    Fighter* Requested(float x, float z) {
        FighterSpawnRecord r = fighter_test::Record(kRoleEnemy);
        r.flags = kSpawnCollisionOff;
        r.position[0] = x;
        r.position[2] = z;
        const int32_t slot = fighters->RequestFighter(r);
        if (slot < 0) return nullptr;
        Frame();
        return fighters->GetFighter(slot);
    }
    void Frame() {
        fighters->Update();
        fighters->PostUpdate();
    }
    static EntityVec4 At(Entity* e) {
        EntityVec4 p;
        e->GetPosition(&p);
        return p;
    }
    // Whether the grid cell that holds the point lists the entity.
    static bool CellLists(const EntityVec4& point, const Entity* e) {
        const CActEntityManager::Range cell = g_pEntityManager->FindSpatialCell(HashGridCellOfPosition(point));
        for (otl::rb_node* n = cell.first; n != cell.second; n = otl::rb_next(n))
            if (CActEntityManager::SpatialTree::cast(n)->value == e) return true;
        return false;
    }
    static std::vector<Human*> Gathered(const EntityVec4& at, float radius) {
        HumanList scratch;
        const float p[3] = {at.x, at.y, at.z};
        std::vector<Human*> out;
        HumanList* found = GatherHumansInRadius(&scratch, p, radius);
        for (HumanListLink* l = found->first; l != found->Head(); l = l->next) out.push_back(l->owner);
        found->Empty();
        return out;
    }

    CActionWandererManager* wanderers = nullptr;
    CActionFighterManager* fighters = nullptr;
    LiveHumanListType savedLive{};
    bool savedStageLoaded = true;
};

// Pushed along by his motion a little every frame, the fighter takes his spot with him: no passer-by may be
// placed where he stands in any frame, and once he has crossed several cells the radius gathers meet him at
// his new place and the cell he was set up in no longer lists him.
TEST_F(FighterInTheCrowd, TheCrowdsSearchesMeetAFighterWhereHisFramesLeaveHim) {
    Fighter* f = Requested(21.0f, 21.0f);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->m_motion, nullptr);
    const EntityVec4 start = At(f);
    ASSERT_TRUE(CellLists(start, f));
    for (int frame = 0; frame < 12; ++frame) {
        const float push[4] = {1.0f, 0.0f, 0.5f, 0.0f};
        f->m_motion->AddWorldDisplacement(push);
        Frame();
        const EntityVec4 at = At(f);
        EXPECT_EQ(wanderers->IsSpotFree(at), 0) << frame << " at " << at.x << ", " << at.z;
        EXPECT_EQ(wanderers->IsSpotFree(at, f), 1) << frame;  // his own spot, for himself
    }
    const EntityVec4 end = At(f);
    ASSERT_NEAR(end.x - start.x, 12.0f, 1e-3f) << "the frames moved him";
    EXPECT_TRUE(CellLists(end, f));
    EXPECT_FALSE(CellLists(start, f));
    EXPECT_EQ(Gathered(end, 2.0f), std::vector<Human*>{f});
    EXPECT_TRUE(Gathered(start, 2.0f).empty());
    // Once he has gone, no cell lists him.
    RequestRemoveAllFighters();
    EXPECT_EQ(g_pEntityManager->SpatialNodes().first, g_pEntityManager->SpatialNodes().second);
}

// Standing still or stepping inside his cell, the fighter is not filed again: the tree's stamp stands, so the
// crowd's tables built from the tree stay current.
TEST_F(FighterInTheCrowd, AFighterWhoStaysInHisCellLeavesTheTreeAsItIs) {
    Fighter* f = Requested(21.0f, 21.0f);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->m_motion, nullptr);
    const uint64_t stamp = g_pEntityManager->SpatialStamp();
    for (int frame = 0; frame < 4; ++frame) {
        const float step[4] = {0.25f, 0.0f, 0.0f, 0.0f};
        f->m_motion->AddWorldDisplacement(step);
        Frame();
    }
    EXPECT_NEAR(At(f).x, 22.0f, 1e-4f);
    EXPECT_EQ(g_pEntityManager->SpatialStamp(), stamp);
    EXPECT_TRUE(CellLists(At(f), f));
}

// A fighter his owner took out of the cells stays out however far his frames carry him.
TEST_F(FighterInTheCrowd, AFighterTakenOutOfTheCellsIsNotFiledAgainByHisFrames) {
    Fighter* f = Requested(21.0f, 21.0f);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->m_motion, nullptr);
    g_pEntityManager->SpatialRemove(f);
    const float push[4] = {8.0f, 0.0f, 0.0f, 0.0f};
    f->m_motion->AddWorldDisplacement(push);
    Frame();
    EXPECT_GT(At(f).x, 28.0f);
    EXPECT_EQ(g_pEntityManager->SpatialNodes().first, g_pEntityManager->SpatialNodes().second);
    EXPECT_EQ(f->GetSpatialNode().parent, nullptr);
}

}  // namespace human_crowd_follow_test
}  // namespace
