#include <gtest/gtest.h>

#include <set>

#include "src/chase/chase_gauge.h"
#include "src/cse/layout.h"
#include "src/file/file_texture.h"
#include "src/hud/hud_timer.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"
#include "tests/src/fighter/chase_fixture.h"
#include "tests/support/chase_hud_layout.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/recording_context.h"

namespace {

class ChaseHudDraw : public chase_test::ChaseWorldTest {
protected:
    void TearDown() override {
        SceneCameras.currentPass = 0;
        ChaseWorldTest::TearDown();
    }
    void DrawPass(int32_t pass) {
        SceneCameras.currentPass = pass;
        chase->Draw();
    }
    // Both bar pictures have arrived and the gauge panel shows.
    void GaugesReady() {
        for (CChaseGauge* g : chase->gauges) {
            ASSERT_NE(g, nullptr);
            g->m_texture->loaded = true;
            g->m_texture->texture = 3;
        }
        chase->hud.GetObject(8)->SetAnim(1, 0);
    }
    zelk_test::ScopedBatchList batch;
};

TEST_F(ChaseHudDraw, TheRaceSceneDrawsTwoChequeredFinishLinesOnTheGround) {
    zelk_test::recording_context rc;
    DrawPass(18);
    EXPECT_TRUE(zelk_test::immediate_quads(rc).empty());  // not the race scene
    fm->battleEventIndex = 28;
    DrawPass(22);
    EXPECT_TRUE(zelk_test::immediate_quads(rc).empty());  // not the ground pass
    DrawPass(18);
    const auto quads = zelk_test::immediate_quads(rc);
    // 6.61 and 5.75 units of 0.2-unit squares (34 and 29), three rows each.
    ASSERT_EQ(quads.size(), size_t(3 * (34 + 29)));
    EXPECT_EQ(quads[0].colour[0], 0xC0000000u);  // first row begins dark
    EXPECT_EQ(quads[1].colour[0], 0xC0FFFFFFu);  // then alternates
    EXPECT_EQ(quads[34].colour[0], 0xC0FFFFFFu);  // the second row begins light
    EXPECT_EQ(quads[68].colour[0], 0xC0000000u);
    // The first line runs from z -30.31 toward -z, its first row 0.3 across from the line.
    EXPECT_FLOAT_EQ(quads[0].y[0], 0.01f);
    EXPECT_NEAR(quads[0].x[0], 45.7f - 0.3f, 1e-4f);
    EXPECT_NEAR(quads[33].x[0] , 45.7f - 0.3f, 1e-4f);
    EXPECT_EQ(quads[0].uv[0], 0.0f);
    EXPECT_EQ(quads[0].uv[2], 1.0f);
}

TEST_F(ChaseHudDraw, ThePlayersGaugeShowsAtLeastThreeHundredAndTheTargetsNeedsATarget) {
    Player* p = Place<Player>(0, kRolePlayer);
    p->status->chaseStamina = 120;  // below 300
    p->status->chaseStaminaMax = 6000;
    GaugesReady();
    batch.clear();
    DrawPass(22);
    CChaseGauge* mine = chase->gauges[0];
    EXPECT_FLOAT_EQ(mine->m_target, 300.0f);
    EXPECT_FLOAT_EQ(mine->m_maximum, 6000.0f);
    EXPECT_FLOAT_EQ(mine->m_width, 30.0f);  // 6000 / 60000 x 300
    EXPECT_EQ(mine->m_priority, 0x7000);
    EXPECT_FLOAT_EQ(mine->m_x, zelk_test::ChaseHudNodeX(8, 7));  // anchor 7 outside an escape
    const auto quads = zelk_test::batched_quads();
    size_t gaugeQuads = 0;
    for (const auto& q : quads) gaugeQuads += q.priority == 0x7000 || q.priority == 0x7000 - 2 ? 1 : 0;
    EXPECT_EQ(gaugeQuads, 2u);  // the player's backing and bar; no target, no second gauge
    EXPECT_FLOAT_EQ(chase->gauges[1]->m_maximum, 0.0f);

    // A target fighter whose chaser type keeps its gauge hidden draws none either.
    Place<fighter_test::Probe>(1, kRoleEnemy);
    chase->targetSlot = 1;
    Fighter* target = fm->GetFighter(1);
    ASSERT_NE(target, nullptr);
    target->status->chaseStaminaMax = 3000;
    target->chaseParams.bytes[68] = uint8_t(kChaserTypeGaugeImmune);
    batch.clear();
    DrawPass(22);
    EXPECT_FLOAT_EQ(chase->gauges[1]->m_maximum, 3000.0f);
    gaugeQuads = 0;
    for (const auto& q : zelk_test::batched_quads()) gaugeQuads += q.priority == 0x7000 || q.priority == 0x7000 - 2 ? 1 : 0;
    EXPECT_EQ(gaugeQuads, 2u);
    target->chaseParams.bytes[68] = 0;
    batch.clear();
    DrawPass(22);
    gaugeQuads = 0;
    for (const auto& q : zelk_test::batched_quads()) gaugeQuads += q.priority == 0x7000 || q.priority == 0x7000 - 2 ? 1 : 0;
    EXPECT_EQ(gaugeQuads, 4u);
}

// The second gauge follows the one chaser left in the chase, never the player, who chases as well and
// keeps the first gauge; with two enemies still active there is no target and no second gauge.
TEST_F(ChaseHudDraw, TheTargetGaugeShowsTheLastChaserNotThePlayer) {
    Player* p = Place<Player>(0, kRolePlayer);
    p->status->chaseStaminaMax = 6000;
    Chaser* runner = Place<Chaser>(1, kRoleChaser);
    runner->status->chaseStaminaMax = 2400;
    p->chaseFlags |= 1u << 31;  // both in chase mode
    runner->chaseFlags |= 1u << 31;
    GaugesReady();
    chase->Update();
    EXPECT_EQ(chase->targetSlot, 1);
    DrawPass(22);
    EXPECT_FLOAT_EQ(chase->gauges[0]->m_maximum, 6000.0f);
    EXPECT_FLOAT_EQ(chase->gauges[1]->m_maximum, 2400.0f);

    Chaser* second = Place<Chaser>(2, kRoleChaser);
    second->chaseFlags |= 1u << 31;
    chase->Update();
    EXPECT_EQ(chase->targetSlot, kChaseNoSlot);
}

TEST_F(ChaseHudDraw, TheTimerDigitsFollowTheCountAndBlinkWhileTheFlashRuns) {
    ASSERT_NE(chase->timer, nullptr);
    CSEObj* timer = chase->hud.GetObject(0);
    chase->timer->m_count = 3661;  // 1:01.01
    DrawPass(22);
    const CSENodeRecord* minutesUnits = timer->FindNode(8);
    ASSERT_NE(minutesUnits, nullptr);
    EXPECT_FLOAT_EQ(minutesUnits->frame, 1.0f);
    EXPECT_EQ(timer->FindNode(7)->flags & kCseNodeForcedHidden, 0u);
    chase->timer->m_count = 7322;
    chase->timerFlash = 3;  // bit 2 clear: hidden, the digits kept
    DrawPass(22);
    EXPECT_FLOAT_EQ(timer->FindNode(8)->frame, 1.0f);
    EXPECT_NE(timer->FindNode(7)->flags & kCseNodeForcedHidden, 0u);
    chase->timerFlash = 4;
    DrawPass(22);
    EXPECT_EQ(timer->FindNode(7)->flags & kCseNodeForcedHidden, 0u);
}

TEST_F(ChaseHudDraw, ADecidedChaseTakesTheIntroElementsOut) {
    chase->hud.ShowAll();
    EXPECT_EQ(chase->hud.GetObject(1)->m_animId, 0);
    chase->stateByte |= kChaseStateDecided;
    DrawPass(22);
    EXPECT_EQ(chase->hud.GetObject(1)->m_animId, 4);
    EXPECT_EQ(chase->hud.GetObject(8)->m_animId, 4);
}

}  // namespace

namespace {

TEST_F(ChaseHudDraw, AChaseHitFlashesTheGaugeAtThePlayerBadge) {
    BuildPath(3);
    Player* p = Place<Player>(0, kRolePlayer);
    p->EnterChaseMode(kPathId, true);
    p->status->chaseStamina = p->status->chaseStaminaMax = 5000;
    p->damageFlags = 1;
    p->pendingDamage = 10;
    p->ApplyDamage();
    EXPECT_LT(p->GetChaseStamina(), 5000);
    EXPECT_FALSE(chase->hud.GetObject(7)->IsHidden());
    EXPECT_EQ(chase->hud.GetObject(chase->hud.GetPlayerObject())->m_animId, 5);
    EXPECT_EQ(chase->hud.GetObject(8)->m_animId, 7);
}

}  // namespace

namespace {

TEST_F(ChaseHudDraw, TheChaseDrawsInTheHudGroundAndEffectPasses) {
    chase->CreateDrawNode();
    CDrawBase* node = chase->DrawList().next_owner();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetPassMask(), 0x441400u);
}

}  // namespace
