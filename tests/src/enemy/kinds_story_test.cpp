// The story boss routines.
#include <gtest/gtest.h>

#include <algorithm>

#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_story_bosses.h"
#include "src/mission/scenario_state.h"
#include "tests/src/enemy/kinds_test_support.h"

namespace {

using kinds_test::KindBench;

// Lets the timers count down without a Think in between, so no phase change or new sequence can
// happen while time passes.
void StoryRunOut(KindBench& b, int frames) {
    for (int i = 0; i < frames; ++i) b.Tick();
}

}  // namespace

TEST(KindsStoryInstall, Kind39NormalAndHardVariants) {
    KindBench normal(39);
    EXPECT_EQ(normal.C().think, &enemy_story::ThinkKind39);
    EXPECT_EQ(normal.enemy.GetMovesetForHeld(0), 223);
    EXPECT_EQ(normal.C().kindScratch[enemy_story::kPhase], 1);
    EXPECT_EQ(normal.C().kindScratch[enemy_story::kDropBase], 100);
    EXPECT_EQ(normal.C().kindScratch[enemy_story::kHard], 0);
    // The mask covers bits 28 to 30, and all three have to be clear.
    EXPECT_EQ(normal.C().thinkOffMask & 0x70000000u, 0u);
    EXPECT_EQ(normal.C().postureHooks[14], &enemy_story::HookKind39Heat);

    // This enemy is built by hand because the named flag must be set after OnSetup and before
    // InstallByKind; a KindBench comes already installed.
    Enemy hardEnemy(kinds_test::KindRecord(39));
    hardEnemy.OnSetup();
    EnemyControl& hc = *hardEnemy.GetControl();
    CScenarioState::SetNamedFlag(307, 1);  // the story flag comes from named flag 307 at install
    hc.InstallByKind();
    // The named flag is global, so it is cleared at once to keep later installs of kind 39 on the
    // normal variant. The checks below still see the hard variant, because the installer has
    // stored it in kHard.
    CScenarioState::SetNamedFlag(307, 0);
    EXPECT_EQ(hc.kindScratch[enemy_story::kHard], 1);
    EXPECT_TRUE(hc.aiFlags & (1u << 29));
    EXPECT_TRUE(hardEnemy.attributeFlags & (1u << 29));
    // Compared with the whole mask, so bits 15 and 16 must both be set; one of them alone would
    // fail.
    EXPECT_EQ(hc.behaviourFlags & (3u << 15), 3u << 15);
}

TEST(KindsStoryThink, Kind39SpendsThreeChargesThenSetsItsHeatFlag) {
    // The request log is shared by all enemies, and the count of 1 further down only holds if it
    // starts empty.
    enemy_kinds::ClearKindAuraRequests();
    KindBench b(39);
    b.enemy.status->maxHp = 100;
    b.enemy.status->hp = 95;  // not below 90: no charge yet
    b.At(1.5f);
    b.Think();
    EXPECT_EQ(b.C().kindScratch[enemy_story::kCharges], 0);
    b.C().ClearQueue();
    StoryRunOut(b, 200);

    b.enemy.status->hp = 85;
    // Health 85 grants three charges. The rounds leave 2, 1 and 0, and the heat flag rises only in
    // the round that spends the last one.
    for (int charge = 1; charge <= 3; ++charge) {
        b.C().ClearQueue();
        EXPECT_EQ(b.Think(), 2) << charge;
        EXPECT_EQ(b.Last(), 64u) << charge;
        EXPECT_EQ(b.C().kindScratch[enemy_story::kCharges], 3 - charge);
        EXPECT_EQ(b.C().kindScratch[enemy_story::kHeatFlag], charge == 3 ? 1 : 0) << charge;
        EXPECT_EQ(b.C().kindTimers[1], 60);
        // One tick more than the 60 frames just loaded, so timer 1 has run out before the next
        // round asks for a charge.
        StoryRunOut(b, 61);
    }
    int32_t n = 0;
    const enemy_kinds::KindAuraRequest* log = enemy_kinds::GetKindAuraRequests(&n);
    ASSERT_EQ(n, 1);  // the charge aura starts once
    EXPECT_EQ(log[0].kind, 17);
    // With the heat flag set and a candidate the boss presses its heat action.
    EnemyHeatView saved = GetEnemyHeatView();
    GetEnemyHeatView().candidatesEnabled = true;
    GetEnemyHeatView().candidateId = 4;
    b.C().ClearQueue();
    b.Think();
    EXPECT_EQ(b.Last(), 171u);
    GetEnemyHeatView() = saved;
}

