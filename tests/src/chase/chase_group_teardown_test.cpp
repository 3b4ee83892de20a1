// The chase walkers' group is registered with the path-group manager but stays the chase code's to delete.
#include <gtest/gtest.h>

#include <vector>

#include "src/chase/chase_path_graph.h"
#include "src/chase/chase_project_manager.h"
#include "src/chase/chase_walkers.h"
#include "tests/src/wanderer/path_fixture.h"
#include "tests/support/chase_section_writer.h"

namespace {

class ChaseGroupTeardown : public PathWorldTest {
protected:
    // A short street made in code (the chase walkers copy it) and one group built from a record.
    void World() {
        PathGroup* street = MakeGroup(0);
        PathNode* a = MakeNode(street, 0, 0, 0);
        PathNode* b = MakeNode(street, 5, 0, 0);
        a->SetIdFromValue(0x08200001u);
        b->SetIdFromValue(0x08200002u);
        MakeEdge(street, a, b)->SetIdFromValue(0x09200001u);
        GroupRecord(0x07200001u, {"", 10, 2});
        made = Load();
        ASSERT_NE(made[0], nullptr);
    }
    std::vector<Entity*> made;
};

}  // namespace

TEST_F(ChaseGroupTeardown, DeleteAllTakesOnlyTheGroupsTheManagerBuilt) {
    World();
    zelk_test::ChaseSectionWriter w;
    w.WalkerSetting(0x04000021, {1, 0, 0, 0}, 7, 0).Area(2, {2, 0, 0, 0}, {7, 2, 2, 0});
    std::vector<uint8_t> image = w.Build(false);
    ASSERT_TRUE(PrepareChaseSectionImage(image.data(), image.size()));
    CFileChaseProjectWalker section("t_walker.bin");
    section.header = image.data();
    ChaseEntityNumberPool pool;
    section.Build(&pool);
    PathGroup* chase = section.GetWalkerGroup();
    ASSERT_NE(chase, nullptr);
    ASSERT_EQ(chase->m_kind, 1);
    ASSERT_EQ(groups->GroupList(1).Count(), 1u);

    EXPECT_EQ(groups->DeleteEntity(chase), 0);  // not one the manager built
    EXPECT_EQ(groups->DeleteAllEntities(), 1);
    EXPECT_EQ(g_pEntityManager->FindById(0x07200001u), nullptr);
    EXPECT_EQ(groups->CreatedGroupCount(), 0u);
    // The chase group and the street made in code are still there and listed; the chase code deletes its own.
    EXPECT_EQ(groups->GroupList(1).Count(), 1u);
    EXPECT_EQ(groups->GroupList(0).Count(), 1u);
    EXPECT_EQ(section.GetWalkerGroup(), chase);
    section.Release(&pool);
    section.header = nullptr;
    EXPECT_EQ(groups->GroupList(1).Count(), 0u);
    EXPECT_EQ(pool.InUse(), 0u);
}
