// Group combat: limits, orders by rank, the ring, events, separation, allies and reactions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/hact/hact_manager.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/fighter/enemy_group_limits.h"
#include "src/fighter/enemy_manager.h"
#include "src/file/file_stage_area.h"
#include "src/stage/stage_action.h"
#include "tests/src/fighter/enemy_fixture.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "tests/support/battle_settings.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/scenario_state_writer.h"
#include "tests/support/stage_area_writer.h"
#include "tests/support/empty_stage_area_io.h"

namespace {

using enemy_fixture::PlaceAt;
using enemy_fixture::Rec;

// A battle: the player in slot 0 at the origin and enemies (or allies) placed in the following slots.
struct GroupBattle {
    // The player and the enemies are plain objects that the slots merely refer to, so they have to
    // stay alive for as long as they are placed.
    zelk_test::TestFighterSlots slots;
    Fighter player{Rec(0, kRolePlayer, 1000)};
    std::vector<std::unique_ptr<Enemy>> enemies;
    // Step drives this manager. Tests that depend on what a fighter posts or installs by itself
    // read m->enemyManager instead.
    std::unique_ptr<EnemyManager> group;
    CActionFighterManager* m = nullptr;

    GroupBattle() {
        m = slots.Manager();
        player.OnSetup();
        slots.SetPlayer(&player, 0);
        group = std::make_unique<EnemyManager>(m);
    }
    // The body runs before any member is destroyed, so the slots are reset while the player and
    // the enemies still exist.
    ~GroupBattle() { slots.Reset(); }

    // The fighter is put in its slot and given its position before OnSetup, and its mask bit is
    // set last. Any role other than kRoleNpc, kRoleNamedEnemy included, counts as an opponent. The
    // returned reference stays valid when the vector grows, because the vector holds pointers to
    // separately allocated fighters.
    Enemy& Add(int32_t slot, float x, float z, uint8_t role = kRoleEnemy, uint8_t kind = 4) {
        std::unique_ptr<Enemy> e = role == kRoleNpc ? std::unique_ptr<Enemy>(new Npc(Rec(kind, role)))
                                                    : std::make_unique<Enemy>(Rec(kind, role));
        slots.Place(slot, e.get(), role);
        PlaceAt(*e, x, z);
        e->OnSetup();
        if (role == kRoleNpc)
            m->activeNpcMask |= SlotBit(slot);
        else
            m->activeOpponentMask |= SlotBit(slot);
        enemies.push_back(std::move(e));
        return *enemies.back();
    }
    // Clears both masks, so it serves opponents and allies alike. The slot number is read before
    // the slot is emptied. The fighter itself stays in enemies until the battle ends, which keeps
    // indices, references and control pointers held by a test usable.
    void Remove(Enemy& e) {
        const int32_t s = e.GetSlot();
        m->activeOpponentMask &= ~SlotBit(s);
        m->activeNpcMask &= ~SlotBit(s);
        slots.Place(s, nullptr);
    }
    void Step() { group->UpdateGroupCombat(); }
};

// Sets the global difficulty for one scope. The initializer of saved runs before the constructor
// body, so it captures the old value before it is overwritten, and the destructor puts it back
// even when an ASSERT leaves the test early.
struct DifficultyScope {
    uint8_t saved = g_gameDifficultyStandIn;
    explicit DifficultyScope(uint8_t d) { g_gameDifficultyStandIn = d; }
    ~DifficultyScope() { g_gameDifficultyStandIn = saved; }
};

}  // namespace

TEST(EnemyGroup, OnlyThePlayerClearsTheCountersAndTouchesNoControl) {
    GroupBattle b;
    // Non-zero values are planted first, so that the zeros below prove a clear. The posted event
    // is dropped without reaching groupEvents.
    b.group->battleFrames = 50;
    b.group->opponentCount = 3;
    b.group->pendingEvents = 0x10;
    b.Step();
    EXPECT_EQ(b.group->battleFrames, 0);
    EXPECT_EQ(b.group->opponentCount, 0);
    EXPECT_EQ(b.group->pendingEvents, 0u);
    EXPECT_EQ(b.group->groupEvents, 0u);
}