TEST(KindsStoryThink, Kind39ChargesOutsideReachRunInFirst) {
    KindBench b(39);
    b.enemy.status->maxHp = 100;
    b.enemy.status->hp = 85;
    b.At(3.0f);
    b.Think();
    EXPECT_TRUE(b.C().IsSequencePending(121));
    // The charges are granted but none is spent: at distance 3 the run 121 is queued first,
    // whereas at 1.5 the test above spends one in the same Think.
    EXPECT_EQ(b.C().kindScratch[enemy_story::kCharges], 3);
}

TEST(KindsStoryThink, Kind39PhasesFollowHealthAndTheStoryFlag) {
    KindBench b(39);
    // Three different values, so that a chance restored from the wrong slot shows up in the checks
    // below.
    b.C().kindScratch[enemy_story::kSavedNear] = 40;
    b.C().kindScratch[enemy_story::kSavedDefense] = 30;
    b.C().kindScratch[enemy_story::kSavedSway] = 20;
    b.enemy.status->maxHp = 100;
    b.enemy.status->hp = 60;
    b.C().kindScratch[enemy_story::kDropTaken] = 1;  // no charges in this test
    b.At(4.0f);
    // Each health step takes two Thinks: the first returns 1 and moves to an in-between phase,
    // here 2, and the second settles in the phase that sets the chances, here 3. The drop to 40
    // runs the same way and ends in phase 5.
    EXPECT_EQ(b.Think(), 1);
    EXPECT_EQ(b.C().kindScratch[enemy_story::kPhase], 2);
    b.Think();
    EXPECT_EQ(b.C().kindScratch[enemy_story::kPhase], 3);
    EXPECT_EQ(b.C().chances[0], 40);
    b.enemy.status->hp = 40;
    EXPECT_EQ(b.Think(), 1);
    b.Think();
    EXPECT_EQ(b.C().kindScratch[enemy_story::kPhase], 5);
    EXPECT_EQ(b.C().chances[0], 20);
    EXPECT_EQ(CScenarioState::TestNamedFlag(enemy_story::kStoryFlag39, 1), 1);
    // Below 25 %: the heat flag, until a heat action has ended in this phase.
    b.enemy.status->hp = 20;
    b.Think();
    EXPECT_EQ(b.C().kindScratch[enemy_story::kHeatFlag], 1);
    // Calling the hook directly plays the end of a heat action. It clears the heat flag and sets
    // kLowDone, which keeps the next Think from raising the flag again although health is still at
    // 20.
    b.C().postureHooks[14](b.C(), b.s);
    EXPECT_EQ(b.C().kindScratch[enemy_story::kHeatFlag], 0);
    EXPECT_EQ(b.C().kindScratch[enemy_story::kLowDone], 1);
    b.C().ClearQueue();
    b.Think();
    EXPECT_EQ(b.C().kindScratch[enemy_story::kHeatFlag], 0);
    // Any other phase value starts the cycle again with raised chances and the flag cleared.
    b.C().kindScratch[enemy_story::kPhase] = 9;
    b.Think();
    EXPECT_EQ(b.C().kindScratch[enemy_story::kPhase], 1);
    EXPECT_EQ(b.C().chances[0], 99);
    EXPECT_EQ(b.C().chances[2], 45);
    // The second argument is the value to compare with, so a result of 1 here means that the flag
    // is clear.
    EXPECT_EQ(CScenarioState::TestNamedFlag(enemy_story::kStoryFlag39, 0), 1);
}

