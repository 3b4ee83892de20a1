#include "src/action/action_sound_talkpack_manager.h"

#include <gtest/gtest.h>

#include "tests/support/fighter_slots.h"

#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/wanderer/action_wanderer_manager.h"

namespace {

class TalkPackTest : public ::testing::Test {
protected:
    zelk_test::TestFighterSlots fighterSlots;
    void SetUp() override {
        g_pActionManager = &manager;
        wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
        packs = new CActionSoundTalkPackManager(kTalkPackManagerActionId, 20, 2, kActionNoParent);
        fighterSlots.SetPlayer(&player);
    }
    void TearDown() override {
        manager.DestroyAll();
        g_pActionManager = nullptr;
        fighterSlots.Reset();
    }
    void Add(Human& h, float x, float y, float z, uint8_t kind, int32_t list = 1) {
        h.SetPosition(EntityVec4{x, y, z, 0});
        h.m_kindByte = kind;
        wanderers->MoveWanderer(&h, list);
    }
    CActionManager manager;
    CActionWandererManager* wanderers = nullptr;
    CActionSoundTalkPackManager* packs = nullptr;
    Fighter player;
};

TEST_F(TalkPackTest, TheThreeNearestDistinctKindsArePicked) {
    Human h[7];
    Add(h[0], 1, 0, 0, 7);
    Add(h[1], 2, 0, 0, 7);
    Add(h[2], 3, 0, 0, 12);
    Add(h[3], 4, 0, 0, 7);
    Add(h[4], 0, -30, 5, 30);  // far below: height does not count
    Add(h[5], 6, 0, 0, 44);
    Add(h[6], 0.5f, 0, 0, 9, 0);  // another list
    packs->Update();
    EXPECT_EQ(packs->m_slots[0], 7);
    EXPECT_EQ(packs->m_slots[1], 12);
    EXPECT_EQ(packs->m_slots[2], 30);
    EXPECT_TRUE(wanderers->Result().empty());
    for (Human& one : h) wanderers->RemoveFromLists(&one);
}

TEST_F(TalkPackTest, NobodyNearKeepsThePacksAndAReleaseEndsTheManagersWork) {
    Human near, far;
    Add(near, 1, 0, 1, 9);
    packs->m_slots[0] = 9;
    packs->m_slots[1] = 72;
    Add(far, 30, 0, 0, 12);  // beyond 20 units
    wanderers->RemoveFromLists(&near);
    packs->Update();
    EXPECT_EQ(packs->m_slots[0], 9);
    EXPECT_EQ(packs->m_slots[1], 72);
    Human bad;
    Add(bad, 1, 0, 0, 104);  // no voice kind above 103
    packs->Update();
    EXPECT_EQ(packs->m_slots[1], 72);
    packs->ReleaseAll();
    EXPECT_EQ(packs->m_released, 1);
    EXPECT_EQ(packs->m_slots[0], 0);
    Add(near, 1, 0, 1, 9);
    packs->Update();
    EXPECT_EQ(packs->m_slots[0], 0);
    for (Human* one : {&near, &far, &bad}) wanderers->RemoveFromLists(one);
}

}  // namespace
