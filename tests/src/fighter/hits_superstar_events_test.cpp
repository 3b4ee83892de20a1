// The fighting states report the arena audience's fight events to its rating.
#include <gtest/gtest.h>

#include <memory>

#include "src/action/action_manager.h"
#include "src/action/action_superstar.h"
#include "src/colosseum/arena.h"
#include "src/fighter/superstar_events.h"
#include "tests/src/fighter/hits_fixture.h"
#include "tests/src/fighter/scripted_moveset.h"

namespace {

class SuperstarEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ArenaModeFlag = 0;
        ArenaTournamentKind = 0;
        saved = g_pActionManager;
        actions = new CActionManager();
        g_pActionManager = actions;
        rating = new CActionSuperstar(kSuperstarActionId, 8, 2, kActionNoParent);
        rating->Start();
        player = std::make_unique<hits_test::HitsFighter>(kRolePlayer);
        enemy = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
        slots.Place(0, player.get(), kRolePlayer);
        slots.Place(1, enemy.get(), kRoleEnemy);
    }
    void TearDown() override {
        slots.Reset();
        actions->DestroyAll();
        delete actions;
        g_pActionManager = saved;
    }
    int32_t Count(int32_t event) const { return rating->events[event].count; }

    CActionManager* saved = nullptr;
    CActionManager* actions = nullptr;
    CActionSuperstar* rating = nullptr;
    std::unique_ptr<hits_test::HitsFighter> player, enemy;
    zelk_test::TestFighterSlots slots;
};

TEST_F(SuperstarEventsTest, DownsGuardsHeatActionsAndRecoveriesReachTheRating) {
    // The player knocks the enemy down: event 2. A trip has no attacker: nothing.
    enemy->RequestDown(0, 30, nullptr, 0);
    EXPECT_EQ(Count(2), 1);
    rating->events[2].cooldown = 0;
    enemy->RequestTrip();
    EXPECT_EQ(Count(2), 1);
    // The enemy knocks the player down: event 11.
    player->RequestDown(1, 30, nullptr, 0);
    EXPECT_EQ(Count(11), 1);

    // The player's guard entry: event 1 (reported with no other fighter); an enemy's guard is not rated.
    fighter_test::ScriptedMoveset moveset;
    player->phase = 0;
    player->GuardEnter();
    EXPECT_EQ(Count(1), 1);
    enemy->phase = 0;
    enemy->GuardEnter();
    EXPECT_EQ(Count(1), 1);

    // The player's heat action starts: event 0, with the player remembered as the last attacker.
    player->HeatActionEnter();
    EXPECT_EQ(Count(0), 1);
    EXPECT_EQ(rating->lastAttackerSlot, 0);
    EXPECT_NE(player->battleFlags & (1u << 31), 0u);
}

TEST_F(SuperstarEventsTest, AQuickRecoveryIsRatedOnlyWhenItHappens) {
    // Nothing to recover with: no event.
    EXPECT_EQ(player->TryQuickRecovery(), 0);
    EXPECT_EQ(Count(12), 0);
    player->SetAbility(73, 1);
    player->downKind = 0;
    EXPECT_EQ(player->TryQuickRecovery(), 1);
    EXPECT_EQ(Count(12), 1);
}

TEST_F(SuperstarEventsTest, NothingHappensWithoutTheRating) {
    actions->DestroyAll();
    rating = nullptr;
    ReportSuperstarEvent(2, player.get(), enemy.get(), 0);
    enemy->RequestDown(0, 30, nullptr, 0);
    EXPECT_EQ(enemy->GetRequestedState(), kStateDown);
}

TEST_F(SuperstarEventsTest, AHeatPartnerThatWasDeadIsMarked) {
    enemy->battleFlags = 0xFu << 21;
    enemy->HeatPartnerEnter();
    EXPECT_EQ(enemy->battleFlags & (0xFu << 21), 0u);
    EXPECT_EQ(enemy->battleFlags & (1u << 19), 0u);
    EXPECT_NE(enemy->battleFlags & (1u << 31), 0u);
    enemy->stateFlags |= kStateFlagDead;
    enemy->HeatPartnerEnter();
    EXPECT_NE(enemy->battleFlags & (1u << 19), 0u);
}

}  // namespace
