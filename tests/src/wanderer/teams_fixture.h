// A world for the team, interest and crowd tests: the entity world with the team action, the wanderer
// manager, the interest manager and a player, and walkers that wander (list 3, a wandering root chip).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/interest_manager.h"
#include "src/wanderer/team_action.h"
#include "src/wanderer/wanderer.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/interest_placement_writer.h"

class TeamsWorldTest : public EntityWorldTest {
protected:
    void SetUp() override {
        // The pool is made before the conversation action, which would otherwise make it and take it down
        // with itself: this fixture owns a pool it makes and gives it back at the end.
        poolWasUp = AIChipPool::Capacity() != 0;
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        poolFreeAtStart = AIChipPool::FreeCount();
        EntityWorldTest::SetUp();
        teams = new CActionTeam(kTeamActionId, 11, 6, kActionNoParent);
        wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
        interests = new CActInterestManager(kInterestManagerActionId, 11, 6, kActionNoParent);
        fighterSlots.SetPlayer(&player);
        player.m_position = EntityVec4{100, 0, 100, 0};
    }
    void TearDown() override {
        GiveBackChipPool();
        fighterSlots.Reset();
        AIChipRunner::DropPending();
        EntityWorldTest::TearDown();
        // With the world gone every chip is back in the pool.
        EXPECT_EQ(AIChipPool::FreeCount(), poolFreeAtStart);
        if (!poolWasUp) { EXPECT_TRUE(AIChipPool::Release()); }
    }
    // A walker at the position that wanders (root chip of the wandering kind) in the live walker list.
    Wanderer* Walker(float x, float z, int32_t level = 50, uint32_t classNumber = 3) {
        Wanderer* w = wanderers->CreateWanderer(EntityVec4{x, 0, z, 0}, kWandererDefaultModel, 0, 0, 0xFFFF, 0);
        EXPECT_NE(w, nullptr);
        w->SetIdFromValue(0x00001000u + nextWalkerId++);
        wanderers->AddWanderer(w);
        wanderers->MoveWanderer(w, eWandererWalkers);
        w->SetPositionRaw(EntityVec4{x, 0, z, 0});
        AIChipRunner::SetCurrentOwner(w);
        w->StartAIChip(CreateAIChipWandering());
        w->m_interestLevel = level;
        w->m_classNumber = classNumber;
        w->m_classBit = 1u << classNumber;
        w->m_interestMask = w->m_classBit;
        return w;
    }
    // Takes every free chip block, so the next chip asked for is refused; GiveBackChipPool returns them.
    void FillChipPool() {
        while (AIChip* c = new AIChip) poolHeld.push_back(c);
        ASSERT_EQ(AIChipPool::FreeCount(), 0u);
    }
    void GiveBackChipPool() {
        for (AIChip* c : poolHeld) delete c;
        poolHeld.clear();
    }
    // An interest made from its placement record.
    Interest* Place(uint32_t number, const test_support::InterestPlacementSpec& spec) {
        const uint32_t id = (kInterestEntityKind << 24) | number;
        AddRecord(id, ePlacementCreatePending, test_support::WriteInterestPayload(spec));
        interests->CreatePending(kInterestEntityKind);
        return dynamic_cast<Interest*>(g_pEntityManager->FindById(id));
    }
    static test_support::InterestPlacementSpec Spec(int32_t kind, int32_t capacity, float x = 0, float z = 0,
                                                    int32_t level = 60, uint32_t mask = 0xFFFFFF) {
        test_support::InterestPlacementSpec s;
        s.position[0] = x;
        s.position[2] = z;
        s.words[0] = kind;
        s.words[1] = level;
        s.words[2] = int32_t(mask);
        s.words[3] = capacity;
        s.radius = 5.0f;
        return s;
    }

    CActionTeam* teams = nullptr;
    CActionWandererManager* wanderers = nullptr;
    CActInterestManager* interests = nullptr;
    zelk_test::TestFighterSlots fighterSlots;
    Fighter player;
    uint32_t nextWalkerId = 0;
    std::vector<AIChip*> poolHeld;
    bool poolWasUp = false;
    uint32_t poolFreeAtStart = 0;
};
