// Kind 43: the story heat action asked for once below 20 %, the power stage and the drift of stage 7.
#include <gtest/gtest.h>

#include <bit>

#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/mission/scenario_state.h"
#include "src/save_data/save_data.h"
#include "tests/src/enemy/kinds_test_support.h"
#include "tests/support/scenario_state_writer.h"

namespace {
using kinds_test::KindBench;
int g_storyReactions = 0;
}  // namespace

TEST(EkindsStaged43, BelowTwentyPercentTheStoryHeatActionIsRequestedOnce) {
    ekinds::ResetKindFighterExtras();
    KindBench b(43);
    EnemyControl& c = b.C();
    int32_t* w = c.kindScratch;
    EXPECT_EQ(CScenarioState::TestNamedFlag(628, 0), 1);  // the installer clears the story flag
    b.At(4.0f);
    b.enemy.AddHealth(-(b.enemy.GetHealth() - b.enemy.GetMaxHealth() * 15 / 100));
    GetEnemyHeatView().candidatesEnabled = true;
    GetEnemyHeatView().candidateId = 6020;
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(CScenarioState::TestNamedFlag(628, 1), 1);
    EXPECT_EQ(w[6], 2);  // 1, then 2 once the story flag reads set
    EXPECT_EQ(b.Last(), 171u);
    // While the story heat action plays the handler keeps the request; another one spends it.
    GetEnemyHeatView().playingArchive = 6020;
    c.postureHooks[14](c, b.s);
    EXPECT_EQ(w[6], 2);
    GetEnemyHeatView().playingArchive = 100;
    c.postureHooks[14](c, b.s);
    EXPECT_EQ(w[6], 0);
    EXPECT_EQ(w[7], 1);
    ekinds::ClearSequence(c);
    for (int32_t i = 0; i < 5; ++i) {
        b.Think();
        EXPECT_EQ(w[6], 0);
        EXPECT_NE(b.Last(), 171u);
    }
    GetEnemyHeatView() = EnemyHeatView{};
    CScenarioState::SetNamedFlag(628, 0);
}

TEST(EkindsStaged43, PowerStageDoublesNearAndSwayAndHalvesDefense) {
    KindBench b(43);
    EnemyControl& c = b.C();
    int32_t* w = c.kindScratch;
    w[2] = 40, w[3] = 60, w[4] = 70;
    w[0] = 3;
    b.At(4.0f);
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(w[0], 4);
    EXPECT_EQ(c.chances[0], 80);
    EXPECT_EQ(c.chances[3], 99);
    EXPECT_EQ(c.chances[2], 30);
    EXPECT_EQ(c.kindTimers[7], 1800);
    EXPECT_NE(c.aiFlags & 0x20000000u, 0u);
    EXPECT_EQ(c.aiFlags & 0x2000000u, 0u);
    EXPECT_EQ(b.enemy.attributeFlags & 0x20000000u, 0x20000000u);  // the fighter holds its attacks
    // Stage 1 moves to the power stage when the health fell more than 10 points but is still 31 or more.
    KindBench k(43);
    k.At(4.0f);
    k.Think();  // 0 -> 1 with the start health 100
    ASSERT_EQ(k.C().kindScratch[0], 1);
    k.enemy.AddHealth(-11);
    k.Think();
    EXPECT_EQ(k.C().kindScratch[0], 3);  // the heat request holds stage 3 until it is answered
    EXPECT_EQ(k.C().kindScratch[6], 1);
}