// The rows fit base + (difficulty - 1) * step: 2 + 2 * 1 = 4 at difficulty 3, 2 - 1 = 1 at
// difficulty 0, 3 + 2 * 2 = 7 with a step of 2. Two rows depart from it: a base of 1 stays 1 at
// difficulty 3, and a base of 31 would give 33 but is held at 32.
TEST(EnemyGroup, AttackerLimitScalesWithDifficulty) {
    struct Case {
        uint8_t difficulty;
        bool settings;
        uint8_t attackers;
        uint8_t step;
        uint8_t expected;
    } cases[] = {{1, false, 2, 1, 2}, {3, false, 2, 1, 4}, {0, false, 2, 1, 1}, {3, true, 1, 1, 1},
                 {3, true, 31, 1, 32}, {3, true, 3, 2, 7}, {0, true, 4, 3, 1}};
    for (const Case& c : cases) {
        DifficultyScope scope(c.difficulty);
        // Declared outside the if so that the override lasts through the step. The base goes in at
        // index 3 and the step at index 5. Rows without settings install nothing, and their
        // results match a base of 2 and a step of 1.
        std::unique_ptr<zelk_test::ScopedBattleSettings> settings;
        if (c.settings)
            settings = std::make_unique<zelk_test::ScopedBattleSettings>(
                std::array<uint8_t, 12>{10, 10, 5, c.attackers, 4, c.step, 0, 10, 10, 5, 5, 5});
        GroupBattle b;
        b.Add(1, 6.0f, 0.0f);
        b.Step();
        EXPECT_EQ(b.group->attackerLimit, c.expected) << int(c.difficulty) << " " << int(c.attackers);
    }
}

TEST(EnemyGroup, OrdersByRankAttackThenEncircleThenWait) {
    DifficultyScope scope(1);
    GroupBattle b;
    // Distance grows with the slot number, so the rank order is the order of adding. At 2.0 apart
    // none of them gets the step-apart order 11, which would hide the order given by rank.
    for (int32_t i = 0; i < 5; ++i) b.Add(1 + i, 6.0f + 2.0f * float(i), 0.0f);
    b.Step();
    // Difficulty 1 leaves the limit at two attackers: ranks one and two get order 4, the next two
    // get 3 and the fifth gets 2.
    const int32_t expected[5] = {4, 4, 3, 3, 2};
    for (int32_t i = 0; i < 5; ++i) {
        EnemyControl* c = b.enemies[size_t(i)]->GetControl();
        EXPECT_EQ(c->groupOrder, expected[i]) << "enemy " << i;
        EXPECT_EQ(c->orderTimer, 60);
    }
    // Orders stand until their timer runs out: the next frame changes none.
    b.enemies[0]->GetControl()->groupOrder = 99;
    // The timer was set to 60 by the first step, so it is still running here. 99 is a marker that
    // no rule in these tests hands out, and its survival shows that the order was not assigned
    // again.
    b.Step();
    EXPECT_EQ(b.enemies[0]->GetControl()->groupOrder, 99);
}

TEST(EnemyGroup, OneAllyMakesAtLeastTwoAttackers) {
    DifficultyScope scope(0);  // one attacker
    GroupBattle b;
    for (int32_t i = 0; i < 3; ++i) b.Add(1 + i, 6.0f + 2.0f * float(i), 0.0f);
    b.Add(5, -3.0f, 0.0f, kRoleNpc);
    b.Step();
    // The limit alone would be 2 - 1 = 1 at this difficulty. The ally in slot 5 raises the count
    // to two, so the second-ranked enemy attacks as well.
    EXPECT_EQ(b.group->attackCount, 2);
    EXPECT_EQ(b.enemies[0]->GetControl()->groupOrder, 4);
    EXPECT_EQ(b.enemies[1]->GetControl()->groupOrder, 4);
}

