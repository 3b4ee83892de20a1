#include "src/activity/if7.h"

#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/activity/if7_gauges.h"
#include "src/cse/layout.h"
#include "tests/support/cse_projects.h"
#include "tests/support/csb_writer.h"

namespace {

class IF7Battle : public ::testing::Test {
protected:
    void SetUp() override { g_pActionManager = &manager; }
    void TearDown() override {
        manager.DestroyAll();
        g_pActionManager = nullptr;
    }
    CActionIF7* Make() { return dynamic_cast<CActionIF7*>(CreateAction(kIF7ActionId, nullptr)); }

    CActionManager manager;
    zelk_test::CseProjects projects{{{kIF7LayoutName, zelk_test::simple_csb(kIF7ObjCount)}}};
};

TEST_F(IF7Battle, TheOpponentPicksItsRowAndEveryRowGivesOneHundredAndFiftySeconds) {
    struct Case {
        int32_t id, row;
    };
    for (const Case c : {Case{17, 0}, Case{20, 3}, Case{26, 9}, Case{99, 0}, Case{-1, 0}}) {
        CActionIF7* battle = Make();
        ASSERT_NE(battle, nullptr);
        battle->m_opponentId = c.id;
        battle->SetupBattle();
        EXPECT_EQ(battle->GetBattleRow(), c.row) << c.id;
        EXPECT_EQ(battle->m_timeLeft, 9059);
        ASSERT_NE(battle->GetGauges(), nullptr);
        EXPECT_EQ(battle->GetGauges()->m_timeLeft, 9059);
        EXPECT_NE(battle->m_if7Flags & kIF7SnapGauges, 0u);
        battle->DestroyNow();
        EXPECT_EQ(GetActionById(kIF7GaugeManagerActionId), nullptr);
        EXPECT_EQ(GetActionById(kIF7EffectActionId), nullptr);
    }
}

TEST_F(IF7Battle, TheClockShowsWholeSeconds) {
    struct Case {
        int32_t frames, hundreds, tens, units;
    };
    for (const Case c : {Case{9059, 1, 5, 0}, Case{59, 0, 0, 0}, Case{60, 0, 0, 1}, Case{1859, 0, 3, 0}}) {
        int32_t d[3];
        CActionIF7GaugeManager::ClockDigits(c.frames, d);
        EXPECT_EQ(d[0], c.hundreds) << c.frames;
        EXPECT_EQ(d[1], c.tens) << c.frames;
        EXPECT_EQ(d[2], c.units) << c.frames;
    }
}

TEST_F(IF7Battle, TheGaugesAppearThirtyFramesAfterTheStartWithoutMarkingTheBattleDone) {
    CActionIF7* battle = Make();
    ASSERT_NE(battle, nullptr);
    battle->SetupBattle();
    battle->StartBattle();
    EXPECT_NE(battle->m_if7Flags & kIF7GaugeDelayRunning, 0u);
    for (int i = 0; i < 29; ++i) battle->LateUpdate();
    EXPECT_EQ(battle->m_if7Flags & kIF7GaugesShown, 0u);
    battle->LateUpdate();
    EXPECT_NE(battle->m_if7Flags & kIF7GaugesShown, 0u);
    EXPECT_EQ(battle->m_if7Flags & kIF7GaugeDelayRunning, 0u);
    EXPECT_EQ(battle->m_if7Flags & kIF7Done, 0u);
    EXPECT_EQ(battle->IsFightOver(), 0);
    // Without an opponent fighting, the second gauge shows nothing.
    EXPECT_EQ(battle->GetGauges()->m_opponentHealth, 0);
    EXPECT_FLOAT_EQ(battle->GetGauges()->m_opponentRatio, 0.0f);
    battle->SetDone();
    EXPECT_EQ(battle->IsFightOver(), 1);
}

TEST_F(IF7Battle, TheClockWarnsOnceAndKnocksThePlayerOutOnce) {
    CActionIF7* battle = Make();
    ASSERT_NE(battle, nullptr);
    battle->SetupBattle();
    battle->LateUpdate();
    EXPECT_EQ(battle->m_timeLeft, 9059);  // the clock waits for its start
    battle->StartTimer();
    battle->StartTimer();
    int32_t warnedAt = -1;
    for (int32_t frame = 0; frame < 9200; ++frame) {
        battle->LateUpdate();
        if (warnedAt < 0 && battle->GetGauges()->m_lowTimeShown != 0) warnedAt = battle->m_timeLeft;
    }
    EXPECT_EQ(warnedAt, kIF7LowTimeFrames - 2);  // seen below 1,860 frames, then counted down once
    EXPECT_EQ(battle->m_timeLeft, 0);
    EXPECT_EQ(battle->m_knockOuts, 1);
    EXPECT_NE(battle->m_if7Flags & kIF7TimeUp, 0u);
    EXPECT_EQ(battle->GetGauges()->m_timeLeft, 0);
    battle->ShowResult(0);
    EXPECT_NE(battle->m_if7Flags & kIF7TimeUp, 0u);
}

TEST_F(IF7Battle, TheBarsMoveHalfwayEachFrameUnlessSnapped) {
    auto* gauges = dynamic_cast<CActionIF7GaugeManager*>(CreateAction(kIF7GaugeManagerActionId, nullptr));
    ASSERT_NE(gauges, nullptr);
    gauges->SetPlayerHealth(700, 1400);
    gauges->SetOpponentHealth(50, 0);
    gauges->SmoothGauges(1);
    EXPECT_FLOAT_EQ(gauges->m_playerRatio, 0.5f);
    EXPECT_FLOAT_EQ(gauges->m_opponentRatio, 0.0f);  // no maximum: an empty bar
    gauges->SetPlayerHealth(1400, 1400);
    gauges->Update();
    EXPECT_FLOAT_EQ(gauges->m_playerRatio, 0.75f);
    // A health above the fixed 1400 fills the bar and no more.
    gauges->SetPlayerHealth(5000, 5000);
    gauges->SmoothGauges(1);
    EXPECT_FLOAT_EQ(gauges->m_playerRatio, 1.0f);
}

TEST_F(IF7Battle, TheFinishBannerIsDoneSixtyUpdatesAfterItStarts) {
    CActionIF7* battle = Make();
    ASSERT_NE(battle, nullptr);
    battle->SetupBattle();
    CActionIF7GaugeManager* gauges = battle->GetGauges();
    zelk_test::CseProjects::Pump();
    gauges->Update();
    ASSERT_TRUE(gauges->GetLayout()->IsBuilt());
    EXPECT_TRUE(gauges->GetLayout()->GetObj(kIF7ObjFinish)->IsHidden());
    battle->ShowFinish();
    EXPECT_FALSE(gauges->GetLayout()->GetObj(kIF7ObjFinish)->IsHidden());
    for (int i = 0; i < 59; ++i) gauges->Update();
    EXPECT_FALSE(battle->IsFinishShown());
    gauges->Update();
    EXPECT_TRUE(battle->IsFinishShown());
    EXPECT_TRUE(battle->IsFinished());
}

}  // namespace

