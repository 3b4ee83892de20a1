// Kind 40: the raised phase after a five-point health drop, its end through the class-14 handler, and the
// state-20 draw that divides by the sum of the chances.
#include <gtest/gtest.h>

#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "tests/src/enemy/kinds_test_support.h"

namespace {
using kinds_test::KindBench;
}  // namespace

TEST(EkindsStaged40, FivePointDropRaisesThePhaseAndAHeatActionEndsIt) {
    ekinds::ResetKindFighterExtras();
    KindBench b(40);
    EnemyControl& c = b.C();
    int32_t* w = c.kindScratch;
    EXPECT_EQ(c.think, &ekinds::ThinkKind40);
    w[2] = 60, w[3] = 50, w[4] = 80, w[5] = 20;  // near, defense, sway, far at install
    b.At(4.0f);
    b.Think();
    EXPECT_EQ(w[0], 1);
    EXPECT_EQ(w[6], 100);
    b.enemy.AddHealth(-5);
    b.Think();
    EXPECT_EQ(w[0], 1);  // exactly five points: still waiting
    b.enemy.AddHealth(-1);
    b.Think();
    EXPECT_EQ(w[0], 4);
    EXPECT_EQ(c.kindState, 1);
    EXPECT_EQ(c.kindTimers[6], 600);
    EXPECT_EQ(c.chances[0], 90);
    EXPECT_EQ(c.chances[2], 75);
    EXPECT_EQ(c.chances[3], 99);  // 80 + 40 capped
    EXPECT_EQ(c.chances[1], 30);
    EXPECT_EQ(ekinds::ChoiceListIndex(c), 79);
    EXPECT_EQ(b.enemy.attributeFlags & 0x20000000u, 0x20000000u);  // the attack hold is on
    // A heat action or knock-down ends the phase: the next frame drops back to phase 0 and answers 1.
    c.postureHooks[14](c, b.s);
    EXPECT_EQ(w[0], 5);
    EXPECT_EQ(b.Think(), 1);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(c.kindState, 0);
    b.Think();
    EXPECT_EQ(c.chances[0], 60);  // the installed chances are back
    EXPECT_EQ(b.enemy.attributeFlags & 0x20000000u, 0u);
}

TEST(EkindsStaged40, State20DrawNeverDividesByZero) {
    struct Case {
        uint8_t near, far;
        bool grab;  // 168 expected rather than a weighted choice
    } const cases[] = {{0, 0, false}, {100, 0, false}, {0, 50, true}};
    for (const Case& c : cases) {
        KindBench b(40);
        b.At(2.0f);
        b.s.targetState20 = 1;
        b.s.chanceNear = c.near;
        b.s.chanceFar = c.far;
        EXPECT_EQ(b.Think(), 2) << int(c.near) << " " << int(c.far);
        EXPECT_EQ(b.Last() == 168u, c.grab) << int(c.near) << " " << int(c.far) << " " << b.Last();
        EXPECT_NE(b.Last(), 244u);
        EXPECT_EQ(b.C().kindScratch[1], 1);
    }
}

TEST(EkindsStaged40, GuardedTargetInTheRaisedPhaseDrawsTheHeatActionWhenOneIsPending) {
    KindBench b(40);
    b.C().kindScratch[0] = 4;
    b.At(2.0f);
    b.s.targetMotionFlag17 = 1;
    GetEnemyHeatView().candidatesEnabled = true;
    GetEnemyHeatView().candidateId = 77;
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(b.Last(), 171u);
    EXPECT_EQ(b.C().kindTimers[3], 60);
    GetEnemyHeatView() = EnemyHeatView{};
    // Outside the raised phase a close guard gets the guard break 67.
    KindBench k(40);
    k.At(2.0f);
    k.s.targetMotionFlag17 = 1;
    EXPECT_EQ(k.Think(), 2);
    EXPECT_EQ(k.Last(), 67u);
    EXPECT_EQ(k.C().kindTimers[3], 300);
}

TEST(EkindsStaged40, TheRaisedPhaseRunsAfterAMovingTargetAndGrabsItWithinTwoMetres) {
    struct Case {
        int32_t targetClass;
        float distance;
        uint32_t pushed;
    } const cases[] = {{1, 3.0f, 157}, {1, 1.5f, 168}, {0, 3.0f, 244}, {0, 1.5f, 244}};
    for (const Case& k : cases) {
        ekinds::ResetKindFighterExtras();
        KindBench b(40);
        EnemyControl& c = b.C();
        GetEnemyNeighbourView().grabTest = [](const Fighter&, const Fighter&) { return true; };
        c.kindScratch[0] = 4;  // the raised phase
        c.kindScratch[6] = ekinds::HealthA(c);
        c.kindTimers[6] = -1;
        b.Chances(100);
        b.s.chanceNear = 0;
        b.s.targetPosture = k.targetClass;
        b.At(k.distance);
        const int32_t r = b.Think();
        if (k.pushed != 244) {
            EXPECT_EQ(r, 2) << k.targetClass << " " << k.distance;
            EXPECT_EQ(b.Last(), k.pushed) << k.targetClass << " " << k.distance;
        } else {
            EXPECT_NE(b.Last(), 157u) << k.distance;
            EXPECT_NE(b.Last(), 168u) << k.distance;
        }
        GetEnemyNeighbourView() = EnemyNeighbourView{};
    }
}