// The bound is inclusive: with the flag set, 59 still holds the attackers back and 60 releases
// them. With the flag clear the value does not matter, as the first row shows with 0.
TEST(EnemyGroup, StoryFlag638HoldsTheAttackersBackUntilValue82ReachesSixty) {
    struct Case {
        bool flag638;
        uint32_t value82;
        bool attacks;
    } const cases[] = {{false, 0, true}, {true, 0, false}, {true, 59, false}, {true, 60, true}, {true, 500, true}};
    for (const Case& c : cases) {
        CSaveData save;
        g_pSaveData = &save;
        zelk_test::ScenarioStateDesc desc;
        desc.groups = {{"STORY", {"F0", "F1", "F2"}}};
        desc.timers = {{"T0"}, {"T1"}, {"T2"}, {"T3"}};
        // Named entries are looked up by index and lead to a place in the state, so the table
        // needs 639 entries for index 638 to exist. That entry leads to flag 2 of group 0, which
        // SetFlag(0, 2, ...) writes below. In the same way named timer 82 leads to index 3, which
        // SetValue32 writes.
        desc.namedFlags.assign(639, {0, 0});
        desc.namedFlags[638] = {0, 2};
        desc.namedTimers.assign(83, {0, 0});
        desc.namedTimers[82] = {3, 0};
        std::vector<uint8_t> image = zelk_test::write_scenario_state(desc);
        ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
        CScenarioState::SetFlag(0, 2, c.flag638 ? 1 : 0);
        CScenarioState::SetValue32(3, c.value82);
        {
            // The inner block ends the battle and restores the difficulty before the scenario
            // state is destroyed.
            DifficultyScope scope(1);
            GroupBattle b;
            b.Add(1, 6.0f, 0.0f);
            b.Step();
            EXPECT_EQ(b.group->attackCount > 0, c.attacks) << c.flag638 << " " << c.value82;
        }
        CScenarioState::Destroy();
        // The save data lives on the stack of this iteration, so the global must not keep pointing
        // at it.
        g_pSaveData = nullptr;
    }
}

TEST(EnemyGroup, RingHasSixPointsAlternatelyNearer) {
    for (const int32_t mode : {2, 5}) {
        GroupBattle b;
        for (int32_t i = 0; i < 3; ++i) b.Add(1 + i, 6.0f + 2.0f * float(i), 3.0f);
        b.group->groupMode = mode;
        b.group->bossSlot = 1;  // keeps mode 5 for this frame
        b.Step();
        ASSERT_EQ(b.group->ringCount, 6);
        // Even points lie on the full radius and odd ones 1.0 inside it: 5.0 and 4.0 in mode 2,
        // 3.5 and 2.5 in mode 5.
        const float r = mode == 5 ? 3.5f : 5.0f;
        for (int32_t j = 0; j < 6; ++j) {
            // The player stands at the origin, so the length of a point's x and z is its distance
            // from the player.
            const float d = std::hypot(b.group->ringPoints[j][0], b.group->ringPoints[j][2]);
            EXPECT_NEAR(d, (j & 1) ? r - 1.0f : r, 1e-4) << "mode " << mode << " point " << j;
        }
    }
}

TEST(EnemyGroup, MoreThanTwelveOpponentsKeepTheRingInBounds) {
    GroupBattle b;
    for (int32_t i = 0; i < 14; ++i) b.Add(1 + i, 3.0f * float(i) - 20.0f, 8.0f);
    {
        // The override is needed during the step alone; the checks below read results that the
        // step has stored.
        zelk_test::ScopedBattleSettings settings({10, 10, 5, 2, 20, 1, 0, 10, 10, 5, 5, 5});
        b.Step();
    }
    EXPECT_EQ(b.group->ringCount, 12);
    int32_t owned = 0;
    // An owner of zero or more is a taken point and a negative one is free. Fourteen opponents
    // share twelve points, so all twelve are taken and two opponents get none.
    for (int8_t o : b.group->ringOwners) owned += o >= 0 ? 1 : 0;
    EXPECT_EQ(owned, 12);
    int32_t ownGoal = 0;
    for (auto& e : b.enemies) ownGoal += e->GetControl()->groupTarget == -1 ? 1 : 0;
    EXPECT_GE(ownGoal, 2);  // the ones past the ring stay where they are
}