TEST(EkindsStaged43, DriftStepsTowardsTheTargetAndBacksOffALyingTarget) {
    KindBench b(43);
    EnemyControl& c = b.C();
    c.kindScratch[0] = 7;
    c.kindTimers[8] = 100;
    b.enemy.SetPositionRaw(EntityVec4{0.0f, 0.0f, 0.0f, 1.0f});
    b.target.m_position = EntityVec4{1.0f, 0.0f, 0.0f, 1.0f};
    b.At(1.0f);
    EXPECT_EQ(b.Think(), 1);
    EXPECT_NEAR(std::bit_cast<float>(c.kindScratch[16]), 0.036f, 1e-6f);
    EXPECT_NEAR(b.enemy.m_position.x, 0.036f, 1e-6f);
    // A target lying (class 6) within 0.8 m: 0.5 m straight away from it.
    c.kindScratch[16] = std::bit_cast<int32_t>(0.0f);
    b.enemy.SetPositionRaw(EntityVec4{0.0f, 0.0f, 0.0f, 1.0f});
    b.target.m_position = EntityVec4{0.5f, 0.0f, 0.0f, 1.0f};
    b.At(0.5f);
    b.s.targetPosture = 6;
    b.Think();
    EXPECT_NEAR(std::bit_cast<float>(c.kindScratch[16]), -0.5f, 1e-6f);
    // Timer 8 run out: stage 8 and the stand-up.
    c.kindTimers[8] = -1;
    b.s.targetPosture = 0;
    EXPECT_EQ(b.Think(), 2);
    EXPECT_EQ(c.kindScratch[0], 8);
    EXPECT_EQ(c.kindTimers[8], 360);
}

TEST(EkindsStaged43, TheChargeWhileMovingCountsInWorkEightAndLeavingClassOneDropsIt) {
    KindBench b(43);
    EnemyControl& c = b.C();
    int32_t* w = c.kindScratch;
    b.At(4.0f);
    b.enemy.posture = 1;
    b.enemy.phase = 3;  // its own sub-byte 3
    b.s.targetPosture = 3;
    b.s.chanceNear = 100;
    int32_t frames = 0;
    while (!c.IsSequencePending(83) && frames < 40) {
        c.attackCooldown = 0;
        b.Think();
        ++frames;
    }
    EXPECT_EQ(frames, 31);
    EXPECT_TRUE(ekinds::IsCharging(c));
    EXPECT_EQ(w[8], 0);
    EXPECT_EQ(b.Think(), 2);  // 83 queued: wait for it
    b.enemy.posture = 0;
    w[8] = 12;
    b.Think();
    EXPECT_FALSE(ekinds::IsCharging(c));
    EXPECT_EQ(w[8], 0);
}

// The fight's story flag is written quietly: clearing it at set-up and setting it below 20 % change the flag
// in the story state without running its change reactions, which stay on for every other write.
TEST(EkindsStaged43, TheStoryFlagIsWrittenWithoutTheChangeReactions) {
    ekinds::ResetKindFighterExtras();
    CSaveData save;
    g_pSaveData = &save;
    zelk_test::ScenarioStateDesc desc;
    desc.groups = {{"STORY", {"F0", "F1", "F2"}}};
    desc.namedFlags.assign(639, {0, 0});
    desc.namedFlags[628] = {0, 1};
    std::vector<uint8_t> image = zelk_test::write_scenario_state(desc);
    ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
    CScenarioState::s_onFlagChange = [] { ++g_storyReactions; };
    g_storyReactions = 0;
    CScenarioState::SetFlag(0, 1, 1);
    ASSERT_EQ(g_storyReactions, 1);  // an ordinary write reacts
    g_storyReactions = 0;
    {
        KindBench b(43);
        EXPECT_EQ(CScenarioState::TestFlag(0, 1, 0), 1);  // cleared by the installer
        EXPECT_EQ(g_storyReactions, 0);
        b.At(4.0f);
        b.enemy.AddHealth(-(b.enemy.GetHealth() - b.enemy.GetMaxHealth() * 15 / 100));
        b.Think();
        EXPECT_EQ(CScenarioState::TestFlag(0, 1, 1), 1);
        EXPECT_EQ(g_storyReactions, 0);
        EXPECT_EQ(CScenarioState::Get()->hooksEnabled, 1u);
    }
    CScenarioState::SetFlag(0, 2, 1);
    EXPECT_EQ(g_storyReactions, 1);
    CScenarioState::s_onFlagChange = nullptr;
    CScenarioState::Destroy();
    g_pSaveData = nullptr;
}