TEST(KindsStoryInstall, Kind44KeepsItsInstalledChancesForThePhasesToRestore) {
    KindBench b(44);
    const uint8_t installedNear = b.C().chances[0];
    const uint8_t installedSway = b.C().chances[3];
    // A chance of zero would let the comparisons below pass even if nothing had been saved.
    ASSERT_NE(installedNear, 0);
    EXPECT_EQ(b.C().kindScratch[enemy_story::kSavedNear], installedNear);
    // Overwrites the live chances, so only a real restore from the saved slots can bring the
    // installed values back.
    b.C().chances[0] = 3;
    b.C().chances[3] = 4;
    b.enemy.status->maxHp = 100;
    b.enemy.status->hp = 100;
    b.At(4.0f);
    EXPECT_EQ(b.Think(), 1);  // phase 0: the cycle starts with the installed chances
    EXPECT_EQ(b.C().kindScratch[enemy_story::kPhase], 1);
    EXPECT_EQ(b.C().chances[0], installedNear);
    EXPECT_EQ(b.C().chances[3], installedSway);
}

TEST(KindsStoryThink, Kind44ReoffersItsHeatActionUntilItIsTheCandidate) {
    EnemyHeatView saved = GetEnemyHeatView();
    GetEnemyHeatView() = EnemyHeatView{};
    KindBench b(44);
    b.enemy.status->maxHp = 100;
    b.enemy.status->hp = 60;
    b.At(4.0f);
    // The same offer is made on each of the five frames, yet the count stays 1: repeating it must
    // not fill the list. The story flag must stay clear for as long as the boss waits.
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(b.Think(), 1) << frame;
        int32_t n = 0;
        const int32_t* ids = enemy_kinds::GetHeatOffers(b.C(), &n);
        ASSERT_EQ(n, 1);
        EXPECT_EQ(ids[0], 6320);
        EXPECT_FALSE(b.C().IsSequencePending(171));
        EXPECT_EQ(CScenarioState::TestNamedFlag(enemy_story::kStoryFlag44, 0), 1);
    }
    // Nothing but the heat view changes here, and that alone turns the result from 1 to 2 and
    // queues the press 171.
    GetEnemyHeatView().candidatesEnabled = true;
    GetEnemyHeatView().candidateId = 6320;
    EXPECT_EQ(b.Think(), 2);
    EXPECT_TRUE(b.C().IsSequencePending(171));
    // At 19 % the final heat action takes over and sets the story flag.
    b.enemy.status->hp = 19;
    b.Think();
    int32_t n = 0;
    EXPECT_EQ(enemy_kinds::GetHeatOffers(b.C(), &n)[0], 6370);
    EXPECT_EQ(CScenarioState::TestNamedFlag(enemy_story::kStoryFlag44, 1), 1);
    GetEnemyHeatView() = saved;
}

TEST(KindsStoryThink, Kind42CalmPhaseRestoresInstalledChancesAndEndsAfterTenPoints) {
    KindBench b(42);
    const uint8_t near = b.C().chances[0];
    const uint8_t far = b.C().chances[1];
    ASSERT_NE(near, 0);
    b.C().chances[0] = 1;
    b.C().chances[1] = 1;
    b.enemy.status->maxHp = 100;
    b.enemy.status->hp = 80;
    b.At(4.0f);
    EXPECT_EQ(b.Think(), 1);
    EXPECT_EQ(b.C().kindScratch[enemy_story::kPhase], 1);
    EXPECT_EQ(b.C().chances[0], near);
    EXPECT_EQ(b.C().chances[1], far);
    // The phase remembers the health it began with. From 80, a fall to 71 is 9 points and the
    // phase goes on; 69 is 11 points and ends it.
    EXPECT_EQ(b.C().kindScratch[enemy_story::kPhaseBase42], 80);
    b.enemy.status->hp = 71;
    b.Think();
    EXPECT_EQ(b.C().kindScratch[enemy_story::kPhase], 1);
    b.enemy.status->hp = 69;
    EXPECT_EQ(b.Think(), 1);
    EXPECT_EQ(b.C().kindScratch[enemy_story::kPhase], 2);
    b.Think();  // above 49 %: the first power phase with aura 20
    EXPECT_EQ(b.C().kindScratch[enemy_story::kPhase], 3);
    EXPECT_TRUE(b.C().aiFlags & (1u << 29));
    EXPECT_EQ(b.Think(), 1);
    EXPECT_EQ(b.C().kindScratch[enemy_story::kPhase], 4);
    // The installed chance is doubled but stops at 99: 40 would become 80, while 60 would become
    // 99 and not 120.
    EXPECT_EQ(b.C().chances[0], std::min(99, 2 * near));
    int32_t n = 0;
    EXPECT_EQ(enemy_kinds::GetHeatOffers(b.C(), &n)[0], 6130);
    // A phase value outside the cycle starts the calm phase again.
    b.C().kindScratch[enemy_story::kPhase] = 11;
    b.Think();
    EXPECT_EQ(b.C().kindScratch[enemy_story::kPhase], 1);
    EXPECT_EQ(b.C().chances[0], near);
}

