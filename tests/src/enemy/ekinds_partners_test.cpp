// Kinds 36, 46, 47, 120 and 134: installers, kind 36's story-flag readings and last stand, kind 46's heat
// request once weakened (spent by its class-14 handler), kind 120's state-20 answer and kind 134's charge.
#include <gtest/gtest.h>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/mission/scenario_state.h"
#include "tests/src/enemy/kinds_test_support.h"

namespace {

using kinds_test::KindBench;

// Health is moved by a difference, negative when it has to fall. The product is formed before the
// division, because percent / 100 alone would be 0 below 100. With a maximum of 150 and full
// health, 20 percent gives 30 - 150 = -120.
void SetHealth(KindBench& b, int32_t percent) {
    b.enemy.AddHealth(b.enemy.GetMaxHealth() * percent / 100 - b.enemy.GetHealth());
}

}  // namespace

// The far, mid and near columns land in attackRange, engageRange and closeRange. They are not
// sorted by size: mid is the largest in every row.
TEST(EkindsPartners, InstallersSetRoutinesDistancesAndLists) {
    struct Case {
        uint8_t kind;
        EnemyThinkFn think;
        float far, mid, near;
        int32_t list;
    } const cases[] = {
        {36, &ekinds::ThinkKind36, 2.2f, 3.2f, 1.8f, 62},  {46, &ekinds::ThinkKind46, 2.2f, 2.6f, 1.8f, 74},
        {47, &ekinds::ThinkKind47, 7.0f, 8.0f, 1.8f, 77},  {120, &ekinds::ThinkKind120, 1.8f, 2.8f, 1.8f, 220},
        {134, &ekinds::ThinkKind134, 2.2f, 3.2f, 1.8f, 230},
    };
    for (const Case& c : cases) {
        KindBench b(c.kind);
        EXPECT_EQ(b.C().think, c.think) << int(c.kind);
        EXPECT_FLOAT_EQ(b.C().attackRange, c.far) << int(c.kind);
        EXPECT_FLOAT_EQ(b.C().engageRange, c.mid) << int(c.kind);
        EXPECT_FLOAT_EQ(b.C().closeRange, c.near) << int(c.kind);
        EXPECT_EQ(ekinds::ChoiceListIndex(b.C()), c.list) << int(c.kind);
    }
    KindBench k36(36);
    EXPECT_EQ(k36.enemy.GetGrabHoldTime(), 240);
    EXPECT_EQ(k36.enemy.skill63Flag, 1);
}

// Scratch slot 3 ends up 0 only when flag 28 is set and flag 29 is clear; the other three
// combinations give 1.
TEST(EkindsPartners, Kind36ReadsStoryFlags28And29) {
    struct Case {
        int32_t f28, f29;
        int32_t work3;
    } const cases[] = {{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 0}};
    for (const Case& c : cases) {
        // Both flags have to be in place before the bench is built, since no think step runs here
        // and the slot is read straight after construction.
        CScenarioState::SetNamedFlag(28, c.f28);
        CScenarioState::SetNamedFlag(29, c.f29);
        KindBench b(36);
        EXPECT_EQ(b.C().kindScratch[3], c.work3) << c.f28 << c.f29;
    }
    // The named flags outlive the bench, so they are put back to 0 for the tests that follow.
    CScenarioState::SetNamedFlag(28, 0);
    CScenarioState::SetNamedFlag(29, 0);
}

TEST(EkindsPartners, Kind36LastStandAsksForItsHeatActionUntilOneHasPlayed) {
    CScenarioState::SetNamedFlag(850, 1);
    KindBench b(36);
    SetHealth(b, 20);
    b.At(4.0f);
    GetEnemyHeatView().candidatesEnabled = true;
    GetEnemyHeatView().candidateId = 5;
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(b.Last(), 171u);
    // Running the class-14 handler by hand stands for the heat action having played. The heat view
    // still offers candidate 5 and health is still 20 percent, so the handler call is what keeps
    // 171 from being pushed again.
    b.C().postureHooks[14](b.C(), b.s);
    ekinds::ClearSequence(b.C());
    b.Think();
    EXPECT_NE(b.Last(), 171u);
    GetEnemyHeatView() = EnemyHeatView{};
    CScenarioState::SetNamedFlag(850, 0);
}

