// Humans that the entity framework sets up are found by the crowd's searches (the registry's grid cells and
// the wanderer manager's lists) and leave them when they are destroyed; wanderers are filed by their manager
// alone.
#include <gtest/gtest.h>

#include <vector>

#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/human_gather.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/react_chips.h"
#include "src/wanderer/wanderer.h"
#include "tests/src/entity/entity_fixture.h"

namespace {
namespace human_crowd_test {

class HumanCrowd : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        LiveHumanList = {nullptr, nullptr, 0};
        wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
    }
    void TearDown() override {
        for (Human* h : humans) delete h;
        humans.clear();
        EntityWorldTest::TearDown();
        LiveHumanList = {nullptr, nullptr, 0};
    }
    // A human of a model standing at (x, 0, z), named and registered as its creator does, which sets it up.
    Human* Made(float x, float z) {
        auto* h = new Human(EntityVec4{x, 0.0f, z, 1.0f}, 0, 1, "c_em_a", 0, -1);
        h->SetNameAndRegister("Human");
        humans.push_back(h);
        return h;
    }
    // How often the human stands in the registry's spatial tree.
    static int InTree(const Entity* e) {
        int n = 0;
        const CActEntityManager::Range all = g_pEntityManager->SpatialNodes();
        for (otl::rb_node* node = all.first; node != all.second; node = otl::rb_next(node))
            n += static_cast<otl::tree_node<uint32_t, Entity>*>(node)->value == e ? 1 : 0;
        return n;
    }
    static std::vector<Human*> Owners(HumanList& list) {
        std::vector<Human*> out;
        for (HumanListLink* l = list.first; l != list.Head(); l = l->next) out.push_back(l->owner);
        return out;
    }
    CActionWandererManager* wanderers = nullptr;
    std::vector<Human*> humans;
};

TEST_F(HumanCrowd, AHumanSetUpByTheFrameworkStandsInTheCellsAndTheNewAndCalmLists) {
    Human* h = Made(20.0f, 20.0f);
    EXPECT_EQ(InTree(h), 1);
    EntityVec4 at;
    h->GetPosition(&at);
    EXPECT_EQ(h->GetSpatialKey(), HashGridCellOfPosition(at));
    const HumanListLink& a = h->m_managerLinks.links[0];
    const HumanListLink& b = h->m_managerLinks.links[1];
    EXPECT_EQ(a.list_number(), int32_t(eWandererNew));
    EXPECT_EQ(a.tag(), 0u);
    EXPECT_EQ(b.list_number(), int32_t(eWandererCalm));
    EXPECT_EQ(b.tag(), 1u);
    EXPECT_EQ(Owners(wanderers->List(eWandererNew)), std::vector<Human*>{h});
    EXPECT_EQ(Owners(wanderers->List(eWandererCalm)), std::vector<Human*>{h});
    // A second set-up files nothing twice.
    h->CreateRenderPasses();
    EXPECT_EQ(InTree(h), 1);
    EXPECT_EQ(wanderers->ListCount(eWandererNew), 1u);
    EXPECT_EQ(wanderers->ListCount(eWandererCalm), 1u);
}

// The "any human" searches of the crowd see a human that is no wanderer: a passer-by may not take its spot.
TEST_F(HumanCrowd, TheCrowdsSearchesSeeAHumanThatIsNoWanderer) {
    Human* h = Made(20.0f, 20.0f);
    EXPECT_EQ(wanderers->IsSpotFree(EntityVec4{20.2f, 0.0f, 20.0f, 1.0f}), 0);
    EXPECT_EQ(wanderers->IsSpotFree(EntityVec4{20.2f, 0.0f, 20.0f, 1.0f}, h), 1);  // its own spot
    EXPECT_EQ(wanderers->IsSpotFree(EntityVec4{40.0f, 0.0f, 40.0f, 1.0f}), 1);
    HumanList scratch;
    const float p[3] = {21.0f, 0.0f, 20.0f};
    EXPECT_EQ(Owners(*GatherHumansInRadius(&scratch, p, 2.0f)), std::vector<Human*>{h});
    scratch.Empty();
    Human* neighbour = Made(21.0f, 20.5f);
    EXPECT_EQ(Owners(wanderers->FindNeighbours(neighbour)), std::vector<Human*>{h});
    wanderers->EmptyQueryList();
}