TEST(KindsStoryThink, Kind41LowOnHealthGuardsInStandingPostureOnly) {
    struct Case {
        // Only posture 0 queues the guard 95 and returns 2. The other postures return 1, but
        // attribute bit 18 is set for them as well.
        int32_t posture;
        int32_t result;
        bool guards;
    } cases[] = {{0, 2, true}, {2, 1, false}, {6, 1, false}, {13, 1, false}};
    for (const Case& c : cases) {
        KindBench b(41);
        b.enemy.status->maxHp = 1000;
        b.enemy.status->hp = 49;  // below 50 points
        b.enemy.posture = c.posture;
        b.At(4.0f);
        EXPECT_EQ(b.Think(), c.result) << c.posture;
        EXPECT_EQ(b.C().IsSequencePending(95), c.guards) << c.posture;
        EXPECT_TRUE(b.enemy.attributeFlags & (1u << 18));
        if (c.guards) {
            EXPECT_EQ(b.C().kindTimers[7], 300);
        }
    }
    // Once it has stood guard twice the rule is over.
    KindBench done(41);
    done.enemy.status->maxHp = 1000;
    done.enemy.status->hp = 49;
    done.C().kindScratch[enemy_story::kGuards41] = 2;
    done.At(4.0f);
    done.Think();
    EXPECT_FALSE(done.C().IsSequencePending(95));
}

TEST(KindsStoryThink, Kind41SecondGuardStandOffersItsHeatAction) {
    EnemyHeatView saved = GetEnemyHeatView();
    GetEnemyHeatView() = EnemyHeatView{};
    KindBench b(41);
    b.At(4.0f);
    // The flag is raised by hand before each of the two Thinks. The first only counts a guard and
    // leaves the heat phase at 0; the second leads to the offer of 6260.
    b.C().kindScratch[enemy_story::kHookFlag41] = 1;
    b.Think();
    EXPECT_EQ(b.C().kindScratch[enemy_story::kGuards41], 1);
    EXPECT_EQ(b.C().kindScratch[enemy_story::kHeatPhase41], 0);
    b.C().kindScratch[enemy_story::kHookFlag41] = 1;
    EXPECT_EQ(b.Think(), 1);  // offered, not yet playable
    int32_t n = 0;
    EXPECT_EQ(enemy_kinds::GetHeatOffers(b.C(), &n)[0], 6260);
    // With the candidate enabled and motion 5757 set, the Think that returned 1 a moment ago
    // returns 2 and queues the press.
    GetEnemyHeatView().candidatesEnabled = true;
    GetEnemyHeatView().candidateId = 6260;
    b.s.motion = 5757;
    EXPECT_EQ(b.Think(), 2);
    EXPECT_TRUE(b.C().IsSequencePending(171));
    GetEnemyHeatView() = saved;
}

TEST(KindsStoryHook, Kind41EndsItsRushPastFrame80AndDropsASwingThatCannotReach) {
    struct Case {
        int32_t motion;
        float time;
        int32_t rushTimer;
        float distance;
        // The two outcomes are separate: ending the rush moves the phase slot from 4 to 5 and
        // keeps the queue, while dropping the swing empties the queue and keeps the slot. Both
        // clear attribute bit 18.
        bool endsRush, drops;
    } const cases[] = {
        {6148, 81.0f, -1, 1.0f, true, false},
        {6148, 79.0f, -1, 1.0f, false, false},
        {6140, 10.0f, 200, 4.0f, false, true},   // the rush runs and the target is out of reach
        {6140, 10.0f, -1, 4.0f, false, false},   // the rush is over
        {6140, 10.0f, 200, 1.0f, false, false},  // within reach
        {6150, 10.0f, 200, 4.0f, false, false},
    };
    for (const Case& k : cases) {
        KindBench b(41);
        EnemyControl& c = b.C();
        ASSERT_NE(c.postureHooks[3], nullptr);
        c.kindScratch[0] = 4;
        c.kindTimers[2] = k.rushTimer;
        // Something has to be queued, and bit 18 set, before the hook runs; otherwise a drop could
        // not be told from doing nothing.
        c.PushSequence(1);
        b.enemy.attributeFlags |= 1u << 18;
        b.enemy.aiMotion.motionTime = k.time;
        b.s.motion = k.motion;
        b.At(k.distance);
        EXPECT_EQ(c.postureHooks[3](c, b.s), 0);
        EXPECT_EQ(c.kindScratch[0], k.endsRush ? 5 : 4) << k.motion << " " << k.time;
        EXPECT_EQ((b.enemy.attributeFlags & (1u << 18)) == 0, k.endsRush || k.drops) << k.motion << " " << k.rushTimer;
        EXPECT_EQ(c.IsQueueNonEmpty(), !k.drops) << k.motion << " " << k.rushTimer;
    }
}

