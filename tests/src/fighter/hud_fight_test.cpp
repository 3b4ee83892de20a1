// A fight set up the way the fighter tests set one up, with the HUD actions the boot load makes: the gauges
// follow the player and the named enemy's panel opens, and each action draws through its own draw node.
#include <gtest/gtest.h>

#include "src/cse/layout.h"

#include <memory>
#include <vector>

#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/hud/enemy_gauge.h"
#include "src/hud/gauge.h"
#include "src/hud/money_board.h"
#include "src/hud/press_notice.h"
#include "src/hud/start_caption.h"
#include "src/scene/draw_node.h"
#include "tests/src/fighter/player_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/hud_actions.h"

namespace {

class HudFight : public player_test::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        g_pFont = &font;
    }
    void TearDown() override {
        g_pFont = nullptr;
        PlayerTest::TearDown();
    }
    // The frame of the HUD: loads arrive, the actions update, the layouts step.
    void HudFrame(const std::vector<CActionBase*>& hud) {
        zelk_test::CseProjects::Pump();
        for (CActionBase* a : hud) a->Update();
        zelk_test::CseProjects::Frames(1);
    }
    // What the HUD's draw nodes draw in the 2-D pass.
    std::vector<zelk_test::DrawnQuad> HudDraw(CActionBase* a) {
        batch.clear();
        int nodes = 0;
        for (CDrawBase* n = a->DrawList().next_owner(); n != nullptr; n = n->OwnerLink().next_owner(), ++nodes) n->Draw();
        EXPECT_EQ(nodes, 1) << a->GetId();
        return zelk_test::batched_quads();
    }

    zelk_test::ScopedBatchList batch;
    zelk_test::CseProjects projects{zelk_test::HudProjectSpecs()};
    CFont font;
};

TEST_F(HudFight, TheHudActionsFollowTheFightAndDraw) {
    Hodan* player = MakePlayer();
    Enemy* boss = Place(1, 0.0f, 3.0f, 34, kRoleNamedEnemy);
    // The HUD actions of the boot table, made by their factory rows.
    const int32_t ids[] = {kGaugeManagerActionId, kButtonActionId, kBoardActionId, kPressActionId, kStartCaptionActionId,
                           kEnemyGaugeActionId};
    std::vector<CActionBase*> hud;
    for (int32_t id : ids) {
        CActionBase* a = CreateAction(id, nullptr);
        ASSERT_NE(a, nullptr) << id;
        hud.push_back(a);
    }
    actions->RunPendingFirstFrames();  // their draw nodes
    auto* gauges = GetGaugeManager();
    auto* enemy = CActionEnemyGauge::Live();
    ASSERT_NE(gauges, nullptr);
    ASSERT_NE(enemy, nullptr);

    HudFrame(hud);
    EXPECT_EQ(gauges->GetState(), 2);
    const float full = static_cast<float>(player->GetHealth());
    player->status->hp = static_cast<uint16_t>(player->GetHealth() / 2);
    for (int i = 0; i < 3; ++i) {
        boss->RegenerateHealth();  // the named enemy posts its gauge every frame
        HudFrame(hud);
    }
    const CGaugeBase* health = gauges->GetGauge(kGaugeHealth);
    EXPECT_LT(health->m_shown, full);
    EXPECT_GT(health->m_shown, full / 2);  // still easing down
    ASSERT_EQ(enemy->OpenSlotCount(), 1);
    EXPECT_EQ(enemy->Slot(0).kind, kBattleGaugeNamedEnemy);
    EXPECT_EQ(enemy->Slot(0).maximum, boss->GetMaxHealth());

    EXPECT_FALSE(HudDraw(gauges).empty());  // the health and heat bars
    EXPECT_FALSE(HudDraw(enemy).empty());   // the boss's panel text
    // The fighter's prompt reaches the action-button prompt, which draws it.
    player->inputMode = 2;  // the pad drives the player
    ClearSubmittedSpriteCommands();  // what earlier fights left unshown is not this frame's
    player->ShowPrompt(3, 35);
    HudFrame(hud);
    auto* button = CActionButton::Live();
    ASSERT_NE(button, nullptr);
    batch.clear();
    CSEQueueLayouts(0);  // the end of the 2-D pass shows the frame's commands
    ASSERT_EQ(button->FramePrompts().size(), 1u);
    EXPECT_EQ(button->FramePrompts()[0].button, 3);  // word 3: the heat button
    EXPECT_EQ(button->FramePrompts()[0].text, 35);
    EXPECT_FALSE(zelk_test::batched_quads().empty());
    // Once the boss stops posting, its panel closes.
    HudFrame(hud);
    EXPECT_EQ(enemy->OpenSlotCount(), 0);
}

}  // namespace