TEST_F(HumanCrowd, ADestroyedHumanLeavesTheCellsAndTheListsWhetherTheManagerIsThereOrNot) {
    for (const bool managerGoneFirst : {false, true}) {
        SCOPED_TRACE(managerGoneFirst);
        if (wanderers == nullptr)
            wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
        Human* stays = Made(20.0f, 20.0f);
        Human* goes = Made(20.5f, 20.0f);
        if (managerGoneFirst) {
            manager->DestroyAction(wanderers);
            wanderers = nullptr;
        }
        humans.pop_back();
        delete goes;
        EXPECT_EQ(InTree(goes), 0);
        EXPECT_EQ(InTree(stays), 1);
        if (!managerGoneFirst) {
            EXPECT_EQ(Owners(wanderers->List(eWandererNew)), std::vector<Human*>{stays});
            EXPECT_EQ(Owners(wanderers->List(eWandererCalm)), std::vector<Human*>{stays});
            EXPECT_EQ(wanderers->IsSpotFree(EntityVec4{20.5f, 0.0f, 20.0f, 1.0f}, stays), 1);
        }
        for (Human* h : humans) delete h;
        humans.clear();
        EXPECT_EQ(g_pEntityManager->SpatialNodes().first, g_pEntityManager->SpatialNodes().second);
    }
}

// A manager killed this frame is no longer found by its id, but its lists stand until the destroy queue is
// flushed: a human destroyed in between still leaves them, so the manager's deletion touches no freed human.
TEST_F(HumanCrowd, AHumanDestroyedWhileTheManagerWaitsForDeletionLeavesItsLists) {
    Human* stays = Made(20.0f, 20.0f);
    Human* goes = Made(20.5f, 20.0f);
    wanderers->Kill();
    ASSERT_EQ(GetActionById(kWandererManagerActionId), nullptr);
    humans.pop_back();
    delete goes;
    EXPECT_EQ(wanderers->ListCount(eWandererNew), 1u);
    EXPECT_EQ(wanderers->ListCount(eWandererCalm), 1u);
    EXPECT_EQ(Owners(wanderers->List(eWandererCalm)), std::vector<Human*>{stays});
    manager->FlushDestroyQueue();
    wanderers = nullptr;
    EXPECT_EQ(stays->m_managerLinks.links[0].next, nullptr);
    EXPECT_EQ(stays->m_managerLinks.links[1].next, nullptr);
}

// Releasing the chips a human runs may file it again (a dodge puts its owner back in the calm list and
// refreshes its grid key): the human still leaves every list and cell.
TEST_F(HumanCrowd, AHumanWhoseChipFilesItAgainOnReleaseStillLeavesTheLists) {
    Human* drunk = Made(20.0f, 20.0f);
    Human* goes = Made(20.5f, 20.0f);
    AIChipRunner::SetCurrentOwner(goes);
    auto* dodge = static_cast<AIChip_Dodge*>(CreateAIChipDodge());
    ASSERT_NE(dodge, nullptr);
    dodge->Begin(drunk, 1);
    goes->InterruptWithAIChip(dodge);
    AIChipRunner::SetCurrentOwner(nullptr);
    humans.pop_back();
    delete goes;
    EXPECT_EQ(wanderers->ListCount(eWandererNew), 1u);
    EXPECT_EQ(wanderers->ListCount(eWandererCalm), 1u);
    EXPECT_EQ(Owners(wanderers->List(eWandererCalm)), std::vector<Human*>{drunk});
    EXPECT_EQ(InTree(goes), 0);
}

// A wanderer is filed by its manager alone: in the new and calm lists once, in the cells only while live.
TEST_F(HumanCrowd, AWanderersListsAndCellsFollowItsManagerOnly) {
    Wanderer* w = wanderers->CreateWanderer(EntityVec4{20.0f, 0.0f, 20.0f, 1.0f}, kWandererDefaultModel, 0, 0, 0xFFFF, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(InTree(w), 0);
    EXPECT_EQ(wanderers->ListCount(eWandererNew), 0u);
    wanderers->AddWanderer(w);
    EXPECT_EQ(wanderers->ListCount(eWandererNew), 1u);
    EXPECT_EQ(wanderers->ListCount(eWandererCalm), 1u);
    wanderers->MoveWanderer(w, eWandererWalkers);
    EXPECT_EQ(InTree(w), 1);
    wanderers->MoveWanderer(w, eWandererSpares);
    EXPECT_EQ(InTree(w), 0);
    EXPECT_EQ(wanderers->DeleteEntity(w), 1);
    EXPECT_EQ(wanderers->ListCount(eWandererCalm), 0u);
}

}  // namespace human_crowd_test
}  // namespace