TEST(KindsStoryThink, Kind44FirstPhaseSwaysFromAnOpenTargetUntilBelow85Percent) {
    struct Case {
        int32_t hp;
        int32_t result, phase;
        bool sways;
    } const cases[] = {{85, 2, 1, true}, {84, 1, 2, false}};
    for (const Case& k : cases) {
        KindBench b(44);
        EnemyControl& c = b.C();
        b.enemy.status->maxHp = 100;
        b.enemy.status->hp = k.hp;
        c.kindScratch[enemy_story::kPhase] = 1;
        c.kindTimers[6] = 100;  // the open-target attack waits
        c.kindTimers[7] = 500;
        b.target.SetAttackOverride(1, 0, 0);
        b.s.selfBearing = 0;
        b.At(1.0f);
        b.s.chanceSway = 100;
        EXPECT_EQ(b.Think(), k.result) << k.hp;
        EXPECT_EQ(c.kindScratch[enemy_story::kPhase], k.phase) << k.hp;
        // Either of two sways is accepted. Timer 4 is loaded with 600 only when one was queued and
        // otherwise keeps its idle value of -1.
        EXPECT_EQ(b.Last() == 70 || b.Last() == 71, k.sways) << k.hp << " " << b.Last();
        EXPECT_EQ(c.kindTimers[4], k.sways ? 600 : -1) << k.hp;
    }
    // While short timer 2 runs and the control is idle, a target out of reach is walked to.
    KindBench b(44);
    b.enemy.status->maxHp = 100;
    b.enemy.status->hp = 100;
    b.C().kindScratch[enemy_story::kPhase] = 1;
    b.C().waitTimer = 10;
    b.At(4.0f);
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(b.Last(), 131u);
}

TEST(KindsStoryThink, Kind42AnswersAnAttackingTargetByPhaseTimerAndDistance) {
    EnemyHeatView saved = GetEnemyHeatView();
    GetEnemyHeatView() = EnemyHeatView{};
    struct Case {
        int32_t phase, t7;
        float distance;
        uint32_t pushed;
        int32_t t7After;
    } const cases[] = {
        {1, -1, 4.0f, 97, 1200},   // the first phase breaks the guard at most once in 20 seconds
        {1, 100, 2.0f, 67, 100},
        {4, -1, 2.0f, 67, -1},     // later phases do not break it
        {4, -1, 2.4f, 131, -1},
    };
    for (const Case& k : cases) {
        KindBench b(42);
        EnemyControl& c = b.C();
        b.enemy.status->maxHp = 100;
        b.enemy.status->hp = 100;
        c.kindScratch[enemy_story::kPhase] = k.phase;
        c.kindTimers[7] = k.t7;
        // Full chances take the dice out of the test, so phase, timer and distance alone decide
        // the answer.
        b.Chances(100);
        b.s.targetMotionFlag17 = 1;
        b.At(k.distance);
        EXPECT_EQ(b.Think(), 2) << k.phase << " " << k.distance;
        EXPECT_EQ(b.Last(), k.pushed) << k.phase << " " << k.distance;
        EXPECT_EQ(c.kindTimers[7], k.t7After) << k.phase;
        // Timer 3 is checked for the attacks only, since 131 just closes the distance.
        if (k.pushed != 131) {
            EXPECT_EQ(c.kindTimers[3], 300) << k.phase;
        }
    }
    GetEnemyHeatView() = saved;
}