TEST(EnemyGroup, EventsForFallenOpponentsAndAnAlmostBeatenPlayer) {
    GroupBattle b;
    Enemy& a = b.Add(1, 6.0f, 0.0f);
    b.Add(2, 8.0f, 0.0f);
    Enemy& c = b.Add(3, 10.0f, 0.0f);
    // This step records three opponents as the starting count. The later events come from
    // comparing with the step before, and arriving opponents raise neither bit.
    b.Step();
    EXPECT_EQ(b.group->groupEvents & ((1u << 9) | (1u << 10)), 0u);
    b.Remove(c);
    b.Step();
    // Going from three opponents to two raises bit 9 alone. Going from two to one, further down,
    // raises bits 9 and 10 together.
    EXPECT_EQ(b.group->groupEvents & ((1u << 9) | (1u << 10)), 1u << 9);
    b.Step();
    EXPECT_EQ(b.group->groupEvents & (1u << 9), 0u);  // one frame only
    b.Remove(a);
    b.Step();
    EXPECT_EQ(b.group->groupEvents & ((1u << 9) | (1u << 10)), (1u << 9) | (1u << 10));

    // The player's record starts with 1000. Bit 15 is raised at 1 and is gone again at 10.
    b.player.status->hp = 1;
    b.Step();
    EXPECT_TRUE(b.group->groupEvents & (1u << 15));
    b.player.status->hp = 10;
    b.Step();
    EXPECT_FALSE(b.group->groupEvents & (1u << 15));
    // Posted events are merged once.
    b.group->pendingEvents = 1u << 24;
    b.Step();
    EXPECT_TRUE(b.group->groupEvents & (1u << 24));
    b.Step();
    EXPECT_FALSE(b.group->groupEvents & (1u << 24));
}

TEST(EnemyGroup, AnAppliedHitAndAMovesetRefreshPostTheirEventsToTheLiveManager) {
    GroupBattle b;
    Enemy& e = b.Add(1, 6.0f, 0.0f);
    EnemyManager* live = b.m->enemyManager;
    ASSERT_NE(live, nullptr);
    // Drops anything posted during setup, so the equality checks see just the two events under
    // test. No step may run in between, because a step takes the pending events away.
    live->pendingEvents = 0;
    e.ApplyHit(&b.player, 5, 0, 0, 0, nullptr);
    EXPECT_EQ(live->pendingEvents, kEnemyEventHitApplied);
    // A later post replaces the earlier one.
    e.RefreshMoveset();
    EXPECT_EQ(live->pendingEvents, kEnemyEventMovesetRefreshed);
}

TEST(EnemyGroup, CloseNeighboursStepApart) {
    GroupBattle b;
    Enemy& near = b.Add(1, 6.0f, 0.0f);
    Enemy& far = b.Add(2, 6.5f, 0.0f);
    b.Step();
    EnemyControl* nc = near.GetControl();
    EnemyControl* fc = far.GetControl();
    // The nearer one is listed first and steps 2.0 away from the other.
    EXPECT_FLOAT_EQ(b.group->separationSteps[1][0], -2.0f);
    EXPECT_FLOAT_EQ(b.group->separationSteps[1][2], 0.0f);
    // Stepping apart takes the place of the order by rank and runs for 120 frames instead of 60.
    EXPECT_EQ(nc->groupOrder, 11);
    EXPECT_EQ(nc->groupPhase, 2);
    EXPECT_EQ(nc->orderTimer, 120);
    EXPECT_NE(fc->groupOrder, 11);
    EXPECT_FLOAT_EQ(b.group->separationSteps[2][0], 0.0f);
    // The goal is the position plus the step: 6.0 - 2.0 = 4.0.
    EXPECT_NEAR(nc->goalPoint[0], 4.0f, 1e-5);
}

