// The hidden boss forms.
#include <gtest/gtest.h>

#include "src/enemy/enemy_hidden_boss.h"
#include "tests/src/enemy/kinds_test_support.h"

namespace {
using kinds_test::KindBench;
}  // namespace

TEST(KindsHiddenInstall, FormsTakeATenthAndTheirGifts) {
    struct Case {
        uint8_t kind;
        int32_t ability;
    } cases[] = {{70, -1}, {71, 83}, {72, 84}, {73, 75}};
    for (const Case& c : cases) {
        KindBench b(c.kind);
        EXPECT_FLOAT_EQ(b.enemy.dealtScale, 0.1f) << int(c.kind);
        if (c.ability >= 0) {
            EXPECT_EQ(b.enemy.HasAbility(c.ability), 1) << int(c.kind);
        }
    }
    KindBench k70(70);
    EXPECT_EQ(k70.enemy.GetMovesetForHeld(0), 110);
    EXPECT_EQ(k70.C().postureHooks[3], &enemy_hidden::HookHiddenAttack);
    EXPECT_EQ(k70.C().postureHooks[0], nullptr);
    KindBench k73(73);
    EXPECT_EQ(k73.C().think, &enemy_hidden::ThinkKind73);
    EXPECT_EQ(k73.enemy.GetMovesetForHeld(0), 116);
    EXPECT_EQ(k73.C().kindScratch[enemy_hidden::kForm], 0);
}

TEST(KindsHiddenThink, HitDuringTheBuffLocksItOutForHalfTheDamageInFrames) {
    KindBench b(71);
    b.enemy.status->maxHp = 1000;
    b.enemy.status->hp = 600;
    b.C().kindScratch[enemy_hidden::kLastHp] = 600;
    b.At(4.0f);
    b.Think();
    ASSERT_EQ(b.enemy.HasAbility(59), 1);
    ASSERT_EQ(b.C().kindScratch[enemy_hidden::kPhase], 1);
    b.enemy.status->hp = 560;  // a hit of 40
    b.Tick();
    b.Think();
    EXPECT_EQ(b.C().kindTimers[enemy_hidden::kBuffLock], 20);
    EXPECT_EQ(b.enemy.HasAbility(59), 0);
    for (int frame = 1; frame < 20; ++frame) {
        b.Tick();
        b.Think();
        ASSERT_EQ(b.enemy.HasAbility(59), 0) << frame;
    }
    b.Tick();
    b.Think();
    EXPECT_EQ(b.enemy.HasAbility(59), 1);  // the buff returns once the lockout has run down
}

TEST(KindsHiddenThink, RageFormBelowThirtyPercent) {
    KindBench b(71);
    b.enemy.status->maxHp = 100;
    b.enemy.status->hp = 29;
    b.C().kindScratch[enemy_hidden::kLastHp] = 29;
    b.Think();
    EXPECT_EQ(b.C().kindScratch[enemy_hidden::kPhase], 2);
    EXPECT_EQ(b.enemy.HasAbility(58), 1);
    EXPECT_EQ(b.enemy.GetStepSpeedPercent(), 1100);
    EXPECT_EQ(b.C().behaviourFlags & (1u << 30), 0u);
}

TEST(KindsHiddenThink, CombinedFormRevivesOncePerSecondWind) {
    KindBench b(73);
    b.enemy.status->maxHp = 500;
    b.enemy.status->hp = 1;
    b.enemy.SetAbility(75, 0);  // the second wind has fired
    b.enemy.attributeFlags |= 1u << 9;
    b.enemy.posture = 9;
    b.Think();
    EXPECT_EQ(b.enemy.status->hp, 500);
    EXPECT_EQ(b.enemy.attributeFlags & (1u << 9), 0u);
    EXPECT_EQ(b.C().kindScratch[enemy_hidden::kForm], 1);
    EXPECT_EQ(b.C().think, &enemy_hidden::ThinkKind73);
    EXPECT_EQ(b.enemy.HasAbility(75), 0);  // the revival does not give the second wind back
    // Knocked down again without a fired second wind: no revival.
    b.enemy.status->hp = 1;
    b.Think();
    EXPECT_EQ(b.enemy.status->hp, 1);
}

TEST(KindsHiddenHook, DownHookStepsForwardAndStepHookPicksInsideThree) {
    KindBench b(70);
    b.C().postureHooks[8](b.C(), b.s);
    EXPECT_EQ(b.Last(), 157u);
    b.C().ClearQueue();
    b.At(3.5f);
    b.C().postureHooks[2](b.C(), b.s);
    EXPECT_EQ(b.Last(), kEnemySequenceNone);
    b.At(2.0f);
    b.C().postureHooks[2](b.C(), b.s);
    EXPECT_NE(b.Last(), kEnemySequenceNone);
}