// The threshold includes 30 percent: 31 does not push 171, while 30 and 10 do.
TEST(EkindsPartners, Kind46AsksForItsHeatActionOnceWeakened) {
    struct Case {
        int32_t health;
        bool asks;
    } const cases[] = {{31, false}, {30, true}, {10, true}};
    for (const Case& c : cases) {
        KindBench b(46);
        SetHealth(b, c.health);
        b.At(4.0f);
        GetEnemyHeatView().candidatesEnabled = true;
        GetEnemyHeatView().candidateId = 9;
        b.Think();
        EXPECT_EQ(b.Last() == 171u, c.asks) << c.health;
        GetEnemyHeatView() = EnemyHeatView{};
    }
}

// The two distances lie either side of this kind's mid distance of 2.8. At 2.0 two sequences are
// queued, 156 then 132; at 3.0 the last one is 121 and timer 0 starts at 10.
TEST(EkindsPartners, Kind120MovesAsideFromAStaggeredTarget) {
    KindBench b(120);
    b.At(2.0f);
    b.s.targetState20 = 1;
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(b.Head(), 156u);
    EXPECT_EQ(b.Last(), 132u);
    KindBench far(120);
    far.At(3.0f);
    far.s.targetState20 = 1;
    far.Think();
    EXPECT_EQ(far.Last(), 121u);
    EXPECT_EQ(far.C().kindTimers[0], 10);
}

TEST(EkindsPartners, Kind134ChargesWithTwoSequences) {
    KindBench b(134);
    b.enemy.posture = 1;
    b.s.targetPosture = 3;
    b.s.chanceNear = 100;
    b.At(3.0f);
    // Calls 0 to 14 must leave 117 off the head of the queue; the sixteenth call queues 117 with
    // 70 behind it and raises the charge flag.
    for (int32_t i = 0; i < 15; ++i) {
        b.Think();
        ASSERT_NE(b.Head(), 117u) << i;  // not before 15 moving frames
    }
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(b.Head(), 117u);
    EXPECT_EQ(b.Last(), 70u);
    EXPECT_TRUE(ekinds::IsCharging(b.C()));
}

TEST(EkindsPartners, Kind134WaitsOutItsChargeWhileSeventyIsQueuedOrPlaying) {
    KindBench b(134);
    EnemyControl& c = b.C();
    b.enemy.posture = 1;
    b.s.targetPosture = 3;
    b.Chances(100);
    b.At(3.0f);
    // 30 is already past the 15 frames that start a charge, so a count that kept running would
    // show up as a changed value.
    c.kindScratch[2] = 30;
    c.PushSequence(70);
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(c.kindScratch[2], 30);  // no counting while the charge is on its way
    // Emptying the queue leaves currentSequence as the only trace of 70, so the playing case is
    // tested apart from the queued one.
    c.ClearQueue();
    c.currentSequence = 70;
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(c.kindScratch[2], 30);
}

TEST(EkindsPartners, Kind46WatchesItsPartnerOfKind47) {
    CActionManager actions;
    g_pActionManager = &actions;
    auto* fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    {
        // The partner is built on the fighter manager, so the inner block ends its life before
        // DestroyAll runs. Its alive bit is set by hand, and the slot lookup is checked before
        // kind 46 relies on it.
        Enemy partner(kinds_test::KindRecord(47), fighters);
        partner.OnSetup();
        fighters->aliveMask |= SlotBit(partner.GetSlot());
        ASSERT_EQ(fighters->GetFighter(partner.GetSlot()), &partner);

        // The partner guarding (class 3) below difficulty level 2: the flag and the default routine.
        partner.posture = 3;
        KindBench b(46);
        b.C().difficulty = 1;
        b.At(4.0f);
        b.Think();
        EXPECT_NE(b.C().behaviourFlags & 0x8000000u, 0u);
        // The partner down (class 6) with the target beyond the far distance: walk in.
        partner.posture = 6;
        // The same bench thinks again, so this also shows that the flag raised for the guarding
        // partner is taken back.
        b.Think();
        EXPECT_EQ(b.C().behaviourFlags & 0x8000000u, 0u);
        EXPECT_EQ(b.Last(), 131u);
        // The partner's kind value set (it is weakened): the heat action even at full health.
        ekinds::ClearSequence(b.C());
        partner.posture = 0;
        partner.GetControl()->kindState = 1;
        GetEnemyHeatView().candidatesEnabled = true;
        GetEnemyHeatView().candidateId = 3;
        b.Think();
        EXPECT_EQ(b.Last(), 171u);
        GetEnemyHeatView() = EnemyHeatView{};
    }
    actions.DestroyAll();
    g_pActionManager = nullptr;
}