namespace {

TEST_F(IF7Battle, TheDuelOpponentsReachTheLiveBattleThroughItsRecord) {
    EXPECT_EQ(GetLiveIF7Mode(), nullptr);
    CActionIF7* battle = Make();
    ASSERT_NE(battle, nullptr);
    battle->SetupBattle();
    IF7Mode* mode = GetLiveIF7Mode();
    ASSERT_EQ(mode, &battle->m_mode);
    // The display switch fades the opponent out and back in.
    IF7SetDisplay(mode, 0, true);
    battle->LateUpdate();
    EXPECT_EQ(battle->m_fade.target, 0.0f);
    for (int i = 0; i < 60; ++i) battle->LateUpdate();
    EXPECT_EQ(battle->m_fade.value, 0.0f);
    IF7SetDisplay(mode, 0, false);
    for (int i = 0; i < 60; ++i) battle->LateUpdate();
    EXPECT_EQ(battle->m_fade.value, 1.0f);
    // A down effect arms the watcher of the second effect event; no permission until it is reached.
    IF7PlayDownEffect(mode);
    battle->LateUpdate();
    EXPECT_EQ(battle->m_eventState, 10);
    EXPECT_EQ(IF7GetPermission(mode), 0u);
    battle->DestroyNow();
    EXPECT_EQ(GetLiveIF7Mode(), nullptr);
}

}  // namespace

namespace {

TEST(IF7Camera, LeansInOnlyForTheListedOpponentMotions) {
    struct Case {
        int32_t motion;
        bool lean;
    };
    for (const Case c : {Case{2905, true}, Case{2906, false}, Case{2907, true}, Case{2908, false}, Case{2909, true},
                         Case{2918, true}, Case{2919, false}, Case{2934, false}, Case{2935, true}, Case{2937, true},
                         Case{2938, false}, Case{0, false}})
        EXPECT_EQ(IsIF7CameraMotion(c.motion), c.lean) << c.motion;
}

}  // namespace