// The staged boss of kind 45 makes the group a guarded boss's: the guards in slots 9-11 take points 2.5 round
// the boss and order 2, score far below every other enemy, and the ring shrinks to 3.5.
TEST(EnemyGroup, TheStagedBossGuardsItselfWithThreeGuards) {
    DifficultyScope scope(1);
    GroupBattle b;
    // The boss's install sets the mode on the manager's own EnemyManager, so this test steps that
    // one and not group. Reset comes before the boss is added, since it would otherwise wipe the
    // installed mode.
    EnemyManager& live = *b.m->enemyManager;
    live.Reset();
    b.Add(1, 8.0f, 0.0f, kRoleNamedEnemy, 45);
    EXPECT_EQ(live.groupMode, 5);  // set by the boss's install
    // The guards stand nearer the player than the ordinary enemy: by distance they would rank first.
    Enemy* guards[3] = {&b.Add(9, 5.0f, 1.0f), &b.Add(10, 5.0f, -1.0f), &b.Add(11, 5.5f, 2.0f)};
    Enemy& ordinary = b.Add(2, -7.0f, 0.0f);
    // The install stands although no step has counted the boss yet: the first step keeps the mode and
    // counts it.
    live.UpdateGroupCombat();
    EXPECT_EQ(live.groupMode, 5);
    EXPECT_EQ(live.bossSlot, 1);
    // The first step has already handed out orders. Zeroing the timers lets the next step assign
    // them again, now that the boss is known.
    for (Enemy* g : guards) g->GetControl()->orderTimer = 0;
    ordinary.GetControl()->orderTimer = 0;
    live.UpdateGroupCombat();
    ASSERT_EQ(live.groupMode, 5);
    EXPECT_EQ(live.guardMask, SlotBit(9) | SlotBit(10) | SlotBit(11));
    int32_t owned = 0;
    for (int8_t owner : live.guardOwners) owned += owner >= 9 && owner <= 11 ? 1 : 0;
    EXPECT_EQ(owned, 3);  // three of the five points
    for (Enemy* g : guards) {
        EnemyControl* gc = g->GetControl();
        EXPECT_EQ(gc->groupOrder, 2) << g->GetSlot();
        // Its goal is one of the guard points round the boss.
        const float dx = gc->goalPoint[0] - 8.0f, dz = gc->goalPoint[2];
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 2.5f, 0.6f) << g->GetSlot();
    }
    // The guards' -100 puts them behind the ordinary enemy, which therefore ranks first and attacks.
    EXPECT_EQ(ordinary.GetControl()->groupOrder, 4);
    // Point 0 is an even one, so it lies on the full radius and not 1.0 inside it.
    EXPECT_NEAR(std::hypot(live.ringPoints[0][0], live.ringPoints[0][2]), 3.5f, 1e-4);
    // Once the boss has left the battle, the step that misses it keeps the mode and the next one ends it.
    b.m->activeOpponentMask &= ~SlotBit(1);
    live.UpdateGroupCombat();
    EXPECT_EQ(live.bossSlot, -1);
    EXPECT_EQ(live.groupMode, 5);
    live.UpdateGroupCombat();
    EXPECT_EQ(live.groupMode, 2);
}

TEST(EnemyGroup, NeighboursNeedBothHeightsClose) {
    // The lower slot stands 2.5 above the other: too far apart either way round.
    GroupBattle b;
    b.Add(1, 6.0f, 0.0f);
    // At 0.3 apart on the ground this pair is closer than the 0.5 that makes neighbours step apart
    // in the test above, so height is the one thing that can keep the masks empty.
    Enemy& low = b.Add(2, 6.3f, 0.0f);
    low.m_position.y = -2.5f;
    b.Step();
    EXPECT_EQ(b.group->neighbourMasks[1], 0u);
    EXPECT_EQ(b.group->neighbourMasks[2], 0u);
}

