// Kind 38: the repeating stage script, the mended unknown stage, the closing stage's chances (at least 99, at
// most 100) and the handlers that move the script on.
#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/stage/stage_action.h"
#include "tests/src/enemy/kinds_test_support.h"

namespace {

using kinds_test::KindBench;

struct Staged38 {
    KindBench b{38};
    Staged38() {
        ekinds::ResetKindFighterExtras();
        b.At(4.0f);  // beyond the far distance: no guard or open-target steps
    }
    int32_t* W() { return b.C().kindScratch; }
    int32_t Health() { return b.enemy.GetHealth() * 100 / b.enemy.GetMaxHealth(); }
};

}  // namespace

TEST(EkindsStaged38, InstallerOutsideTheFirstArenaStartsAtStage12WithItsOwnHeatAction) {
    Staged38 t;
    EnemyControl& c = t.b.C();
    EXPECT_EQ(c.think, &ekinds::ThinkKind38);
    EXPECT_EQ(t.W()[0], 12);
    EXPECT_EQ(t.W()[9], 1);
    int32_t n = 0;
    const int32_t* offers = enemy_kinds::GetHeatOffers(c, &n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(offers[0], 6155);
    EXPECT_EQ(t.W()[3], c.chances[2]);  // the defense chance is kept for the closing stage
    EXPECT_NE(c.thinkOffMask & (0x80000000u >> 3), 0u);
    EXPECT_EQ(c.thinkOffMask & (0x80000000u >> 1), 0u);
}

TEST(EkindsStaged38, ScriptRunsThroughItsStagesAndTheClosingStageGoesElevenBack) {
    Staged38 t;
    int32_t* w = t.W();
    EnemyControl& c = t.b.C();
    // 12: set-up and tuning, then 13 waits (class 0, timer 0 still running).
    t.b.Think();  // the answer is the default routine's
    EXPECT_EQ(w[0], 13);
    EXPECT_EQ(c.kindTimers[0], 2400);
    EXPECT_EQ(ekinds::Extras(t.b.enemy).tuningA, 550);
    // Health 10 points below the stage's start: the enemy rises (14) and plays 98 until the step is done.
    t.b.enemy.AddHealth(-11);
    EXPECT_EQ(t.b.Think(), 2);
    EXPECT_EQ(w[0], 14);
    EXPECT_TRUE(ekinds::IsCharging(c));
    t.b.Think();
    EXPECT_EQ(t.b.Last(), 98u);
    w[10] = 1;
    t.b.Think();  // 14 lowers, 15 sets up (style 270, list 57), 16 waits
    EXPECT_EQ(w[0], 16);
    EXPECT_FALSE(ekinds::IsCharging(c));
    EXPECT_EQ(ekinds::ChoiceListIndex(c), 57);
    // The closing stage 23: once its step is done it lowers and goes back to 12.
    ekinds::ClearSequence(c);
    w[0] = 23;
    w[10] = 0;
    t.b.Think();
    EXPECT_EQ(w[0], 23);
    EXPECT_EQ(t.b.Last(), 91u);
    w[10] = 1;
    ekinds::ClearSequence(c);
    t.b.Think();
    EXPECT_EQ(w[0], 12);
    // And stage 11 of the first arena goes back to 0.
    w[0] = 11;
    w[10] = 1;
    t.b.Think();
    EXPECT_EQ(w[0], 0);
}

TEST(EkindsStaged38, TheGuardStageTurnsOnTheTargetAnEighthOfATurnAFrameAtMost) {
    struct Case {
        int32_t bearing;
        int32_t turned;
    } const cases[] = {{0x1000, 0x1000}, {0x6000, 0x2000}, {-0x7000, -0x2000}, {-0x0800, -0x0800}};
    for (const Case& k : cases) {
        Staged38 t;
        t.W()[0] = 26;
        t.b.s.targetBearing = k.bearing;
        t.b.enemy.m_angle = 0;
        t.b.enemy.state = 0;
        t.b.s.posture = 3;
        FighterInputRecord in;
        EXPECT_EQ(t.b.C().think(t.b.C(), t.b.s, in), 2) << k.bearing;
        EXPECT_EQ(t.b.enemy.m_angle, k.turned & 0xFFFF) << k.bearing;
        EXPECT_EQ(t.W()[0], 26) << k.bearing;
    }
}

TEST(EkindsStaged38, UnknownStageRestartsTheScriptInsteadOfCountingUpForEver) {
    struct Case {
        int32_t stage, elsewhere, after;
    } const cases[] = {{28, 1, 13}, {1000, 1, 13}, {28, 0, 1}, {-5, 0, 1}};
    for (const Case& c : cases) {
        Staged38 t;
        t.W()[0] = c.stage;
        t.W()[9] = c.elsewhere;
        t.b.Think();
        EXPECT_EQ(t.W()[0], c.after) << c.stage << " " << c.elsewhere;
    }
}

TEST(EkindsStaged38, ClosingStageRaisesTheChancesToAtLeast99AndAtMost100) {
    struct Case {
        int32_t installed;
        uint8_t want;
    } const cases[] = {{30, 99}, {66, 99}, {67, 100}, {90, 100}, {100, 100}};
    for (const Case& c : cases) {
        Staged38 t;
        t.W()[0] = 24;
        t.W()[6] = 1;  // the closing heat action has played
        t.W()[2] = t.W()[3] = t.W()[4] = c.installed;
        t.b.Think();
        EXPECT_EQ(t.W()[0], 25) << c.installed;
        EXPECT_EQ(t.b.C().chances[0], c.want) << c.installed;
        EXPECT_EQ(t.b.C().chances[2], c.want) << c.installed;
        EXPECT_EQ(t.b.C().chances[3], c.want) << c.installed;
        EXPECT_EQ(ekinds::ChoiceListIndex(t.b.C()), 61);
    }
}

TEST(EkindsStaged38, BelowFortyPercentTheClosingHeatActionIsRequested) {
    Staged38 t;
    t.b.Think();  // 12 -> 13
    t.b.enemy.AddHealth(-(t.b.enemy.GetHealth() - t.b.enemy.GetMaxHealth() * 35 / 100));
    t.W()[5] = 0;  // no rise from the health drop this frame
    t.b.C().kindTimers[0] = 100;
    t.b.Think();
    EXPECT_EQ(t.W()[0], 24);
    int32_t n = 0;
    const int32_t* offers = enemy_kinds::GetHeatOffers(t.b.C(), &n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(offers[0], 6160);
    // While the heat action is pending it is pushed; once it played (class-14 handler) the stage moves on.
    GetEnemyHeatView().candidatesEnabled = true;
    GetEnemyHeatView().candidateId = 6160;
    GetEnemyHeatView().candidateArchive = 6160;
    ekinds::ClearSequence(t.b.C());
    t.b.Think();
    EXPECT_EQ(t.b.Last(), 171u);
    GetEnemyHeatView().playingArchive = 6160;
    t.b.C().postureHooks[14](t.b.C(), t.b.s);
    EXPECT_EQ(t.W()[6], 1);
    GetEnemyHeatView() = EnemyHeatView{};
}

TEST(EkindsStaged38, HandlersMarkTheStepDone) {
    Staged38 t;
    EnemyControl& c = t.b.C();
    t.b.enemy.aiMotion.motionId = 5653;
    c.postureHooks[12](c, t.b.s);
    EXPECT_EQ(t.W()[10], 1);
    t.W()[10] = 0;
    GetEnemyHeatView().playingArchive = 4000;
    c.postureHooks[14](c, t.b.s);
    EXPECT_EQ(t.W()[10], 1);
    EXPECT_EQ(t.W()[6], 0);
    GetEnemyHeatView() = EnemyHeatView{};
    c.postureHooks[10](c, t.b.s);  // elsewhere: the class-10 answer 173
    EXPECT_EQ(t.b.Last(), 173u);
}

TEST(EkindsStaged38, TheStageActionsStageIdPicksTheScriptItsPressesAndItsHeatAction) {
    struct Case {
        int32_t stageId;
        int32_t stage, elsewhere, presses, offer;
    } const cases[] = {
        {2, 0, 0, 7, 6150},   // its first arena
        {0, 12, 1, 9, 6155},  // the city district
        {3, 12, 1, 9, 6155},
    };
    for (const Case& k : cases) {
        CActionManager actions;
        g_pActionManager = &actions;
        auto* stage = new CActionStage(7, 10, 2, kActionNoParent);
        stage->m_stageId = k.stageId;
        {
            Staged38 t;
            EXPECT_EQ(t.W()[0], k.stage) << k.stageId;
            EXPECT_EQ(t.W()[9], k.elsewhere) << k.stageId;
            EXPECT_EQ(t.b.enemy.grabEscapeCount, k.presses) << k.stageId;
            EXPECT_EQ(t.b.enemy.grabGripCount, k.presses) << k.stageId;
            int32_t n = 0;
            const int32_t* offers = enemy_kinds::GetHeatOffers(t.b.C(), &n);
            ASSERT_EQ(n, 1);
            EXPECT_EQ(offers[0], k.offer) << k.stageId;
            // Set-up and tuning, then the waiting stage of the same script.
            t.b.Think();
            EXPECT_EQ(t.W()[0], k.stage + 1) << k.stageId;
            EXPECT_EQ(t.b.C().kindTimers[0], 2400);
            // The closing stage of the script goes back to its own start, not to the other script's.
            t.W()[0] = k.stage + 11;
            t.W()[10] = 1;
            t.b.Think();
            EXPECT_EQ(t.W()[0], k.stage) << k.stageId;
        }
        actions.DestroyAll();
        g_pActionManager = nullptr;
    }
}

TEST(EkindsStaged38, TheMovingChargeComesAfterItsStagesFrameCountWhileTheTuningAllowsIt) {
    // Work 8 allows the charge; it comes once work 7 has passed 60 frames (45 outside the first arena) with the
    // target attacking, and nothing else is decided while it is queued.
    struct Case {
        int32_t charge, elsewhere;
        int32_t frame;  // the frame of the charge, 0 for none
    } const cases[] = {{1, 0, 61}, {1, 1, 46}, {0, 0, 0}};
    for (const Case& k : cases) {
        Staged38 t;
        EnemyControl& c = t.b.C();
        GetEnemyNeighbourView().subState = [](const Fighter&) { return 3; };
        t.b.Chances(100);
        t.W()[8] = k.charge;  // work 8: the stage's charge value
        t.W()[9] = k.elsewhere;  // work 9: outside the first arena
        t.W()[7] = 0;  // work 7: frames spent moving
        t.b.enemy.posture = 1;
        t.b.s.targetPosture = 3;
        int32_t charged = 0;
        for (int32_t frame = 1; frame <= 70 && charged == 0; ++frame) {
            const int32_t r = t.b.Think();
            if (c.IsSequencePending(83)) {
                charged = frame;
                EXPECT_EQ(r, 2);
            }
        }
        EXPECT_EQ(charged, k.frame) << k.charge << " " << k.elsewhere;
        if (charged != 0) {
            EXPECT_EQ(t.W()[7], 0);
            c.ClearQueue();
            c.currentSequence = 83;
            EXPECT_EQ(t.b.Think(), 2);  // still charging
        }
        GetEnemyNeighbourView() = EnemyNeighbourView{};
    }
}