TEST(EnemyGroup, AReactionRestartsTheControl) {
    GroupBattle b;
    Enemy& a = b.Add(1, 6.0f, 0.0f);
    Enemy& c = b.Add(2, 9.0f, 0.0f);
    b.Step();
    EnemyControl* ac = a.GetControl();
    // Bit 9 is the event raised when an opponent has gone, so this arms the control for the
    // removal below. The first step had to run before it, to record two opponents.
    ac->reactionMasks[1] = 1u << 9;
    // The queued sequence and the held input are planted so that the restart has something to
    // clear.
    ac->PushSequence(61);
    ac->heldInputs[0] = 0x40;
    b.Remove(c);
    b.Step();
    EXPECT_EQ(ac->groupAction, 8);
    EXPECT_EQ(ac->groupOrder, 11);
    // The order number is the one used for stepping apart, but a reaction holds it for 180 frames
    // instead of 120.
    EXPECT_EQ(ac->orderTimer, 180);
    EXPECT_FALSE(ac->IsQueueNonEmpty());
    EXPECT_EQ(ac->heldInputs[0], 0);
    EXPECT_EQ(ac->reactionMasks[1], 0u);  // consumed
}

TEST(EnemyGroup, AlliesTakeOpponentsAndTheLastOneTurnsOnTheCentre) {
    GroupBattle b;
    Enemy& foe = b.Add(1, 6.0f, 0.0f);
    Enemy& ally = b.Add(4, -3.0f, 0.0f, kRoleNpc);
    b.Step();
    EXPECT_EQ(ally.GetControl()->groupOrder, 9);  // locked on to nobody: go to the centre
    EXPECT_EQ(ally.GetControl()->groupTarget, 0);
    // The ally now has the foe in slot 1 to fight. Its timer is zeroed too, or the order from the
    // first step would stand and the lock-on would have no effect yet.
    ally.lockOnSlot = 1;
    ally.GetControl()->orderTimer = 0;
    b.Step();
    EXPECT_EQ(ally.GetControl()->groupOrder, 10);
    EXPECT_TRUE(ally.GetControl()->behaviourFlags & (1u << 19));
    EXPECT_EQ(foe.GetControl()->groupTarget, 0);
}

TEST(EnemyGroup, TheFighterManagerCreatesAnEnemyWhoseAiFillsItsInput) {
    GroupBattle b;
    FighterSpawnRecord r = Rec(169, kRoleEnemy, 200);
    r.position[0] = 6.0f;
    const int32_t slot = b.m->RequestFighter(r);
    ASSERT_GE(slot, 0);
    // The request yields a slot number; the fighter is looked up after an update has run.
    b.m->Update();
    Fighter* f = b.m->GetFighter(slot);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->GetControl(), nullptr);
    EXPECT_EQ(f->GetInputMode(), 1);
    EXPECT_EQ(f->GetMaxHealth(), 200);
    EnemyControl& c = *f->GetControl();
    c.think = nullptr;  // only the queue speaks
    c.PushSequence(92);  // guard, held 63 frames
    // The step count is taken just before the update, to show that one manager update runs the
    // group logic exactly once.
    const uint32_t steps = b.m->enemyManager->m_steps;
    b.m->Update();
    EXPECT_EQ(b.m->enemyManager->m_steps, steps + 1);
    EXPECT_EQ(f->inputRecord.held, 0x40);
    // Pressed marks the frame in which an input goes down. The first frame shows 0x40 in both
    // fields, and the next one has it in held alone, since the guard is still being held.
    EXPECT_EQ(f->inputRecord.pressed, 0x40);
    b.m->Update();
    EXPECT_EQ(f->inputRecord.held, 0x40);
    EXPECT_EQ(f->inputRecord.pressed, 0);
}

TEST(EnemyGroup, BattleFramesStandStillWhileAHeatActionIsReserved) {
    CActionManager* saved = g_pActionManager;
    auto* actions = new CActionManager();
    g_pActionManager = actions;
    // The constructor is given no manager, so the global is set beforehand. The test does not
    // delete this object itself and leaves it to DestroyAll.
    auto* heat = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
    {
        GroupBattle b;
        b.Add(1, 6.0f, 0.0f);
        b.Step();
        EXPECT_EQ(b.group->battleFrames, 1);
        heat->m_flags |= kHActFlagReserved;
        // Two steps pass while the flag is set and the count stays at 1. After the flag is cleared
        // it goes on to 2, so the held frames are not made up later.
        b.Step();
        b.Step();
        EXPECT_EQ(b.group->battleFrames, 1);
        heat->m_flags &= ~kHActFlagReserved;
        b.Step();
        EXPECT_EQ(b.group->battleFrames, 2);
    }
    actions->DestroyAll();
    delete actions;
    g_pActionManager = saved;
}

// Each fighter's stage area follows where it stands; standing in an area the stage does not want kept, it
// binds its hand-1 objects again, except while a heat action plays.
TEST(EnemyGroup, TheRollCallRefreshesEachFightersAreaAndItsHandOutsideTheAreasTheStageKeeps) {
    CActionManager* saved = g_pActionManager;
    auto* actions = new CActionManager();
    g_pActionManager = actions;
    const std::string image = zelk_test::StageAreaFile({zelk_test::AreaSetSpec{
        {zelk_test::AreaRecordSpec::Box(12, 0, 10, 0, 10), zelk_test::AreaRecordSpec::Box(13, 10, 20, 0, 10)}}});
    // The file is a local object that the stage merely points to. The pointer is cleared before
    // DestroyAll so that the teardown cannot reach it.
    CFileStageArea file(nullptr, 2, 0, 0);
    ASSERT_TRUE(file.Parse(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
    auto* stage = new CActionStage(7, 12, 4, kActionNoParent);
    stage->streaming.areaFile = &file;
    stage::CStageArea* areas[2] = {};
    // The numbers in the names match the ids 12 and 13 of the two boxes, which ties each streamed
    // area to its box.
    const char* names[2] = {"AR12/ar12.txt", "AR13/ar13.txt"};
    for (int32_t i = 0; i < 2; ++i) {
        stage::StageProfileEntry entry;
        entry.name = names[i];
        auto area = std::make_unique<stage::CStageArea>(&stage->streaming, "ST_TEST", entry, nullptr,
                                                        std::make_unique<zelk_test::EmptyStageAreaIo>(), "STID_ST_TEST");
        // The raw pointer is taken before the move hands the area over to the stage, because the
        // test still has to set want on it.
        areas[i] = area.get();
        stage->streaming.AddArea(std::move(area));
    }
    areas[0]->want = 1;  // kept
    areas[1]->want = 0;  // let go
    auto* heat = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
    {
        GroupBattle b;
        // Area 12 covers x from 0 to 10 and area 13 from 10 to 20, so x = 5 and x = 15 fall inside
        // one each and x = 50 falls in neither.
        Enemy& kept = b.Add(1, 5.0f, 5.0f);
        Enemy& away = b.Add(2, 15.0f, 5.0f);
        Enemy& outside = b.Add(3, 50.0f, 5.0f);
        b.Step();
        EXPECT_EQ(kept.areaId, 12);
        EXPECT_EQ(away.areaId, 13);
        EXPECT_EQ(outside.areaId, -1);
        EXPECT_EQ(kept.handRefreshes[1], 0u);
        EXPECT_EQ(away.handRefreshes[1], 1u);
        // Standing in no area at all does not count as standing in one that is let go, so nothing
        // is bound again.
        EXPECT_EQ(outside.handRefreshes[1], 0u);
        // It walks into the kept area; then a heat action plays in the other one.
        PlaceAt(kept, 15.0f, 5.0f);
        heat->m_state = eHActPlay;
        b.Step();
        // The area id still follows the fighter while the heat action plays; just the binding
        // waits.
        EXPECT_EQ(kept.areaId, 13);
        EXPECT_EQ(away.handRefreshes[1], 1u);
        EXPECT_EQ(kept.handRefreshes[1], 0u);
        heat->m_state = eHActIdle;
        b.Step();
        // Both now stand in area 13, which is let go, so each gains one: 0 to 1 here and 1 to 2
        // below. The binding is repeated on each such step, not just on entering the area.
        EXPECT_EQ(kept.handRefreshes[1], 1u);
        EXPECT_EQ(away.handRefreshes[1], 2u);
    }
    stage->streaming.areaFile = nullptr;
    actions->DestroyAll();
    delete actions;
    g_pActionManager = saved;
}
